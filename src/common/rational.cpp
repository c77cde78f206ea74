#include "common/rational.h"

namespace {

uint32_t Magnitude(int32_t v)
{
    // Unsigned negation keeps INT32_MIN well defined.
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

}  // namespace

int32_t RationalGcd(const Rational* r)
{
    // Binary GCD.
    uint32_t a = Magnitude(r->num);
    uint32_t b = Magnitude(r->den);
    if (a == 0)
        return static_cast<int32_t>(b);
    if (b == 0)
        return static_cast<int32_t>(a);
    const int za = __builtin_ctz(a);
    const int zb = __builtin_ctz(b);
    const int k = za < zb ? za : zb;
    a >>= za;
    b >>= k;
    for (;;) {
        b >>= __builtin_ctz(b);
        if (a > b) {
            const uint32_t t = a;
            a = b;
            b = t;
        }
        b -= a;
        if (b == 0)
            break;
    }
    return static_cast<int32_t>(a << k);
}

Rational ReduceRational(const Rational* r)
{
    const int32_t g = RationalGcd(r);
    // 0 only for 0/0, which has no reduced form; -1 cannot occur, and the
    // magnitude 2^31 (INT32_MIN as divisor) divides both members exactly.
    if (g == 1 || g == 0)
        return *r;
    return Rational{r->num / g, r->den / g};
}

uint64_t ReduceRationalPacked(const Rational* r)
{
    return PackRational(ReduceRational(r));
}
