// Picture colorimetry labels by video usability code number (ITU-T H.273
// numbering): colour primaries, coding equations (by matrix-coefficients
// code) and transfer characteristic.
#ifndef QD_MXF_KLV_COLORIMETRY_LABEL_TABLE_H
#define QD_MXF_KLV_COLORIMETRY_LABEL_TABLE_H

#include <cstdint>

struct ColorimetryLabelEntry {
    int32_t code;
    uint8_t label[16];
};

#define QD_COLOR_LABEL(vv, kind, xx) \
    {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, vv, 0x04, 0x01, 0x01, 0x01, kind, xx, 0x00, 0x00}

inline constexpr ColorimetryLabelEntry kColorPrimariesLabels[] = {
    {1, QD_COLOR_LABEL(0x06, 0x03, 0x03)},   // ITU-R BT.709
    {4, QD_COLOR_LABEL(0x06, 0x03, 0x01)},   // SMPTE 170M
    {5, QD_COLOR_LABEL(0x06, 0x03, 0x02)},   // ITU-R BT.470 BG
    {6, QD_COLOR_LABEL(0x06, 0x03, 0x01)},   // SMPTE 170M
    {7, QD_COLOR_LABEL(0x06, 0x03, 0x01)},   // SMPTE 170M
    {9, QD_COLOR_LABEL(0x0D, 0x03, 0x04)},   // ITU-R BT.2020
    {10, QD_COLOR_LABEL(0x0D, 0x03, 0x05)},  // SMPTE ST 428-1
};

inline constexpr ColorimetryLabelEntry kCodingEquationsLabels[] = {
    {1, QD_COLOR_LABEL(0x01, 0x02, 0x02)},   // ITU-R BT.709
    {5, QD_COLOR_LABEL(0x01, 0x02, 0x01)},   // ITU-R BT.601
    {6, QD_COLOR_LABEL(0x01, 0x02, 0x01)},   // ITU-R BT.601
    {7, QD_COLOR_LABEL(0x06, 0x02, 0x03)},   // SMPTE 240M
    {8, QD_COLOR_LABEL(0x0D, 0x02, 0x04)},   // YCgCo
    {9, QD_COLOR_LABEL(0x0D, 0x02, 0x06)},   // ITU-R BT.2020 non-constant luminance
    {10, QD_COLOR_LABEL(0x0D, 0x02, 0x06)},  // ITU-R BT.2020 non-constant luminance
};

inline constexpr ColorimetryLabelEntry kTransferCharacteristicLabels[] = {
    {1, QD_COLOR_LABEL(0x01, 0x01, 0x02)},   // ITU-R BT.709
    {4, QD_COLOR_LABEL(0x01, 0x01, 0x01)},   // ITU-R BT.470
    {5, QD_COLOR_LABEL(0x01, 0x01, 0x01)},   // ITU-R BT.470
    {6, QD_COLOR_LABEL(0x01, 0x01, 0x02)},   // ITU-R BT.709
    {7, QD_COLOR_LABEL(0x01, 0x01, 0x03)},   // SMPTE 240M
    {8, QD_COLOR_LABEL(0x06, 0x01, 0x06)},   // linear
    {11, QD_COLOR_LABEL(0x0D, 0x01, 0x08)},  // IEC 61966-2-4
    {12, QD_COLOR_LABEL(0x06, 0x01, 0x05)},  // ITU-R BT.1361
    {13, QD_COLOR_LABEL(0x0D, 0x01, 0x0D)},  // IEC 61966-2-1
    {14, QD_COLOR_LABEL(0x0E, 0x01, 0x09)},  // ITU-R BT.2020
    {15, QD_COLOR_LABEL(0x0E, 0x01, 0x09)},  // ITU-R BT.2020
    {16, QD_COLOR_LABEL(0x0D, 0x01, 0x0A)},  // SMPTE ST 2084
    {17, QD_COLOR_LABEL(0x08, 0x01, 0x07)},  // SMPTE ST 428-1
    {18, QD_COLOR_LABEL(0x0D, 0x01, 0x0B)},  // ARIB STD-B67 (hybrid log-gamma)
};

#undef QD_COLOR_LABEL

#endif
