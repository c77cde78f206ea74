// The value sets the AS-11 and UK DPP content checks test against.
#pragma once

#include <cstdint>

// Valid as11_audio_track_layout values, ascending (the order complaints
// list them in).
inline constexpr uint8_t kAs11TrackLayouts[] = {3, 28, 29, 49, 50, 52};

// Valid shim names, compared as exact byte strings.
inline constexpr const char* kAs11ShimNames[] = {"UK DPP HD", "UK DPP SD"};

struct UkDppRatio {
    uint32_t numerator;
    uint32_t denominator;
};

// Valid picture ratios; a given ratio matches one that it equals by value
// (8:6 matches 4:3).
inline constexpr UkDppRatio kUkDppPictureRatios[] = {
    {4, 3}, {14, 9}, {15, 9}, {16, 9}, {37, 20}, {21, 9}, {12, 5},
};

// The shim version the delivery specification names (1.1).
inline constexpr uint8_t kAs11ShimVersionMajor = 1;
inline constexpr uint8_t kAs11ShimVersionMinor = 1;
