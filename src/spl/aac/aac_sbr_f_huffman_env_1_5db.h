#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// f_huffman_env_1_5dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): envelope scale factors delta-coded in frequency at 1.5 dB
// resolution; the index is the delta plus 60.
inline constexpr HuffmanCode kSbrFHuffmanEnv15dB[121] = {
    {19, 0x7ffe7},  {19, 0x7ffe8},  {20, 0xfffd2},  {20, 0xfffd3},  {20, 0xfffd4},  {20, 0xfffd5},  {20, 0xfffd6},  {20, 0xfffd7},  //   0
    {20, 0xfffd8},  {19, 0x7ffda},  {20, 0xfffd9},  {20, 0xfffda},  {20, 0xfffdb},  {20, 0xfffdc},  {19, 0x7ffdb},  {20, 0xfffdd},  //   8
    {19, 0x7ffdc},  {19, 0x7ffdd},  {20, 0xfffde},  {18, 0x3ffe4},  {20, 0xfffdf},  {20, 0xfffe0},  {20, 0xfffe1},  {19, 0x7ffde},  //  16
    {20, 0xfffe2},  {20, 0xfffe3},  {20, 0xfffe4},  {19, 0x7ffdf},  {20, 0xfffe5},  {19, 0x7ffe0},  {18, 0x3ffe8},  {19, 0x7ffe1},  //  24
    {18, 0x3ffe0},  {18, 0x3ffe9},  {17, 0x1ffef},  {18, 0x3ffe5},  {17, 0x1ffec},  {17, 0x1ffed},  {17, 0x1ffee},  {16, 0xfff4},   //  32
    {16, 0xfff3},   {16, 0xfff0},   {15, 0x7ff7},   {15, 0x7ff6},   {14, 0x3ffa},   {13, 0x1ffa},   {13, 0x1ff9},   {12, 0xffa},    //  40
    {12, 0xff8},    {11, 0x7f9},    {10, 0x3fb},    {9, 0x1fc},     {9, 0x1fa},     {8, 0xfb},      {7, 0x7c},      {6, 0x3c},      //  48
    {5, 0x1c},      {4, 0xc},       {3, 0x5},       {2, 0x1},       {2, 0x0},       {3, 0x4},       {4, 0xd},       {5, 0x1d},      //  56
    {6, 0x3d},      {8, 0xfa},      {8, 0xfc},      {9, 0x1fb},     {10, 0x3fa},    {11, 0x7f8},    {11, 0x7fa},    {11, 0x7fb},    //  64
    {12, 0xff9},    {12, 0xffb},    {13, 0x1ff8},   {13, 0x1ffb},   {14, 0x3ff8},   {14, 0x3ff9},   {16, 0xfff1},   {16, 0xfff2},   //  72
    {17, 0x1ffea},  {17, 0x1ffeb},  {18, 0x3ffe1},  {18, 0x3ffe2},  {18, 0x3ffea},  {18, 0x3ffe3},  {18, 0x3ffe6},  {18, 0x3ffe7},  //  80
    {18, 0x3ffeb},  {20, 0xfffe6},  {19, 0x7ffe2},  {20, 0xfffe7},  {20, 0xfffe8},  {20, 0xfffe9},  {20, 0xfffea},  {20, 0xfffeb},  //  88
    {20, 0xfffec},  {19, 0x7ffe3},  {20, 0xfffed},  {20, 0xfffee},  {20, 0xfffef},  {20, 0xffff0},  {19, 0x7ffe4},  {20, 0xffff1},  //  96
    {18, 0x3ffec},  {20, 0xffff2},  {20, 0xffff3},  {19, 0x7ffe5},  {19, 0x7ffe6},  {20, 0xffff4},  {20, 0xffff5},  {20, 0xffff6},  // 104
    {20, 0xffff7},  {20, 0xffff8},  {20, 0xffff9},  {20, 0xffffa},  {20, 0xffffb},  {20, 0xffffc},  {20, 0xffffd},  {20, 0xffffe},  // 112
    {20, 0xfffff},                                                                                                                  // 120
};

}  // namespace SPL_AAC
