/*
 * Splits a running frame count into hours, minutes, seconds and frames, by plain division at a
 * whole frame rate or with drop-frame numbering. Both functions count in 64 bits, wrap the hours
 * at 24 and skip the writing when the output pointer is null.
 */
#include "common/timecode.h"

int32_t FramesToTimecode(Rational rate, timecode_fields* out, int32_t frames, int32_t half_rate)
{
    if (rate.den == 0)
        return 0;
    double r = static_cast<double>(rate.num) / static_cast<double>(rate.den);
    int64_t count = frames;
    // Count and rate are halved together, so the time of day stays the same and two neighbouring
    // frames share one label. At 50/1, frames 100 and 101 both become 50 at 25 fps, which is
    // 00:00:02:00.
    if (half_rate && (rate.num == 50 || rate.num == 60000)) {
        count /= 2;
        r /= 2.0;
    }
    const double rounded = r + 0.5;
    // Below 1 fps there is no timecode (and no divisor); out of int range
    // nothing sensible either.
    if (!(rounded >= 1.0) || rounded > 2147483647.0)
        return 0;
    const int64_t fps = static_cast<int64_t>(rounded);
    const int64_t ff = count % fps;
    const int64_t total_seconds = (count - ff) / fps;
    const int64_t total_minutes = total_seconds / 60;
    if (out) {
        out->drop_frame = 0;
        out->hours = static_cast<uint8_t>((total_minutes / 60) % 24);
        out->minutes = static_cast<uint8_t>(total_minutes % 60);
        out->seconds = static_cast<uint8_t>(total_seconds % 60);
        out->frames = static_cast<uint8_t>(ff);
    }
    return 0;
}

int32_t FramesToDropFrameTimecode(uint32_t rate_num, timecode_fields* out, int32_t frames,
                                  uint32_t half_rate)
{
    int64_t count = frames;
    int64_t base = 30;
    int64_t dropped = 2;
    if (rate_num == 60000) {
        if (half_rate) {
            count /= 2;
        } else {
            base = 60;
            dropped = 4;
        }
    }
    const int64_t first_minute = base * 60;               // 1800 or 3600
    const int64_t short_minute = first_minute - dropped;  // 1798 or 3596
    const int64_t ten_minutes = first_minute + 9 * short_minute;  // 17982 or 35964

    const int64_t tens = count / ten_minutes;
    int64_t rest = count - tens * ten_minutes;
    int64_t minutes = 10 * tens;
    // The first minute of each ten keeps all its labels; the later ones are shorter and start at
    // label 2 (or 4). With base 30, count 1800 gives minute 1 and rest 0, and adding dropped
    // yields 00:01:00 frame 2. Count 3598 leaves 1798, one short minute more, so 00:02:00 frame 2.
    if (rest >= first_minute) {
        minutes += 1;
        rest -= first_minute;
        if (rest >= short_minute) {
            const int64_t k = rest / short_minute;
            minutes += k;
            rest -= k * short_minute;
        }
        rest += dropped;
    }
    if (out) {
        out->drop_frame = 1;
        out->hours = static_cast<uint8_t>((minutes / 60) % 24);
        out->minutes = static_cast<uint8_t>(minutes % 60);
        out->seconds = static_cast<uint8_t>(rest / base);
        out->frames = static_cast<uint8_t>(rest % base);
    }
    return 0;
}
