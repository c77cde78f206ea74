// Keys of the essence descriptor and sub-descriptor sets, the local tags of
// their items, and the essence container labels whose presence changes what
// a descriptor writes.
#ifndef QD_MXF_METADATA_DESCRIPTOR_LABELS_H
#define QD_MXF_METADATA_DESCRIPTOR_LABELS_H

#include <cstdint>

namespace DescriptorKeys {

#define QD_DESCRIPTOR_KEY(b5, b14, b15) \
    {0x06, 0x0E, 0x2B, 0x34, 0x02, b5, 0x01, 0x01, 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, b14, b15}

inline constexpr uint8_t kCDCIPicture[16] = QD_DESCRIPTOR_KEY(0x53, 0x28, 0x00);
inline constexpr uint8_t kRGBAEssence[16] = QD_DESCRIPTOR_KEY(0x53, 0x29, 0x00);
inline constexpr uint8_t kMPEGVideo[16] = QD_DESCRIPTOR_KEY(0x53, 0x51, 0x00);
inline constexpr uint8_t kGenericSound[16] = QD_DESCRIPTOR_KEY(0x53, 0x42, 0x00);
inline constexpr uint8_t kWaveAudio[16] = QD_DESCRIPTOR_KEY(0x53, 0x48, 0x00);
inline constexpr uint8_t kAES3Audio[16] = QD_DESCRIPTOR_KEY(0x53, 0x47, 0x00);
inline constexpr uint8_t kANCData[16] = QD_DESCRIPTOR_KEY(0x53, 0x5C, 0x00);
inline constexpr uint8_t kVBIData[16] = QD_DESCRIPTOR_KEY(0x53, 0x5B, 0x00);
inline constexpr uint8_t kMultiple[16] = QD_DESCRIPTOR_KEY(0x53, 0x44, 0x00);
inline constexpr uint8_t kAVCSub[16] = QD_DESCRIPTOR_KEY(0x53, 0x6E, 0x00);
inline constexpr uint8_t kJPEG2000Sub[16] = QD_DESCRIPTOR_KEY(0x53, 0x5A, 0x00);
inline constexpr uint8_t kJPEGXSSub[16] = QD_DESCRIPTOR_KEY(0x7F, 0x81, 0x02);
inline constexpr uint8_t kContainerConstraintSub[16] = QD_DESCRIPTOR_KEY(0x53, 0x67, 0x00);

#undef QD_DESCRIPTOR_KEY

}  // namespace DescriptorKeys

namespace EssenceContainerLabels {

#define QD_EC_LABEL(b7, b13, b14, b15) \
    {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, b7, 0x0D, 0x01, 0x03, 0x01, 0x02, b13, b14, b15}

// MPEG elementary stream, frame wrapped (byte 7 is 01 in the older version).
inline constexpr uint8_t kMPEGES[16] = QD_EC_LABEL(0x02, 0x04, 0x60, 0x01);
// AVC byte stream, frame wrapped; the profile index 17 form carries version
// 01 and wrapping 02.
inline constexpr uint8_t kAVC[16] = QD_EC_LABEL(0x0A, 0x10, 0x60, 0x01);
inline constexpr uint8_t kAVCVersion1[16] = QD_EC_LABEL(0x01, 0x10, 0x60, 0x02);
// Bytes of the AVC labels that identify the mapping whatever its wrapping.
inline constexpr uint32_t kAVCPrefixLength = 14;
inline constexpr uint8_t kVC3[16] = QD_EC_LABEL(0x0A, 0x11, 0x01, 0x00);
inline constexpr uint8_t kANCData[16] = QD_EC_LABEL(0x09, 0x0E, 0x00, 0x00);
inline constexpr uint8_t kVBIData[16] = QD_EC_LABEL(0x09, 0x0D, 0x00, 0x00);
inline constexpr uint8_t kMultipleWrappings[16] = QD_EC_LABEL(0x03, 0x7F, 0x01, 0x00);

#undef QD_EC_LABEL

}  // namespace EssenceContainerLabels

// Local tags of the descriptor items. The tags from 8000 on are fixed tags in
// the dynamic range; the primer pack registers them with their labels.
namespace DescriptorTags {

enum : uint16_t {
    // File descriptor.
    kLinkedTrackID = 0x3006,
    kSampleRate = 0x3001,
    kContainerDuration = 0x3002,
    kEssenceContainer = 0x3004,
    // Multiple descriptor.
    kFileDescriptors = 0x3F01,
    // Sub-descriptor references: current and older label version.
    kSubDescriptors = 0x8100,
    kSubDescriptorsV2 = 0xFFFF,

