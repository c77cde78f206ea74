/*
 * Turns one track record into a filled essence descriptor. CreateTrackDescriptor checks its
 * arguments, makes the multiple descriptor when one is called for, then switches on the essence
 * type; each case gets its object through ObtainDescriptor, sets labels, attaches a sub-descriptor
 * where there is one and ends in a filler. Sound values come from DescriptorValues, except for
 * D-10 sound, which reads the detector itself. State that outlives a call sits behind the pointers
 * of DescriptorPackage. Order between tracks matters in one place: D-10 sound takes its label from
 * a picture descriptor that must already exist.
 */
#include "mxf/metadata/descriptor_builder.h"

#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/profile_index.h"
#include "mxf/klv/colorimetry_labels.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/multiple_descriptor.h"
#include "mxf/metadata/picture_fill_common.h"
#include "mxf/metadata/sound_data_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"

using PictureFill::TrackLabel;

namespace {

// Overloads for the two descriptor base classes, so that ObtainDescriptor can be one template for
// both families; the base class of D picks the right one at compile time.
void SetRate(CFileDescriptor& d, uint64_t rate) { d.sampleRate = rate; }
void SetRate(CLeafFileDescriptor& d, uint64_t rate) { d.sampleRate = rate; }
void SetLinked(CFileDescriptor& d, uint32_t id) { d.linkedTrackID = id; }
void SetLinked(CLeafFileDescriptor& d, uint32_t id) { d.linkedTrackID = id; }

// A new descriptor of class D linked at the back of the package, or, in a
// multiple descriptor, the one made there for the track. Null (with *result
// set) when it cannot be made or found.
template <typename D>
D* ObtainDescriptor(const DescriptorPackage& package, const mux_track_info& track, bool inMultiple,
                    const uint8_t* key, const char* name, uint64_t rate, int* result)
{
    // In a multiple descriptor nothing is created here: CreateTrackDescriptor has already called
    // AddFileDescriptor for the track, and this only looks the result up by class name and track
    // ID. The rate, the key and the package's Descriptor reference are not touched on this path.
    if (inMultiple) {
        CKLVObject* found = (*package.multiple)->FindDescriptor(name, track.track_id);
        D* d = dynamic_cast<D*>(found);
        // The cast gives null both for a descriptor that was not found and for one of another
        // class, so the two cases share one error.
        if (!d)
            *result = MUX_E_NO_MEMORY;
        return d;
    }
    // The nothrow form turns a failed allocation into a result code; a plain new would throw past
    // the callers that test for null.
    D* d = new (std::nothrow) D(key, package.owner);
    if (!d) {
        *result = MUX_E_NO_MEMORY;
        return nullptr;
    }
    package.owner->AddChild(d);
    SetLinked(*d, track.track_id);
    SetRate(*d, rate);
    // Without an instance UID the reference keeps its former value. With one, each single
    // descriptor replaces the reference, so the last one made is the one the package refers to.
    if (const MXF_UUID* uid = d->GetInstanceUID())
        *package.descriptorRef = *uid;
    return d;
}

// AES3 fields from the stream; on profile indices 5 to 12 the rate is 48 kHz
// whatever the stream's.
int FillAes3(CAES3AudioDescriptor& d, const mux_track_info& track)
{
    DescriptorValues::SoundValues v;
    if (int r = DescriptorValues::ComputeSoundValues(&track, &v); r < 0)
        return r;
    d.channelCount = v.channels;
    // A packed rate holds the numerator in the low 32 bits and the denominator in the high 32. The
    // mask keeps the descriptor's denominator and replaces the numerator alone.
    d.audioSamplingRate = (d.audioSamplingRate & 0xFFFFFFFF00000000u) | v.sampleRate;
    d.quantizationBits = v.bitsPerSample;
    d.blockAlign = v.blockAlign;
    d.avgBps = v.avgBps;
    // The range test leans on the numeric order of the profile indices. It replaces sampleRate,
    // which ObtainDescriptor may have set from the track, and leaves audioSamplingRate at the
    // stream's rate.
    if (track.profile >= kProfileXdcamSxsHd && track.profile <= kProfileXavcSxsLongGop)
        d.sampleRate = PictureFill::Packed(48000, 1);
    return 0;
}

// D-10 sound: the detector's channel count as it is (a D-10 element carries
// every channel), and the essence container of the package's D-10 picture.
int FillD10Sound(const DescriptorPackage& package, CGenericSoundDescriptor& d, const mux_track_info& track)
{
    // The header is read directly because ComputeSoundValues would report one channel for a track
    // with split_audio set.
    const SPL_QD_AES3::QD_AES3Hdr* aes3 = track.Detail().Aes3();
    if (!aes3)
        return MUX_E_NO_MEMORY;
    d.audioSamplingRate = (d.audioSamplingRate & 0xFFFFFFFF00000000u) | aes3->sample_rate;
    d.quantizationBits = aes3->bits_per_sample;
    d.channelCount = aes3->channels;

    CKLVObject* picture = nullptr;
    // The picture is looked for where the package keeps its descriptors: by name under any track
    // in the multiple descriptor, otherwise by key among the owner's children. A picture track
    // handled after this one is not seen.
    if (*package.multiple) {
        picture = (*package.multiple)->FindDescriptor("CDCIPictureDescriptor", CMultipleDescriptor::kAnyTrack);
    } else if (const uint8_t* key = KeyDictionary::GetKeyByName("CDCIPictureDescriptor")) {
        const UL ul(key);
        picture = package.owner->FindChildByUL(&ul);
    }
    const auto* cdci = dynamic_cast<const CDCIPictureDescriptor*>(picture);
    // Having no CDCI picture is not an error: the sound then gets the label for D-10 sound on its
    // own.
    if (!cdci) {
        d.SetEssenceContainer(BuilderLabels::kECD10SoundAlone);
        return 0;
    }
    const UL& label = cdci->essenceContainer;
    bool empty = true;
    for (uint32_t i = 0; i < UL::kSize && empty; ++i)
        empty = label.GetByte(i) == 0;
    // A picture descriptor whose container label is still all zeros has nothing to hand on, so the
    // sound track fails instead of copying an empty label.
    if (empty)
        return MUX_E_NO_MEMORY;
    d.SetEssenceContainer(label.Data());
    return 0;
}

}  // namespace

