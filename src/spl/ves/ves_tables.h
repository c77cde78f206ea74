#pragma once

#include <cstdint>

// Code tables of MPEG-1/2 video sequence headers.
namespace SPL_VES {

// Frames per second by frame_rate_code 0..15 (codes 9 to 15 are reserved and
// taken as 25).
inline constexpr double kFrameRateByCode[16] = {
    0.0,  24000.0 / 1001.0, 24.0, 25.0, 30000.0 / 1001.0, 30.0, 50.0, 60000.0 / 1001.0,
    60.0, 25.0,            25.0, 25.0, 25.0,             25.0, 25.0, 25.0,
};

struct AspectEntry {
    std::uint32_t num;
    std::uint32_t den;
};

// MPEG-2 display aspect by aspect_ratio_information; codes other than 2, 3
// and 4 give 1:1.
inline constexpr AspectEntry kDisplayAspectByCode[16] = {
    {1, 1}, {1, 1}, {4, 3}, {16, 9}, {221, 100}, {1, 1}, {1, 1}, {1, 1},
    {1, 1}, {1, 1}, {1, 1}, {1, 1},  {1, 1},     {1, 1}, {1, 1}, {1, 1},
};

// MPEG-1 pel aspect ratio (height of a sample over its width) by
// pel_aspect_ratio, as value:10000; codes 0, 1 and 15 give 1:1.
inline constexpr AspectEntry kPelAspectByCode[16] = {
    {1, 1},         {1, 1},         {6735, 10000},  {7031, 10000},
    {7615, 10000},  {8055, 10000},  {8437, 10000},  {8935, 10000},
    {9157, 10000},  {9815, 10000},  {10255, 10000}, {10695, 10000},
    {10950, 10000}, {11575, 10000}, {12015, 10000}, {1, 1},
};

}  // namespace SPL_VES
