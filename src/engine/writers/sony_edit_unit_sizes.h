// Constant edit-unit byte counts of the XDCAM DV, IMX and XAVC intra files
// by the layout flags (bits 0x1..0x10 of the settings' layout_flags). Rows
// are tried in order; the first whose set bits are all present and whose
// clear bits are all absent gives the size.
#pragma once

#include <cstdint>

struct sony_edit_unit_size {
    uint32_t profile_a, profile_b;  // the profiles of the row
    uint32_t flags;                 // bits that must be set
    uint32_t clear;                 // bits that must be clear
    uint32_t size;                  // 0: the engine's AVC-Intra frame size
};

inline constexpr sony_edit_unit_size kSonyEditUnitSizes[] = {
    {9, 11, 0, 0x1F, 0},
    {3, 6, 0x1, 0, 161280},
    {3, 6, 0x2, 0x1, 135168},
    {4, 7, 0x1 | 0x4, 0, 212992},
    {4, 7, 0x2 | 0x4, 0, 177664},
    {4, 7, 0x1 | 0x8, 0, 262656},
    {4, 7, 0x2 | 0x8, 0, 219136},
    {4, 7, 0x1 | 0x10, 0, 312832},
    {4, 7, 0x2 | 0x10, 0, 261120},
};
