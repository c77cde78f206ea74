#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// Spectrum Huffman codebook 7, ISO/IEC 14496-3 subclause 4.A.1, Table 4.A.8
// (index, length, codeword): unsigned pairs, values 0 to 7, sign bits follow.
inline constexpr HuffmanCode kSpectrumCodebook7[64] = {
    {1, 0x0},     {3, 0x5},     {6, 0x37},    {7, 0x74},    {8, 0xf2},    {9, 0x1eb},   {10, 0x3ed},  {11, 0x7f7},  //   0
    {3, 0x4},     {4, 0xc},     {6, 0x35},    {7, 0x71},    {8, 0xec},    {8, 0xee},    {9, 0x1ee},   {9, 0x1f5},   //   8
    {6, 0x36},    {6, 0x34},    {7, 0x72},    {8, 0xea},    {8, 0xf1},    {9, 0x1e9},   {9, 0x1f3},   {10, 0x3f5},  //  16
    {7, 0x73},    {7, 0x70},    {8, 0xeb},    {8, 0xf0},    {9, 0x1f1},   {9, 0x1f0},   {10, 0x3ec},  {10, 0x3fa},  //  24
    {8, 0xf3},    {8, 0xed},    {9, 0x1e8},   {9, 0x1ef},   {10, 0x3ef},  {10, 0x3f1},  {10, 0x3f9},  {11, 0x7fb},  //  32
    {9, 0x1ed},   {8, 0xef},    {9, 0x1ea},   {9, 0x1f2},   {10, 0x3f3},  {10, 0x3f8},  {11, 0x7f9},  {11, 0x7fc},  //  40
    {10, 0x3ee},  {9, 0x1ec},   {9, 0x1f4},   {10, 0x3f4},  {10, 0x3f7},  {11, 0x7f8},  {12, 0xffd},  {12, 0xffe},  //  48
    {11, 0x7f6},  {10, 0x3f0},  {10, 0x3f2},  {10, 0x3f6},  {11, 0x7fa},  {11, 0x7fd},  {12, 0xffc},  {12, 0xfff},  //  56
};

}  // namespace SPL_AAC
