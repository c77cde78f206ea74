// Picture sizes and the frame-rate codes each allows, per multiplex family.
// Searched in order for the first row with the stream's width and height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct MediaSizeRow {
    uint32_t width;
    uint32_t height;
    uint8_t codes[7];  // allowed frame-rate codes, 0-terminated
};

inline constexpr MediaSizeRow kImxSizes[] = {
    {720, 512, {4}},
    {720, 608, {3}},
};

inline constexpr MediaSizeRow kXdcamHdSizes[] = {
    {1440, 1080, {1, 3, 4}}, {1440, 540, {1, 3, 4}}, {1920, 1080, {1, 3, 4}},
    {1920, 540, {1, 3, 4}},  {1280, 720, {6, 7}},
};

inline constexpr MediaSizeRow kDvSizes[] = {
    {720, 480, {4}},
    {720, 576, {3}},
};

inline constexpr MediaSizeRow kAvcIntraSizes[] = {
    {1440, 1080, {1, 3, 4}},
    {960, 720, {1, 3, 4, 6, 7}},
    {1920, 1080, {1, 3, 4, 6, 7}},
    {1280, 720, {1, 3, 4, 6, 7}},
};

inline constexpr MediaSizeRow kXavcSizes[] = {
    {960, 720, {1, 3, 4, 6, 7}},     {1440, 1080, {1, 3, 4, 6, 7}},
    {1280, 720, {1, 3, 4, 6, 7}},    {1920, 1080, {1, 3, 4, 6, 7}},
    {2048, 1080, {1, 2, 3, 4, 6, 7}}, {3840, 2160, {1, 3, 4, 6, 7}},
    {4096, 2160, {1, 2, 3, 4, 6, 7}},
};

inline constexpr const char* kDimensionMessage = "Incorrect dimension (%dX%d) for this profile";
inline constexpr const char* kXavcDimensionMessage =
    "Incorrect dimension (%dX%d) for this profile. Must be: HD conform or 2048 x 1080, 3840 x 2160, "
    "4096 x 2160";
