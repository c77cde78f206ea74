/*
 * Computes the checksum a byte at a time by table lookup and uses it to check whole sections.
 */
#include "spl/ts/crc32_mpeg2.h"

#include "spl/ts/crc32_mpeg2_table.h"

namespace SPL_TS {

std::uint32_t Crc32Mpeg2(const std::uint8_t* bytes, std::uint64_t length)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    // The top byte of crc, XORed with the input byte, selects the table entry; the other 24 bits
    // move up.
    for (std::uint64_t i = 0; i < length; ++i)
        crc = (crc << 8) ^ kCrc32Mpeg2Table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

bool CheckCrc32Mpeg2(const std::uint8_t* bytes, std::uint64_t length)
{
    return length != 0 && bytes != nullptr && Crc32Mpeg2(bytes, length) == 0;
}

}  // namespace SPL_TS
