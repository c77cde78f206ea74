#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// ISO/IEC 14496-3 subpart 4, spectral codebook 1
// (index, length, codeword): signed quadruples, values -1 to 1.
inline constexpr HuffmanCode kSpectrumCodebook1[81] = {
    {11, 0x7f8},  {9, 0x1f1},   {11, 0x7fd},  {10, 0x3f5},  {7, 0x68},    {10, 0x3f0},  {11, 0x7f7},  {9, 0x1ec},   //   0
    {11, 0x7f5},  {10, 0x3f1},  {7, 0x72},    {10, 0x3f4},  {7, 0x74},    {5, 0x11},    {7, 0x76},    {9, 0x1eb},   //   8
    {7, 0x6c},    {10, 0x3f6},  {11, 0x7fc},  {9, 0x1e1},   {11, 0x7f1},  {9, 0x1f0},   {7, 0x61},    {9, 0x1f6},   //  16
    {11, 0x7f2},  {9, 0x1ea},   {11, 0x7fb},  {9, 0x1f2},   {7, 0x69},    {9, 0x1ed},   {7, 0x77},    {5, 0x17},    //  24
    {7, 0x6f},    {9, 0x1e6},   {7, 0x64},    {9, 0x1e5},   {7, 0x67},    {5, 0x15},    {7, 0x62},    {5, 0x12},    //  32
    {1, 0x0},     {5, 0x14},    {7, 0x65},    {5, 0x16},    {7, 0x6d},    {9, 0x1e9},   {7, 0x63},    {9, 0x1e4},   //  40
    {7, 0x6b},    {5, 0x13},    {7, 0x71},    {9, 0x1e3},   {7, 0x70},    {9, 0x1f3},   {11, 0x7fe},  {9, 0x1e7},   //  48
    {11, 0x7f3},  {9, 0x1ef},   {7, 0x60},    {9, 0x1ee},   {11, 0x7f0},  {9, 0x1e2},   {11, 0x7fa},  {10, 0x3f3},  //  56
    {7, 0x6a},    {9, 0x1e8},   {7, 0x75},    {5, 0x10},    {7, 0x73},    {9, 0x1f4},   {7, 0x6e},    {10, 0x3f7},  //  64
    {11, 0x7f6},  {9, 0x1e0},   {11, 0x7f9},  {10, 0x3f2},  {7, 0x66},    {9, 0x1f5},   {11, 0x7ff},  {9, 0x1f7},   //  72
    {11, 0x7f4},                                                                                                    //  80
};

}  // namespace SPL_AAC
