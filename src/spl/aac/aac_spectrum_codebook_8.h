#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// Spectrum Huffman codebook 8, ISO/IEC 14496-3 subclause 4.A.1, Table 4.A.9
// (index, length, codeword): unsigned pairs, values 0 to 7, sign bits follow.
inline constexpr HuffmanCode kSpectrumCodebook8[64] = {
    {5, 0xe},     {4, 0x5},     {5, 0x10},    {6, 0x30},    {7, 0x6f},    {8, 0xf1},    {9, 0x1fa},   {10, 0x3fe},  //   0
    {4, 0x3},     {3, 0x0},     {4, 0x4},     {5, 0x12},    {6, 0x2c},    {7, 0x6a},    {7, 0x75},    {8, 0xf8},    //   8
    {5, 0xf},     {4, 0x2},     {4, 0x6},     {5, 0x14},    {6, 0x2e},    {7, 0x69},    {7, 0x72},    {8, 0xf5},    //  16
    {6, 0x2f},    {5, 0x11},    {5, 0x13},    {6, 0x2a},    {6, 0x32},    {7, 0x6c},    {8, 0xec},    {8, 0xfa},    //  24
    {7, 0x71},    {6, 0x2b},    {6, 0x2d},    {6, 0x31},    {7, 0x6d},    {7, 0x70},    {8, 0xf2},    {9, 0x1f9},   //  32
    {8, 0xef},    {7, 0x68},    {6, 0x33},    {7, 0x6b},    {7, 0x6e},    {8, 0xee},    {8, 0xf9},    {10, 0x3fc},  //  40
    {9, 0x1f8},   {7, 0x74},    {7, 0x73},    {8, 0xed},    {8, 0xf0},    {8, 0xf6},    {9, 0x1f6},   {9, 0x1fd},   //  48
    {10, 0x3fd},  {8, 0xf3},    {8, 0xf4},    {8, 0xf7},    {9, 0x1f7},   {9, 0x1fb},   {9, 0x1fc},   {10, 0x3ff},  //  56
};

}  // namespace SPL_AAC
