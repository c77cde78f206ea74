#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// ISO/IEC 14496-3 subpart 4, spectral codebook 4
// (index, length, codeword): unsigned quadruples, values 0 to 2, sign bits follow.
inline constexpr HuffmanCode kSpectrumCodebook4[81] = {
    {4, 0x7},     {5, 0x16},    {8, 0xf6},    {5, 0x18},    {4, 0x8},     {8, 0xef},    {9, 0x1ef},   {8, 0xf3},    //   0
    {11, 0x7f8},  {5, 0x19},    {5, 0x17},    {8, 0xed},    {5, 0x15},    {4, 0x1},     {8, 0xe2},    {8, 0xf0},    //   8
    {7, 0x70},    {10, 0x3f0},  {9, 0x1ee},   {8, 0xf1},    {11, 0x7fa},  {8, 0xee},    {8, 0xe4},    {10, 0x3f2},  //  16
    {11, 0x7f6},  {10, 0x3ef},  {11, 0x7fd},  {4, 0x5},     {5, 0x14},    {8, 0xf2},    {4, 0x9},     {4, 0x4},     //  24
    {8, 0xe5},    {8, 0xf4},    {8, 0xe8},    {10, 0x3f4},  {4, 0x6},     {4, 0x2},     {8, 0xe7},    {4, 0x3},     //  32
    {4, 0x0},     {7, 0x6b},    {8, 0xe3},    {7, 0x69},    {9, 0x1f3},   {8, 0xeb},    {8, 0xe6},    {10, 0x3f6},  //  40
    {7, 0x6e},    {7, 0x6a},    {9, 0x1f4},   {10, 0x3ec},  {9, 0x1f0},   {10, 0x3f9},  {8, 0xf5},    {8, 0xec},    //  48
    {11, 0x7fb},  {8, 0xea},    {7, 0x6f},    {10, 0x3f7},  {11, 0x7f9},  {10, 0x3f3},  {12, 0xfff},  {8, 0xe9},    //  56
    {7, 0x6d},    {10, 0x3f8},  {7, 0x6c},    {7, 0x68},    {9, 0x1f5},   {10, 0x3ee},  {9, 0x1f2},   {11, 0x7f4},  //  64
    {11, 0x7f7},  {10, 0x3f1},  {12, 0xffe},  {10, 0x3ed},  {9, 0x1f1},   {11, 0x7f5},  {11, 0x7fe},  {10, 0x3f5},  //  72
    {11, 0x7fc},                                                                                                    //  80
};

}  // namespace SPL_AAC