int ApplyColourLabels(const DescriptorPackage&, CGenericPictureDescriptor* descriptor, const mux_track_info* track)
{
    // Missing input counts as nothing to do and gives 0, unlike the fillers, which report a bad
    // parameter for it.
    if (!descriptor || !track || !track->stream)
        return 0;
    const mux_stream_info& s = *track->stream;
    // Code 0 stands for "not given" in each of the three fields and leaves that label as it was.
    // With transfer 1, primaries 1 and matrix 0, two labels are written and codingEquations keeps
    // its value.
    if (s.transfer_characteristics != 0)
        descriptor->transferCharacteristic.SetBytes(
            GetTransferCharacteristicUL(static_cast<int32_t>(s.transfer_characteristics)));
    if (s.colour_primaries != 0)
        descriptor->colorPrimaries.SetBytes(GetColorPrimariesUL(static_cast<int32_t>(s.colour_primaries)));
    if (s.matrix_coefficients != 0)
        descriptor->codingEquations.SetBytes(GetCodingEquationsUL(static_cast<int32_t>(s.matrix_coefficients)));
    return 0;
}

int FillWaveAudioDescriptor(const DescriptorPackage&, CWaveAudioDescriptor* descriptor, const mux_track_info* track)
{
    if (!descriptor || !track)
        return MUX_E_BAD_PARAMETER;
    // The values are worked out into a local first, so a failure leaves the descriptor unchanged.
    DescriptorValues::SoundValues v;
    if (int r = DescriptorValues::ComputeSoundValues(track, &v); r < 0)
        return r;
    descriptor->channelCount = v.channels;
    // Only the numerator half of the packed rate is replaced, as in FillAes3. For 24-bit stereo at
    // 48000 Hz the fields become 2 channels, block align 6 and 288000 bytes per second.
    descriptor->audioSamplingRate = (descriptor->audioSamplingRate & 0xFFFFFFFF00000000u) | v.sampleRate;
    descriptor->quantizationBits = v.bitsPerSample;
    descriptor->blockAlign = v.blockAlign;
    descriptor->avgBps = v.avgBps;
    return 0;
}

