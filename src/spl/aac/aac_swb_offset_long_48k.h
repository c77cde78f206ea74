#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// swb_offset of the scalefactor bands for a window length of 2048 at 44.1 and 48 kHz,
// ISO/IEC 14496-3 subclause 4.5.4, Table 4.129: 49 bands, the first spectral line
// of each band and the window's line count behind the last.
inline constexpr std::array<std::uint16_t, 50> kSwbOffsetLong48k{{
    0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48,
    56, 64, 72, 80, 88, 96, 108, 120, 132, 144, 160, 176,
    196, 216, 240, 264, 292, 320, 352, 384, 416, 448, 480, 512,
    544, 576, 608, 640, 672, 704, 736, 768, 800, 832, 864, 896,
    928, 1024,
}};

}  // namespace SPL_AAC
