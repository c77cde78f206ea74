#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// ISO/IEC 14496-3 subpart 4, spectral codebook 5
// (index, length, codeword): signed pairs, values -4 to 4.
inline constexpr HuffmanCode kSpectrumCodebook5[81] = {
    {13, 0x1fff},  {12, 0xff7},   {11, 0x7f4},   {11, 0x7e8},   {10, 0x3f1},   {11, 0x7ee},   {11, 0x7f9},   {12, 0xff8},   //   0
    {13, 0x1ffd},  {12, 0xffd},   {11, 0x7f1},   {10, 0x3e8},   {9, 0x1e8},    {8, 0xf0},     {9, 0x1ec},    {10, 0x3ee},   //   8
    {11, 0x7f2},   {12, 0xffa},   {12, 0xff4},   {10, 0x3ef},   {9, 0x1f2},    {8, 0xe8},     {7, 0x70},     {8, 0xec},     //  16
    {9, 0x1f0},    {10, 0x3ea},   {11, 0x7f3},   {11, 0x7eb},   {9, 0x1eb},    {8, 0xea},     {5, 0x1a},     {4, 0x8},      //  24
    {5, 0x19},     {8, 0xee},     {9, 0x1ef},    {11, 0x7ed},   {10, 0x3f0},   {8, 0xf2},     {7, 0x73},     {4, 0xb},      //  32
    {1, 0x0},      {4, 0xa},      {7, 0x71},     {8, 0xf3},     {11, 0x7e9},   {11, 0x7ef},   {9, 0x1ee},    {8, 0xef},     //  40
    {5, 0x18},     {4, 0x9},      {5, 0x1b},     {8, 0xeb},     {9, 0x1e9},    {11, 0x7ec},   {11, 0x7f6},   {10, 0x3eb},   //  48
    {9, 0x1f3},    {8, 0xed},     {7, 0x72},     {8, 0xe9},     {9, 0x1f1},    {10, 0x3ed},   {11, 0x7f7},   {12, 0xff6},   //  56
    {11, 0x7f0},   {10, 0x3e9},   {9, 0x1ed},    {8, 0xf1},     {9, 0x1ea},    {10, 0x3ec},   {11, 0x7f8},   {12, 0xff9},   //  64
    {13, 0x1ffc},  {12, 0xffc},   {12, 0xff5},   {11, 0x7ea},   {10, 0x3f3},   {10, 0x3f2},   {11, 0x7f5},   {12, 0xffb},   //  72
    {13, 0x1ffe},                                                                                                           //  80
};

}  // namespace SPL_AAC
