// Rational numbers: a pair of signed 32-bit integers, numerator first. The
// packed form holds the same pair in one 64-bit word, numerator in the low
// and denominator in the high 32 bits.
#ifndef QD_COMMON_RATIONAL_H
#define QD_COMMON_RATIONAL_H

#include <cstdint>

struct Rational {
    int32_t num;
    int32_t den;
};

inline constexpr uint64_t PackRational(Rational r)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(r.num)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(r.den)) << 32);
}

inline constexpr Rational UnpackRational(uint64_t packed)
{
    return Rational{static_cast<int32_t>(static_cast<uint32_t>(packed)),
                    static_cast<int32_t>(static_cast<uint32_t>(packed >> 32))};
}

// Greatest common divisor of |num| and |den|; the other magnitude when one
// is 0, and 0 for 0/0.
int32_t RationalGcd(const Rational* r);

// Both members divided by their greatest common divisor. A pair whose
// divisor is 1, or 0 (the pair 0/0), comes back unchanged.
Rational ReduceRational(const Rational* r);

// ReduceRational in the packed form.
uint64_t ReduceRationalPacked(const Rational* r);

#endif
