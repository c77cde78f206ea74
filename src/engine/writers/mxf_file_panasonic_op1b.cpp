/*
 * Lays out several tracks in one file, with an index partition created for each run whatever the
 * track's edit unit size. BuildHeaderMetadata numbers all tracks before it fills the packages.
 * OpenIndexPartition then starts each run and stores an edit unit size in the index partition,
 * which AddBodyBytes reads back to decide whether the element's key and length count towards the
 * body offset. PrepareDeltaEntries relies on that same index partition being current.
 */
#include "engine/writers/mxf_file_panasonic_op1b.h"

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/mux_stream_info.h"
#include "mxf/klv/klv_object.h"
#include "mxf/metadata/header_metadata.h"
#include "mxf/metadata/package_set.h"
#include "mxf/model/essence_kind.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/header_partition.h"
#include "mxf/partition/index_table.h"

int CMXFFilePanasonicOp1B::BuildHeaderMetadata(CBasePartition* header)
{
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!md || !context_)
        return MUX_E_NO_MEMORY;
    int rc = NumberTracksByKind();
    if (rc < 0)
        return rc;
    bool picture_with_essence = false;
    mux_track_info* timecode = nullptr;
    // A pass of its own, because the rate and timecode choices below depend on tracks that may
    // come later in map order.
    for (const auto& [key, t] : tracks_) {
        picture_with_essence = picture_with_essence || (t->kind == MUX_TRACK_PICTURE && t->in_this_file);
        if (t->kind == MUX_TRACK_TIMECODE && !t->in_this_file && !timecode)
            timecode = t.get();
    }
    uint32_t id = 0;
    // All identifiers are given out before any package is filled. The timecode track may be added
    // to a picture's file package ahead of its own turn, and must have its number by then.
    for (const auto& [key, tp] : tracks_) {
        mux_track_info* t = tp.get();
        t->track_id = ++id;
        t->half_rate_timecode_first = 1;
    }
    for (const auto& [key, tp] : tracks_) {
        mux_track_info* t = tp.get();
        CPackageSet* mp = nullptr;
        CPackageSet* fp = nullptr;
        if ((rc = FindTrackPackages(md, *t, false, mp, fp)) < 0)
            return rc;
        if (!t->in_this_file) {
            if ((rc = mp->AddTrack(t)) < 0)
                return rc;
            continue;
        }
        const bool avc = IsAvcEssence(t->essence_type);
        // The TrackNumber is the key tail the P2 OP1b edit-unit writer gives
        // the track's elements: one element per content package.
        if (const EssenceKind* kind = FindEssenceKind(t->essence_type);
            kind && (avc || t->essence_type == kEssenceAes3Sound || t->kind == MUX_TRACK_ANC)) {
            ElementPlace place;
            t->track_number = TrackNumberOfKey(TrackElementKey(*kind, *t, place));
        }
        // AVC essence sets the file's edit rate; AES3 sound does so only when no picture has
        // essence here. With 25 fps AVC and 48000 Hz sound, the rate stays 25.
        if (avc || (t->essence_type == kEssenceAes3Sound && !picture_with_essence))
            context_->edit_rate = t->PackedEditRate();
        // An empty name would be an item of no bytes.
        if (context_->clip_name_source && context_->clip_name_source[0] != '\0')
            mp->SetName(context_->clip_name_source);
        if ((rc = mp->AddTrack(t)) < 0)
            return rc;
        // The timecode track is added ahead of the picture, so it comes first in that file
        // package.
        if (avc && timecode && (rc = fp->AddTrack(timecode)) < 0)
            return rc;
        if ((rc = fp->AddTrack(t)) < 0)
            return rc;
        if ((rc = fp->CreateDescriptor(t, false, true, settings_.gop)) < 0)
            return rc;
        ListEssenceContainer(header, *t);
    }
    return AddDMTracks(md);
}

