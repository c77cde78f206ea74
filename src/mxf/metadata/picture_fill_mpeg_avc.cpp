// Picture descriptor filling for MPEG-2 video and AVC, and the AVC
// sub-descriptor.
#include "common/avc_intra_bitrate.h"
#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/profile_index.h"
#include "mxf/metadata/picture_fill_common.h"
#include "mxf/metadata/sub_descriptors.h"
#include "spl/h264/h264_aspect.h"
#include "spl/ves/ves_aspect.h"

using namespace PictureFill;
namespace V = DescriptorValues;

namespace {

// Geometry shared by the MPEG-2 fillings: a 1080-line interlaced sequence
// has 540-line fields stored in 544 lines.
struct Mpeg2Form {
    // Taken from the first picture's coding extension held in the video detail, not from the
    // track's flags.
    bool interlaced = false;
    uint32_t width = 0;
    // Counts one field when interlaced, so 1080 interlaced lines are 540 here.
    uint32_t displayHeight = 0;
    bool is422 = false;
};

// Sets sizes, layout, line map and dominance, and returns the facts the later steps need. It must
// run before SetMpeg2Common, which takes the returned form.
Mpeg2Form SetMpeg2Geometry(CMPEGVideoDescriptor& d, const VesDetail& ves)
{
    Mpeg2Form f;
    f.interlaced = ves.picture_coding_ext.progressive_frame == 0;
    f.width = ves.seq_hdr.horizontal_size;
    f.is422 = ves.seq_ext.chroma_format == 2;
    d.frameLayout = f.interlaced ? 1 : 0;
    // From here on heights are per field for interlaced material and per frame otherwise.
    const uint32_t h = f.interlaced ? ves.seq_hdr.vertical_size / 2u : ves.seq_hdr.vertical_size;
    // Coded heights are multiples of 16, so 540 is stored as 544 and 1080 as 1088. A header that
    // already gives the padded size is cut back for display: an interlaced 1088 gives h = 544,
    // stored 544 and displayed 540.
    d.storedHeight = h == 540 ? 544 : h == 1080 ? 1088 : h;
    d.sampledHeight = h;
    d.displayHeight = h == 544 ? 540 : h == 1088 ? 1080 : h;
    f.displayHeight = d.displayHeight;
    SetWidths(d, f.width);
    if (f.interlaced) {
        d.SetVideoLineMap(kLineMapInterlacedHD);
        // Only the bottom field first case is written; otherwise the dominance keeps its value, 1
        // on a fresh descriptor.
        if (ves.picture_coding_ext.top_field_first == 0)
            d.fieldDominance = 2;
    } else {
        d.SetVideoLineMap(f.width == 1280 ? kLineMapProgressive1280 : kLineMapProgressive);
    }
    return f;
}

// Sets what does not depend on the profile. The colour labels and levels are starting values,
// since FinishColourDifference runs later.
void SetMpeg2Common(CMPEGVideoDescriptor& d, const VesDetail& ves, const Mpeg2Form& f)
{
    SetLabelSet(d, BuilderLabels::kBT709);
    d.componentDepth = 8;
    d.horizontalSubsampling = 2;
    // 4:2:2 keeps every chroma line and gives 1; the other formats are written as 4:2:0 with 2.
    d.verticalSubsampling = f.is422 ? 1 : 2;
    SetLevels(d, 8);
    d.codedContentType = f.interlaced ? 2 : 1;
    // A fixed starting value; UpdateFromStreamStats is the place for corrections once the GOP
    // statistics are known.
    d.bPictureCount = 2;
    d.bitRate = ves.seq_hdr.bit_rate;
    d.profileAndLevel = V::Mpeg2ProfileAndLevel(ves.seq_ext.profile, ves.seq_ext.level);
}

// Only the three profiles tested below take values from the stream, and for them missing video
// detail is an error. Other profiles get the active format and the closing steps. The sample rate
// must be set on the descriptor beforehand, because the XDCAM branch reads it.
int FillMpeg2(const DescriptorPackage& package, CMPEGVideoDescriptor& d, const mux_track_info& track,
              uint32_t gopLength)
{
    const uint32_t profile = track.profile;
    if (profile == kProfileGeneric || profile == kProfileXdcamHd || profile == kProfileXdcamSxsHd) {
        const VesDetail* ves = track.Detail().Ves();
        if (!ves)
            return MUX_E_NO_MEMORY;
        TakeTrackLabel(d, &track);
        const Mpeg2Form f = SetMpeg2Geometry(d, *ves);
        SetMpeg2Common(d, *ves, f);
        if (profile == kProfileGeneric) {
            d.signalStandard = 1;
            d.aspectRatio = SPL_VES::ComputeDisplayAspectRatio(ves->seq_hdr, ves->seq_ext);
            // A GOP length of 1 means every picture is intra coded, which selects a different
            // coding label.
            d.pictureEssenceCoding.SetBytes(V::Mpeg2Coding(ves->seq_ext.profile, ves->seq_ext.level, gopLength == 1));
            d.colorSiting = f.is422 ? 0 : 0xFF;
            d.closedGOP = 0;
            d.identicalGOP = 0;
            d.maxGOP = static_cast<uint16_t>(gopLength);
        } else {
            // XDCAM is written as 16:9 whatever the sequence header says. In the coding lookup
            // below, a vbv_delay of 0xFFFF is the MPEG-2 mark for variable bit rate, and the
            // display height is that of a field for interlaced video.
            d.aspectRatio = Packed(16, 9);
            // All zero when the rate has no XDCAM coding.
            d.pictureEssenceCoding.SetBytes(V::Mpeg2XdcamCoding(ves->seq_hdr.bit_rate, ves->picture.vbv_delay == 0xFFFF,
                                                                f.width, f.interlaced, f.displayHeight));
            // 4:2:2 gives siting 0. For 4:2:0 the XDCAM HD profile gives 0xFF and the SxS one 6.
            d.colorSiting = f.is422 ? 0 : profile == kProfileXdcamHd ? 0xFF : 6;
            const uint32_t rate = SampleRateNum(d);
            // An unknown GOP length of 0 falls back on the frame rate: numerator 30000 gives 15,
            // all others, such as 25 or 24000, give 12.
            d.maxGOP = static_cast<uint16_t>(gopLength != 0 ? gopLength : rate == 30000 ? 15 : 12);
            // Numerators 50 and 60000 give 5; the rest, such as 25 and 30000, give 4.
            d.signalStandard = (rate == 50 || rate == 60000) ? 5 : 4;
        }
    }
    ApplyActiveFormat(d, &track);
    return FinishColourDifference(package, d, d, &track);
}

UL AvcCoding(const SPL_H264::H264HdrSeqParSet& sps, const mux_track_info& track, uint32_t rateNum,
             const V::AvcGeometry& g)
{
    // Intra essence needs rate, width, scan type and class to find its label, while other AVC
    // needs the profile alone. A track without stream information passes class 0.
    if (IsAvcIntraEssence(track.essence_type)) {
        const uint32_t avcClass = track.stream ? static_cast<uint32_t>(track.stream->avc_intra_class) : 0;
        return V::MakeAvcIntraCodingLabel(sps.profile_idc, rateNum, g.width, g.interlaced, avcClass);
    }
    return V::MakeAvcCodingLabel(sps.profile_idc);
}

// The MPEG descriptor form of AVC. The essence container is not touched here, so it must be set
// elsewhere, and the sample rate must be set before the call because the coding label depends on
// it.
int FillAvcMpeg(const DescriptorPackage& package, CMPEGVideoDescriptor& d, const mux_track_info& track,
                uint32_t gopLength)
{
    const H264Detail* h264 = track.Detail().H264();
    if (!h264)
        return MUX_E_NO_MEMORY;
    ApplyActiveFormat(d, &track);
    const SPL_H264::H264HdrSeqParSet& sps = h264->sps;
    const V::AvcGeometry g = V::ComputeAvcGeometry(sps);
    const bool p17 = track.profile == kProfileP2AvcIntra;
    // P2 AVC-Intra describes the full raster instead of the narrower coded width: 960 becomes 1280
    // and 1440 becomes 1920. Other profiles keep the coded width.
    uint32_t stored = g.width;
    if (p17 && g.width == 960)
        stored = 1280;
    else if (p17 && g.width == 1440)
        stored = 1920;
    SetWidths(d, stored);
    // P2 AVC-Intra stores the visible height; other profiles store the coded one, which includes
    // the lines cropped from display.
    d.storedHeight = p17 ? g.visibleHeight : g.codedHeight;
    d.sampledHeight = d.displayHeight = g.visibleHeight;
    d.frameLayout = g.interlaced ? 1 : 0;
    if (g.interlaced) {
        d.SetVideoLineMap(kLineMapInterlacedHD);
        d.codedContentType = 2;
        if (h264->bottom_field_flag)
            d.fieldDominance = 2;
    } else {
        d.SetVideoLineMap(g.width == 1280 ? kLineMapProgressive1280 : kLineMapProgressive);
        d.codedContentType = 1;
    }
    // A chroma_format_idc of 1 is 4:2:0, the one case where chroma is also halved vertically.
    d.verticalSubsampling = sps.chroma_format_idc == 1 ? 2 : 1;
    d.horizontalSubsampling = 2;
    const bool hd_class50 =
        track.profile == kProfileXavcHdIntra && track.stream && track.stream->avc_intra_class == 50;
    d.colorSiting = hd_class50 ? 6 : 0;
    d.componentDepth = g.depth;
    d.pictureEssenceCoding = AvcCoding(sps, track, SampleRateNum(d), g);
    d.maxGOP = static_cast<uint16_t>(gopLength != 0 ? gopLength : 1);
    // Decided by the widened value: 1280 gives 5, 1440 to 1920 give 4, and 3840 gives 0.
    d.signalStandard = stored < 1440 ? 5 : stored <= 1920 ? 4 : 0;
    SetLabelSet(d, BuilderLabels::kBT709);
    SetLevels(d, g.depth);
    // Both parts must be nonzero for the stream's ratio to count, so a half-filled pair falls back
    // to 16:9 and no zero denominator is written.
    if (track.stream && track.stream->aspect_num != 0 && track.stream->aspect_den != 0)
        d.aspectRatio = Packed(track.stream->aspect_num, track.stream->aspect_den);
    else
        d.aspectRatio = Packed(16, 9);
    return FinishColourDifference(package, d, d, &track);
}

// The steps the CDCI and RGBA forms share: active format, widths, layout,
// line map, coding, aspect and label. Null for a detector of another kind.
const SPL_H264::H264HdrSeqParSet* BeginAvcPicture(CGenericPictureDescriptor& d, const mux_track_info& track,
                                                  V::AvcGeometry* g)
{
    // The geometry is written to g only when H.264 detail exists, so a caller must not read it
    // after a null result. The returned parameter set belongs to the track's detail and is not a
    // copy.
    const H264Detail* h264 = track.Detail().H264();
    if (!h264)
        return nullptr;
    ApplyActiveFormat(d, &track);
    const SPL_H264::H264HdrSeqParSet& sps = h264->sps;
    *g = V::ComputeAvcGeometry(sps);
    // Only widths are set here, because the callers differ on heights: CDCI may store the coded
    // height, RGBA uses the visible one throughout.
    SetWidths(d, g->width);
    d.frameLayout = g->interlaced ? 1 : 0;
    if (g->interlaced)
        d.SetVideoLineMap(kLineMapInterlacedHD);
    else
        d.SetVideoLineMap(g->width <= 1280 ? kLineMapProgressive1280 : kLineMapProgressive);
    // Reads the descriptor's sample rate, which therefore has to be in place before filling
    // starts.
    d.pictureEssenceCoding = AvcCoding(sps, track, SampleRateNum(d), *g);
    d.aspectRatio = SPL_H264::ComputeDisplayAspectRatio(sps, false);
    TakeTrackLabel(d, &track);
    return &sps;
}

}  // namespace

