#include "mxf/metadata/picture_descriptors.h"

#include <algorithm>
#include <cstring>

#include "common/error_codes.h"
#include "common/mux_gop_statistics.h"
#include "common/profile_index.h"
#include "mxf/metadata/descriptor_labels.h"

namespace Tag = DescriptorTags;
namespace EC = EssenceContainerLabels;

namespace {

bool InRange(uint32_t value, uint32_t low, uint32_t high)
{
    return value >= low && value <= high;
}

// A colour label is written only when its first byte is set.
void ListColorLabel(LocalItemWriter& items, uint16_t tag, const UL& label)
{
    if (label.GetByte(0) != 0)
        items.Label(tag, label.Data());
}

}  // namespace

// ---------------------------------------------------------------------------
// CFileDescriptor

CFileDescriptor::CFileDescriptor(const uint8_t* key, CKLVObject* owner) : CLocalSetContainer(key, owner)
{
    SetInstanceUID(nullptr);
}

bool CFileDescriptor::IsMPEGES() const
{
    if (essenceContainer.Equals(EC::kMPEGES))
        return true;
    uint8_t older[16];
    std::memcpy(older, EC::kMPEGES, 16);
    older[7] = 0x01;
    return essenceContainer.Equals(older);
}

bool CFileDescriptor::IsAVC() const
{
    return std::memcmp(essenceContainer.Data(), EC::kAVC, EC::kAVCPrefixLength) == 0;
}

bool CFileDescriptor::IsAVCVersion1() const
{
    return std::memcmp(essenceContainer.Data(), EC::kAVCVersion1, EC::kAVCPrefixLength) == 0;
}

bool CFileDescriptor::IsVC3() const
{
    return essenceContainer.Equals(EC::kVC3);
}

void CFileDescriptor::ListItems(LocalItemWriter& items) const
{
    const uint32_t profile = Profile();
    if (!IsP2AtomProfile(profile) && !IsDciProfile(profile))
        items.U32(Tag::kLinkedTrackID, linkedTrackID);
    items.Rational(Tag::kSampleRate, sampleRate);
    if (!IsMPEGES())
        items.U64(Tag::kContainerDuration, containerDuration);
    items.Label(Tag::kEssenceContainer, essenceContainer.Data());
}

// ---------------------------------------------------------------------------
// CGenericPictureDescriptor

CGenericPictureDescriptor::CGenericPictureDescriptor(const uint8_t* key, CKLVObject* owner)
    : CFileDescriptor(key, owner)
{
}

void CGenericPictureDescriptor::ListItems(LocalItemWriter& items) const
{
    CFileDescriptor::ListItems(items);

    const uint32_t profile = Profile();
    const bool mpegES = IsMPEGES();
    const bool avcInMPEG = IsAVC() && IsMPEGVideo();
    const bool cdciSony = IsCDCI() && InRange(profile, kProfileGeneric, kProfileXavcMelLongGop);
    const bool c1 = avcInMPEG || mpegES || cdciSony;
    const bool c2 = (avcInMPEG && IsSonyProfile(profile) && frameLayout == 1) || mpegES ||
                    (cdciSony && frameLayout == 1);
    const bool c3 = !(IsAVCVersion1() && IsMPEGVideo()) && !InRange(profile, kProfileP2Dvcpro, kProfileDci4k);

    if (c1)
        items.U8(Tag::kSignalStandard, signalStandard);
    if (activeFormatDescriptor != 0)
        items.U8(Tag::kActiveFormatDescriptor, activeFormatDescriptor);
    if (c2) {
        items.I32(Tag::kStoredF2Offset, storedF2Offset);
        items.I32(Tag::kDisplayF2Offset, displayF2Offset);
    }
    if (c3) {
        items.U32(Tag::kSampledWidth, sampledWidth)
            .U32(Tag::kSampledHeight, sampledHeight)
            .U32(Tag::kDisplayWidth, displayWidth)
            .U32(Tag::kDisplayHeight, displayHeight)
            .U32(Tag::kImageAlignmentOffset, imageAlignmentOffset);
    }
    if (c1) {
        items.I32(Tag::kSampledXOffset, sampledXOffset)
            .I32(Tag::kSampledYOffset, sampledYOffset)
            .I32(Tag::kDisplayXOffset, displayXOffset)
            .I32(Tag::kDisplayYOffset, displayYOffset)
            .U32(Tag::kImageStartOffset, imageStartOffset)
            .U32(Tag::kImageEndOffset, imageEndOffset);
    }
    ListColorLabel(items, Tag::kTransferCharacteristic, transferCharacteristic);
    ListColorLabel(items, Tag::kColorPrimaries, colorPrimaries);
    ListColorLabel(items, Tag::kCodingEquations, codingEquations);
    if (frameLayout == 1)
        items.U8(Tag::kFieldDominance, fieldDominance);
    items.U8(Tag::kFrameLayout, frameLayout)
        .U32(Tag::kStoredWidth, storedWidth)
        .U32(Tag::kStoredHeight, storedHeight)
        .Label(Tag::kPictureEssenceCoding, pictureEssenceCoding.Data())
        .Rational(Tag::kAspectRatio, aspectRatio);

    // Array of two 4-byte line numbers.
    uint8_t lineMap[16] = {0, 0, 0, 2, 0, 0, 0, 4};
    for (int i = 0; i < 2; ++i) {
        const uint32_t line = static_cast<uint32_t>(videoLineMap[i]);
        for (int b = 0; b < 4; ++b)
            lineMap[8 + 4 * i + b] = static_cast<uint8_t>(line >> (24 - 8 * b));
    }
    items.Bytes(Tag::kVideoLineMap, lineMap, sizeof(lineMap));
}

