#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// Spectrum Huffman codebook 6, ISO/IEC 14496-3 subclause 4.A.1, Table 4.A.7
// (index, length, codeword): signed pairs, values -4 to 4.
inline constexpr HuffmanCode kSpectrumCodebook6[81] = {
    {11, 0x7fe},  {10, 0x3fd},  {9, 0x1f1},   {9, 0x1eb},   {9, 0x1f4},   {9, 0x1ea},   {9, 0x1f0},   {10, 0x3fc},  //   0
    {11, 0x7fd},  {10, 0x3f6},  {9, 0x1e5},   {8, 0xea},    {7, 0x6c},    {7, 0x71},    {7, 0x68},    {8, 0xf0},    //   8
    {9, 0x1e6},   {10, 0x3f7},  {9, 0x1f3},   {8, 0xef},    {6, 0x32},    {6, 0x27},    {6, 0x28},    {6, 0x26},    //  16
    {6, 0x31},    {8, 0xeb},    {9, 0x1f7},   {9, 0x1e8},   {7, 0x6f},    {6, 0x2e},    {4, 0x8},     {4, 0x4},     //  24
    {4, 0x6},     {6, 0x29},    {7, 0x6b},    {9, 0x1ee},   {9, 0x1ef},   {7, 0x72},    {6, 0x2d},    {4, 0x2},     //  32
    {4, 0x0},     {4, 0x3},     {6, 0x2f},    {7, 0x73},    {9, 0x1fa},   {9, 0x1e7},   {7, 0x6e},    {6, 0x2b},    //  40
    {4, 0x7},     {4, 0x1},     {4, 0x5},     {6, 0x2c},    {7, 0x6d},    {9, 0x1ec},   {9, 0x1f9},   {8, 0xee},    //  48
    {6, 0x30},    {6, 0x24},    {6, 0x2a},    {6, 0x25},    {6, 0x33},    {8, 0xec},    {9, 0x1f2},   {10, 0x3f8},  //  56
    {9, 0x1e4},   {8, 0xed},    {7, 0x6a},    {7, 0x70},    {7, 0x69},    {7, 0x74},    {8, 0xf1},    {10, 0x3fa},  //  64
    {11, 0x7ff},  {10, 0x3f9},  {9, 0x1f6},   {9, 0x1ed},   {9, 0x1f8},   {9, 0x1e9},   {9, 0x1f5},   {10, 0x3fb},  //  72
    {11, 0x7fc},                                                                                                    //  80
};

}  // namespace SPL_AAC
