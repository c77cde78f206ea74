#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// t_huffman_env_3_0dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): envelope scale factors delta-coded in time at 3.0 dB resolution;
// the index is the delta plus 31.
inline constexpr HuffmanCode kSbrTHuffmanEnv30dB[63] = {
    {18, 0x3ffed},  {18, 0x3ffee},  {19, 0x7ffde},  {19, 0x7ffdf},  {19, 0x7ffe0},  {19, 0x7ffe1},  {19, 0x7ffe2},  {19, 0x7ffe3},  //   0
    {19, 0x7ffe4},  {19, 0x7ffe5},  {19, 0x7ffe6},  {19, 0x7ffe7},  {19, 0x7ffe8},  {19, 0x7ffe9},  {19, 0x7ffea},  {19, 0x7ffeb},  //   8
    {19, 0x7ffec},  {17, 0x1fff4},  {16, 0xfff7},   {16, 0xfff9},   {16, 0xfff8},   {14, 0x3ffb},   {14, 0x3ffa},   {14, 0x3ff8},   //  16
    {13, 0x1ffa},   {12, 0xffc},    {11, 0x7fc},    {8, 0xfe},      {6, 0x3e},      {4, 0xe},       {2, 0x2},       {1, 0x0},       //  24
    {3, 0x6},       {5, 0x1e},      {7, 0x7e},      {9, 0x1fe},     {11, 0x7fd},    {13, 0x1ffb},   {14, 0x3ff9},   {14, 0x3ffc},   //  32
    {15, 0x7ffa},   {16, 0xfff6},   {17, 0x1fff5},  {18, 0x3ffec},  {19, 0x7ffed},  {19, 0x7ffee},  {19, 0x7ffef},  {19, 0x7fff0},  //  40
    {19, 0x7fff1},  {19, 0x7fff2},  {19, 0x7fff3},  {19, 0x7fff4},  {19, 0x7fff5},  {19, 0x7fff6},  {19, 0x7fff7},  {19, 0x7fff8},  //  48
    {19, 0x7fff9},  {19, 0x7fffa},  {19, 0x7fffb},  {19, 0x7fffc},  {19, 0x7fffd},  {19, 0x7fffe},  {19, 0x7ffff},                  //  56
};

}  // namespace SPL_AAC
