#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// f_huffman_env_bal_1_5dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): envelope balance (second channel of a coupled pair) delta-coded in
// frequency at 1.5 dB resolution; the index is the delta plus 24.
inline constexpr HuffmanCode kSbrFHuffmanEnvBal15dB[49] = {
    {18, 0x3ffe2},  {18, 0x3ffe3},  {18, 0x3ffe4},  {18, 0x3ffe5},  {18, 0x3ffe6},  {18, 0x3ffe7},  {18, 0x3ffe8},  {18, 0x3ffe9},  //   0
    {18, 0x3ffea},  {18, 0x3ffeb},  {18, 0x3ffec},  {18, 0x3ffed},  {18, 0x3ffee},  {18, 0x3ffef},  {18, 0x3fff0},  {16, 0xfff7},   //   8
    {17, 0x1fff0},  {14, 0x3ffc},   {11, 0x7fe},    {11, 0x7fc},    {8, 0xfe},      {7, 0x7e},      {4, 0xe},       {2, 0x2},       //  16
    {1, 0x0},       {3, 0x6},       {5, 0x1e},      {6, 0x3e},      {9, 0x1fe},     {11, 0x7fd},    {12, 0xffe},    {15, 0x7ffa},   //  24
    {16, 0xfff6},   {18, 0x3fff1},  {18, 0x3fff2},  {18, 0x3fff3},  {18, 0x3fff4},  {18, 0x3fff5},  {18, 0x3fff6},  {18, 0x3fff7},  //  32
    {18, 0x3fff8},  {18, 0x3fff9},  {18, 0x3fffa},  {18, 0x3fffb},  {18, 0x3fffc},  {18, 0x3fffd},  {18, 0x3fffe},  {19, 0x7fffe},  //  40
    {19, 0x7ffff},                                                                                                                  //  48
};

}  // namespace SPL_AAC
