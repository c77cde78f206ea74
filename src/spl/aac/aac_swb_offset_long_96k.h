#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// swb_offset of the scalefactor bands for a window length of 2048 (long, start and stop windows) at 88.2 and 96 kHz,
// ISO/IEC 14496-3 subclause 4.5.4, Table 4.140: 41 bands, the first spectral line
// of each band and the window's line count behind the last.
inline constexpr std::array<std::uint16_t, 42> kSwbOffsetLong96k{{
    0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44,
    48, 52, 56, 64, 72, 80, 88, 96, 108, 120, 132, 144,
    156, 172, 188, 212, 240, 276, 320, 384, 448, 512, 576, 640,
    704, 768, 832, 896, 960, 1024,
}};

}  // namespace SPL_AAC
