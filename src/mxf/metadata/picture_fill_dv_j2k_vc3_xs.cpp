// Picture descriptor filling for D-10, DV, JPEG 2000, VC-3 and JPEG XS, and
// the JPEG 2000 sub-descriptor. The AVC branches live with the MPEG video
// filling.
#include <cstring>
#include <memory>
#include <vector>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/media_type.h"
#include "common/profile_index.h"
#include "mxf/metadata/picture_fill_common.h"
#include "mxf/metadata/sub_descriptors.h"
#include "spl/ves/ves_aspect.h"

using namespace PictureFill;
namespace V = DescriptorValues;
namespace L = BuilderLabels;

namespace {

// The SIZ marker of a JPEG 2000 or JP2 stream; null for another stream or
// a SIZ that did not parse.
const SPL_J2K::J2kHdrSIZ* J2kSiz(const mux_track_info& track)
{
    // IsValid is tested here, so the JPEG 2000 fillers need only a null check before they read the
    // marker's sizes.
    const SPL_J2K::J2kHdrSIZ* siz = track.Detail().J2kSiz();
    return siz && siz->IsValid() ? siz : nullptr;
}

// Both JPEG 2000 forms take their scan type from the track's flags, since the values used from the
// SIZ marker are sizes only. On a progressive track fieldDominance keeps its old value, which does
// no harm because that item is written only with frame layout 1.
void SetFieldsFromTrackFlags(CGenericPictureDescriptor& d, const mux_track_info& track)
{
    if (track.interlaced) {
        d.frameLayout = 1;
        d.fieldDominance = track.field_dominance ? 2 : 1;
    } else {
        d.frameLayout = 0;
    }
}

uint64_t ToPacked(Rational r)
{
    return PackRational(r);
}

// --- D-10 ---

int FillD10(CDCIPictureDescriptor& d, const mux_track_info& track)
{
    // The sequence header is needed for the aspect ratio below, so a track without video detail
    // fails before any D-10 field has been set.
    const VesDetail* ves = track.Detail().Ves();
    if (!ves)
        return MUX_E_NO_MEMORY;
    d.signalStandard = 1;
    d.frameLayout = 1;
    d.componentDepth = 8;
    d.horizontalSubsampling = 2;
    d.verticalSubsampling = 1;
    d.colorSiting = 0;
    // These are the standard levels for 8 bits; FinishColourDifference runs after this function
    // and replaces them when the stream has custom values.
    SetLevels(d, 8);
    SetWidths(d, 720);
    d.aspectRatio = SPL_VES::ComputeDisplayAspectRatio(ves->seq_hdr, ves->seq_ext);
    // The container number decides everything that differs between the 525 and 625 line forms.
    // With 0 the heights, line map, labels and coding keep what the descriptor already held.
    const uint32_t n = V::D10ContainerNumber(TrackLabel(&track));
    if (n != 0) {
        // Even numbers are the 525 line forms and odd ones the 625 line forms, so 2 stores 256
        // lines and 1 stores 304.
        const bool is525 = n % 2 == 0;
        d.storedHeight = d.sampledHeight = is525 ? 256 : 304;
        d.displayHeight = is525 ? 243 : 288;
        // The offset skips the lines stored above the visible picture, so offset and display
        // height must add up to the stored height: 13 + 243 = 256 and 16 + 288 = 304. Change the
        // three values together.
        d.displayYOffset = is525 ? 13 : 16;
        d.SetVideoLineMap(7, is525 ? 270 : 320);
        SetLabelSet(d, is525 ? L::kBT709 : L::kBT601);
        d.pictureEssenceCoding = V::D10Coding(n);
    }
    TakeTrackLabel(d, &track);
    return 0;
}

// --- DV ---

bool IsDvContainer(const uint8_t* label, uint8_t mapping, uint8_t wrapping)
{
    // TrackLabel gives null for an absent or all-zero label, so the null test must come before the
    // bytes are read. Byte 14 carries the mapping and byte 15 the wrapping; the prefix compare
    // keeps labels of other essence kinds from matching on those two bytes alone.
    return label && std::memcmp(label, L::kECDVPrefix, sizeof L::kECDVPrefix) == 0 && label[14] == mapping &&
           label[15] == wrapping;
}

// Works from the stream's format kind and system code rather than from the track's label, and is
// the one filler here that writes to the track. Only the stored size is set; the sampled and
// display sizes stay as they were.
void FillDvP2(CDCIPictureDescriptor& d, mux_track_info& track, const SPL_DV::DVVideoParams& video)
{
    const uint32_t kind = video.format_kind;
    const uint32_t code = video.system_rate_code;
    // Kinds 1 to 3 are the 720 wide forms, 4 and 5 the 1280 and 1920 wide ones. Another kind
    // leaves the geometry alone but still goes through the label step below.
    if (kind >= 1 && kind <= 3) {
        d.storedWidth = 720;
        d.storedHeight = code == 0x30 ? 240 : 288;
        d.SetVideoLineMap(23, code == 0x30 ? 285 : 335);
        d.aspectRatio = SPL_DV::GetDisplayAspectRatio(&video);
        d.componentDepth = 8;
        // Kind 1 depends on the system: code 0x30 gives 4 and 1 (4:1:1), code 0x25 gives 2 and 2
        // (4:2:0). Kind 2 gives 4 and 1 and kind 3 gives 2 and 1 (4:2:2) for either code.
        d.horizontalSubsampling = ((kind == 1 && code == 0x30) || kind == 2) ? 4 : 2;
        d.verticalSubsampling = (kind == 1 && code == 0x25) ? 2 : 1;
    } else if (kind == 4 || kind == 5) {
        d.storedWidth = kind == 4 ? 1280 : 1920;
        d.storedHeight = kind == 4 ? 720 : 540;
        d.SetVideoLineMap(kind == 4 ? kLineMapProgressive1280 : kLineMapInterlacedHD);
        // Packed puts the numerator in the low half, so 16:9 becomes 0x0000000900000010.
        d.aspectRatio = Packed(16, 9);
        d.componentDepth = 10;
        d.horizontalSubsampling = 2;
        d.verticalSubsampling = 1;
    }
    // The labels go into locals first, so a kind and code without labels leave the descriptor's
    // own coding and container untouched.
    UL coding, container;
    if (V::DvP2Labels(kind, code, &coding, &container)) {
        d.pictureEssenceCoding = coding;
        d.essenceContainer = container;
    }
    // The P2 file names its container after the stream, not the request.
    if (!track.essence_container_label)
        track.essence_container_label = std::make_unique<UL>();
    // The copy runs whether or not labels were found, so the track ends up with the same container
    // as the descriptor. Later readers of the track's label see this value and not the one
    // requested.
    track.essence_container_label->SetBytes(d.essenceContainer.Data());
}

// Fills the values common to both line systems first, then those that depend on the container
// label. FillDv has already set the field dominance.
void FillDvSony(CDCIPictureDescriptor& d, const mux_track_info& track, const SPL_DV::DVVideoParams& video)
{
    d.signalStandard = 1;
    d.frameLayout = 1;
    d.componentDepth = 8;
    d.reversedByteOrder = 0;
    SetLevels(d, 8);
    SetWidths(d, 720);
    d.aspectRatio = SPL_DV::GetDisplayAspectRatio(&video);
    const uint8_t* label = TrackLabel(&track);
    const bool is525 = IsDvContainer(label, 0x01, 0x01);
    const bool is625 = IsDvContainer(label, 0x02, 0x01);
    // The XDCAM DV profile uses siting 4 whatever the label says. The other profile sent here uses
    // 0 for 525 lines and 5 for 625 lines, and keeps the old value for any other label.
    if (track.profile == kProfileXdcamDv)
        d.colorSiting = 4;
    else if (is525 || is625)
        d.colorSiting = is525 ? 0 : 5;
    // Without one of the two known containers the line system is undecided, so heights, line map,
    // colour labels, subsampling, coding and container are left as they were. This is not an
    // error.
    if (!is525 && !is625)
        return;
    SetHeights(d, is525 ? 240 : 288);
    d.SetVideoLineMap(23, is525 ? 285 : 335);
    SetLabelSet(d, is525 ? L::kBT709 : L::kBT601);
    // 525 lines give 4 and 1 (4:1:1), 625 lines give 2 and 2 (4:2:0).
    d.horizontalSubsampling = is525 ? 4 : 2;
    d.verticalSubsampling = is525 ? 1 : 2;
    V::DvCodingForContainer(label, &d.pictureEssenceCoding);
    d.essenceContainer.SetBytes(label);
}

// The container label picks the geometry here, while the aspect ratio comes from the stream.
void FillDvGeneric(CDCIPictureDescriptor& d, const mux_track_info& track, const SPL_DV::DVVideoParams& video)
{
    const uint8_t* label = TrackLabel(&track);
    // The mapping byte is taken without looking at the prefix; the subsampling code may rely on it
    // because it runs only after is() has matched the whole label. It is 0 for a null label or
    // another wrapping.
    const uint8_t mapping = label && label[15] == 0x01 ? label[14] : 0;
    auto is = [&](uint8_t m) { return IsDvContainer(label, m, 0x01); };
    if (is(0x01) || is(0x40) || is(0x50) || is(0x02) || is(0x41) || is(0x51)) {
        // 0x01, 0x40 and 0x50 are the 525 line mappings. Their 625 line partners 0x02, 0x41 and
        // 0x51 take the other value of each choice below.
        const bool is525 = is(0x01) || is(0x40) || is(0x50);
        SetWidths(d, 720);
        SetHeights(d, is525 ? 240 : 288);
        d.SetVideoLineMap(23, is525 ? 285 : 335);
        SetLabelSet(d, is525 ? L::kBT709 : L::kBT601);
        d.componentDepth = 8;
        SetLevels(d, 8);
        // 4:1:1 for IEC 525/60 and DVCPRO 25, 4:2:0 for IEC 625/50, 4:2:2
        // for DVCPRO 50.
        const bool dv50 = mapping == 0x50 || mapping == 0x51;
        // Mapping 0x41 gives 4 and 1, 0x51 gives 2 and 1, and 0x02 gives 2 and 2.
        d.horizontalSubsampling = (dv50 || mapping == 0x02) ? 2 : 4;
        d.verticalSubsampling = mapping == 0x02 ? 2 : 1;
    } else if (is(0x60) || is(0x61) || is(0x62) || is(0x63)) {
        const bool is1080 = is(0x60) || is(0x61);
        SetWidths(d, is1080 ? 1920 : 1280);
        // The 1080 line forms are interlaced, so the height counts one field: 540 lines. The 720
        // line forms hold whole frames.
        SetHeights(d, is1080 ? 540 : 720);
        d.SetVideoLineMap(is1080 ? kLineMapInterlacedHD : kLineMapProgressive1280);
        d.componentDepth = 10;
        SetLevels(d, 10);
        d.horizontalSubsampling = 2;
        d.verticalSubsampling = 1;
        SetLabelSet(d, L::kBT709);
    }
    // This lies outside the branches, so a container of no known mapping still gets its aspect
    // ratio and keeps the track's label.
    d.aspectRatio = SPL_DV::GetDisplayAspectRatio(&video);
    TakeTrackLabel(d, &track);
    if (mapping != 0)
        V::DvCodingForContainer(label, &d.pictureEssenceCoding);
}

// Sets the scan fields that all DV forms share, then hands over by profile. A profile not named
// below gets the scan fields only and still succeeds.
int FillDv(CDCIPictureDescriptor& d, mux_track_info& track)
{
    const SPL_DV::DVVideoParams* dv = track.Detail().Dv();
    if (!dv)
        return MUX_E_NO_MEMORY;
    const SPL_DV::DVVideoParams& video = *dv;
    // Scan kind 1 is progressive; every other kind counts as interlaced.
    d.frameLayout = video.scan_kind == 1 ? 0 : 1;
    // Scan kind 2 gives dominance 2 and kind 3 gives 1. Any other interlaced kind gives 0, which
    // replaces the default of 1.
    if (d.frameLayout == 1)
        d.fieldDominance = video.scan_kind == 2 ? 2 : video.scan_kind == 3 ? 1 : 0;
    if (track.profile == kProfileP2Dvcpro)
        FillDvP2(d, track, video);
    else if (track.profile == kProfileXdcamDv || track.profile == kProfileXdcamSxsDv)
        FillDvSony(d, track, video);
    else if (track.profile == kProfileGeneric)
        FillDvGeneric(d, track, video);
    return 0;
}

// --- JPEG 2000 ---

int FillJ2kCdci(CDCIPictureDescriptor& d, const mux_track_info& track)
{
    const SPL_J2K::J2kHdrSIZ* siz = J2kSiz(track);
    if (!siz)
        return MUX_E_NO_MEMORY;
    d.aspectRatio = ToPacked(SPL_J2K::ComputeImageAspectRatio(*siz));
    SetFieldsFromTrackFlags(d, track);
    // On an interlaced track Ysiz counts the lines of one field, so 540 is written as 1080.
    SetHeights(d, track.interlaced ? 2 * siz->Ysiz : siz->Ysiz);
    SetWidths(d, siz->Xsiz);
    d.pictureEssenceCoding.SetBytes(L::kJpeg2000Generic);
    d.SetVideoLineMap(1, 0);
    // Depth and subsampling are fixed at 10 bit 4:2:2 and not read from the marker's component
    // entries.
    d.componentDepth = 10;
    d.horizontalSubsampling = 2;
    d.verticalSubsampling = 1;
    d.essenceContainer.SetBytes(L::kECJpeg2000);
    return 0;
}

int FillJ2kRgba(const DescriptorPackage& package, CRGBAEssenceDescriptor& d, const mux_track_info& track)
{
    const SPL_J2K::J2kHdrSIZ* siz = J2kSiz(track);
    if (!siz)
        return MUX_E_NO_MEMORY;
    // The DCI branch below replaces this value, so it stands for the other profiles only.
    d.aspectRatio = ToPacked(SPL_J2K::ComputeImageAspectRatio(*siz));
    d.storedHeight = siz->Ysiz;
    d.storedWidth = siz->Xsiz;
    SetFieldsFromTrackFlags(d, track);
    if (IsDciProfile(track.profile)) {
        // DCI uses the image size itself as the ratio, unreduced: 2048 by 1080 is packed as 2048
        // over 1080.
        d.aspectRatio = Packed(siz->Xsiz, siz->Ysiz);
        d.pictureEssenceCoding.SetBytes(track.profile == kProfileDci2k ? L::kJpeg2000Dci2K
                                                                       : L::kJpeg2000Dci4K);
        d.SetVideoLineMap(0, 0);
        SetLabelSet(d, L::kDCI);
        // 4095 is the largest 12 bit code value, matching the depth of 12 in the pixel layout.
        d.componentMaxRef = 4095;
        d.componentMinRef = 0;
        // Six bytes are given and the language sets the other ten to 0. SetPixelLayout takes 16
        // bytes, so the array must keep its full size.
        const uint8_t xyz[16] = {0xD8, 12, 0xD9, 12, 0xDA, 12};
        d.SetPixelLayout(xyz);
    } else if (track.profile == kProfileGeneric) {
        d.pictureEssenceCoding.SetBytes(L::kJpeg2000Generic);
        d.SetVideoLineMap(1, 0);
    }
    d.essenceContainer.SetBytes(L::kECJpeg2000);
    // The cast gives null both for a missing sub-descriptor and for one of another kind. A JPEG
    // 2000 sub-descriptor must therefore be attached before this call, or filling fails with the
    // descriptor's own fields already set.
    auto* sub = dynamic_cast<JPEG2000SubDescriptor*>(GetSubDescriptorAt(&d, 0));
    if (!sub)
        return MUX_E_NO_MEMORY;
    return FillJpeg2000SubDescriptor(package, sub, &track);
}

// --- VC-3 ---

int FillVc3Cdci(CDCIPictureDescriptor& d, const mux_track_info& track)
{
    const SPL_VC3::VC3Hdr* vc3 = track.Detail().Vc3();
    if (!vc3)
        return MUX_E_NO_MEMORY;
    const SPL_VC3::VC3Hdr& h = *vc3;
    const uint32_t id = h.compression_id;
    // The scan type is derived from the compression ID, not from the track's interlaced flag.
    const bool interlaced = (id >= 1241 && id <= 1244) || id == 1260;
    if (interlaced) {
        d.frameLayout = 1;
        // The header may give the frame or the field height. A value above 540 is taken as a frame
        // and halved, so 1080 and 540 both end as 540.
        SetHeights(d, h.height > 540 ? h.height / 2u : h.height);
        // Code 2 keeps the dominance the descriptor came with, 1 by default; any other code sets
        // 2.
        d.fieldDominance = h.interlace_code == 2 ? d.fieldDominance : 2;
    } else {
        d.frameLayout = 0;
        SetHeights(d, h.height);
    }
    SetWidths(d, h.width);
    d.aspectRatio = ToPacked(SPL_VC3::ComputeDisplayAspectRatio(h));
    d.imageAlignmentOffset = 8192;
    // IDs from 1270 up, and widths other than 1920 and 1280, keep the line map they had.
    if (id < 1270) {
        if (h.width == 1920)
            d.SetVideoLineMap(interlaced ? kLineMapInterlacedHD : kLineMapProgressive);
        else if (h.width == 1280)
            d.SetVideoLineMap(kLineMapProgressive1280);
    }
    // An unknown code leaves the depth as it was, 0 on a fresh descriptor.
    switch (h.bit_depth_code) {
    case 1: d.componentDepth = 8; break;
    case 2: d.componentDepth = 10; break;
    case 3: d.componentDepth = 12; break;
    default: break;
    }
    d.horizontalSubsampling = 2;
    d.verticalSubsampling = 1;
    V::Vc3Coding(id, &d.pictureEssenceCoding);
    TakeTrackLabel(d, &track);
    return 0;
}

int FillVc3Rgba(CRGBAEssenceDescriptor& d, const mux_track_info& track)
{
    const SPL_VC3::VC3Hdr* vc3 = track.Detail().Vc3();
    if (!vc3)
        return MUX_E_NO_MEMORY;
    const SPL_VC3::VC3Hdr& h = *vc3;
    d.frameLayout = 0;
    const uint32_t width = SPL_VC3::GetFrameWidth(h);
    SetWidths(d, width);
    SetHeights(d, SPL_VC3::GetFrameHeight(h));
    d.aspectRatio = ToPacked(SPL_VC3::ComputeDisplayAspectRatio(h));
    d.imageAlignmentOffset = 8192;
    // Only ID 1256 sets a line map in this form.
    if (h.compression_id == 1256)
        d.SetVideoLineMap(width <= 1280 ? kLineMapProgressive1280 : kLineMapProgressive);
    // The limits leave the same share free at both ends: 1023 - 4 = 1019 for 10 bits and 4095 - 16
    // = 4079 for 12 bits. Other codes keep the descriptor's defaults.
    if (h.bit_depth_code == 2) {
        d.componentMaxRef = 1019;
        d.componentMinRef = 4;
    } else if (h.bit_depth_code == 3) {
        d.componentMaxRef = 4079;
        d.componentMinRef = 16;
    }
    const uint8_t depth = h.bit_depth_code == 3 ? 12 : 10;
    const uint8_t layout[16] = {'R', depth, 'G', depth, 'B', depth};
    d.SetPixelLayout(layout);
    V::Vc3Coding(h.compression_id, &d.pictureEssenceCoding);
    TakeTrackLabel(d, &track);
    return 0;
}

// --- JPEG XS ---

const SPL_JPEGXS::JPEGXSHdr* JpegXsHeader(const mux_track_info& track)
{
    const SPL_JPEGXS::JPEGXSHdr* xs = track.Detail().JpegXs();
    return xs;
}

// Geometry, coding, aspect and container of either form; returns the
// profile coding for the form-specific items.
V::JpegXsProfileCoding SetJpegXsPicture(CGenericPictureDescriptor& d, const SPL_JPEGXS::JPEGXSHdr& h,
                                        const mux_track_info& track)
{
    const bool interlaced = IsInterlacedStream(&track);
    // Hf counts the lines of one field in an interlaced stream, so 540 becomes a frame height of
    // 1080.
    const uint32_t height = interlaced ? 2u * h.Hf : h.Hf;
    d.frameLayout = interlaced ? 1 : 0;
    if (interlaced)
        d.fieldDominance = track.field_dominance ? 2 : 1;
    SetHeights(d, height);
    SetWidths(d, h.Wf);
    V::JpegXsProfileCoding coding = V::GetJpegXsProfileCoding(h.Ppih);
    d.pictureEssenceCoding = coding.label;
    d.SetVideoLineMap(1, 0);
    // Square pixels are assumed, and the doubled height is passed so that the ratio describes the
    // frame and not a single field.
    d.aspectRatio = SPL_VES::ComputeDisplayAspectFromSAR(Packed(1, 1), h.Wf, height, false);
    d.essenceContainer.SetBytes(interlaced ? L::kECJpegXSInterlaced : L::kECJpegXSProgressive);
    return coding;
}

int FillJpegXsCdci(CDCIPictureDescriptor& d, const mux_track_info& track)
{
    const SPL_JPEGXS::JPEGXSHdr* h = JpegXsHeader(track);
    if (!h)
        return MUX_E_NO_MEMORY;
    const V::JpegXsProfileCoding coding = SetJpegXsPicture(d, *h, track);
    d.componentDepth = coding.depth;
    // A 0 means the profile names no subsampling, and the descriptor then keeps its value.
    if (coding.horizontal != 0)
        d.horizontalSubsampling = coding.horizontal;
    if (coding.vertical != 0)
        d.verticalSubsampling = coding.vertical;
    return 0;
}

int FillJpegXsRgba(CRGBAEssenceDescriptor& d, const mux_track_info& track)
{
    const SPL_JPEGXS::JPEGXSHdr* h = JpegXsHeader(track);
    if (!h)
        return MUX_E_NO_MEMORY;
    uint8_t layout[16];
    uint32_t maxRef = 0;
    // The layout is built before the picture fields are set, so components that cannot be
    // expressed fail with the geometry untouched. Depth and maximum reference come from the
    // component table, which is why the coding returned by SetJpegXsPicture is not used here.
    if (int r = V::JpegXsPixelLayout(h->component_table, layout, &maxRef); r < 0)
        return r;
    SetJpegXsPicture(d, *h, track);
    d.SetPixelLayout(layout);
    d.componentMaxRef = maxRef;
    d.componentMinRef = 0;
    return 0;
}

}  // namespace

