// The essence-kind table: what each essence type means to an MXF file. One
// row per type holds its track kind, the key tail of its elements for each
// wrapping and layout, the index and edit-rate rules and the class name of
// its sound or data descriptor. Element keys and TrackNumbers are both made
// from the row by TrackElementKey (essence_kind.h), so that a track's
// TrackNumber always equals the key tail of its elements.
//
// A new essence type gets a value in common/essence_type.h and a row here;
// what else it touches is listed in docs/ARCHITECTURE.md.
#pragma once

#include <cstdint>

#include "common/essence_type.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/partition/essence_element_keys.h"

// When a track sets a file-wide value (the file's edit rate, the rate of the
// constant-size index segment).
enum class EssenceRule : uint8_t {
    kNever,
    kAlways,
    kWithoutPicture,  // only when the file has no picture track with essence
};

// What the constant-size index segment takes as its EditUnitByteCount.
enum class EssenceUnitSize : uint8_t {
    kNone,
    kAvcIntraFrameSize,          // the engine's AVC-Intra frame size
    kStreamFrameSizeInClip,      // clip wrapping: the stream's fixed frame size
    kP2VideoFrameBytesInClip,    // clip wrapping: the engine's P2 video frame bytes
    kP2AudioBytesPerSampleInAtom,  // OP-Atom: the engine's P2 audio bytes per sample
};

// How a sound element's count and number bytes are chosen.
enum class SoundNumbering : uint8_t {
    kFixed,          // the key as it stands
    kItemOrdinal,    // count = sound elements of the package, number = the element's ordinal
    kChannelOrItem,  // as kItemOrdinal, but a given element number (the channel) wins
};

// A key tail that replaces the frame-wrapping one in one situation.
enum class EssenceKeyVariant : uint8_t {
    kNone,
    kInterlaced,     // the stream is field-coded
    kP2OP1b,         // the track's profile index is P2 AVC Ultra
    kP2Aes3Label,    // the track carries the P2 OP1b AES3 essence container label
                     // (a sound variant takes the element count of its place)
};

struct EssenceKind {
    uint32_t essence_type;  // MuxEssenceType
    uint32_t track_kind;    // MuxTrackKind
    const char* name;
    ElementKeyTail frame_key;  // sound: count and number filled per element
    // The track's key in clip wrapping; all zero: as in frame wrapping.
    ElementKeyTail clip_key;
    bool clip_element;  // clip wrapping writes the essence as one element of clip_key
    SoundNumbering numbering;
    EssenceKeyVariant variant;
    ElementKeyTail variant_key;
    EssenceRule edit_rate;  // the file's edit rate comes from the track
    EssenceRule cbr_rate;   // the constant-size index segment takes the track's rate
    EssenceUnitSize unit_size;
    // Edit units of this type differ in size: each element ends an index
    // slice and the file is indexed edit unit by edit unit.
    bool variable_size;
    // Long-GOP video: pictures in coded order (temporal offsets in the
    // index), queued and cut by GOP.
    bool long_gop;
    // Class name of the file descriptor that describes a sound or data track;
    // null for picture tracks, whose descriptor class depends on the stream.
    const char* descriptor;
};

inline constexpr ElementKeyTail kNoKey = {0, 0, 0, 0};

