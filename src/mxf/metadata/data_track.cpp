/*
 * Builds the metadata sets of one track from its record: a track set, a sequence and either one
 * component or a descriptive metadata branch. Build comes first; SetDuration and SetEditRate then
 * patch the sets it made. CalcTotalLength must run before Write, because it decides the size of
 * the fill that Write puts in front of the sets.
 */
#include "mxf/metadata/data_track.h"

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/meta_records.h"
#include "common/profile_index.h"
#include "mxf/model/mux_track_info.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/header_links.h"
#include "mxf/metadata/package_labels.h"
#include "mxf/metadata/package_set.h"

// The record is kept by pointer, not copied, so it must stay valid until Build has read it.
CDataTrack::CDataTrack(CPackageSet* package, CBasePartition* headerPartition, const mux_track_info* record)
    : CKLVObjectsContainer(package), package_(package), headerPartition_(headerPartition), record_(record)
{
}

int CDataTrack::Build()
{
    const mux_track_info& r = *record_;
    const uint32_t profile = settings_.profile_index;
    const bool material = package_->IsMaterialPackage();
    const bool timecode = r.timecode_marker != 0;
    const bool halfRate = r.half_rate_timecode_first || r.half_rate_timecode_second;
    descriptiveMetadata_ = r.descriptive_metadata != 0;
    reserveFill_ = r.reserve_fill != 0;
    isStatic_ = r.is_static != 0;
    // A reservation counts only on a track flagged as descriptive metadata. A flagged track
    // without one goes on to the ordinary component code below.
    const mxf_meta_record* reservation = descriptiveMetadata_ ? r.reservation : nullptr;

    // Plain essence tracks get a fixed data definition by kind, and a kind without a case leaves
    // dataDefinition_ untouched. Timecode and descriptive tracks take the label from the record
    // instead.
    if (!timecode && !descriptiveMetadata_) {
        switch (r.kind) {
        case MUX_TRACK_PICTURE: dataDefinition_.SetBytes(kPictureDataDefinition.data()); break;
        case MUX_TRACK_SOUND: dataDefinition_.SetBytes(kSoundDataDefinition.data()); break;
        case MUX_TRACK_ANC:
        case MUX_TRACK_VBI:
        case 6: dataDefinition_.SetBytes(kDataDataDefinition.data()); break;
        default: break;
        }
    } else {
        dataDefinition_.SetBytes(r.essence_container_label ? r.essence_container_label->Data() : nullptr);
    }

    // Static wins when a record is marked both static and event.
    const label16& trackKey = r.is_static ? kStaticTrackKey : r.is_event ? kEventTrackKey : kTimelineTrackKey;
    trackSet_ = Link(new CDataTrackSet(trackKey.data(), this));
    const as11_framework_labels* as11 = reservation ? AS11LabelsFor(reservation->type) : nullptr;
    if (as11)
        trackSet_->SetTrackName(as11->track_name);
    trackSet_->trackID = r.track_id;
    trackSet_->editRate = r.PackedEditRate();
    trackSet_->origin = r.origin;
    trackSet_->timecode = timecode;
    trackSet_->descriptiveMetadata = descriptiveMetadata_;
    trackSet_->event = r.is_event != 0;
    trackSet_->isStatic = isStatic_;
    trackSet_->halfRate = timecode && halfRate;

    sequence_ = Link(new CDataSequenceSet(kSequenceKey.data(), this));
    sequence_->dataDefinition = dataDefinition_;
    sequence_->startDuration = static_cast<int64_t>(r.start_duration);
    sequence_->addStartDuration = r.in_material_package != 0;
    sequence_->timecode = timecode;
    sequence_->event = r.is_event != 0;
    sequence_->isStatic = isStatic_;
    // The sequence flag is narrower than the track set's: a half-rate timecode track at 50/1 or
    // 60000/1001 sets both, while one at 25/1 sets only the track set's.
    sequence_->halfRate = timecode && halfRate && (r.edit_rate_num == 50 || r.edit_rate_num == 60000);
    trackSet_->SetSequence(sequence_->GetInstanceUID());

    // P2 OP-Atom material tracks start with a filler over the clip's start.
    if (IsP2AtomProfile(profile) && material && !timecode && !descriptiveMetadata_ && r.start_duration != 0)
        startFiller_ = AddFiller(dataDefinition_.Data(), r.start_duration);

    if (reservation) {
        trackSet_->trackNumber = 0;
        trackSet_->reservationId = reservation->id;
        trackSet_->eventEditRate = r.PackedEditRate();
        int rc = BuildDescriptiveMetadata(*reservation);
        // Leaving here on an error means a failed branch adds no scheme to the preface.
        if (rc < 0)
            return rc;
        CPrefaceSet* preface = PrefaceOf(HeaderMetadataOf(headerPartition_));
        if (preface)
            preface->AddDMScheme(as11 ? as11->dm_scheme.data() : reservation->descriptive_record.framework_label);
        // Reserved tracks end here and get no source clip or timecode component from the code
        // below.
        return 0;
    }

    if (timecode) {
        component_ = Link(new CDataSourceClipSet(kTimecodeComponentKey.data(), this));
        component_->timecode = true;
        component_->halfRateFirst = r.half_rate_timecode_first != 0;
        component_->halfRateSecond = r.half_rate_timecode_second != 0;
        trackSet_->trackNumber = profile == kProfileP2AvcUltra && material ? 1 : 0;
    } else {
        component_ = Link(new CDataSourceClipSet(kSourceClipKey.data(), this));
        // Tracks outside the material package take the record's number. Material tracks get 0
        // unless the profile is P2 Atom or AS-11.
        const bool numbered = !material || IsP2AtomProfile(profile) || IsAs11Profile(profile);
        trackSet_->trackNumber = numbered ? r.track_number : 0;
    }
    // A start filler has been handed to the sequence before this point, so the clip comes after
    // it. The fields set below still reach the sequence's component, as component_ is the same
    // object.
    sequence_->AddComponent(component_);
    component_->dataDefinition = dataDefinition_;
    component_->roundedTimecodeBase = RoundedTimecodeBase(r.edit_rate_num, r.edit_rate_den);
    component_->sourceTrackID = r.source_track_id;
    // The package reference needs both a UMID and a nonzero source track; a UMID with source track
    // 0 is not used.
    const bool linked = r.file_package_umid && r.source_track_id != 0;
    component_->sourcePackageID.SetBytes(linked ? r.file_package_umid->Data() : nullptr);
    component_->dropFrame = static_cast<uint8_t>(r.drop_frame);
    component_->startTimecode = r.timecode_origin;
    component_->startDuration = static_cast<int64_t>(r.start_duration);
    return 0;
}