// ---------------------------------------------------------------------------
// CSubDescriptorList

int CSubDescriptorList::Add(CKLVObjectsContainer& owner, CKLVObject* sub)
{
    if (!sub)
        return MUX_E_BAD_PARAMETER;
    owner.AddChild(sub);
    const MXF_UUID* uid = sub->GetInstanceUID();
    uids_.Add(uid ? uid->Data() : nullptr);
    last_ = sub;
    return 0;
}

void CSubDescriptorList::ListItem(LocalItemWriter& items) const
{
    if (uids_.GetCount() == 0 || !last_ || !last_->GetKey())
        return;
    const UL& key = *last_->GetKey();
    if (key.Equals(DescriptorKeys::kJPEG2000Sub))
        items.Batch(Tag::kSubDescriptorsV2, uids_);
    else if (key.Equals(DescriptorKeys::kAVCSub) || key.Equals(DescriptorKeys::kJPEGXSSub))
        items.Batch(Tag::kSubDescriptors, uids_);
}

// ---------------------------------------------------------------------------
// ColorDifferenceFields

void ColorDifferenceFields::ListComponentItems(LocalItemWriter& items) const
{
    items.U32(Tag::kComponentDepth, componentDepth)
        .U32(Tag::kHorizontalSubsampling, horizontalSubsampling)
        .U32(Tag::kVerticalSubsampling, verticalSubsampling);
}

void ColorDifferenceFields::ListColorSitingItems(LocalItemWriter& items) const
{
    items.U8(Tag::kColorSiting, colorSiting)
        .U8(Tag::kReversedByteOrder, reversedByteOrder)
        .U16(Tag::kPaddingBits, paddingBits)
        .U32(Tag::kBlackRefLevel, blackRefLevel)
        .U32(Tag::kWhiteRefLevel, whiteRefLevel)
        .U32(Tag::kColorRange, colorRange);
}

// ---------------------------------------------------------------------------
// CDCIPictureDescriptor

CDCIPictureDescriptor::CDCIPictureDescriptor(const uint8_t* key, CKLVObject* owner)
    : CGenericPictureDescriptor(key, owner)
{
}

void CDCIPictureDescriptor::ListItems(LocalItemWriter& items) const
{
    CGenericPictureDescriptor::ListItems(items);
    ListComponentItems(items);
    if (InRange(Profile(), 1, 15) && !IsVC3())
        ListColorSitingItems(items);
    subDescriptors.ListItem(items);
}

// ---------------------------------------------------------------------------
// CRGBAEssenceDescriptor

CRGBAEssenceDescriptor::CRGBAEssenceDescriptor(const uint8_t* key, CKLVObject* owner)
    : CGenericPictureDescriptor(key, owner)
{
}

void CRGBAEssenceDescriptor::SetPixelLayout(const uint8_t* layout)
{
    if (layout)
        pixelLayout.SetBytes(layout);
}

void CRGBAEssenceDescriptor::ListItems(LocalItemWriter& items) const
{
    CGenericPictureDescriptor::ListItems(items);
    if (Profile() != kProfileP2AvcUltra) {
        items.U32(Tag::kComponentMaxRef, componentMaxRef);
        items.U32(Tag::kComponentMinRef, componentMinRef);
    }
    items.Id(Tag::kPixelLayout, pixelLayout);
    subDescriptors.ListItem(items);
}

// ---------------------------------------------------------------------------
// CMPEGVideoDescriptor

CMPEGVideoDescriptor::CMPEGVideoDescriptor(const uint8_t* key, CKLVObject* owner)
    : CGenericPictureDescriptor(key, owner)
{
    signalStandard = 1;
}

void CMPEGVideoDescriptor::ListItems(LocalItemWriter& items) const
{
    CGenericPictureDescriptor::ListItems(items);
    ListComponentItems(items);
    const bool mpegES = IsMPEGES();
    if (IsAVC() || mpegES)
        ListColorSitingItems(items);
    if (!mpegES)
        return;
    items.U8(Tag::kSingleSequence, singleSequence)
        .U8(Tag::kConstantBFrames, constantBFrames)
        .U8(Tag::kCodedContentType, codedContentType)
        .U8(Tag::kLowDelay, lowDelay)
        .U8(Tag::kClosedGOP, closedGOP)
        .U8(Tag::kIdenticalGOP, identicalGOP)
        .U16(Tag::kMaxGOP, maxGOP)
        .U16(Tag::kBPictureCount, bPictureCount)
        .U32(Tag::kBitRate, bitRate)
        .U8(Tag::kProfileAndLevel, profileAndLevel);
}

void CMPEGVideoDescriptor::UpdateFromStreamStats(const mux_gop_statistics* stats)
{
    if (!stats)
        return;
    maxGOP = std::max(maxGOP, static_cast<uint16_t>(stats->max_gop_length));
    bPictureCount = static_cast<uint16_t>(stats->max_b_run);
    constantBFrames = stats->b_run_varies == 0 ? 1 : 0;
    identicalGOP = stats->gop_length_varies == 0 ? 1 : 0;
    closedGOP = static_cast<uint8_t>(stats->all_gops_closed);
}