int CMXFFilePanasonicOp1B::WriteHeader()
{
    const int rc = WriteHeaderWithReservations();
    if (rc < 0)
        return rc;
    // With indexing per edit unit, the first body partition is opened now; otherwise this returns
    // with just the header written.
    return context_->index_per_edit_unit ? OpenFirstBodyPartition() : 0;
}

int CMXFFilePanasonicOp1B::OpenIndexPartition(mux_track_info* track, CEditUnit* eu)
{
    if (!track || !context_)
        return MUX_E_BAD_PARAMETER;
    // The index partition is created even when the body cut is skipped below, since the run still
    // needs its index.
    int rc = CreateIndexPartition(track);
    if (rc < 0)
        return rc;
    index_partition_->SetName("BodyIndexPartition");
    // Sound stores the size of one sample, not of the whole edit unit; AddBodyBytes recognises
    // sample indexing by this value. ANC stores the measured length of the edit unit.
    if (track->kind == MUX_TRACK_SOUND && eu && track->stream)
        index_partition_->SetStoredEditUnitByteCount(track->stream->bytes_per_sample);
    else if (track->essence_type == kEssenceAnc && eu)
        index_partition_->SetStoredEditUnitByteCount(static_cast<uint32_t>(eu->CalcTotalLength(true)));
    if (skip_next_cut_) {
        skip_next_cut_ = 0;
        return 0;
    }
    if ((rc = BeginRun(track->body_sid)) < 0)
        return rc;
    return WriteRunPartition();
}

void CMXFFilePanasonicOp1B::AddBodyBytes(uint64_t n)
{
    if (!body_ || body_->GetBodySID() == 0)
        return;
    if (index_partition_) {
        const uint32_t bytes = index_partition_->GetStoredEditUnitByteCount();
        const uint64_t rate = index_partition_->GetEditRate() & 0xFFFFFFFFu;
        const uint64_t key_and_length = kKLVKeyLength + 8;
        // Two or three bytes per unit at a sample rate marks sound indexed per sample. At 48000
        // with 3 bytes, 1920 samples behind a 16-byte key and 8-byte length make n 5784, and 5760
        // is counted. The test on n keeps the unsigned subtraction from wrapping.
        if ((bytes == 2 || bytes == 3) && (rate == 48000 || rate == 96000) && n >= key_and_length)
            n -= key_and_length;
    }
    CMXFFileOp1BBase::AddBodyBytes(n);
}

int CMXFFilePanasonicOp1B::PrepareDeltaEntries(CEditUnit* eu)
{
    if (!eu)
        return MUX_E_NO_MEMORY;
    // Without an index partition there is nothing to prepare, and that counts as success.
    if (!index_partition_)
        return 0;
    // The segment is created on first need with the partition's own SIDs; later calls find it and
    // reuse it.
    if (!index_partition_->GetFirstIndexTable())
        if (const int rc = index_partition_->AddIndexTable(index_partition_->GetIndexSID(),
                                                           index_partition_->GetIndexedBodySID());
            rc < 0)
            return rc;
    CIndexTable* segment = index_partition_->GetFirstIndexTable();
    // Other essence types need the segment but no delta entry, so the check comes after the
    // segment exists.
    if (eu->GetEssenceType() != kEssenceH264)
        return 0;
    if (!segment->GetDeltaEntryArray())
        if (const int rc = segment->CreateDeltaEntryArray(); rc < 0)
            return rc;
    CDeltaEntryArray* deltas = segment->GetDeltaEntryArray();
    // Added only to an empty array, so repeated calls for the same index partition leave a single
    // entry.
    if (deltas->GetEntries().empty())
        deltas->AddDelta(0, true, true);
    return 0;
}

int CMXFFilePanasonicOp1B::FinalizeHeaderMetadata(CBasePartition* header)
{
    // The durations are set only once the general finalisation has succeeded; otherwise its error
    // code is returned.
    int rc = CMXFFile::FinalizeHeaderMetadata(header);
    if (rc >= 0)
        rc = SetTrackDurations(header);
    return rc;
}
