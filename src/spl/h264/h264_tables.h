#pragma once

#include <array>
#include <cstdint>

namespace SPL_H264 {

// Frame zig-zag scans: position in coding order -> raster index of the
// coefficient. Scaling lists are coded in this order and stored in raster
// order.
inline constexpr std::array<std::uint8_t, 16> kZigZag4x4 = {
    0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15,
};

inline constexpr std::array<std::uint8_t, 64> kZigZag8x8 = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Number of clock timestamps a picture timing message carries, by pic_struct
// (0 for the reserved values 9 to 15).
inline constexpr std::array<std::uint8_t, 16> kClockTimestampCount = {
    1, 1, 1, 2, 2, 3, 3, 2, 3, 0, 0, 0, 0, 0, 0, 0,
};

// Frame periods a picture is displayed for, by pic_struct.
inline constexpr std::array<float, 16> kFrameCountFactor = {
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.5f, 1.5f, 2.0f,
    3.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
};

// Sample aspect ratios (width:height of one sample) of aspect_ratio_idc 1 to
// 16; index 0 is unused.
struct AspectEntry {
    std::uint16_t width;
    std::uint16_t height;
};

inline constexpr std::array<AspectEntry, 17> kSampleAspectTable = {{
    {0, 0},
    {1, 1},
    {12, 11},
    {10, 11},
    {16, 11},
    {40, 33},
    {24, 11},
    {20, 11},
    {32, 11},
    {80, 33},
    {18, 11},
    {15, 11},
    {64, 33},
    {160, 99},
    {4, 3},
    {3, 2},
    {2, 1},
}};

// UUID of the user-data-unregistered SEI message that carries a UMID.
inline constexpr std::array<std::uint8_t, 16> kUmidSeiUuid = {
    0xf7, 0x49, 0x3e, 0xb3, 0xd4, 0x00, 0x47, 0x96,
    0x86, 0x86, 0xc9, 0x70, 0x7b, 0x64, 0x37, 0x2a,
};

}  // namespace SPL_H264
