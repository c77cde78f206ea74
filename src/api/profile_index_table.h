// Profile index of the engine per profile family and multiplex type, with
// the operational pattern, audio split, container constraint and wrapping
// each implies. The settings check admits no other pair.
#pragma once

#include <cstdint>

struct ProfileIndexRow {
    uint32_t profile;
    uint32_t mplex_type;
    uint32_t profile_index;
    uint32_t operation_pattern;  // 0: taken from the settings (generic profile)
    uint8_t split_audio;
    uint8_t container_constraint;
    uint32_t wrapping;  // 1 frame wrapping, 2 clip wrapping
};

inline constexpr ProfileIndexRow kProfileIndexRows[] = {
    {0, 32, 2, 2, 1, 0, 1},    {0, 99, 3, 2, 1, 0, 1},    {0, 28, 4, 2, 0, 0, 1},
    {0, 50, 5, 2, 1, 0, 1},    {0, 52, 6, 2, 1, 0, 1},    {0, 51, 7, 2, 0, 0, 1},
    {0, 53, 8, 2, 1, 0, 1},    {0, 54, 13, 2, 1, 0, 1},   {3, 100, 16, 1, 1, 0, 2},
    {3, 101, 17, 1, 1, 0, 2},  {3, 102, 18, 3, 1, 1, 1},  {6, 201, 19, 1, 0, 0, 1},
    {7, 202, 20, 1, 0, 0, 1},  {8, 300, 1, 0, 0, 0, 1},   {9, 250, 21, 2, 0, 0, 1},
    {9, 251, 22, 2, 0, 0, 1},  {10, 53, 12, 2, 1, 0, 1},  {10, 54, 15, 2, 1, 0, 1},
};
