#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// swb_offset of the scalefactor bands for a window length of 2048 at 22.05 and 24 kHz,
// ISO/IEC 14496-3 subclause 4.5.4, Table 4.136: 47 bands, the first spectral line
// of each band and the window's line count behind the last.
inline constexpr std::array<std::uint16_t, 48> kSwbOffsetLong24k{{
    0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44,
    52, 60, 68, 76, 84, 92, 100, 108, 116, 124, 136, 148,
    160, 172, 188, 204, 220, 240, 260, 284, 308, 336, 364, 396,
    432, 468, 508, 552, 600, 652, 704, 768, 832, 896, 960, 1024,
}};

}  // namespace SPL_AAC
