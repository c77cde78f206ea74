#pragma once

#include <array>
#include <cstdint>

namespace SPL_AC3 {

// One row of the AC-3 frame size code table (ETSI TS 102 366, Table 4.13):
// the nominal bit rate and the 16-bit words of one sync frame at 48, 44.1
// and 32 kHz (fscod 0, 1, 2). At 44.1 kHz the odd codes are the padded
// frames of the same bit rate.
struct AC3FrameSizeRow {
    std::uint16_t kbps;
    std::uint16_t words[3];
};

inline constexpr std::array<AC3FrameSizeRow, 38> kAC3FrameSizeTable{{
    {32, {64, 69, 96}},       {32, {64, 70, 96}},       {40, {80, 87, 120}},
    {40, {80, 88, 120}},      {48, {96, 104, 144}},     {48, {96, 105, 144}},
    {56, {112, 121, 168}},    {56, {112, 122, 168}},    {64, {128, 139, 192}},
    {64, {128, 140, 192}},    {80, {160, 174, 240}},    {80, {160, 175, 240}},
    {96, {192, 208, 288}},    {96, {192, 209, 288}},    {112, {224, 243, 336}},
    {112, {224, 244, 336}},   {128, {256, 278, 384}},   {128, {256, 279, 384}},
    {160, {320, 348, 480}},   {160, {320, 349, 480}},   {192, {384, 417, 576}},
    {192, {384, 418, 576}},   {224, {448, 487, 672}},   {224, {448, 488, 672}},
    {256, {512, 557, 768}},   {256, {512, 558, 768}},   {320, {640, 696, 960}},
    {320, {640, 697, 960}},   {384, {768, 835, 1152}},  {384, {768, 836, 1152}},
    {448, {896, 975, 1344}},  {448, {896, 976, 1344}},  {512, {1024, 1114, 1536}},
    {512, {1024, 1115, 1536}}, {576, {1152, 1253, 1728}}, {576, {1152, 1254, 1728}},
    {640, {1280, 1393, 1920}}, {640, {1280, 1394, 1920}},
}};

// Full-bandwidth channels per audio coding mode (acmod 0 is 1+1).
inline constexpr std::array<std::uint8_t, 8> kAC3ChannelsPerAcmod{2, 1, 2, 3, 3, 4, 4, 5};

}  // namespace SPL_AC3
