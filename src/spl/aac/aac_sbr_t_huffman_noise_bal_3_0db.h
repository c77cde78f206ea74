#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// t_huffman_noise_bal_3_0dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): noise floor balance delta-coded in time; the index is the delta
// plus 12.
inline constexpr HuffmanCode kSbrTHuffmanNoiseBal30dB[25] = {
    {8, 0xec},  {8, 0xed},  {8, 0xee},  {8, 0xef},  {8, 0xf0},  {8, 0xf1},  {8, 0xf2},  {8, 0xf3},  //   0
    {8, 0xf4},  {8, 0xf5},  {5, 0x1c},  {2, 0x2},   {1, 0x0},   {3, 0x6},   {6, 0x3a},  {8, 0xf6},  //   8
    {8, 0xf7},  {8, 0xf8},  {8, 0xf9},  {8, 0xfa},  {8, 0xfb},  {8, 0xfc},  {8, 0xfd},  {8, 0xfe},  //  16
    {8, 0xff},                                                                                      //  24
};

}  // namespace SPL_AAC
