// BER-coded KLV lengths and the 32-bit range test.
#ifndef QD_COMMON_BER_LENGTH_H
#define QD_COMMON_BER_LENGTH_H

#include <cstdint>

// True when value does not fit in 32 bits. On an edit rate packed as
// numerator (low half) and denominator (high half) it tells whether the
// denominator is set.
inline constexpr bool ExceedsU32(uint64_t value)
{
    return value > 0xFFFFFFFFull;
}

// Writes value as a BER length of exactly n bytes and returns n.
// n = 1 writes the short form, which holds values below 0x80 only; n = 2..9
// write the long form 0x80 + (n - 1) followed by n - 1 big-endian bytes.
// A value that does not fit, n = 0, n > 9 or a null out returns a negative
// error code and writes nothing: a truncated length would make the rest of
// the file unreadable.
int32_t EncodeBERLength(uint8_t* out, uint64_t value, uint32_t n);

#endif
