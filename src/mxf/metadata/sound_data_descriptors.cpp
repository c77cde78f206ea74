/*
 * Decides which items sound and data descriptors put into their local sets, and in which order.
 * Each ListItems override reads the public fields and, for the generic and AES3 sound descriptors,
 * the profile index, so both must be final before the set is measured and stay unchanged until it
 * is written. The shared base holds the essence container label and stops Write while there is
 * none.
 */
#include "mxf/metadata/sound_data_descriptors.h"

#include "common/error_codes.h"
#include "common/profile_index.h"
#include "mxf/metadata/descriptor_labels.h"

namespace Tag = DescriptorTags;

namespace {

bool InRange(uint32_t value, uint32_t low, uint32_t high)
{
    return value >= low && value <= high;
}

// Channel-status values of an AES3 descriptor: arrays of one element, the
// mode a single byte 1, the fixed data 24 channel-status bytes of which only
// the first (professional use, 48 kHz) is set.
constexpr uint8_t kChannelStatusMode[9] = {0, 0, 0, 1, 0, 0, 0, 1, 1};
constexpr uint8_t kFixedChannelStatusData[32] = {0, 0, 0, 1, 0, 0, 0, 0x18, 0x85};

}  // namespace

// ---------------------------------------------------------------------------
// CLeafFileDescriptor

CLeafFileDescriptor::CLeafFileDescriptor(const uint8_t* key, CKLVObject* owner) : CLocalSet(key, owner)
{
    SetInstanceUID(nullptr);
}

void CLeafFileDescriptor::SetEssenceContainer(const uint8_t* label)
{
    // A second call frees the earlier UL, so a pointer obtained from GetEssenceContainer does not
    // survive it.
    if (label)
        essenceContainer_ = std::make_unique<UL>(label);
}

const uint8_t* CLeafFileDescriptor::EssenceContainerBytes() const
{
    // The placeholder is as long as a real label, so a length measured before the label is set
    // still holds afterwards.
    static const uint8_t kZero[16] = {};
    return essenceContainer_ ? essenceContainer_->Data() : kZero;
}

int CLeafFileDescriptor::Write(CBaseStream* stream)
{
    if (!essenceContainer_)
        return MUX_E_NOT_FOUND;
    return CLocalSet::Write(stream);
}

// ---------------------------------------------------------------------------
// Sound descriptors

void CGenericSoundDescriptor::ListItems(LocalItemWriter& items) const
{
    const uint32_t profile = Profile();
    const bool imx = profile == kProfileXdcamImx || profile == kProfileXdcamSxsImx;
    if (imx || IsAs11Profile(profile))
        items.U32(Tag::kLinkedTrackID, linkedTrackID);
    items.Rational(Tag::kSampleRate, sampleRate)
        .Label(Tag::kEssenceContainer, EssenceContainerBytes())
        .Rational(Tag::kAudioSamplingRate, audioSamplingRate)
        .U8(Tag::kLocked, locked);
    // The cast keeps the two's complement bits of the signed level: -20 is written as 0xEC.
    if (imx)
        items.U8(Tag::kAudioRefLevel, static_cast<uint8_t>(audioRefLevel));
    items.U32(Tag::kChannelCount, channelCount).U32(Tag::kQuantizationBits, quantizationBits);
}

void CWaveAudioDescriptor::ListItems(LocalItemWriter& items) const
{
    // No item depends on the profile here. The average byte rate precedes the block alignment,
    // while the AES3 descriptor lists them the other way round.
    items.U32(Tag::kLinkedTrackID, linkedTrackID)
        .Rational(Tag::kSampleRate, sampleRate)
        .U64(Tag::kContainerDuration, containerDuration)
        .Label(Tag::kEssenceContainer, EssenceContainerBytes())
        .Rational(Tag::kAudioSamplingRate, audioSamplingRate)
        .U8(Tag::kLocked, locked)
        .U32(Tag::kChannelCount, channelCount)
        .U32(Tag::kQuantizationBits, quantizationBits)
        .U32(Tag::kAvgBps, avgBps)
        .U16(Tag::kBlockAlign, blockAlign);
}

CAES3AudioDescriptor::CAES3AudioDescriptor(const uint8_t* key, CKLVObject* owner)
    : CSoundDescriptorBase(key, owner)
{
    SetDefaults();
}

void CAES3AudioDescriptor::SetDefaults()
{
    // The 64-bit operand is needed because shifting a plain int by 32 is undefined. The result is
    // 0x000000010000BB80, with 48000 in the low half and 1 in the high half.
    audioSamplingRate = 48000 | (uint64_t{1} << 32);
    locked = 1;
    channelCount = 0;
    quantizationBits = 0;
    blockAlign = 0;
    // The audio reference level, the linked track, the sample rate, the duration and the container
    // label are not touched, so a repeated call keeps their values.
    avgBps = 0;
    channelStatusMode_.SetBytes(kChannelStatusMode);
    fixedChannelStatusData_.SetBytes(kFixedChannelStatusData);
}

void CAES3AudioDescriptor::ListItems(LocalItemWriter& items) const
{
    const uint32_t profile = Profile();
    // The range test relies on the numeric order of the profile constants: a new profile numbered
    // between the two bounds gets this item and the audio reference level below.
    if (InRange(profile, kProfileGeneric, kProfileXavcMelLongGop) || profile == kProfileP2AvcUltra)
        items.U32(Tag::kLinkedTrackID, linkedTrackID);
    items.Rational(Tag::kSampleRate, sampleRate);
    // Unlike the wave and data descriptors, this one states its duration for P2 profiles only.
    if (IsP2Profile(profile))
        items.U64(Tag::kContainerDuration, containerDuration);
    items.Label(Tag::kEssenceContainer, EssenceContainerBytes())
        .Rational(Tag::kAudioSamplingRate, audioSamplingRate)
        .U8(Tag::kLocked, locked);
    if (InRange(profile, kProfileGeneric, kProfileXavcMelLongGop))
        items.U8(Tag::kAudioRefLevel, static_cast<uint8_t>(audioRefLevel));
    items.U32(Tag::kChannelCount, channelCount)
        .U32(Tag::kQuantizationBits, quantizationBits)
        .U16(Tag::kBlockAlign, blockAlign)
        .U32(Tag::kAvgBps, avgBps);
    if (IsSonyProfile(profile)) {
        items.Id(Tag::kChannelStatusMode, channelStatusMode_);
        items.Id(Tag::kFixedChannelStatusData, fixedChannelStatusData_);
    }
}

// ---------------------------------------------------------------------------
// Data descriptors

void CDataDescriptor::ListItems(LocalItemWriter& items) const
{
    items.U32(Tag::kLinkedTrackID, linkedTrackID)
        .Rational(Tag::kSampleRate, sampleRate)
        .U64(Tag::kContainerDuration, containerDuration)
        .Label(Tag::kEssenceContainer, EssenceContainerBytes());
}
