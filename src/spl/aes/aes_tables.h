#pragma once

#include <cstdint>

namespace SPL_AES {

// Sample rates in Hz by version (0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1) and 2-bit
// sampling_frequency index (ISO/IEC 11172-3, 13818-3 and the MPEG-2.5
// extension); index 3 and version 1 are reserved.
inline constexpr std::int32_t kAESSampleRates[4][3] = {
    {11025, 12000, 8000},
    {0, 0, 0},
    {22050, 24000, 16000},
    {44100, 48000, 32000},
};

// Bit rates in kbit/s by bitrate_index; index 0 (free format) and 15
// (forbidden) are 0. Rows: MPEG-1 layer I, II, III; MPEG-2 and MPEG-2.5
// layer I; MPEG-2 and MPEG-2.5 layers II and III.
inline constexpr std::uint16_t kAESBitRatesKbps[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

}  // namespace SPL_AES
