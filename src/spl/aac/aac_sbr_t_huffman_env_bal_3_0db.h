#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// t_huffman_env_bal_3_0dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): envelope balance delta-coded in time at 3.0 dB resolution; the
// index is the delta plus 12.
inline constexpr HuffmanCode kSbrTHuffmanEnvBal30dB[25] = {
    {13, 0x1ff2},  {13, 0x1ff3},  {13, 0x1ff4},  {13, 0x1ff5},  {13, 0x1ff6},  {13, 0x1ff7},  {13, 0x1ff8},  {12, 0xff8},   //   0
    {8, 0xfe},     {7, 0x7e},     {4, 0xe},      {3, 0x6},      {1, 0x0},      {2, 0x2},      {5, 0x1e},     {6, 0x3e},     //   8
    {9, 0x1fe},    {13, 0x1ff9},  {13, 0x1ffa},  {13, 0x1ffb},  {13, 0x1ffc},  {13, 0x1ffd},  {13, 0x1ffe},  {14, 0x3ffe},  //  16
    {14, 0x3fff},                                                                                                           //  24
};

}  // namespace SPL_AAC
