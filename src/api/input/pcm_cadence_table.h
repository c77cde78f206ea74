// Samples of PCM audio per video frame, by frame-rate code (1..9) and
// cadence phase (0..4), for the three base sample rates. Rates whose frame
// does not hold a whole number of samples spread the fraction over a
// five-frame cycle. 96 kHz uses twice the 48 kHz column.
#pragma once

#include <cstdint>

struct PcmCadenceRow {
    uint32_t code;
    uint32_t fps_num;      // frames per second as num / den
    uint32_t fps_den;
    uint16_t at_48k[5];
    uint16_t at_44k1[5];
    uint16_t at_32k[5];
};

inline constexpr PcmCadenceRow kPcmCadenceTable[] = {
    {1, 24000, 1001, {2002, 2002, 2002, 2002, 2002}, {1839, 1840, 1839, 1840, 1839}, {1335, 1334, 1335, 1334, 1335}},
    {2, 24, 1, {2000, 2000, 2000, 2000, 2000}, {1838, 1837, 1838, 1837, 1838}, {1333, 1334, 1333, 1334, 1333}},
    {3, 25, 1, {1920, 1920, 1920, 1920, 1920}, {1764, 1764, 1764, 1764, 1764}, {1280, 1280, 1280, 1280, 1280}},
    {4, 30000, 1001, {1602, 1601, 1602, 1601, 1602}, {1471, 1472, 1471, 1472, 1471}, {1068, 1068, 1067, 1068, 1068}},
    {5, 30, 1, {1600, 1600, 1600, 1600, 1600}, {1470, 1470, 1470, 1470, 1470}, {1067, 1066, 1067, 1066, 1067}},
    {6, 50, 1, {960, 960, 960, 960, 960}, {882, 882, 882, 882, 882}, {640, 640, 640, 640, 640}},
    {7, 60000, 1001, {801, 801, 800, 801, 801}, {736, 736, 735, 736, 736}, {534, 534, 533, 534, 534}},
    {8, 60, 1, {800, 800, 800, 800, 800}, {735, 735, 735, 735, 735}, {533, 534, 533, 534, 533}},
    {9, 48, 1, {1000, 1000, 1000, 1000, 1000}, {919, 919, 918, 919, 919}, {667, 666, 667, 666, 667}},
};

inline constexpr uint32_t kPcmCadencePhases = 5;
inline constexpr uint32_t kPcmCadenceCodes = sizeof(kPcmCadenceTable) / sizeof(kPcmCadenceTable[0]);