// Sends the track to the filler for its essence type and then applies custom levels and colour
// labels. The track is not const because the P2 form of DV writes its container label back.
int FillCdciDescriptor(const DescriptorPackage& package, CDCIPictureDescriptor* descriptor, mux_track_info* track)
{
    if (!descriptor || !track)
        return MUX_E_BAD_PARAMETER;
    CDCIPictureDescriptor& d = *descriptor;
    int result = 0;
    switch (track->essence_type) {
    case kEssenceH264:
    case kEssenceAvcIntra:
    case kEssenceAvcIntraUhd:
        // Levels and colour labels are part of the AVC branch.
        return FillAvcCdci(package, d, *track);
    case kEssenceD10: ApplyActiveFormat(d, track); result = FillD10(d, *track); break;
    case kEssenceJpeg2000: ApplyActiveFormat(d, track); result = FillJ2kCdci(d, *track); break;
    case kEssenceDv: ApplyActiveFormat(d, track); result = FillDv(d, *track); break;
    case kEssenceVc3: ApplyActiveFormat(d, track); result = FillVc3Cdci(d, *track); break;
    case kEssenceJpegXs: ApplyActiveFormat(d, track); result = FillJpegXsCdci(d, *track); break;
    // Other essence types are not refused; they get the active format and the closing steps only.
    default: ApplyActiveFormat(d, track); break;
    }
    // A failed filler ends here, before the closing steps, and may leave the descriptor partly
    // filled.
    if (result < 0)
        return result;
    // The descriptor is passed twice because it is both a generic picture descriptor and the
    // holder of the colour-difference fields.
    return FinishColourDifference(package, d, d, track);
}

