/*
 * Gathers the file descriptors of the tracks under a multiple descriptor and finds them again by
 * name and track. AddFileDescriptor chooses the descriptor class and label from the essence type,
 * attaches the object as a child, and registers its UID and track id; ListItems later writes those
 * UIDs as references. The child list owns the descriptors, while the map by track id only points
 * at them. The sample rate and, for D-10, the container label of the whole set also come from the
 * tracks as they are added.
 */
#include "mxf/metadata/multiple_descriptor.h"

#include <cstring>
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/mux_stream_info.h"
#include "common/profile_index.h"
#include "common/rational.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/descriptor_values.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sound_data_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"

namespace Tag = DescriptorTags;

namespace {

// The name decides the cast in FindDescriptor: these are looked up as CLeafFileDescriptor, the
// picture names as CFileDescriptor. A new descriptor class must be named in one of the two lists,
// or FindDescriptor gives null for it.
bool IsLeafDescriptorName(const char* name)
{
    static const char* const kNames[] = {"AES3AudioDescriptor", "WaveAudioDescriptor", "GenericSoundDescriptor",
                                         "ANCDataDescriptor", "VBIDataDescriptor"};
    for (const char* n : kNames)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

bool IsPictureDescriptorName(const char* name)
{
    return std::strcmp(name, "MPEGVideoDescriptor") == 0 || std::strcmp(name, "CDCIPictureDescriptor") == 0 ||
           std::strcmp(name, "RGBAEssenceDescriptor") == 0;
}

}  // namespace

// Starts with the multiple wrappings label; a D-10 picture track may replace it later.
CMultipleDescriptor::CMultipleDescriptor(const uint8_t* key, CKLVObject* owner)
    : CLocalSetContainer(key, owner), essenceContainer(EssenceContainerLabels::kMultipleWrappings)
{
    SetInstanceUID(nullptr);
}

void CMultipleDescriptor::ListItems(LocalItemWriter& items) const
{
    items.Rational(Tag::kSampleRate, sampleRate)
        .Label(Tag::kEssenceContainer, essenceContainer.Data())
        .Batch(Tag::kFileDescriptors, fileDescriptors_);
    // The batch is left out when empty. ListItems runs once to measure and once to write, so
    // nothing may be added between the two.
    if (subDescriptors_.GetCount() != 0)
        items.Batch(Tag::kSubDescriptors, subDescriptors_);
}

// The descriptor must already be a child, since the map does not own it. A repeated track id
// replaces the map entry, but the earlier UID stays in the batch.
void CMultipleDescriptor::RegisterFileDescriptor(uint32_t trackID, CKLVObject* descriptor)
{
    const MXF_UUID* uid = descriptor->GetInstanceUID();
    fileDescriptors_.Add(uid ? uid->Data() : nullptr);
    descriptors_[trackID] = descriptor;
}

CKLVObject* CMultipleDescriptor::FindDescriptor(const char* name, uint32_t trackID) const
{
    if (!name)
        return nullptr;
    const bool leaf = IsLeafDescriptorName(name);
    if (!leaf && !IsPictureDescriptorName(name))
        return nullptr;
    for (const auto& [key, descriptor] : descriptors_) {
        const char* own = KeyDictionary::GetNameByKey(descriptor->GetKey());
        if (!own || std::strcmp(own, name) != 0)
            continue;
        // kAnyTrack takes the first descriptor of that name in map order, without looking at its
        // class.
        if (trackID == kAnyTrack)
            return descriptor;
        uint32_t linked = 0;
        if (leaf) {
            auto* d = dynamic_cast<CLeafFileDescriptor*>(descriptor);
            if (!d)
                continue;
            linked = d->linkedTrackID;
        } else {
            auto* d = dynamic_cast<CFileDescriptor*>(descriptor);
            if (!d)
                continue;
            linked = d->linkedTrackID;
        }
        // The track id stored in the descriptor decides, not the map key it was registered under.
        if (linked == trackID)
            return descriptor;
    }
    return nullptr;
}

namespace {

// An allocation failure gives null here, which the picture and leaf helpers pass on and
// AddFileDescriptor turns into MUX_E_NO_MEMORY.
template <typename T>
T* NewDescriptor(const uint8_t* key, CKLVObject* owner)
{
    return new (std::nothrow) T(key, owner);
}

}  // namespace

// Registers the descriptor only at the end; an unsupported essence type returns before anything in
// this object changes.
int CMultipleDescriptor::AddFileDescriptor(const mux_track_info* track)
{
    if (!track)
        return MUX_E_BAD_PARAMETER;
    const uint64_t editRate = track->PackedEditRate();
    // Used for the sound descriptors only; ANC and VBI descriptors take the edit rate.
    const uint64_t soundRate = DescriptorValues::TrackSoundRate(*track);

    CKLVObject* created = nullptr;
    // A picture descriptor with its track id and edit rate, and its label
    // when one is given.
    auto picture = [&](auto* d, const uint8_t* label) -> CKLVObject* {
        if (!d)
            return nullptr;
        // Attached at once, so the object has an owner before its fields are filled in.
        AddChild(d);
        d->linkedTrackID = track->track_id;
        d->sampleRate = editRate;
        if (label)
            d->essenceContainer.SetBytes(label);
        return d;
    };
    // A sound or data descriptor.
    auto leaf = [&](CLeafFileDescriptor* d, uint64_t rate, const uint8_t* label) -> CKLVObject* {
        if (!d)
            return nullptr;
        AddChild(d);
        d->linkedTrackID = track->track_id;
        d->sampleRate = rate;
        // The label goes through even when null, whereas the picture helper skips a null label.
        d->SetEssenceContainer(label);
        return d;
    };
    const uint8_t* trackLabel = track->essence_container_label ? track->essence_container_label->Data() : nullptr;

    switch (track->essence_type) {
    case kEssenceAnc:
    case kEssenceAncFixed:
        created = leaf(NewDescriptor<CANCDataDescriptor>(DescriptorKeys::kANCData, this), editRate,
                       EssenceContainerLabels::kANCData);
        break;
    case kEssenceVbi:
    case kEssenceVbiFixed:
        created = leaf(NewDescriptor<CVBIDataDescriptor>(DescriptorKeys::kVBIData, this), editRate,
                       EssenceContainerLabels::kVBIData);
        break;
    case kEssenceMpeg2:
        created = picture(NewDescriptor<CMPEGVideoDescriptor>(DescriptorKeys::kMPEGVideo, this),
                          EssenceContainerLabels::kMPEGES);
        break;
    case kEssenceD10:
        // D-10: its essence container covers picture and sound, so it is
        // the container of the whole package.
        created = picture(NewDescriptor<CDCIPictureDescriptor>(DescriptorKeys::kCDCIPicture, this), nullptr);
        // This is the multiple descriptor's own label; the picture descriptor was given none.
        if (created && trackLabel)
            essenceContainer.SetBytes(trackLabel);
        break;
    case kEssenceH264:
    case kEssenceAvcIntra:
    case kEssenceAvcIntraUhd: {
        const H264Detail* h264 = track->Detail().H264();
        // Without H.264 detail the choice is made with profile_idc 0.
        const DescriptorValues::AvcDescriptorForm form =
            DescriptorValues::ChooseAvcDescriptorForm(*track, h264 ? h264->sps.profile_idc : 0);
        if (form != DescriptorValues::AvcDescriptorForm::MpegVideo) {
            // Made before the picture descriptor, so it is added to the children first. Its UID
            // goes into the sub-descriptor batch and not into the track map, so FindDescriptor
            // does not find it.
            auto* constraint = NewDescriptor<ContainerConstraintSubDescriptor>(
                DescriptorKeys::kContainerConstraintSub, this);
            if (!constraint)
                return MUX_E_NO_MEMORY;
            AddChild(constraint);
            subDescriptors_.Add(constraint->GetInstanceUID()->Data());
            if (form == DescriptorValues::AvcDescriptorForm::Rgba)
                created = picture(NewDescriptor<CRGBAEssenceDescriptor>(DescriptorKeys::kRGBAEssence, this),
                                  EssenceContainerLabels::kAVC);
            else
                created = picture(NewDescriptor<CDCIPictureDescriptor>(DescriptorKeys::kCDCIPicture, this),
                                  EssenceContainerLabels::kAVC);
        } else {
            created = picture(NewDescriptor<CMPEGVideoDescriptor>(DescriptorKeys::kMPEGVideo, this),
                              track->profile == kProfileP2AvcIntra ? EssenceContainerLabels::kAVCVersion1
                                                                   : EssenceContainerLabels::kAVC);
        }
        break;
    }
    case kEssenceJpeg2000:
        // CDCI needs all three: the generic profile, a stream record and a secondary code of 0; a
        // track without a stream gets RGBA.
        if (track->profile == kProfileGeneric && track->stream && track->stream->secondary_code == 0)
            created = picture(NewDescriptor<CDCIPictureDescriptor>(DescriptorKeys::kCDCIPicture, this), nullptr);
        else
            created = picture(NewDescriptor<CRGBAEssenceDescriptor>(DescriptorKeys::kRGBAEssence, this), nullptr);
        break;
    case kEssenceDv:
        created = picture(NewDescriptor<CDCIPictureDescriptor>(DescriptorKeys::kCDCIPicture, this), nullptr);
        break;
    case kEssenceVc3: {
        const SPL_VC3::VC3Hdr* vc3 = track->Detail().Vc3();
        if (!vc3)
            return MUX_E_NO_MEMORY;
        const uint32_t id = vc3->compression_id;
        if (id == 1256 || id == 1270)
            created = picture(NewDescriptor<CRGBAEssenceDescriptor>(DescriptorKeys::kRGBAEssence, this), nullptr);
        else
            created = picture(NewDescriptor<CDCIPictureDescriptor>(DescriptorKeys::kCDCIPicture, this), nullptr);
        break;
    }
    case kEssenceJpegXs: {
        const SPL_JPEGXS::JPEGXSHdr* xs = track->Detail().JpegXs();
        if (!xs)
            return MUX_E_NO_MEMORY;
        if (xs->Cpih != 0)
            created = picture(NewDescriptor<CRGBAEssenceDescriptor>(DescriptorKeys::kRGBAEssence, this), nullptr);
        else
            created = picture(NewDescriptor<CDCIPictureDescriptor>(DescriptorKeys::kCDCIPicture, this), nullptr);
        break;
    }
    case kEssenceAes3Sound:
        if (track->profile == kProfileAs11Hd)
            created = leaf(NewDescriptor<CWaveAudioDescriptor>(DescriptorKeys::kWaveAudio, this), soundRate,
                           trackLabel);
        else
            created = leaf(NewDescriptor<CAES3AudioDescriptor>(DescriptorKeys::kAES3Audio, this), soundRate,
                           trackLabel);
        break;
    case kEssenceD10Sound:
        created = leaf(NewDescriptor<CGenericSoundDescriptor>(DescriptorKeys::kGenericSound, this), soundRate,
                       trackLabel);
        break;
    case kEssenceWaveSound:
        created = leaf(NewDescriptor<CWaveAudioDescriptor>(DescriptorKeys::kWaveAudio, this), soundRate,
                       trackLabel);
        break;
    default:
        return MUX_E_NOT_IMPLEMENTED;
    }
    if (!created)
        return MUX_E_NO_MEMORY;

    // The picture rate wins whatever the order of the tracks. Sound at 25/1 sets the rate to 25, a
    // picture at 50/1 then makes it 50, and a later sound track changes nothing; without a picture
    // the last sound track counts. Other track kinds leave it alone.
    if (track->kind == MUX_TRACK_PICTURE) {
        videoRateSet_ = true;
        sampleRate = editRate;
    } else if (track->kind == MUX_TRACK_SOUND && !videoRateSet_) {
        sampleRate = editRate;
    }
    RegisterFileDescriptor(track->track_id, created);
    return 0;
}
