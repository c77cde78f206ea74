/*
 * Turns a parsed VC-1 sequence header into set-up values. Size, sample aspect, colour codes and
 * frame duration are written only when the header yields them; otherwise the caller's values stay,
 * so the record must arrive initialised. Byte rate and buffer size fall back from HRD parameters
 * to the level table to fixed defaults, so both are flagged valid on every path.
 */
#include "api/input/vc1_setup.h"

#include "api/consumers/event_consumer_vc1.h"
#include "api/input/vc1_level_limits.h"
#include "qd_mux_mxf.h"

using SPL_VC1::VC1HdrSequenceLayer;

namespace {

const Vc1LevelLimit* FindLevelLimit(const VC1HdrSequenceLayer& s)
{
    if (!s.IsAdvanced())
        return nullptr;  // STRUCT_C carries no level
    for (const Vc1LevelLimit& limit : kVc1AdvancedLevelLimits)
        if (limit.level == s.LEVEL)
            return &limit;
    return nullptr;
}

}  // namespace

void FillVc1Setup(init_struct& info, const VC1HdrSequenceLayer& s)
{
    info.media_type = VC1;
    info.profile = s.PROFILE;
    info.level = s.LEVEL;
    info.progressive = s.INTERLACE ? 0 : 1;
    info.chroma_format = 1;  // VC-1 pictures are 4:2:0 in every profile
    if (s.IsAdvanced()) {
        if (s.DISPLAY_EXT) {
            info.width = uint32_t{s.DISP_HORIZ_SIZE} + 1;
            info.height = uint32_t{s.DISP_VERT_SIZE} + 1;
        } else {
            // Coded sizes count pairs of samples, minus one: 959 gives 1920. The display sizes
            // above are only minus one, so 1919 gives 1920.
            info.width = 2 * (uint32_t{s.MAX_CODED_WIDTH} + 1);
            info.height = 2 * (uint32_t{s.MAX_CODED_HEIGHT} + 1);
        }
        // Codes 0 (unspecified) and 14 (reserved) give no sample aspect.
        const bool aspect_known = s.ASPECT_RATIO != 0 && s.ASPECT_RATIO != 14;
        if (s.DISPLAY_EXT && s.ASPECT_RATIO_FLAG && aspect_known && s.ASPECT_HORIZ_SIZE != 0 &&
            s.ASPECT_VERT_SIZE != 0) {
            info.sar_num = s.ASPECT_HORIZ_SIZE;
            info.sar_den = s.ASPECT_VERT_SIZE;
            info.sar_present = 1;
        }
        if (s.DISPLAY_EXT && s.COLOR_FORMAT_FLAG) {
            info.colour_primaries = s.COLOR_PRIM;
            info.transfer_characteristics = s.TRANSFER_CHAR;
            info.matrix_coefficients = s.MATRIX_COEF;
        }
    }
    const uint64_t duration = Vc1FrameDuration(s, 10000000);
    // Zero leaves the duration and its valid flag as they were.
    if (duration != 0) {
        info.frame_duration = static_cast<int64_t>(duration);
        info.frame_duration_valid = 1;
    }
    if (s.HRD_PARAM_FLAG) {
        info.bit_rate = Vc1HrdBitRate(s);
        info.byte_rate = info.bit_rate / 8;
        info.buffer_size = Vc1HrdBufferBits(s) / 8;
    } else if (const Vc1LevelLimit* limit = FindLevelLimit(s)) {
        // Level 3 gives 45000 * 1000 / 8 = 5,625,000 bytes per second and 5500 * 16384 / 8 =
        // 11,264,000 bytes. Without HRD parameters bit_rate is not written.
        info.byte_rate = uint64_t{limit->max_rate_kbps} * 1000 / 8;
        info.buffer_size = uint64_t{limit->max_buffer_16kbit} * 16384 / 8;
    } else {
        info.byte_rate = kVc1DefaultByteRate;
        info.buffer_size = kVc1DefaultBufferBytes;
    }
    info.byte_rate_valid = 1;
    info.buffer_size_valid = 1;
}
