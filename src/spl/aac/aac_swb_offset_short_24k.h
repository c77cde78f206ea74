#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// swb_offset of the scalefactor bands for a window length of 256 at 22.05 and 24 kHz,
// ISO/IEC 14496-3 subclause 4.5.4, Table 4.137: 15 bands, the first spectral line
// of each band and the window's line count behind the last.
inline constexpr std::array<std::uint16_t, 16> kSwbOffsetShort24k{{
    0, 4, 8, 12, 16, 20, 24, 28, 36, 44, 52, 64,
    76, 92, 108, 128,
}};

}  // namespace SPL_AAC
