#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// f_huffman_env_bal_3_0dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): envelope balance and noise floor balance delta-coded in frequency
// at 3.0 dB resolution; the index is the delta plus 12.
inline constexpr HuffmanCode kSbrFHuffmanEnvBal30dB[25] = {
    {13, 0x1ff7},  {13, 0x1ff8},  {13, 0x1ff9},  {13, 0x1ffa},  {13, 0x1ffb},  {14, 0x3ff8},  {14, 0x3ff9},  {11, 0x7fc},   //   0
    {8, 0xfe},     {7, 0x7e},     {4, 0xe},      {2, 0x2},      {1, 0x0},      {3, 0x6},      {5, 0x1e},     {6, 0x3e},     //   8
    {9, 0x1fe},    {12, 0xffa},   {13, 0x1ff6},  {14, 0x3ffa},  {14, 0x3ffb},  {14, 0x3ffc},  {14, 0x3ffd},  {14, 0x3ffe},  //  16
    {14, 0x3fff},                                                                                                           //  24
};

}  // namespace SPL_AAC
