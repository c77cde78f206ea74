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

// The BER length size an object needs for a value of valueLength bytes when
// it uses size now: size while the value fits in its size - 1 length bytes
// (0xFFFFFF with the usual four), else 8. Objects whose value may reach
// 16 MiB (essence elements, caller payloads) take their size from here so
// that a long value is never cut to the short length.
inline constexpr uint8_t BERLengthSizeForValue(uint64_t valueLength, uint8_t size)
{
    const bool fits = size >= 9 || (size >= 2 && (valueLength >> (8 * (size - 1))) == 0);
    return fits || size >= 8 ? size : uint8_t{8};
}

#endif
