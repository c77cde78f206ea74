#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// ISO/IEC 14496-3 subpart 4, spectral codebook 3
// (index, length, codeword): unsigned quadruples, values 0 to 2, sign bits follow.
inline constexpr HuffmanCode kSpectrumCodebook3[81] = {
    {1, 0x0},      {4, 0x9},      {8, 0xef},     {4, 0xb},      {5, 0x19},     {8, 0xf0},     {9, 0x1eb},    {9, 0x1e6},    //   0
    {10, 0x3f2},   {4, 0xa},      {6, 0x35},     {9, 0x1ef},    {6, 0x34},     {6, 0x37},     {9, 0x1e9},    {9, 0x1ed},    //   8
    {9, 0x1e7},    {10, 0x3f3},   {9, 0x1ee},    {10, 0x3ed},   {13, 0x1ffa},  {9, 0x1ec},    {9, 0x1f2},    {11, 0x7f9},   //  16
    {11, 0x7f8},   {10, 0x3f8},   {12, 0xff8},   {4, 0x8},      {6, 0x38},     {10, 0x3f6},   {6, 0x36},     {7, 0x75},     //  24
    {10, 0x3f1},   {10, 0x3eb},   {10, 0x3ec},   {12, 0xff4},   {5, 0x18},     {7, 0x76},     {11, 0x7f4},   {6, 0x39},     //  32
    {7, 0x74},     {10, 0x3ef},   {9, 0x1f3},    {9, 0x1f4},    {11, 0x7f6},   {9, 0x1e8},    {10, 0x3ea},   {13, 0x1ffc},  //  40
    {8, 0xf2},     {9, 0x1f1},    {12, 0xffb},   {10, 0x3f5},   {11, 0x7f3},   {12, 0xffc},   {8, 0xee},     {10, 0x3f7},   //  48
    {15, 0x7ffe},  {9, 0x1f0},    {11, 0x7f5},   {15, 0x7ffd},  {13, 0x1ffb},  {14, 0x3ffa},  {16, 0xffff},  {8, 0xf1},     //  56
    {10, 0x3f0},   {14, 0x3ffc},  {9, 0x1ea},    {10, 0x3ee},   {14, 0x3ffb},  {12, 0xff6},   {12, 0xffa},   {15, 0x7ffc},  //  64
    {11, 0x7f2},   {12, 0xff5},   {16, 0xfffe},  {10, 0x3f4},   {11, 0x7f7},   {15, 0x7ffb},  {12, 0xff7},   {12, 0xff9},   //  72
    {15, 0x7ffa},                                                                                                           //  80
};

}  // namespace SPL_AAC
