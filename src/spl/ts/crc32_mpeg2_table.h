#pragma once

#include <array>
#include <cstdint>

// The byte table of CRC-32/MPEG-2 (polynomial 0x04C11DB7, most significant
// bit first), built at compile time.
namespace SPL_TS {

constexpr std::array<std::uint32_t, 256> MakeCrc32Mpeg2Table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}

inline constexpr std::array<std::uint32_t, 256> kCrc32Mpeg2Table = MakeCrc32Mpeg2Table();

}  // namespace SPL_TS
