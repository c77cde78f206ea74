// The numbered presets of mxfMuxDefaults: ranges of preset numbers, the
// settings fields each fills and its display name. A number in no range takes
// the default row.
#pragma once

#include <cstdint>

// The rows below fill these fields by position, and all but the name are 32-bit integers, so
// reordering or inserting a field shifts values into the wrong setting while the table still
// compiles.
struct PresetRow {
    int32_t first;  // inclusive range of preset numbers
    int32_t last;
    uint32_t profile;
    // 0 sets no rate. TryDetect then gives a PCM input a rate of its own only when every input is
    // audio.
    uint32_t framerate;
    uint32_t operation_pattern;
    uint32_t mplex_type;
    uint32_t flags;
    uint8_t name;  // index into kPresetNames
};

// Rows refer to these strings by position and several rows may share one, so a new name goes at
// the end; inserting one earlier would rename every preset behind it.
inline constexpr const char* kPresetNames[] = {
    "Default, MXF Muxer",                               // 0
    "Sony XDCAM IMX, MXF Muxer",                        // 1
    "Sony XDCAM HD, MXF Muxer",                         // 2
    "AS-11 DPP",                                        // 3
    "Panasonic P2 AVC-I, MXF Muxer",                    // 4
    "SONY XAVC Single Essence Location, MXF Muxer",     // 5
    "Panasonic P2 AVC Ultra, MXF Muxer",                // 6
    "ARD_ZDF_XDF, MXF Muxer",                           // 7
    "DCI 2K, MXF Muxer",                                // 8
    "DCI 4K, MXF Muxer",                                // 9
    "Sony XDCAM DV, MXF Muxer",                         // 10
    "Sony XDCAM HD SxS, MXF Muxer",                     // 11
    "Sony XDCAM IMX SxS, MXF Muxer",                    // 12
    "Sony XDCAM DV SxS, MXF Muxer",                     // 13
    "SONY XAVC Multiple Essence Location, MXF Muxer",   // 14
    "Panasonic P2 DVCPRO, MXF Muxer",                   // 15
};

// Kept apart from kPresets because its range is not what selects it: it stands for every number
// that no row covers, such as 0x2808, which falls between two XAVC rows.
inline constexpr PresetRow kDefaultPreset = {0, 0, 8, 0, 2, 300, 0, 0};

// The ranges do not overlap, so at most one row matches a number, but they are not sorted (0x2810
// comes before 0x2807), which rules out a binary search. Rows 0x2820 to 0x2824 carry flag bit
// 0x1000 on top of the flags of their 0x2830 to 0x2834 counterparts: 0x3080 against 0x2080.
inline constexpr PresetRow kPresets[] = {
    {0x1D, 0x1F, 0, 0, 2, 28, 0, 1},
    {0x20, 0x28, 0, 0, 2, 32, 0x80, 2},
    {0x1045, 0x1045, 9, 0, 2, 250, 0, 3},
    {0x1046, 0x1046, 9, 0, 2, 251, 0x80, 3},
    {0x2802, 0x2803, 3, 0, 1, 101, 0x80, 4},
    {0x2810, 0x2810, 3, 0, 1, 101, 0x80, 4},
    {0x2807, 0x2807, 0, 0, 2, 53, 0x80, 5},
    {0x2809, 0x2809, 0, 0, 2, 53, 0x80, 5},
    {0x280B, 0x280C, 0, 0, 2, 53, 0x80, 5},
    {0x280F, 0x280F, 0, 0, 2, 53, 0x80, 5},
    {0x2811, 0x2813, 3, 0, 3, 102, 0x280, 6},
    {0x2900, 0x2903, 3, 0, 3, 102, 0x280, 6},
    {0x2820, 0x2820, 0, 0, 2, 53, 0x3080, 5},
    {0x2821, 0x2821, 0, 0, 2, 53, 0x5080, 5},
    {0x2823, 0x2823, 0, 0, 2, 53, 0x5080, 5},
    {0x2822, 0x2822, 0, 0, 2, 53, 0x9080, 5},
    {0x2824, 0x2824, 0, 0, 2, 53, 0x9080, 5},
    {0x2830, 0x2830, 0, 0, 2, 53, 0x2080, 5},
    {0x2831, 0x2831, 0, 0, 2, 53, 0x4080, 5},
    {0x2833, 0x2833, 0, 0, 2, 53, 0x4080, 5},
    {0x2832, 0x2832, 0, 0, 2, 53, 0x8080, 5},
    {0x2834, 0x2834, 0, 0, 2, 53, 0x8080, 5},
    {0x2880, 0x2880, 10, 0, 2, 54, 0, 7},
    {0x7100, 0x7100, 6, 2, 1, 201, 0, 8},
    {0x7101, 0x7101, 7, 2, 1, 202, 0, 9},
    {0x10001, 0x10003, 0, 0, 2, 28, 0, 1},
    {0x10050, 0x10050, 0, 0, 2, 99, 0x80, 10},
    {0x10100, 0x10105, 0, 0, 2, 32, 0x80, 2},
    {0x10110, 0x10118, 0, 0, 2, 32, 0x80, 2},
    {0x10300, 0x10300, 0, 0, 2, 50, 0x80, 11},
    {0x10330, 0x10330, 0, 0, 2, 51, 0, 12},
    {0x10360, 0x10360, 0, 0, 2, 52, 0x80, 13},
    {0x10390, 0x10390, 0, 0, 2, 53, 0x80, 5},
    {0x10391, 0x10391, 0, 0, 2, 54, 0x80, 14},
    {0x11000, 0x11001, 3, 0, 1, 100, 0x80, 15},
};
