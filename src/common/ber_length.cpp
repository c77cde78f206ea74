/*
 * Encodes BER lengths of a chosen size, making every check before the first store.
 */
#include "common/ber_length.h"

#include "common/error_codes.h"

int32_t EncodeBERLength(uint8_t* out, uint64_t value, uint32_t n)
{
    if (!out)
        return MUX_E_BAD_PARAMETER;
    if (n == 0 || n > 9)
        return MUX_E_BAD_VALUE;
    if (n == 1) {
        if (value >= 0x80)
            return MUX_E_BAD_VALUE;
        out[0] = static_cast<uint8_t>(value);
        return 1;
    }
    const uint32_t bytes = n - 1;
    // Eight bytes hold any value, and a shift by 64 would be undefined. Value 300 with n = 4 gives
    // 83 00 01 2C.
    if (bytes < 8 && (value >> (8 * bytes)) != 0)
        return MUX_E_BAD_VALUE;
    out[0] = static_cast<uint8_t>(0x80 + bytes);
    for (uint32_t i = 0; i < bytes; ++i)
        out[n - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
    return static_cast<int32_t>(n);
}
