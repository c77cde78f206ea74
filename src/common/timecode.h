// SMPTE 12M timecode fields from a frame count. The fields are plain binary
// numbers; the caller turns them into BCD.
#ifndef QD_COMMON_TIMECODE_H
#define QD_COMMON_TIMECODE_H

#include <cstdint>

#include "common/rational.h"

#pragma pack(push, 1)
struct timecode_fields {
    uint8_t drop_frame;  // 0 or 1
    uint8_t hours;       // 0-23
    uint8_t minutes;     // 0-59
    uint8_t seconds;
    uint8_t frames;
};
#pragma pack(pop)
static_assert(sizeof(timecode_fields) == 5);

// Non-drop timecode at the rate rounded to whole frames per second. With the
// half-rate flag, the rates 50/1 and 60000/1001 count half the frames at half
// the rate. A rate that rounds below 1 fps (or a zero denominator) writes
// nothing. Always returns 0.
int32_t FramesToTimecode(Rational rate, timecode_fields* out, int32_t frames, int32_t half_rate);

// Drop-frame timecode: 29.97 fps counting (frame numbers 0 and 1 dropped in
// every minute not a multiple of ten), or for numerator 60000 without the
// half-rate flag 59.94 fps counting (0 to 3 dropped). Always returns 0.
int32_t FramesToDropFrameTimecode(uint32_t rate_num, timecode_fields* out, int32_t frames,
                                  uint32_t half_rate);

#endif