inline constexpr EssenceKind kEssenceKinds[] = {
    {kEssenceMpeg2, MUX_TRACK_PICTURE, "MPEG-2 video", {0x15, 0x01, 0x05, 0x00}, {0x15, 0x01, 0x06, 0x00},
     true, SoundNumbering::kFixed, EssenceKeyVariant::kNone, kNoKey, EssenceRule::kAlways, EssenceRule::kNever,
     EssenceUnitSize::kNone, true, true, nullptr},
    {kEssenceD10, MUX_TRACK_PICTURE, "D-10", {0x05, 0x01, 0x01, 0x00}, kNoKey, false, SoundNumbering::kFixed,
     EssenceKeyVariant::kNone, kNoKey, EssenceRule::kAlways, EssenceRule::kAlways, EssenceUnitSize::kNone, false,
     false, nullptr},
    {kEssenceH264, MUX_TRACK_PICTURE, "H.264", {0x15, 0x01, 0x05, 0x00}, {0x15, 0x01, 0x06, 0x00}, true,
     SoundNumbering::kFixed, EssenceKeyVariant::kP2OP1b, {0x15, 0x01, 0x05, 0x01}, EssenceRule::kAlways,
     EssenceRule::kAlways, EssenceUnitSize::kAvcIntraFrameSize, true, true, nullptr},
    {kEssenceAvcIntra, MUX_TRACK_PICTURE, "AVC-Intra", {0x15, 0x01, 0x05, 0x00}, {0x15, 0x01, 0x06, 0x00}, true,
     SoundNumbering::kFixed, EssenceKeyVariant::kP2OP1b, {0x15, 0x01, 0x05, 0x01}, EssenceRule::kAlways,
     EssenceRule::kAlways, EssenceUnitSize::kAvcIntraFrameSize, false, false, nullptr},
    {kEssenceAvcIntraUhd, MUX_TRACK_PICTURE, "AVC-Intra", {0x15, 0x01, 0x05, 0x00}, {0x15, 0x01, 0x06, 0x00},
     true, SoundNumbering::kFixed, EssenceKeyVariant::kP2OP1b, {0x15, 0x01, 0x05, 0x01}, EssenceRule::kAlways,
     EssenceRule::kAlways, EssenceUnitSize::kAvcIntraFrameSize, true, false, nullptr},
    {kEssenceJpeg2000, MUX_TRACK_PICTURE, "JPEG 2000", {0x15, 0x01, 0x08, 0x01}, {0x15, 0x01, 0x09, 0x01}, true,
     SoundNumbering::kFixed, EssenceKeyVariant::kNone, kNoKey, EssenceRule::kAlways, EssenceRule::kNever,
     EssenceUnitSize::kNone, true, false, nullptr},
    {kEssenceDv, MUX_TRACK_PICTURE, "DV", {0x18, 0x01, 0x01, 0x00}, {0x18, 0x01, 0x02, 0x00}, true,
     SoundNumbering::kFixed, EssenceKeyVariant::kNone, kNoKey, EssenceRule::kAlways, EssenceRule::kAlways,
     EssenceUnitSize::kStreamFrameSizeInClip, false, false, nullptr},
    {kEssenceVc3, MUX_TRACK_PICTURE, "VC-3", {0x15, 0x01, 0x0C, 0x00}, {0x15, 0x01, 0x0D, 0x00}, true,
     SoundNumbering::kFixed, EssenceKeyVariant::kNone, kNoKey, EssenceRule::kAlways, EssenceRule::kAlways,
     EssenceUnitSize::kP2VideoFrameBytesInClip, false, false, nullptr},
    {kEssenceJpegXs, MUX_TRACK_PICTURE, "JPEG XS", {0x15, 0x01, 0x1A, 0x00}, {0x15, 0x02, 0x1A, 0x00}, true,
     SoundNumbering::kFixed, EssenceKeyVariant::kInterlaced, {0x15, 0x02, 0x1A, 0x00}, EssenceRule::kAlways,
     EssenceRule::kNever, EssenceUnitSize::kNone, false, false, nullptr},
    {kEssenceAes3Sound, MUX_TRACK_SOUND, "AES3 sound", {kSoundItemType, 0x01, kAes3ElementType, 0x00}, kNoKey, false,
     SoundNumbering::kItemOrdinal, EssenceKeyVariant::kP2Aes3Label, {kSoundItemType, 0x01, 0x0C, 0x01},
     EssenceRule::kWithoutPicture, EssenceRule::kWithoutPicture, EssenceUnitSize::kNone, false, false,
     "AES3AudioDescriptor"},
    {kEssenceD10Sound, MUX_TRACK_SOUND, "D-10 sound", kD10SoundElementKey, kNoKey, false,
     SoundNumbering::kFixed, EssenceKeyVariant::kNone, kNoKey, EssenceRule::kNever, EssenceRule::kNever,
     EssenceUnitSize::kNone, false, false, "GenericSoundDescriptor"},
    {kEssenceWaveSound, MUX_TRACK_SOUND, "wave sound", {kSoundItemType, 0x01, kWaveElementType, 0x00}, {kSoundItemType, 0x01, 0x02, 0x00}, true,
     SoundNumbering::kChannelOrItem, EssenceKeyVariant::kNone, kNoKey, EssenceRule::kWithoutPicture,
     EssenceRule::kWithoutPicture, EssenceUnitSize::kP2AudioBytesPerSampleInAtom, false, false,
     "WaveAudioDescriptor"},
    {kEssenceAnc, MUX_TRACK_ANC, "ANC data", kAncElementKey, kNoKey, false, SoundNumbering::kFixed,
     EssenceKeyVariant::kNone, kNoKey, EssenceRule::kWithoutPicture, EssenceRule::kNever, EssenceUnitSize::kNone,
     false, false, "ANCDataDescriptor"},
    {kEssenceAncFixed, MUX_TRACK_ANC, "ANC data, fixed size", kAncElementKey, kNoKey, false,
     SoundNumbering::kFixed, EssenceKeyVariant::kNone, kNoKey, EssenceRule::kWithoutPicture, EssenceRule::kNever,
     EssenceUnitSize::kNone, true, false, "ANCDataDescriptor"},
    {kEssenceVbi, MUX_TRACK_VBI, "VBI data", kVbiElementKey, kNoKey, false, SoundNumbering::kFixed,
     EssenceKeyVariant::kNone, kNoKey, EssenceRule::kWithoutPicture, EssenceRule::kNever, EssenceUnitSize::kNone,
     false, false, "VBIDataDescriptor"},
    {kEssenceVbiFixed, MUX_TRACK_VBI, "VBI data, fixed size", kVbiElementKey, kNoKey, false,
     SoundNumbering::kFixed, EssenceKeyVariant::kNone, kNoKey, EssenceRule::kWithoutPicture, EssenceRule::kNever,
     EssenceUnitSize::kNone, true, false, "VBIDataDescriptor"},
};
