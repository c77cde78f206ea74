#pragma once

#include <array>
#include <cstdint>

namespace SPL_DTS {

// DTS core frame header tables (ETSI TS 102 114, core frame header).

// SFREQ -> sample rate in Hz; 0 for the invalid codes.
inline constexpr std::array<std::uint16_t, 16> kDTSSampleRates{
    0, 8000, 16000, 32000, 0, 0, 11025, 22050, 44100, 0, 0, 12000, 24000, 48000, 0, 0};

// RATE -> bit rate in bit/s; 0 for codes 29 to 31 (open, variable, lossless).
inline constexpr std::array<std::int32_t, 32> kDTSBitRates{
    32000,   56000,   64000,   96000,   112000,  128000,  192000,  224000,  256000,  320000,  384000,
    448000,  512000,  576000,  640000,  768000,  960000,  1024000, 1152000, 1280000, 1344000, 1408000,
    1411200, 1472000, 1536000, 1920000, 2048000, 3072000, 3840000, 0,       0,       0};

// AMODE -> channels without LFE, codes 0 to 15 (above 15: 1).
inline constexpr std::array<std::uint8_t, 16> kDTSChannelsPerAmode{1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};

// PCMR -> source bits per sample.
inline constexpr std::array<std::uint8_t, 8> kDTSBitsPerSample{16, 16, 20, 20, 0, 24, 24, 0};

// Extension substream asset descriptor: nuMaxSampleRate code -> Hz.
inline constexpr std::array<std::uint32_t, 16> kDTSHDMaxSampleRates{
    8000, 16000, 32000, 64000, 128000, 22050, 44100, 88200, 176400, 352800, 12000, 24000, 48000, 96000, 192000, 384000};

// Extension substream reference clock codes 0 to 2 in Hz (3 is reserved).
inline constexpr std::array<std::uint16_t, 3> kDTSHDReferenceClocks{32000, 44100, 48000};

// Speaker-mask bits that stand for a pair of speakers.
inline constexpr std::uint16_t kDTSHDPairMaskBits = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 9) |
                                                   (1u << 10) | (1u << 11) | (1u << 13) | (1u << 15);

// Chunk names of a DTS-HD file.
inline constexpr const char* kDTSHDChunkNames[] = {"DTSHDHDR", "FILEINFO", "CORESSMD", "EXTSS_MD", "AUPR-HDR",
                                                   "AUPRINFO", "NAVI-TBL", "BITSHVTB", "STRMDATA", "TIMECODE",
                                                   "BUILDVER", "BLACKOUT", "BRANCHPT"};

}  // namespace SPL_DTS
