#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// The nine SBR sample rates of the start and stop band tables, ISO/IEC
// 14496-3 subclause 4.6.18.3.2.1.
inline constexpr std::array<std::uint32_t, 9> kSbrRates{
    16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000,
};

// k0 per bs_start_freq at each SBR rate: startMin plus the offset of the
// rate's row, subclause 4.6.18.3.2.1 (startMin and Table 4.82, offset).
inline constexpr std::uint8_t kSbrStartBand[9][16] = {
    {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},  // 16000: startMin 24
    {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 28, 30},  // 22050: startMin 17
    {11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 29, 32},  // 24000: startMin 16
    {10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27, 29, 32},  // 32000: startMin 16
    {8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 23, 25, 28, 32},   // 44100: startMin 12
    {7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 27, 31},    // 48000: startMin 11
    {6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 21, 23, 26, 30},     // 64000: startMin 10
    {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 23, 27, 31},       // 88200: startMin 7
    {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 23, 27, 31},       // 96000: startMin 7
};

// stopMin at each SBR rate, subclause 4.6.18.3.2.1.
inline constexpr std::uint8_t kSbrStopMin[9] = {48, 35, 32, 32, 23, 21, 20, 15, 13};

}  // namespace SPL_AAC
