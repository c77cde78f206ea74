// The nine frame rates the library knows. Code 9 (48 fps) stands between
// codes 5 and 6; lookups search in this order.
#ifndef QD_COMMON_FRAME_RATE_TABLE_H
#define QD_COMMON_FRAME_RATE_TABLE_H

#include <cstddef>
#include <cstdint>

struct FrameRateEntry {
    int32_t code;
    uint32_t num;
    uint32_t den;
    float rate;  // num / den rounded to float
};

inline constexpr FrameRateEntry FrameRateTable[] = {
    {1, 24000, 1001, 24000.0f / 1001.0f},
    {2, 24, 1, 24.0f},
    {3, 25, 1, 25.0f},
    {4, 30000, 1001, 30000.0f / 1001.0f},
    {5, 30, 1, 30.0f},
    {9, 48, 1, 48.0f},
    {6, 50, 1, 50.0f},
    {7, 60000, 1001, 60000.0f / 1001.0f},
    {8, 60, 1, 60.0f},
};

inline constexpr size_t kFrameRateTableSize = sizeof(FrameRateTable) / sizeof(FrameRateTable[0]);

#endif
