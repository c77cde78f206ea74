#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// swb_offset of the scalefactor bands for a window length of 256 (eight short windows) at 64, 88.2 and 96 kHz,
// ISO/IEC 14496-3 subclause 4.5.4, Table 4.139: 12 bands, the first spectral line
// of each band and the window's line count behind the last.
inline constexpr std::array<std::uint16_t, 13> kSwbOffsetShort96k{{
    0, 4, 8, 12, 16, 20, 24, 32, 40, 48, 64, 92,
    128,
}};

}  // namespace SPL_AAC