CDataSourceClipFillerSet* CDataTrack::AddFiller(const uint8_t* dataDefinition, uint64_t duration)
{
    auto* filler = Link(new CDataSourceClipFillerSet(kFillerComponentKey.data(), this));
    filler->dataDefinition.SetBytes(dataDefinition);
    filler->duration = static_cast<int64_t>(duration);
    // Before Build has made the sequence, the filler is created but not listed in one.
    if (sequence_)
        sequence_->AddComponent(filler);
    return filler;
}

void CDataTrack::SetDuration(uint64_t duration)
{
    const int64_t d = static_cast<int64_t>(duration);
    if (sequence_)
        sequence_->duration = d;
    if (component_)
        component_->duration = d;
    // The trailing filler takes what the accumulated parts leave over: duration 1000 with 900
    // accumulated gives 100. It is set once; while the duration does not exceed the accumulated
    // length, it stays pending for a later call. trailingPending_ implies that trailingFiller_ is
    // set.
    if (trailingPending_ && duration > accumulated_) {
        trailingFiller_->duration = static_cast<int64_t>(duration - accumulated_);
        trailingPending_ = false;
    }
}

// Only the track set changes; the rounded timecode base and half-rate flags keep what Build
// derived from the record.
void CDataTrack::SetEditRate(uint64_t packed)
{
    if (trackSet_)
        trackSet_->editRate = packed;
}

// Returns the bytes needed to bring the track's first set to a multiple of the step, either 0 or
// at least a full fill header. With a step of 4096 and 20-byte fill headers, 5000 bytes before the
// track give target 8192 and fill 3192. At 8180 the 12 bytes left are too few, so the target
// becomes 12288 and the fill 4108.
uint64_t CDataTrack::ReservedFill() const
{
    CKLVObjectsContainer* headerMetadata = HeaderMetadataOf(headerPartition_);
    if (!headerMetadata)
        return 0;
    CKLVObject* pack = headerPartition_->GetPack();
    // While the header metadata measures its children, its total covers the
    // sets before this track.
    const uint64_t before = pack->CalcTotalLength(true) + headerMetadata->GetTotalLength();
    const uint64_t step = isStatic_ ? kStaticDMTrackOffset : kEventDMTrackOffset;
    const uint64_t header = kKLVKeyLength + settings_.ber_length_size;
    // A header already past the target, or too close to it for a fill
    // item, moves the target to the next multiple.
    uint64_t target = before <= step ? step : (before + step - 1) / step * step;
    if (target > before && target - before < header)
        target += step;
    return target - before;
}

uint64_t CDataTrack::CalcTotalLength(bool)
{
    const uint64_t children = CKLVObjectsContainer::CalcTotalLength(true);
    // The result depends on the header metadata's running total, so this must be called while the
    // parent measures its children in order. Once that total includes this track or later ones,
    // the fill would come out different.
    if (reserveFill_)
        fill_ = ReservedFill();
    totalLength_ = children + fill_;
    return totalLength_;
}

int CDataTrack::Write(CBaseStream* stream)
{
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    const uint64_t header = kKLVKeyLength + settings_.ber_length_size;
    // The fill goes before the sets because it positions their start. A fill_ of 3192 is written
    // as a 20-byte header and 3172 bytes of value. The BER length size must be the one used when
    // measuring, or the sets would miss their offset.
    if (fill_ >= header) {
        int result = stream->WriteBytes(KeyDictionary::GetKeyByName("Filler"), kKLVKeyLength);
        if (result < 0)
            return result;
        if ((result = WriteBERLength(stream, fill_ - header)) < 0)
            return result;
        if ((result = stream->WriteBytes(nullptr, fill_ - header)) < 0)
            return result;
    }
    return CKLVObjectsContainer::Write(stream);
}