int FillRgbaDescriptor(const DescriptorPackage& package, CRGBAEssenceDescriptor* descriptor,
                       const mux_track_info* track)
{
    if (!descriptor || !track)
        return MUX_E_BAD_PARAMETER;
    CRGBAEssenceDescriptor& d = *descriptor;
    int result = 0;
    switch (track->essence_type) {
    case kEssenceH264:
    case kEssenceAvcIntra:
    case kEssenceAvcIntraUhd:
        return FillAvcRgba(package, d, *track);
    case kEssenceJpeg2000: ApplyActiveFormat(d, track); result = FillJ2kRgba(package, d, *track); break;
    case kEssenceVc3: ApplyActiveFormat(d, track); result = FillVc3Rgba(d, *track); break;
    case kEssenceJpegXs: ApplyActiveFormat(d, track); result = FillJpegXsRgba(d, *track); break;
    default: ApplyActiveFormat(d, track); break;
    }
    if (result < 0)
        return result;
    // This form has no colour-difference fields, so the stream's custom reference levels are not
    // applied and only the label step remains.
    return ApplyColourLabels(package, &d, track);
}

// Image and tile sizes are copied for every profile. The rest comes from the marker for the
// generic profile and is fixed for DCI; other profiles leave it unchanged.
int FillJpeg2000SubDescriptor(const DescriptorPackage&, JPEG2000SubDescriptor* sub, const mux_track_info* track)
{
    if (!sub || !track)
        return MUX_E_BAD_PARAMETER;
    const SPL_J2K::J2kHdrSIZ* siz = J2kSiz(*track);
    if (!siz)
        return MUX_E_NO_MEMORY;
    sub->xsiz = siz->Xsiz;
    sub->ysiz = siz->Ysiz;
    sub->xtsiz = siz->XTsiz;
    sub->ytsiz = siz->YTsiz;
    if (track->profile == kProfileGeneric) {
        sub->rsiz = siz->Rsiz;
        sub->xosiz = siz->XOsiz;
        sub->yosiz = siz->YOsiz;
        sub->xtosiz = siz->XTOsiz;
        sub->ytosiz = siz->YTOsiz;
        // Csiz as far as the marker really carries components, so that the
        // count and the sizing entries agree.
        const uint32_t count = V::J2kComponentCount(*siz);
        sub->csiz = static_cast<uint16_t>(count);
        std::vector<uint8_t> bytes;
        // Each component takes three bytes. Three 10 bit 4:2:2 components give the nine bytes 9 1
        // 1, 9 2 1, 9 2 1, as Ssiz holds the depth less one.
        bytes.reserve(3 * count);
        for (uint32_t i = 0; i < count; ++i) {
            const SPL_J2K::J2kComponentSize& c = siz->components[i];
            bytes.insert(bytes.end(), {c.Ssiz, c.XRsiz, c.YRsiz});
        }
        sub->SetComponentSizing(count, bytes.data());
    } else if (IsDciProfile(track->profile)) {
        // The 2K profile gets 3 and every other DCI profile 4, whatever the stream's own Rsiz
        // says.
        sub->rsiz = track->profile == kProfileDci2k ? 3 : 4;
        sub->xosiz = sub->yosiz = sub->xtosiz = sub->ytosiz = 0;
        sub->csiz = 3;
        sub->SetComponentSizing(3, nullptr);
    }
    return 0;
}