namespace PictureFill {

int FillAvcCdci(const DescriptorPackage& package, CDCIPictureDescriptor& d, const mux_track_info& track)
{
    V::AvcGeometry g;
    const SPL_H264::H264HdrSeqParSet* sps = BeginAvcPicture(d, track, &g);
    if (!sps)
        return MUX_E_NO_MEMORY;
    // P2 AVC-Ultra stores the visible height, the other profiles the coded one.
    d.storedHeight = track.profile == kProfileP2AvcUltra ? g.visibleHeight : g.codedHeight;
    d.sampledHeight = d.displayHeight = g.visibleHeight;
    d.verticalSubsampling = sps->chroma_format_idc == 1 ? 2 : 1;
    d.horizontalSubsampling = 2;
    d.componentDepth = g.depth;
    // Other profiles have no default colour labels here and depend on the label step at the end.
    if (IsXavcStreamProfile(track.profile))
        SetLabelSet(d, BuilderLabels::kBT709);
    // Every profile that writes the colour-siting group (1 to 15) gets the
    // levels of the depth and the siting of the chroma format.
    SetLevels(d, g.depth);
    d.colorSiting = sps->chroma_format_idc == 1 ? 6 : 0;
    d.signalStandard = g.width < 1440 ? 5 : g.width <= 1920 ? 4 : 0;
    // The sub-descriptor is optional in this form: with none, or one of another kind, filling goes
    // on. FillAvcRgba treats the same case as an error.
    if (auto* sub = dynamic_cast<CAVCSubDescriptor*>(GetSubDescriptorAt(&d, 0))) {
        if (int r = FillAvcSubDescriptor(package, sub, &track); r < 0)
            return r;
    }
    return FinishColourDifference(package, d, d, &track);
}

int FillAvcRgba(const DescriptorPackage& package, CRGBAEssenceDescriptor& d, const mux_track_info& track)
{
    V::AvcGeometry g;
    const SPL_H264::H264HdrSeqParSet* sps = BeginAvcPicture(d, track, &g);
    if (!sps)
        return MUX_E_NO_MEMORY;
    // All three heights are the visible one, with no profile test as in the CDCI form.
    SetHeights(d, g.visibleHeight);
    const uint8_t depth = static_cast<uint8_t>(g.depth);
    // Three pairs of component code and depth; the language sets the other ten bytes to 0, which
    // fills the 16 bytes SetPixelLayout takes.
    const uint8_t layout[16] = {'R', depth, 'G', depth, 'B', depth};
    d.SetPixelLayout(layout);
    auto* sub = dynamic_cast<CAVCSubDescriptor*>(GetSubDescriptorAt(&d, 0));
    if (!sub)
        return MUX_E_NO_MEMORY;
    if (int r = FillAvcSubDescriptor(package, sub, &track); r < 0)
        return r;
    return ApplyColourLabels(package, &d, &track);
}

}  // namespace PictureFill