int CreateTrackDescriptor(const DescriptorPackage& package, mux_track_info* track, bool inMultiple, bool front,
                          uint32_t gopLength)
{
    if (!track)
        return MUX_E_BAD_PARAMETER;
    // All three pointers are required even for single descriptors, because ObtainDescriptor writes
    // through descriptorRef and FillD10Sound reads *package.multiple without testing the pointer.
    if (!package.owner || !package.multiple || !package.descriptorRef)
        return MUX_E_BAD_PARAMETER;
    // Pictures and data descriptors are given the edit rate, sound descriptors the sample rate.
    // TrackSoundRate gives 0 for a track whose kind is not sound.
    const uint64_t editRate = track->PackedEditRate();
    const uint64_t soundRate = DescriptorValues::TrackSoundRate(*track);

    if (inMultiple) {
        // Made once per package: later calls find the pointer set and only add their file
        // descriptor. So front matters on the first call alone, and the Descriptor reference stays
        // on the multiple descriptor, since ObtainDescriptor leaves it alone in this mode.
        if (!*package.multiple) {
            auto* multiple = new (std::nothrow) CMultipleDescriptor(DescriptorKeys::kMultiple, package.owner);
            if (!multiple)
                return MUX_E_NO_MEMORY;
            package.owner->AddChild(multiple, front);
            *package.multiple = multiple;
            if (const MXF_UUID* uid = multiple->GetInstanceUID())
                *package.descriptorRef = *uid;
        }
        // A track the multiple descriptor cannot describe is found missing
        // below.
        (void)(*package.multiple)->AddFileDescriptor(track);
    }

    // Written through the lambdas below and meaningful only when one of them returns null, which
    // is why each case returns it just then.
    int result = 0;
    const uint8_t* trackLabel = TrackLabel(track);
    // Class, key and name in each of these lambdas must describe the same set. The key serves a
    // newly made descriptor and the name the lookup in a multiple descriptor, so a mismatch would
    // show in one mode only.
    auto mpeg = [&] {
        return ObtainDescriptor<CMPEGVideoDescriptor>(package, *track, inMultiple, DescriptorKeys::kMPEGVideo,
                                                      "MPEGVideoDescriptor", editRate, &result);
    };
    auto cdci = [&] {
        return ObtainDescriptor<CDCIPictureDescriptor>(package, *track, inMultiple, DescriptorKeys::kCDCIPicture,
                                                       "CDCIPictureDescriptor", editRate, &result);
    };
    auto rgba = [&] {
        return ObtainDescriptor<CRGBAEssenceDescriptor>(package, *track, inMultiple, DescriptorKeys::kRGBAEssence,
                                                        "RGBAEssenceDescriptor", editRate, &result);
    };
    auto wave = [&] {
        return ObtainDescriptor<CWaveAudioDescriptor>(package, *track, inMultiple, DescriptorKeys::kWaveAudio,
                                                      "WaveAudioDescriptor", soundRate, &result);
    };
    switch (track->essence_type) {
    case kEssenceAnc:
    case kEssenceAncFixed:
    case kEssenceVbi:
    case kEssenceVbiFixed: {
        // Depends on the enumerator order: both ANC types must stay below kEssenceVbi.
        const bool anc = track->essence_type < kEssenceVbi;
        CLeafFileDescriptor* d = nullptr;
        if (anc)
            d = ObtainDescriptor<CANCDataDescriptor>(package, *track, inMultiple, DescriptorKeys::kANCData,
                                                     "ANCDataDescriptor", editRate, &result);
        else
            d = ObtainDescriptor<CVBIDataDescriptor>(package, *track, inMultiple, DescriptorKeys::kVBIData,
                                                     "VBIDataDescriptor", editRate, &result);
        if (!d)
            return result;
        // In a multiple descriptor the label is left as it is on the file descriptor found there.
        if (!inMultiple)
            d->SetEssenceContainer(anc ? EssenceContainerLabels::kANCData : EssenceContainerLabels::kVBIData);
        return 0;
    }
    case kEssenceMpeg2: {
        auto* d = mpeg();
        if (!d)
            return result;
        d->essenceContainer.SetBytes(EssenceContainerLabels::kMPEGES);
        return FillMpegVideoDescriptor(package, d, track, gopLength);
    }
    case kEssenceD10:
    case kEssenceDv: {
        auto* d = cdci();
        if (!d)
            return result;
        return FillCdciDescriptor(package, d, track);
    }
    case kEssenceH264:
    case kEssenceAvcIntra:
    case kEssenceAvcIntraUhd: {
        // The descriptor class depends on profile_idc from the parsed sequence parameter set, so
        // the detector is checked before any class is chosen.
        const H264Detail* h264 = track->Detail().H264();
        if (!h264)
            return MUX_E_NO_MEMORY;
        using AvcForm = DescriptorValues::AvcDescriptorForm;
        // For instance, the P2 AVC Ultra profile gives RGBA for profile_idc 44 and CDCI for any
        // other, while the generic profile without a container constraint gives the MPEG video
        // form, which gets no AVC sub-descriptor here.
        const AvcForm form = DescriptorValues::ChooseAvcDescriptorForm(*track, h264->sps.profile_idc);
        if (form == AvcForm::MpegVideo) {
            auto* d = mpeg();
            if (!d)
                return result;
            d->essenceContainer.SetBytes(track->profile == kProfileP2AvcIntra
                                             ? EssenceContainerLabels::kAVCVersion1
                                             : EssenceContainerLabels::kAVC);
            return FillMpegVideoDescriptor(package, d, track, gopLength);
        }
        // Held by its base class so that both forms share the sub-descriptor step. The static
        // casts further down are valid because form still tells which class was made.
        CGenericPictureDescriptor* picture = nullptr;
        if (form == AvcForm::Cdci) {
            auto* d = cdci();
            if (!d)
                return result;
            d->essenceContainer.SetBytes(EssenceContainerLabels::kAVC);
            d->frameLayout = 1;
            d->fieldDominance = 1;
            picture = d;
        } else {
            auto* d = rgba();
            if (!d)
                return result;
            picture = d;
        }
        CAVCSubDescriptor* sub = nullptr;
        if (int r = AddAVCSubDescriptor(picture, &sub); r < 0)
            return r;
        sub->profileIndex = track->profile;
        // Without a stream record the class keeps the sub-descriptor's own initial value.
        if (track->stream)
            sub->avcIntraClass = static_cast<uint32_t>(track->stream->avc_intra_class);
        if (form == AvcForm::Cdci)
            return FillCdciDescriptor(package, static_cast<CDCIPictureDescriptor*>(picture), track);
        return FillRgbaDescriptor(package, static_cast<CRGBAEssenceDescriptor*>(picture), track);
    }
    case kEssenceJpeg2000: {
        // The CDCI form needs the generic profile and a stream record with secondary code 0, and
        // goes without a sub-descriptor. A track with no stream record takes the RGBA form.
        if (track->profile == kProfileGeneric && track->stream && track->stream->secondary_code == 0) {
            auto* d = cdci();
            if (!d)
                return result;
            return FillCdciDescriptor(package, d, track);
        }
        auto* d = rgba();
        if (!d)
            return result;
        if (int r = AddJPEG2000SubDescriptor(d); r < 0)
            return r;
        return FillRgbaDescriptor(package, d, track);
    }
    case kEssenceVc3: {
        const SPL_VC3::VC3Hdr* vc3 = track->Detail().Vc3();
        if (!vc3)
            return MUX_E_NO_MEMORY;
        const uint32_t id = vc3->compression_id;
        // These two compression IDs are described as RGBA. Any other value takes the CDCI path, as
        // this switch does not check whether the ID is a known one.
        if (id == 1256 || id == 1270) {
            auto* d = rgba();
            if (!d)
                return result;
            return FillRgbaDescriptor(package, d, track);
        }
        auto* d = cdci();
        if (!d)
            return result;
        return FillCdciDescriptor(package, d, track);
    }
    case kEssenceJpegXs: {
        // Only the bare-codestream detector carries the picture header the
        // descriptor is filled from; a stream in jxes frames is refused
        // before anything is made.
        const SPL_JPEGXS::JPEGXSHdr* xs = track->Detail().JpegXs();
        if (!xs)
            return MUX_E_NO_MEMORY;
        // Cpih is the colour transform code of the JPEG XS picture header. 0 means no transform,
        // and the picture is described as CDCI; any other value means the components were
        // transformed from RGB.
        if (xs->Cpih == 0) {
            auto* d = cdci();
            if (!d)
                return result;
            if (int r = AddJPEGXSSubDescriptor(d, track); r < 0)
                return r;
            return FillCdciDescriptor(package, d, track);
        }
        auto* d = rgba();
        if (!d)
            return result;
        if (int r = AddJPEGXSSubDescriptor(d, track); r < 0)
            return r;
        return FillRgbaDescriptor(package, d, track);
    }
    case kEssenceAes3Sound:
        // The AS-11 HD profile describes AES3 sound with the wave audio class, so the fixed 48 kHz
        // rule of FillAes3 does not apply to it.
        if (track->profile == kProfileAs11Hd) {
            auto* d = wave();
            if (!d)
                return result;
            d->SetEssenceContainer(trackLabel);
            return FillWaveAudioDescriptor(package, d, track);
        } else {
            auto* d = ObtainDescriptor<CAES3AudioDescriptor>(package, *track, inMultiple,
                                                             DescriptorKeys::kAES3Audio, "AES3AudioDescriptor",
                                                             soundRate, &result);
            if (!d)
                return result;
            d->SetEssenceContainer(trackLabel);
            return FillAes3(*d, *track);
        }
    case kEssenceD10Sound: {
        auto* d = ObtainDescriptor<CGenericSoundDescriptor>(package, *track, inMultiple,
                                                            DescriptorKeys::kGenericSound, "GenericSoundDescriptor",
                                                            soundRate, &result);
        if (!d)
            return result;
        // A first value only: on both of its successful paths FillD10Sound replaces this label.
        d->SetEssenceContainer(trackLabel);
        return FillD10Sound(package, *d, *track);
    }
    case kEssenceWaveSound: {
        auto* d = wave();
        if (!d)
            return result;
        d->SetEssenceContainer(trackLabel);
        return FillWaveAudioDescriptor(package, d, track);
    }
    default:
        // Reported as success, so a caller cannot tell from the result that no descriptor was
        // made. In multiple mode the multiple descriptor exists by then all the same.
        return 0;
    }
}
