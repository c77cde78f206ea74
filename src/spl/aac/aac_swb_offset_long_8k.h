#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// swb_offset of the scalefactor bands for a window length of 2048 at 8 kHz,
// ISO/IEC 14496-3 subclause 4.5.4, Table 4.132: 40 bands, the first spectral line
// of each band and the window's line count behind the last.
inline constexpr std::array<std::uint16_t, 41> kSwbOffsetLong8k{{
    0, 12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 132,
    144, 156, 172, 188, 204, 220, 236, 252, 268, 288, 308, 328,
    348, 372, 396, 420, 448, 476, 508, 544, 580, 620, 664, 712,
    764, 820, 880, 944, 1024,
}};

}  // namespace SPL_AAC