// AVC and MPEG-2 share this descriptor class, and the essence type picks the filler. A gopLength
// of 0 means unknown; the value is stored in 16 bits, so it must stay below 65536.
int FillMpegVideoDescriptor(const DescriptorPackage& package, CMPEGVideoDescriptor* descriptor,
                            const mux_track_info* track, uint32_t gopLength)
{
    if (!descriptor || !track)
        return MUX_E_BAD_PARAMETER;
    if (IsAvcEssence(track->essence_type))
        return FillAvcMpeg(package, *descriptor, *track, gopLength);
    return FillMpeg2(package, *descriptor, *track, gopLength);
}

// Called by both AVC fillers once the geometry is set, and usable alone, since it works out the
// geometry again from the track.
int FillAvcSubDescriptor(const DescriptorPackage&, CAVCSubDescriptor* sub, const mux_track_info* track)
{
    if (!sub || !track)
        return MUX_E_BAD_PARAMETER;
    const H264Detail* h264 = track->Detail().H264();
    if (!h264)
        return MUX_E_NO_MEMORY;
    const SPL_H264::H264HdrSeqParSet& sps = h264->sps;
    const V::AvcGeometry g = V::ComputeAvcGeometry(sps);
    sub->pictureWidth = g.width;
    sub->editRate = track->PackedEditRate();
    sub->essenceType = track->essence_type;

    sub->profile = sps.profile_idc;
    sub->level = sps.level_idc;
    // Set 0 lands in bit 7 and set 5 in bit 2, with the two lowest bits 0. Sets 0 and 1 alone give
    // 0xC0. The masks keep a flag value above 1 from spilling into its neighbours.
    sub->profileConstraint = static_cast<uint8_t>(
        (sps.constraint_set0_flag & 1) << 7 | (sps.constraint_set1_flag & 1) << 6 |
        (sps.constraint_set2_flag & 1) << 5 | (sps.constraint_set3_flag & 1) << 4 |
        (sps.constraint_set4_flag & 1) << 3 | (sps.constraint_set5_flag & 1) << 2);
    // 1 is frame coding only, 3 is frame and field switched per macroblock, and 2 is the remaining
    // interlaced case. The frame-only flag is tested first because the other one has meaning only
    // without it.
    sub->codedContentKind = sps.frame_mbs_only_flag ? 1 : sps.mb_adaptive_frame_field_flag ? 3 : 2;
    sub->maximumRefFrames = static_cast<uint8_t>(sps.max_num_ref_frames);
    sub->sequenceParameterSetFlag = 0;
    sub->pictureParameterSetFlag = 0;

    // Intra essence has GOPs of one picture, so all of them are closed and identical, the maximum
    // size is 1 and no decoding delay arises. For other AVC these properties are not derived here.
    const bool intra = IsAvcIntraEssence(track->essence_type);
    sub->constantBPictureFlag = intra ? 1 : 0;
    sub->closedGOPIndicator = intra ? 1 : 0;
    sub->identicalGOPIndicator = intra ? 1 : 0;
    sub->maximumGOPSize = intra ? 1 : 0;
    sub->maximumBPictureCount = 0;
    sub->decodingDelay = intra ? 0 : 0xFF;

    const uint32_t profile = track->profile;
    // Without HRD parameters the stream states no rate, so it is looked up for the profiles below.
    // Any other profile keeps the rates the sub-descriptor already had.
    if (!sps.nal_hrd_parameters_present_flag && !sps.vcl_hrd_parameters_present_flag) {
        if (profile == kProfileP2AvcUltra && intra) {
            GetAvcIntraBitRates(sps.profile_idc, track->edit_rate_num, g.width, &sub->averageBitrate,
                                &sub->maximumBitrate);
        } else if (profile == kProfileXavc4kIntra || profile == kProfileXavc4kMultiEssence) {
            // Reads avcIntraClass from the sub-descriptor, which this function does not set, so it
            // must be filled in before the call.
            sub->maximumBitrate = V::AvcIntraSonyMaximumBitRate(static_cast<int32_t>(sub->avcIntraClass),
                                                                track->edit_rate_num, track->edit_rate_den);
        }
    } else {
        // The NAL parameters win when both sets are present.
        const SPL_H264::H264HrdParameters& hrd = sps.nal_hrd_parameters_present_flag ? sps.nal_hrd : sps.vcl_hrd;
        const V::AvcBitRates rates = V::AvcBitRatesFromHrd(V::HrdBitRate(hrd), profile);
        sub->maximumBitrate = rates.maximum;
        sub->averageBitrate = rates.average;
    }
    return 0;
}
