// Keys of the package, track and component sets, the data definition labels
// of their tracks, and the labels and names of the descriptive metadata
// frameworks.
#ifndef QD_MXF_METADATA_PACKAGE_LABELS_H
#define QD_MXF_METADATA_PACKAGE_LABELS_H

#include <array>
#include <cstdint>

#include "common/meta_records.h"

using label16 = std::array<uint8_t, 16>;

// Structural metadata set keys 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.xx.00.
inline constexpr label16 StructuralSetKey(uint8_t set)
{
    return {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, set, 0x00};
}

inline constexpr label16 kMaterialPackageKey = StructuralSetKey(0x36);
inline constexpr label16 kFilePackageKey = StructuralSetKey(0x37);
inline constexpr label16 kEventTrackKey = StructuralSetKey(0x39);
inline constexpr label16 kStaticTrackKey = StructuralSetKey(0x3A);
inline constexpr label16 kTimelineTrackKey = StructuralSetKey(0x3B);
inline constexpr label16 kSequenceKey = StructuralSetKey(0x0F);
inline constexpr label16 kSourceClipKey = StructuralSetKey(0x11);
inline constexpr label16 kTimecodeComponentKey = StructuralSetKey(0x14);
inline constexpr label16 kFillerComponentKey = StructuralSetKey(0x09);
inline constexpr label16 kDMSegmentKey = StructuralSetKey(0x41);

// Data definitions 06.0e.2b.34.04.01.01.01.01.03.02.02.0x.00.00.00.
inline constexpr label16 EssenceDataDefinition(uint8_t kind)
{
    return {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x01, 0x03, 0x02, 0x02, kind, 0x00, 0x00, 0x00};
}

inline constexpr label16 kPictureDataDefinition = EssenceDataDefinition(0x01);
inline constexpr label16 kSoundDataDefinition = EssenceDataDefinition(0x02);
inline constexpr label16 kDataDataDefinition = EssenceDataDefinition(0x03);

// AS-11 frameworks: the DM scheme registered in the preface, the key of the
// framework set and the name of its track, by reservation type.
struct as11_framework_labels {
    uint32_t reservation_type;
    label16 dm_scheme;
    label16 framework_key;
    const char* track_name;
};

inline constexpr as11_framework_labels kAS11FrameworkLabels[] = {
    {kMetaAs11Core,
     {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0D, 0x01, 0x07, 0x01, 0x0B, 0x01, 0x00, 0x00},
     {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0D, 0x01, 0x07, 0x01, 0x0B, 0x01, 0x01, 0x00},
     "AS_11_Core"},
    {kMetaAs11Segmentation,
     {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0D, 0x01, 0x07, 0x01, 0x0B, 0x02, 0x00, 0x00},
     {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0D, 0x01, 0x07, 0x01, 0x0B, 0x02, 0x01, 0x00},
     "AS_11_Segmentation"},
    {kMetaUkDpp,
     {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0D, 0x0C, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00},
     {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0D, 0x0C, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00},
     "AS_11_UKDPP"},
};

// The labels of an AS-11 reservation type; null for other types.
inline constexpr const as11_framework_labels* AS11LabelsFor(uint32_t reservation_type)
{
    for (const as11_framework_labels& l : kAS11FrameworkLabels)
        if (l.reservation_type == reservation_type)
            return &l;
    return nullptr;
}

// Local tags of the P2 framework items.
inline constexpr uint16_t kP2TagA001 = 0xA001;
inline constexpr uint16_t kP2TagA002 = 0xA002;
inline constexpr uint16_t kP2TagA011 = 0xA011;
inline constexpr uint16_t kP2TagA012 = 0xA012;
inline constexpr uint16_t kP2TagA013 = 0xA013;
inline constexpr uint16_t kP2TagA014 = 0xA014;

// Where the reserved sets of a DM track begin in the header partition.
inline constexpr uint64_t kStaticDMTrackOffset = 32768;
inline constexpr uint64_t kEventDMTrackOffset = 114688;

#endif
