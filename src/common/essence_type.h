// Essence types: what a stream carries, as the input pipeline sets it in
// mux_stream_info and the engine copies it into every track record. The
// values are part of the records' layout and of the host-visible reason
// codes; what each type means to an MXF file (keys, grids, labels) is in the
// essence-kind table of the MXF model.
#pragma once

#include <cstdint>

enum MuxEssenceType : uint32_t {
    kEssenceNone = 0,
    kEssenceMpeg2 = 10,        // MPEG-2 video
    kEssenceD10 = 11,          // D-10 (MPEG-2 422P@ML intra)
    kEssenceH264 = 13,         // H.264 long GOP
    kEssenceAvcIntra = 14,     // AVC-Intra
    kEssenceAvcIntraUhd = 15,  // AVC-Intra in profile indices 10, 14 and 18
    kEssenceJpeg2000 = 16,
    kEssenceDv = 17,
    kEssenceVc3 = 18,
    kEssenceJpegXs = 19,
    kEssenceAes3Sound = 21,   // AES3 (382M) sound
    kEssenceD10Sound = 22,    // D-10 (331M) sound
    kEssenceWaveSound = 23,   // broadcast-wave sound, also plain PCM
    kEssenceAnc = 40,         // SMPTE 436 ANC data
    kEssenceAncFixed = 41,    // ANC data with a fixed element size
    kEssenceVbi = 50,         // SMPTE 436 VBI data
    kEssenceVbiFixed = 51,    // VBI data with a fixed element size
};

// The AVC essence types: H.264 and both AVC-Intra forms.
constexpr bool IsAvcEssence(uint32_t type)
{
    return type >= kEssenceH264 && type <= kEssenceAvcIntraUhd;
}
// Both AVC-Intra forms.
constexpr bool IsAvcIntraEssence(uint32_t type)
{
    return type == kEssenceAvcIntra || type == kEssenceAvcIntraUhd;
}
// The three sound essence types.
constexpr bool IsSoundEssence(uint32_t type)
{
    return type >= kEssenceAes3Sound && type <= kEssenceWaveSound;
}
// The ANC and VBI data essence types.
constexpr bool IsDataEssence(uint32_t type)
{
    return type == kEssenceAnc || type == kEssenceAncFixed || type == kEssenceVbi || type == kEssenceVbiFixed;
}
