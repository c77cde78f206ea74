/*
 * Creates codec-specific sub-descriptors, attaches them to a CDCI or RGBA picture descriptor and
 * lists their items. The Add functions share one template that finds the descriptor's list,
 * allocates the object and appends it; the JPEG XS variant then copies values from the track's
 * header. AVC values come later, when UpdateFromStreamStats turns measured GOP statistics into
 * fields. That step reads the profile index, essence type and edit rate stored in the
 * sub-descriptor, so these must be set first.
 */
#include "mxf/metadata/sub_descriptors.h"

#include <algorithm>
#include <limits>
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/media_type.h"
#include "common/mux_gop_statistics.h"
#include "common/profile_index.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/picture_descriptors.h"

namespace Tag = DescriptorTags;

namespace {

// The sub-descriptor list of a CDCI or RGBA descriptor; null for any other.
CSubDescriptorList* SubDescriptorListOf(CKLVObject* descriptor)
{
    // dynamic_cast turns a null pointer into null, so a null descriptor falls through to the last
    // return. GetSubDescriptorAt relies on this. The result points into the descriptor and is
    // valid only as long as it lives.
    if (auto* cdci = dynamic_cast<CDCIPictureDescriptor*>(descriptor))
        return &cdci->subDescriptors;
    if (auto* rgba = dynamic_cast<CRGBAEssenceDescriptor*>(descriptor))
        return &rgba->subDescriptors;
    return nullptr;
}

template <typename Sub>
int AddSubDescriptor(CKLVObject* descriptor, const uint8_t* key, Sub** added)
{
    // Cleared before any check, so the caller finds null after every failure.
    if (added)
        *added = nullptr;
    if (!descriptor)
        return MUX_E_BAD_PARAMETER;
    CSubDescriptorList* list = SubDescriptorListOf(descriptor);
    // A descriptor of another type gives the same code as a failed allocation, so the code alone
    // does not tell the two apart.
    if (!list)
        return MUX_E_NO_MEMORY;
    Sub* sub = new (std::nothrow) Sub(key, descriptor);
    if (!sub)
        return MUX_E_NO_MEMORY;
    // The cast rests on the list check above: both accepted descriptor types have to be
    // CKLVObjectsContainer objects.
    const int result = list->Add(*static_cast<CKLVObjectsContainer*>(descriptor), sub);
    if (result >= 0 && added)
        *added = sub;
    return result;
}

// Placement of the parameter sets in the stream: in every picture, as often
// as I pictures, once; otherwise the flag stays as it is.
uint8_t ParameterSetFlag(uint8_t current, uint32_t everyPicture, uint32_t perIPicture, uint32_t once,
                         uint8_t everyPictureFlag)
{
    // The first nonzero count wins. If the sets occur in every picture and the once flag is also
    // set, the result is everyPictureFlag, not 0x90.
    if (everyPicture)
        return everyPictureFlag;
    if (perIPicture)
        return 0x30;
    if (once)
        return 0x90;
    return current;
}

}  // namespace

