#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// t_huffman_env_1_5dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): envelope scale factors delta-coded in time at 1.5 dB resolution;
// the index is the delta plus 60.
inline constexpr HuffmanCode kSbrTHuffmanEnv15dB[121] = {
    {18, 0x3ffd6},  {18, 0x3ffd7},  {18, 0x3ffd8},  {18, 0x3ffd9},  {18, 0x3ffda},  {18, 0x3ffdb},  {19, 0x7ffb8},  {19, 0x7ffb9},  //   0
    {19, 0x7ffba},  {19, 0x7ffbb},  {19, 0x7ffbc},  {19, 0x7ffbd},  {19, 0x7ffbe},  {19, 0x7ffbf},  {19, 0x7ffc0},  {19, 0x7ffc1},  //   8
    {19, 0x7ffc2},  {19, 0x7ffc3},  {19, 0x7ffc4},  {19, 0x7ffc5},  {19, 0x7ffc6},  {19, 0x7ffc7},  {19, 0x7ffc8},  {19, 0x7ffc9},  //  16
    {19, 0x7ffca},  {19, 0x7ffcb},  {19, 0x7ffcc},  {19, 0x7ffcd},  {19, 0x7ffce},  {19, 0x7ffcf},  {19, 0x7ffd0},  {19, 0x7ffd1},  //  24
    {19, 0x7ffd2},  {19, 0x7ffd3},  {17, 0x1ffe6},  {18, 0x3ffd4},  {16, 0xfff0},   {17, 0x1ffe9},  {18, 0x3ffd5},  {17, 0x1ffe7},  //  32
    {16, 0xfff1},   {16, 0xffec},   {16, 0xffed},   {16, 0xffee},   {15, 0x7ff4},   {14, 0x3ff9},   {14, 0x3ff7},   {13, 0x1ffa},   //  40
    {13, 0x1ff9},   {12, 0xffb},    {11, 0x7fc},    {10, 0x3fc},    {9, 0x1fd},     {8, 0xfd},      {7, 0x7d},      {6, 0x3d},      //  48
    {5, 0x1d},      {4, 0xd},       {3, 0x5},       {2, 0x1},       {2, 0x0},       {3, 0x4},       {4, 0xc},       {5, 0x1c},      //  56
    {6, 0x3c},      {7, 0x7c},      {8, 0xfc},      {9, 0x1fc},     {10, 0x3fd},    {12, 0xffa},    {13, 0x1ff8},   {14, 0x3ff6},   //  64
    {14, 0x3ff8},   {15, 0x7ff5},   {16, 0xffef},   {17, 0x1ffe8},  {16, 0xfff2},   {19, 0x7ffd4},  {19, 0x7ffd5},  {19, 0x7ffd6},  //  72
    {19, 0x7ffd7},  {19, 0x7ffd8},  {19, 0x7ffd9},  {19, 0x7ffda},  {19, 0x7ffdb},  {19, 0x7ffdc},  {19, 0x7ffdd},  {19, 0x7ffde},  //  80
    {19, 0x7ffdf},  {19, 0x7ffe0},  {19, 0x7ffe1},  {19, 0x7ffe2},  {19, 0x7ffe3},  {19, 0x7ffe4},  {19, 0x7ffe5},  {19, 0x7ffe6},  //  88
    {19, 0x7ffe7},  {19, 0x7ffe8},  {19, 0x7ffe9},  {19, 0x7ffea},  {19, 0x7ffeb},  {19, 0x7ffec},  {19, 0x7ffed},  {19, 0x7ffee},  //  96
    {19, 0x7ffef},  {19, 0x7fff0},  {19, 0x7fff1},  {19, 0x7fff2},  {19, 0x7fff3},  {19, 0x7fff4},  {19, 0x7fff5},  {19, 0x7fff6},  // 104
    {19, 0x7fff7},  {19, 0x7fff8},  {19, 0x7fff9},  {19, 0x7fffa},  {19, 0x7fffb},  {19, 0x7fffc},  {19, 0x7fffd},  {19, 0x7fffe},  // 112
    {19, 0x7ffff},                                                                                                                  // 120
};

}  // namespace SPL_AAC
