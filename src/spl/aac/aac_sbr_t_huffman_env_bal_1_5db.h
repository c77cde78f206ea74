#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// t_huffman_env_bal_1_5dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): envelope balance (second channel of a coupled pair) delta-coded in
// time at 1.5 dB resolution; the index is the delta plus 24.
inline constexpr HuffmanCode kSbrTHuffmanEnvBal15dB[49] = {
    {16, 0xffe4},   {16, 0xffe5},   {16, 0xffe6},   {16, 0xffe7},   {16, 0xffe8},   {16, 0xffe9},   {16, 0xffea},   {16, 0xffeb},   //   0
    {16, 0xffec},   {16, 0xffed},   {16, 0xffee},   {16, 0xffef},   {16, 0xfff0},   {16, 0xfff1},   {16, 0xfff2},   {16, 0xfff3},   //   8
    {16, 0xfff4},   {16, 0xffe2},   {12, 0xffc},    {11, 0x7fc},    {9, 0x1fe},     {7, 0x7e},      {5, 0x1e},      {3, 0x6},       //  16
    {1, 0x0},       {2, 0x2},       {4, 0xe},       {6, 0x3e},      {8, 0xfe},      {11, 0x7fd},    {12, 0xffd},    {15, 0x7ff0},   //  24
    {16, 0xffe3},   {16, 0xfff5},   {16, 0xfff6},   {16, 0xfff7},   {16, 0xfff8},   {16, 0xfff9},   {16, 0xfffa},   {17, 0x1fff6},  //  32
    {17, 0x1fff7},  {17, 0x1fff8},  {17, 0x1fff9},  {17, 0x1fffa},  {17, 0x1fffb},  {17, 0x1fffc},  {17, 0x1fffd},  {17, 0x1fffe},  //  40
    {17, 0x1ffff},                                                                                                                  //  48
};

}  // namespace SPL_AAC