CSubDescriptorSet::CSubDescriptorSet(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

// ---------------------------------------------------------------------------
// CAVCSubDescriptor

bool CAVCSubDescriptor::IsP2AVCUltra() const
{
    return profileIndex == kProfileP2AvcUltra && IsAvcIntraEssence(essenceType);
}

void CAVCSubDescriptor::ListItems(LocalItemWriter& items) const
{
    // The six GOP items are dropped for this combination even when UpdateFromStreamStats has
    // filled them. Changing profileIndex or essenceType after measuring would therefore change the
    // length of the set.
    if (!IsP2AVCUltra()) {
        items.U8(Tag::kAVCConstantBPictureFlag, constantBPictureFlag)
            .U8(Tag::kAVCClosedGOPIndicator, closedGOPIndicator)
            .U8(Tag::kAVCIdenticalGOPIndicator, identicalGOPIndicator)
            .U16(Tag::kAVCMaximumGOPSize, maximumGOPSize)
            .U16(Tag::kAVCMaximumBPictureCount, maximumBPictureCount)
            .U8(Tag::kAVCMaximumRefFrames, maximumRefFrames);
    }
    items.U8(Tag::kAVCCodedContentKind, codedContentKind);
    // A bitrate of zero counts as unknown and its item is omitted.
    if (maximumBitrate != 0)
        items.U32(Tag::kAVCMaximumBitrate, maximumBitrate);
    if (averageBitrate != 0)
        items.U32(Tag::kAVCAverageBitrate, averageBitrate);
    items.U8(Tag::kAVCProfile, profile)
        .U8(Tag::kAVCProfileConstraint, profileConstraint)
        .U8(Tag::kAVCLevel, level)
        .U8(Tag::kAVCDecodingDelay, decodingDelay)
        .U8(Tag::kAVCSequenceParameterSetFlag, sequenceParameterSetFlag)
        .U8(Tag::kAVCPictureParameterSetFlag, pictureParameterSetFlag);
}

void CAVCSubDescriptor::UpdateFromStreamStats(const mux_gop_statistics* stats)
{
    if (!stats)
        return;
    bool fieldCoded = false;
    // Kinds 1 and 3 are kept as the caller set them, and fieldCoded then stays false, so nothing
    // below is doubled. Any other value is replaced by 2 when no frame picture was seen, else by
    // 4.
    if (codedContentKind != 1 && codedContentKind != 3) {
        fieldCoded = stats->frame_picture_seen == 0;
        codedContentKind = fieldCoded ? 2 : 4;
    }
    const bool p2op1b = profileIndex == kProfileP2AvcUltra;

    // Only an unset bitrate is computed, so a preset value, or the one from an earlier update,
    // remains.
    if (maximumBitrate == 0) {
        // Frames per second: a rate over 1001 (or 1000) is rounded down to
        // whole frames, so 30000/1001 counts 30 and 60/1 stays 60.
        uint64_t rate = static_cast<uint32_t>(editRate);
        if (static_cast<uint32_t>(editRate >> 32) > 1)
            rate /= 1000;
        // The 64-bit rate keeps the product from wrapping. At 60 frames and 10,000,000 bytes per
        // picture it is 4,800,000,000 bits, which the next line caps at 4,294,967,295.
        const uint64_t bits = rate * stats->max_picture_size * 8;
        maximumBitrate = static_cast<uint32_t>(std::min<uint64_t>(bits, std::numeric_limits<uint32_t>::max()));
    }

    const uint16_t maxGOP = static_cast<uint16_t>(stats->max_gop_length);
    const uint16_t maxBRun = static_cast<uint16_t>(stats->max_b_run);
    // Field-coded lengths are doubled, so 15 becomes 30, except under the P2 profile. The B
    // picture count on the next line is doubled there too.
    maximumGOPSize = fieldCoded && !p2op1b ? static_cast<uint16_t>(maxGOP * 2) : maxGOP;
    maximumBPictureCount = fieldCoded ? static_cast<uint16_t>(maxBRun * 2) : maxBRun;
    // The delay is one less than the longest B run: a run of 3 gives 2, or 4 once doubled for
    // fields. Without the zero test a stream with no B pictures would get 255.
    const uint8_t delay = static_cast<uint8_t>(stats->max_b_run == 0 ? 0 : stats->max_b_run - 1);
    decodingDelay = fieldCoded && !p2op1b ? static_cast<uint8_t>(delay * 2) : delay;

    // The statistics record variation while the flags state constancy, hence the inversion here
    // and on the next line.
    constantBPictureFlag = stats->b_run_varies == 0 ? 1 : 0;
    identicalGOPIndicator = stats->gop_length_varies == 0 ? 1 : 0;
    closedGOPIndicator = static_cast<uint8_t>(stats->all_gops_closed);

    sequenceParameterSetFlag =
        ParameterSetFlag(sequenceParameterSetFlag, stats->sps_in_every_picture, stats->sps_per_i_picture,
                         stats->sps_once, IsP2AVCUltra() ? 0xA0 : 0x20);
    // The picture parameter sets are tested with IsAvcEssence, not with the intra check inside
    // IsP2AVCUltra, so the two flags can differ for the same stream.
    const bool p2AVC = p2op1b && IsAvcEssence(essenceType);
    pictureParameterSetFlag =
        ParameterSetFlag(pictureParameterSetFlag, stats->pps_in_every_picture, stats->pps_per_i_picture,
                         stats->pps_once, p2AVC ? 0xA0 : 0x20);
}

// ---------------------------------------------------------------------------
// JPEG2000SubDescriptor

JPEG2000SubDescriptor::JPEG2000SubDescriptor(const uint8_t* key, CKLVObject* owner)
    : CSubDescriptorSet(key, owner), componentSizing_(std::make_unique<J2KComponentSizingArray>())
{
}

void JPEG2000SubDescriptor::SetComponentSizing(uint32_t count, const uint8_t* bytes)
{
    if (!componentSizing_)
        componentSizing_ = std::make_unique<J2KComponentSizingArray>();
    const uint32_t profile = settings_.profile_index;
    // DCI profiles get the same fixed entry for each component. The bytes argument is ignored, so
    // it may be null here.
    if (IsDciProfile(profile)) {
        for (uint32_t i = 0; i < count; ++i)
            componentSizing_->Append({11, 1, 1});
        return;
    }
    if (!bytes)
        return;
    // Entries are appended, so calling twice with a count of 3 leaves six. The caller must supply
    // 3 * count bytes; entry 2 takes bytes 6, 7 and 8.
    for (uint32_t i = 0; i < count; ++i)
        componentSizing_->Append({bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
}

void JPEG2000SubDescriptor::ListItems(LocalItemWriter& items) const
{
    items.U16(Tag::kRsiz, rsiz)
        .U32(Tag::kXsiz, xsiz)
        .U32(Tag::kYsiz, ysiz)
        .U32(Tag::kXOsiz, xosiz)
        .U32(Tag::kYOsiz, yosiz)
        .U32(Tag::kXTsiz, xtsiz)
        .U32(Tag::kYTsiz, ytsiz)
        .U32(Tag::kXTOsiz, xtosiz)
        .U32(Tag::kYTOsiz, ytosiz)
        .U16(Tag::kCsiz, csiz);
    if (!componentSizing_)
        return;
    // Array: entry count, entry size 3, then the entries.
    const uint32_t n = componentSizing_->GetCount();
    // Three components need 8 + 9 = 17 bytes. The vector starts zeroed, which leaves bytes 4 to 6
    // as the upper part of the big-endian entry size whose last byte is set below.
    std::vector<uint8_t> value(8 + 3 * static_cast<size_t>(n));
    // Stores the count with its most significant byte first: 3 becomes 0, 0, 0, 3.
    for (int b = 0; b < 4; ++b)
        value[b] = static_cast<uint8_t>(n >> (24 - 8 * b));
    value[7] = 3;
    size_t at = 8;
    for (const J2KComponentSizingArray::Entry& e : componentSizing_->GetEntries()) {
        value[at++] = e.ssiz;
        value[at++] = e.xrsiz;
        value[at++] = e.yrsiz;
    }
    items.Bytes(Tag::kPictureComponentSizing, value.data(), value.size());
}

// ---------------------------------------------------------------------------
// CJPEGXSSubDescriptor

void CJPEGXSSubDescriptor::ListItems(LocalItemWriter& items) const
{
    items.U16(Tag::kJPEGXSPpih, ppih).U16(Tag::kJPEGXSPlev, plev).U16(Tag::kJPEGXSWf, wf).U16(Tag::kJPEGXSHf, hf);
    if (!componentTable.empty())
        items.Bytes(Tag::kJPEGXSComponentTable, componentTable.data(), componentTable.size());
}

// ---------------------------------------------------------------------------
// Adding and finding sub-descriptors

int AddAVCSubDescriptor(CKLVObject* descriptor, CAVCSubDescriptor** added)
{
    return AddSubDescriptor(descriptor, DescriptorKeys::kAVCSub, added);
}

int AddJPEG2000SubDescriptor(CKLVObject* descriptor, JPEG2000SubDescriptor** added)
{
    return AddSubDescriptor(descriptor, DescriptorKeys::kJPEG2000Sub, added);
}

int AddJPEGXSSubDescriptor(CKLVObject* descriptor, const mux_track_info* track, CJPEGXSSubDescriptor** added)
{
    if (added)
        *added = nullptr;
    if (!descriptor || !track)
        return MUX_E_BAD_PARAMETER;
    // The header is looked up before anything is added, so a track without one leaves the
    // descriptor unchanged.
    const SPL_JPEGXS::JPEGXSHdr* xs = track->Detail().JpegXs();
    if (!xs)
        return MUX_E_NO_MEMORY;
    // A local pointer is used because the fields below must be filled even when the caller passes
    // no added.
    CJPEGXSSubDescriptor* sub = nullptr;
    const int result = AddSubDescriptor(descriptor, DescriptorKeys::kJPEGXSSub, &sub);
    if (result < 0)
        return result;
    const SPL_JPEGXS::JPEGXSHdr& header = *xs;
    sub->ppih = header.Ppih;
    // Drops the low 8 bits and keeps the next 16, so 0x4820 becomes 0x48.
    sub->plev = static_cast<uint16_t>(header.Plev >> 8);
    sub->wf = header.Wf;
    // For interlaced streams the header height is doubled, so 540 is stored as 1080.
    sub->hf = IsInterlacedStream(track) ? static_cast<uint16_t>(header.Hf * 2) : header.Hf;
    sub->componentTable = header.component_table;
    if (added)
        *added = sub;
    return 0;
}

CKLVObject* GetSubDescriptorAt(CKLVObject* descriptor, uint32_t index)
{
    CSubDescriptorList* list = SubDescriptorListOf(descriptor);
    return list ? list->At(index) : nullptr;
}
