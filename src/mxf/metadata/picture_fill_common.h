// Steps shared by the picture descriptor fillers: the active format
// descriptor first, the stream's custom reference levels and colorimetry
// labels last, and the geometry and label setters in between.
#ifndef QD_MXF_METADATA_PICTURE_FILL_COMMON_H
#define QD_MXF_METADATA_PICTURE_FILL_COMMON_H

#include <cstdint>

#include "common/mux_stream_info.h"
#include "common/rational.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/metadata/descriptor_builder.h"
#include "mxf/metadata/descriptor_coding_labels.h"
#include "mxf/metadata/descriptor_values.h"
#include "mxf/metadata/picture_descriptors.h"

namespace PictureFill {

// The track's essence container label, or null when it has none (no object,
// or all zero).
inline const uint8_t* TrackLabel(const mux_track_info* track)
{
    if (!track || !track->essence_container_label)
        return nullptr;
    const UL& label = *track->essence_container_label;
    for (uint32_t i = 0; i < UL::kSize; ++i)
        if (label.GetByte(i) != 0)
            return label.Data();
    return nullptr;
}

// The descriptor takes the track's label when the track has one.
inline void TakeTrackLabel(CFileDescriptor& d, const mux_track_info* track)
{
    if (const uint8_t* label = TrackLabel(track))
        d.essenceContainer.SetBytes(label);
}

inline void ApplyActiveFormat(CGenericPictureDescriptor& d, const mux_track_info* track)
{
    d.activeFormatDescriptor = track->stream ? track->stream->afd : 0;
}

inline void SetWidths(CGenericPictureDescriptor& d, uint32_t w)
{
    d.storedWidth = d.sampledWidth = d.displayWidth = w;
}

inline void SetHeights(CGenericPictureDescriptor& d, uint32_t h)
{
    d.storedHeight = d.sampledHeight = d.displayHeight = h;
}

inline void SetLabelSet(CGenericPictureDescriptor& d, const BuilderLabels::ColourLabelSet& set)
{
    d.transferCharacteristic.SetBytes(set.transfer);
    d.colorPrimaries.SetBytes(set.primaries);
    d.codingEquations.SetBytes(set.equations);
}

inline void SetLevels(ColorDifferenceFields& c, uint32_t depth)
{
    const DescriptorValues::RefLevels l = DescriptorValues::LevelsForDepth(depth);
    c.blackRefLevel = l.black;
    c.whiteRefLevel = l.white;
    c.colorRange = l.range;
}

inline uint64_t Packed(uint32_t num, uint32_t den)
{
    return uint64_t{num} | (uint64_t{den} << 32);
}

inline uint32_t SampleRateNum(const CFileDescriptor& d)
{
    return static_cast<uint32_t>(d.sampleRate);
}

// Interlaced picture of HD line structure, progressive 1280 wide, and other
// progressive widths.
inline constexpr int32_t kLineMapInterlacedHD[2] = {21, 584};
inline constexpr int32_t kLineMapProgressive1280[2] = {26, 0};
inline constexpr int32_t kLineMapProgressive[2] = {42, 0};

// The last two steps of a colour-difference filling: the stream's custom
// levels, then the colour labels.
inline int FinishColourDifference(const DescriptorPackage& package, CGenericPictureDescriptor& d,
                                  ColorDifferenceFields& c, const mux_track_info* track)
{
    if (track->stream && track->stream->use_custom_values) {
        c.blackRefLevel = track->stream->black_ref_level;
        c.whiteRefLevel = track->stream->white_ref_level;
        c.colorRange = track->stream->colour_range;
    }
    return ApplyColourLabels(package, &d, track);
}

// The AVC branches of FillCdciDescriptor and FillRgbaDescriptor.
int FillAvcCdci(const DescriptorPackage& package, CDCIPictureDescriptor& d, const mux_track_info& track);
int FillAvcRgba(const DescriptorPackage& package, CRGBAEssenceDescriptor& d, const mux_track_info& track);

}  // namespace PictureFill

#endif
