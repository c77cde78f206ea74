/*
 * Holds the Huffman code for AAC scale factor differences, first as a list of codewords and then
 * as a lookup table derived from it at compile time. A row's position is the decoded index, so
 * rows must stay in index order even though their code lengths rise and fall. The 121 rows cover
 * differences from -60 to +60, with the shortest codes around zero.
 */
#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// ISO/IEC 14496-3 subpart 4, scale factor codebook
// (index, length, codeword). The index is the difference to the previous
// scale factor plus 60.
inline constexpr HuffmanCode kScalefactorCodebook[121] = {
    {18, 0x3ffe8}, {18, 0x3ffe6}, {18, 0x3ffe7}, {18, 0x3ffe5},  //   0
    {19, 0x7fff5}, {19, 0x7fff1}, {19, 0x7ffed}, {19, 0x7fff6},  //   4
    {19, 0x7ffee}, {19, 0x7ffef}, {19, 0x7fff0}, {19, 0x7fffc},  //   8
    {19, 0x7fffd}, {19, 0x7ffff}, {19, 0x7fffe}, {19, 0x7fff7},  //  12
    {19, 0x7fff8}, {19, 0x7fffb}, {19, 0x7fff9}, {18, 0x3ffe4},  //  16
    {19, 0x7fffa}, {18, 0x3ffe3}, {17, 0x1ffef}, {17, 0x1fff0},  //  20
    {16, 0xfff5},  {17, 0x1ffee}, {16, 0xfff2},  {16, 0xfff3},   //  24
    {16, 0xfff4},  {16, 0xfff1},  {15, 0x7ff6},  {15, 0x7ff7},   //  28
    {14, 0x3ff9},  {14, 0x3ff5},  {14, 0x3ff7},  {14, 0x3ff3},   //  32
    {14, 0x3ff6},  {14, 0x3ff2},  {13, 0x1ff7},  {13, 0x1ff5},   //  36
    {12, 0xff9},   {12, 0xff7},   {12, 0xff6},   {11, 0x7f9},    //  40
    {12, 0xff4},   {11, 0x7f8},   {10, 0x3f9},   {10, 0x3f7},    //  44
    {10, 0x3f5},   {9, 0x1f8},    {9, 0x1f7},    {8, 0xfa},      //  48
    {8, 0xf8},     {8, 0xf6},     {7, 0x79},     {6, 0x3a},      //  52
    {6, 0x38},     {5, 0x1a},     {4, 0xb},      {3, 0x4},       //  56
    {1, 0x0},      {4, 0xa},      {4, 0xc},      {5, 0x1b},      //  60
    {6, 0x39},     {6, 0x3b},     {7, 0x78},     {7, 0x7a},      //  64
    {8, 0xf7},     {8, 0xf9},     {9, 0x1f6},    {9, 0x1f9},     //  68
    {10, 0x3f4},   {10, 0x3f6},   {10, 0x3f8},   {11, 0x7f5},    //  72
    {11, 0x7f4},   {11, 0x7f6},   {11, 0x7f7},   {12, 0xff5},    //  76
    {12, 0xff8},   {13, 0x1ff4},  {13, 0x1ff6},  {13, 0x1ff8},   //  80
    {14, 0x3ff8},  {14, 0x3ff4},  {16, 0xfff0},  {15, 0x7ff4},   //  84
    {16, 0xfff6},  {15, 0x7ff5},  {18, 0x3ffe2}, {19, 0x7ffd9},  //  88
    {19, 0x7ffda}, {19, 0x7ffdb}, {19, 0x7ffdc}, {19, 0x7ffdd},  //  92
    {19, 0x7ffde}, {19, 0x7ffd8}, {19, 0x7ffd2}, {19, 0x7ffd3},  //  96
    {19, 0x7ffd4}, {19, 0x7ffd5}, {19, 0x7ffd6}, {19, 0x7fff2},  // 100
    {19, 0x7ffdf}, {19, 0x7ffe7}, {19, 0x7ffe8}, {19, 0x7ffe9},  // 104
    {19, 0x7ffea}, {19, 0x7ffeb}, {19, 0x7ffe6}, {19, 0x7ffe0},  // 108
    {19, 0x7ffe1}, {19, 0x7ffe2}, {19, 0x7ffe3}, {19, 0x7ffe4},  // 112
    {19, 0x7ffe5}, {19, 0x7ffd7}, {19, 0x7ffec}, {19, 0x7fff4},  // 116
    {19, 0x7fff3},                                               // 120
};

// Built from the list above, so a changed row carries over here without a second edit. Each length
// counts the significant low bits of its codeword, leading zeros included, and no codeword may be
// the start of another, or a bit-by-bit walk could not tell where one ends. For example, bit 0
// gives index 60, a difference of 0; bits 100 give index 59, or -1; bits 1010 give index 61, or
// +1.
inline constexpr auto kScalefactorWalk = MakeWalkTable(kScalefactorCodebook);

}  // namespace SPL_AAC
