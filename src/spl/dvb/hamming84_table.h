// The 16 Hamming 8/4 codewords of teletext in the bit order in which they
// stand in the PES data (each codeword bit-reversed), for the values 0..15.
#pragma once

#include <array>
#include <cstdint>

namespace SPL_DVB {

inline constexpr std::array<std::uint8_t, 16> kHamming84Codewords = {
    0xA8, 0x40, 0x92, 0x7A, 0x26, 0xCE, 0x1C, 0xF4, 0x0B, 0xE3, 0x31, 0xD9, 0x85, 0x6D, 0xBF, 0x57};

}  // namespace SPL_DVB