    // Generic picture descriptor.
    kSignalStandard = 0x3215,
    kActiveFormatDescriptor = 0x3218,
    kStoredF2Offset = 0x3216,
    kDisplayF2Offset = 0x3217,
    kSampledWidth = 0x3205,
    kSampledHeight = 0x3204,
    kDisplayWidth = 0x3209,
    kDisplayHeight = 0x3208,
    kImageAlignmentOffset = 0x3211,
    kSampledXOffset = 0x3206,
    kSampledYOffset = 0x3207,
    kDisplayXOffset = 0x320A,
    kDisplayYOffset = 0x320B,
    kImageStartOffset = 0x3213,
    kImageEndOffset = 0x3214,
    kTransferCharacteristic = 0x3210,
    kColorPrimaries = 0x3219,
    kCodingEquations = 0x321A,
    kFieldDominance = 0x3212,
    kFrameLayout = 0x320C,
    kStoredWidth = 0x3203,
    kStoredHeight = 0x3202,
    kPictureEssenceCoding = 0x3201,
    kAspectRatio = 0x320E,
    kVideoLineMap = 0x320D,

    // CDCI and MPEG video.
    kComponentDepth = 0x3301,
    kHorizontalSubsampling = 0x3302,
    kVerticalSubsampling = 0x3308,
    kColorSiting = 0x3303,
    kReversedByteOrder = 0x330B,
    kPaddingBits = 0x3307,
    kBlackRefLevel = 0x3304,
    kWhiteRefLevel = 0x3305,
    kColorRange = 0x3306,

    // RGBA.
    kComponentMaxRef = 0x3406,
    kComponentMinRef = 0x3407,
    kPixelLayout = 0x3401,

    // MPEG video.
    kSingleSequence = 0x8000,
    kConstantBFrames = 0x8001,
    kCodedContentType = 0x8002,
    kLowDelay = 0x8003,
    kClosedGOP = 0x8004,
    kIdenticalGOP = 0x8005,
    kMaxGOP = 0x8006,
    kBPictureCount = 0x8007,
    kBitRate = 0x8008,
    kProfileAndLevel = 0x8009,

    // Sound.
    kAudioSamplingRate = 0x3D03,
    kLocked = 0x3D02,
    kAudioRefLevel = 0x3D04,
    kChannelCount = 0x3D07,
    kQuantizationBits = 0x3D01,
    kBlockAlign = 0x3D0A,
    kAvgBps = 0x3D09,
    kChannelStatusMode = 0x3D10,
    kFixedChannelStatusData = 0x3D11,

    // AVC sub-descriptor.
    kAVCConstantBPictureFlag = 0x8101,
    kAVCCodedContentKind = 0x8102,
    kAVCClosedGOPIndicator = 0x8103,
    kAVCIdenticalGOPIndicator = 0x8104,
    kAVCMaximumGOPSize = 0x8105,
    kAVCMaximumBPictureCount = 0x8106,
    kAVCMaximumBitrate = 0x8107,
    kAVCProfile = 0x8108,
    kAVCProfileConstraint = 0x8109,
    kAVCLevel = 0x810A,
    kAVCDecodingDelay = 0x810B,
    kAVCMaximumRefFrames = 0x810C,
    kAVCSequenceParameterSetFlag = 0x810D,
    kAVCPictureParameterSetFlag = 0x810E,
    kAVCAverageBitrate = 0x8114,

    // JPEG 2000 sub-descriptor.
    kRsiz = 0xFFFE,
    kXsiz = 0xFFFD,
    kYsiz = 0xFFFC,
    kXOsiz = 0xFFFB,
    kYOsiz = 0xFFFA,
    kXTsiz = 0xFFF9,
    kYTsiz = 0xFFF8,
    kXTOsiz = 0xFFF7,
    kYTOsiz = 0xFFF6,
    kCsiz = 0xFFF5,
    kPictureComponentSizing = 0xFFF4,

    // JPEG XS sub-descriptor.
    kJPEGXSPpih = 0xFFE0,
    kJPEGXSPlev = 0xFFE1,
    kJPEGXSWf = 0xFFE2,
    kJPEGXSHf = 0xFFE3,
    kJPEGXSComponentTable = 0xFFE5,
};

}  // namespace DescriptorTags

#endif
