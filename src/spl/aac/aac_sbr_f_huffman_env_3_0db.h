#pragma once

#include "spl/aac/aac_huffman.h"

namespace SPL_AAC {

// f_huffman_env_3_0dB of the SBR tool of ISO/IEC 14496-3 (index, length,
// codeword): envelope scale factors and noise floors delta-coded in frequency
// at 3.0 dB resolution; the index is the delta plus 31.
inline constexpr HuffmanCode kSbrFHuffmanEnv30dB[63] = {
    {20, 0xffff0},  {20, 0xffff1},  {20, 0xffff2},  {20, 0xffff3},  {20, 0xffff4},  {20, 0xffff5},  {20, 0xffff6},  {18, 0x3fff3},  //   0
    {19, 0x7fff5},  {19, 0x7ffee},  {19, 0x7ffef},  {19, 0x7fff6},  {18, 0x3fff4},  {18, 0x3fff2},  {20, 0xffff7},  {19, 0x7fff0},  //   8
    {17, 0x1fff5},  {18, 0x3fff0},  {17, 0x1fff4},  {16, 0xfff7},   {16, 0xfff6},   {15, 0x7ff8},   {14, 0x3ffb},   {12, 0xffd},    //  16
    {11, 0x7fd},    {10, 0x3fd},    {9, 0x1fd},     {8, 0xfd},      {6, 0x3e},      {4, 0xe},       {2, 0x2},       {1, 0x0},       //  24
    {3, 0x6},       {5, 0x1e},      {8, 0xfc},      {9, 0x1fc},     {10, 0x3fc},    {11, 0x7fc},    {12, 0xffc},    {13, 0x1ffc},   //  32
    {14, 0x3ffa},   {15, 0x7ff9},   {15, 0x7ffa},   {16, 0xfff8},   {16, 0xfff9},   {17, 0x1fff6},  {17, 0x1fff7},  {18, 0x3fff5},  //  40
    {18, 0x3fff6},  {18, 0x3fff1},  {20, 0xffff8},  {19, 0x7fff1},  {19, 0x7fff2},  {19, 0x7fff3},  {20, 0xffff9},  {19, 0x7fff7},  //  48
    {19, 0x7fff4},  {20, 0xffffa},  {20, 0xffffb},  {20, 0xffffc},  {20, 0xffffd},  {20, 0xffffe},  {20, 0xfffff},                  //  56
};

}  // namespace SPL_AAC
