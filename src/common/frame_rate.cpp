/*
 * The three lookups turn a ratio, an fps value or a code into one table entry or null; Apply then
 * makes that entry the returned code and, when a record is given, its rate fields.
 */
#include "common/frame_rate.h"

namespace {

int32_t Apply(const FrameRateEntry* e, mux_stream_info* info)
{
    if (!e)
        return 0;
    if (info) {
        info->frame_rate = static_cast<double>(e->rate);
        info->frame_period = 1.0 / info->frame_rate;
        info->edit_rate_num = e->num;
        info->edit_rate_den = e->den;
        info->frame_rate_num = e->num;
        info->frame_rate_den = e->den;
        info->frame_rate_code = static_cast<uint32_t>(e->code);
    }
    return e->code;
}

const FrameRateEntry* FindByRate(float fps)
{
    // Neighbouring rates lie at least about 0.024 apart (23.976 and 24), so at most one entry can
    // match: 2997/125 gives 23.976 and finds code 1, not code 2.
    const float tolerance = 0.01f;
    for (const FrameRateEntry& e : FrameRateTable)
        if (fps - tolerance < e.rate && e.rate < fps + tolerance)
            return &e;
    return nullptr;
}

}  // namespace

const FrameRateEntry* FindFrameRate(int32_t code)
{
    for (const FrameRateEntry& e : FrameRateTable)
        if (e.code == code)
            return &e;
    return nullptr;
}

int32_t LookupFrameRateByRatio(int32_t num, int32_t den, mux_stream_info* info)
{
    if (num < 1 || den < 1)
        return 0;
    return Apply(FindByRate(static_cast<float>(num) / static_cast<float>(den)), info);
}

int32_t LookupFrameRateByFps(float fps, mux_stream_info* info)
{
    // The negated test also refuses NaN, which compares false with everything.
    if (!(fps > 0.0f))
        return 0;
    return Apply(FindByRate(fps), info);
}

int32_t LookupFrameRateByCode(int32_t code, mux_stream_info* info)
{
    return Apply(FindFrameRate(code), info);
}
