// Frame-rate lookups over FrameRateTable. With a record, a successful lookup
// fills its rate fields (rate, frame period, edit rate, frame-rate code and
// ratio); a failed one returns 0 and leaves the record as it was.
#ifndef QD_COMMON_FRAME_RATE_H
#define QD_COMMON_FRAME_RATE_H

#include <cstdint>

#include "common/frame_rate_table.h"
#include "common/mux_stream_info.h"

// Code of the first entry within 0.01 of num/den; 0 when none, or when num
// or den is below 1.
int32_t LookupFrameRateByRatio(int32_t num, int32_t den, mux_stream_info* info);
// Code of the first entry within 0.01 of fps; 0 when none or fps <= 0.
int32_t LookupFrameRateByFps(float fps, mux_stream_info* info);
// The code when the table holds it, else 0.
int32_t LookupFrameRateByCode(int32_t code, mux_stream_info* info);

// The table entry of a code, or null.
const FrameRateEntry* FindFrameRate(int32_t code);

#endif
