#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// swb_offset of the scalefactor bands for a window length of 2048 at 11.025, 12 and 16 kHz,
// ISO/IEC 14496-3 subclause 4.5.4, Table 4.134: 43 bands, the first spectral line
// of each band and the window's line count behind the last.
inline constexpr std::array<std::uint16_t, 44> kSwbOffsetLong16k{{
    0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88,
    100, 112, 124, 136, 148, 160, 172, 184, 196, 212, 228, 244,
    260, 280, 300, 320, 344, 368, 396, 424, 456, 492, 532, 572,
    616, 664, 716, 772, 832, 896, 960, 1024,
}};

}  // namespace SPL_AAC
