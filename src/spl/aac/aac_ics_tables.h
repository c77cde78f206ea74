#pragma once

#include <cstdint>

#include "spl/aac/aac_swb_offset_long_16k.h"
#include "spl/aac/aac_swb_offset_long_24k.h"
#include "spl/aac/aac_swb_offset_long_32k.h"
#include "spl/aac/aac_swb_offset_long_48k.h"
#include "spl/aac/aac_swb_offset_long_64k.h"
#include "spl/aac/aac_swb_offset_long_8k.h"
#include "spl/aac/aac_swb_offset_long_96k.h"
#include "spl/aac/aac_swb_offset_short_16k.h"
#include "spl/aac/aac_swb_offset_short_24k.h"
#include "spl/aac/aac_swb_offset_short_48k.h"
#include "spl/aac/aac_swb_offset_short_8k.h"
#include "spl/aac/aac_swb_offset_short_96k.h"

namespace SPL_AAC {

// A scalefactor band table: the band count and the swb_offset array.
struct SwbTable {
    std::uint8_t bands;
    const std::uint16_t* offsets;
};

// Long-window and short-window band tables per sampling frequency index 0
// to 11 (ISO/IEC 14496-3 subclause 4.5.4).
inline constexpr SwbTable kSwbLong[12] = {
    {41, kSwbOffsetLong96k.data()}, {41, kSwbOffsetLong96k.data()},
    {47, kSwbOffsetLong64k.data()}, {49, kSwbOffsetLong48k.data()},
    {49, kSwbOffsetLong48k.data()}, {51, kSwbOffsetLong32k.data()},
    {47, kSwbOffsetLong24k.data()}, {47, kSwbOffsetLong24k.data()},
    {43, kSwbOffsetLong16k.data()}, {43, kSwbOffsetLong16k.data()},
    {43, kSwbOffsetLong16k.data()}, {40, kSwbOffsetLong8k.data()},
};
inline constexpr SwbTable kSwbShort[12] = {
    {12, kSwbOffsetShort96k.data()}, {12, kSwbOffsetShort96k.data()},
    {12, kSwbOffsetShort96k.data()}, {14, kSwbOffsetShort48k.data()},
    {14, kSwbOffsetShort48k.data()}, {14, kSwbOffsetShort48k.data()},
    {15, kSwbOffsetShort24k.data()}, {15, kSwbOffsetShort24k.data()},
    {15, kSwbOffsetShort16k.data()}, {15, kSwbOffsetShort16k.data()},
    {15, kSwbOffsetShort16k.data()}, {15, kSwbOffsetShort8k.data()},
};

// PRED_SFB_MAX, the bands with a Main-profile predictor, per sampling
// frequency index 0 to 11 (ISO/IEC 14496-3 subclause 4.6.6.2, Table 4.154).
inline constexpr std::uint8_t kPredSfbMax[12] = {33, 33, 38, 40, 40, 40, 41, 41, 37, 37, 37, 34};

// MAX_LTP_LONG_SFB (subclause 4.6.7).
inline constexpr unsigned kMaxLtpLongSfb = 40;

}  // namespace SPL_AAC
