#pragma once

#include <cstdint>

namespace SPL_VC1 {

// Sample aspect ratio (horizontal:vertical) of the ASPECT_RATIO codes 0 to
// 13 of the advanced-profile sequence header; 0 (unspecified) reads as 1:1.
// Code 14 is reserved and code 15 carries the sizes explicitly.
struct VC1SampleAspect {
    std::uint8_t horizontal;
    std::uint8_t vertical;
};

inline constexpr VC1SampleAspect kVC1SampleAspects[14] = {
    {1, 1},   {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33}, {24, 11},
    {20, 11}, {32, 11}, {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99},
};

}  // namespace SPL_VC1
