// Fixed bit rates (bits per second) of AVC-Intra tracks, by picture width
// and rate group. Each entry holds the rates for profile_idc other than 44
// and for profile_idc 44 (CAVLC 4:4:4 Intra).
#ifndef QD_COMMON_AVC_INTRA_BITRATE_TABLE_H
#define QD_COMMON_AVC_INTRA_BITRATE_TABLE_H

#include <cstdint>

// Rate groups by edit-rate numerator: 24 = {24, 24000}, 30 = {25, 30000},
// 60 = {50, 60000}.
enum AvcIntraRateGroup : uint8_t {
    AVCI_RATE_24,
    AVCI_RATE_30,
    AVCI_RATE_60,
};

struct AvcIntraBitRateEntry {
    uint32_t width_a;  // a width of the row
    uint32_t width_b;  // a second width of the row (same as width_a if none)
    AvcIntraRateGroup group;
    uint32_t average;
    uint32_t maximum;
    uint32_t average_444;
    uint32_t maximum_444;
};

inline constexpr AvcIntraBitRateEntry kAvcIntraBitRates[] = {
    {1920, 1920, AVCI_RATE_24, 90000000, 90000000, 180000000, 196000000},
    {1920, 1920, AVCI_RATE_30, 110000000, 110000000, 220000000, 240000000},
    {1920, 1920, AVCI_RATE_60, 220000000, 220000000, 440000000, 480000000},
    {2048, 2048, AVCI_RATE_24, 90000000, 98000000, 180000000, 196000000},
    {2048, 2048, AVCI_RATE_30, 110000000, 120000000, 220000000, 240000000},
    {2048, 2048, AVCI_RATE_60, 220000000, 240000000, 440000000, 480000000},
    {3840, 4096, AVCI_RATE_24, 320000000, 360000000, 640000000, 720000000},
    {3840, 4096, AVCI_RATE_30, 400000000, 450000000, 800000000, 900000000},
    {3840, 4096, AVCI_RATE_60, 800000000, 900000000, 0, 0},
};

#endif
