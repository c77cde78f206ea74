#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// swb_offset of the scalefactor bands for a window length of 256 at 32, 44.1 and 48 kHz,
// ISO/IEC 14496-3 subclause 4.5.4, Table 4.130: 14 bands, the first spectral line
// of each band and the window's line count behind the last.
inline constexpr std::array<std::uint16_t, 15> kSwbOffsetShort48k{{
    0, 4, 8, 12, 16, 20, 28, 36, 44, 56, 68, 80,
    96, 112, 128,
}};

}  // namespace SPL_AAC
