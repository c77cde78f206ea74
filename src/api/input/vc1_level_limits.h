// Limits of the VC-1 advanced profile per level (SMPTE 421M): the maximum
// peak rate in units of 1,000 bit/s and the maximum buffer in units of
// 16,384 bits. The set-up of a stream without HRD parameters takes them as
// its byte rate and buffer size.
#pragma once

#include <cstdint>

struct Vc1LevelLimit {
    uint8_t level;
    uint32_t max_rate_kbps;
    uint32_t max_buffer_16kbit;
};

inline constexpr Vc1LevelLimit kVc1AdvancedLevelLimits[] = {
    {0, 2000, 250}, {1, 10000, 1250}, {2, 20000, 2500}, {3, 45000, 5500}, {4, 135000, 16500},
};

// What a stream whose profile and level the table lacks is given.
inline constexpr uint64_t kVc1DefaultBufferBytes = 125000;
inline constexpr uint64_t kVc1DefaultByteRate = 250000;
