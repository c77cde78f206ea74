#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// t_huffman_noise_3_0dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): noise floors delta-coded in time; the index is the delta plus 31.
inline constexpr HuffmanCode kSbrTHuffmanNoise30dB[63] = {
    {13, 0x1fce},  {13, 0x1fcf},  {13, 0x1fd0},  {13, 0x1fd1},  {13, 0x1fd2},  {13, 0x1fd3},  {13, 0x1fd4},  {13, 0x1fd5},  //   0
    {13, 0x1fd6},  {13, 0x1fd7},  {13, 0x1fd8},  {13, 0x1fd9},  {13, 0x1fda},  {13, 0x1fdb},  {13, 0x1fdc},  {13, 0x1fdd},  //   8
    {13, 0x1fde},  {13, 0x1fdf},  {13, 0x1fe0},  {13, 0x1fe1},  {13, 0x1fe2},  {13, 0x1fe3},  {13, 0x1fe4},  {13, 0x1fe5},  //  16
    {13, 0x1fe6},  {13, 0x1fe7},  {11, 0x7f2},   {8, 0xfd},     {6, 0x3e},     {4, 0xe},      {3, 0x6},      {1, 0x0},      //  24
    {2, 0x2},      {5, 0x1e},     {8, 0xfc},     {10, 0x3f8},   {13, 0x1fcc},  {13, 0x1fe8},  {13, 0x1fe9},  {13, 0x1fea},  //  32
    {13, 0x1feb},  {13, 0x1fec},  {13, 0x1fcd},  {13, 0x1fed},  {13, 0x1fee},  {13, 0x1fef},  {13, 0x1ff0},  {13, 0x1ff1},  //  40
    {13, 0x1ff2},  {13, 0x1ff3},  {13, 0x1ff4},  {13, 0x1ff5},  {13, 0x1ff6},  {13, 0x1ff7},  {13, 0x1ff8},  {13, 0x1ff9},  //  48
    {13, 0x1ffa},  {13, 0x1ffb},  {13, 0x1ffc},  {13, 0x1ffd},  {13, 0x1ffe},  {14, 0x3ffe},  {14, 0x3fff},                 //  56
};

}  // namespace SPL_AAC
