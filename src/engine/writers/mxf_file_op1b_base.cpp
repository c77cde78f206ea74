/*
 * Keeps the run bookkeeping for files that interleave several essence containers. Bytes are
 * counted per BodySID in one map, and each run's index span is worked out from the track's own
 * counters of edit units. BeginRun closes the old run and makes a new partition current, and
 * WriteRunPartition then writes it. WriteFooter does the same closing for the last run before it
 * puts a footer behind everything.
 */
#include "engine/writers/mxf_file_op1b_base.h"

#include "common/error_codes.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/metadata/header_metadata.h"
#include "mxf/metadata/package_set.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/header_partition.h"
#include "mxf/partition/index_table.h"

uint64_t CMXFFileOp1BBase::GetBodyOffset()
{
    return body_ ? BodyOffsetOf(body_->GetBodySID()) : 0;
}

uint64_t CMXFFileOp1BBase::BodyOffsetOf(uint32_t body_sid) const
{
    // A BodySID that has received no bytes yet has no entry and reads as offset 0.
    auto it = body_offsets_.find(static_cast<int32_t>(body_sid));
    return it == body_offsets_.end() ? 0 : it->second;
}

void CMXFFileOp1BBase::AddBodyBytes(uint64_t n)
{
    if (!body_ || body_->GetBodySID() == 0)
        return;
    // A new BodySID starts from zero. Runs of 100 bytes for BodySID 1, 50 for BodySID 2 and 30 for
    // BodySID 1 leave 130 and 50.
    body_offsets_[static_cast<int32_t>(body_->GetBodySID())] += n;
}

mux_track_info* CMXFFileOp1BBase::TrackOfBodySid(uint32_t body_sid) const
{
    for (const auto& [key, t] : tracks_)
        if (t && t->in_this_file && t->body_sid == body_sid && t->kind != MUX_TRACK_TIMECODE)
            return t.get();
    return nullptr;
}

void CMXFFileOp1BBase::SetRunSpan(CBodyPartition* partition)
{
    if (!partition || partition->GetIndexTableCount() == 0)
        return;
    const mux_track_info* t = TrackOfBodySid(partition->GetIndexedBodySID());
    if (!t)
        return;
    // The written count already includes this partition's units, so the start is found by
    // subtraction: 250 written with 100 of them here gives start 150 and duration 100.
    partition->SetIndexStartPosition(0, t->edit_units_written - t->edit_units_in_partition);
    partition->SetIndexDuration(0, t->edit_units_in_partition);
}

int CMXFFileOp1BBase::WriteHeaderWithReservations()
{
    int rc = CreateHeaderPartition();
    // Reservations are added after the metadata is built and before the write below, so the header
    // goes out with both in place.
    if (rc < 0 || (rc = BuildHeaderMetadata(header_)) < 0 || (rc = AddReservedMetadata(header_)) < 0)
        return rc;
    header_pending_ = 0;
    return WritePartition(header_, -1);
}

int CMXFFileOp1BBase::BeginRun(uint32_t body_sid)
{
    int rc = 0;
    if (body_) {
        // The span is set before the write, so a partition not yet written goes out with it.
        SetRunSpan(body_);
        if (!body_->IsWritten() && (rc = WriteBodyPartition()) < 0)
            return rc;
    }
    return NewBodyPartition(body_sid);
}

int CMXFFileOp1BBase::WriteRunPartition()
{
    // Taken before the write, so it marks the first byte of the partition and not its end.
    partition_start_ = GetOutputPosition(context_->output_index);
    return WriteBodyPartition();
}

int CMXFFileOp1BBase::WriteFooter()
{
    if (!context_ || !engine_ || !header_)
        return MUX_E_BAD_PARAMETER;
    int rc = 0;
    // The last run's constant-size segment learns its span (the rewrite
    // carries it); a pending index partition follows the last run.
    SetRunSpan(body_);
    if (body_ && !body_->IsWritten() && (rc = WriteBodyPartition()) < 0)
        return rc;
    // Must come before the footer partition is created, so that the last run's index precedes it
    // in the file.
    if ((rc = FlushIndexPartition()) < 0)
        return rc;
    // This replaces body_, so the footer pointer is read only afterwards.
    if ((rc = NewBodyPartition(0)) < 0)
        return rc;
    CBodyPartition* footer = body_;
    partition_start_ = GetOutputPosition(context_->output_index);
    if ((rc = MakeFooter(footer)) < 0)
        return rc;
    footer_offset_ = GetOutputPosition(context_->output_index);
    return CloseWithFooter(footer, true);
}

int CMXFFileOp1BBase::SetTrackDurations(CBasePartition* header)
{
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!md)
        return MUX_E_NO_MEMORY;
    const mux_track_info* picture = nullptr;
    for (const auto& [key, t] : tracks_)
        if (t && t->kind == MUX_TRACK_PICTURE && !picture)
            picture = t.get();
    for (const auto& [key, tp] : tracks_) {
        mux_track_info* t = tp.get();
        if (!t || t->kind == MUX_TRACK_DM)
            continue;
        uint64_t duration = t->edit_units_written;
        if (t->kind == MUX_TRACK_TIMECODE) {
            // With no picture track there is no count to borrow, and the timecode durations are
            // left as they were.
            if (!picture)
                continue;
            duration = picture->edit_units_written;
        } else if (t->kind != MUX_TRACK_PICTURE && t->kind != MUX_TRACK_SOUND && t->kind != MUX_TRACK_ANC &&
                   t->kind != MUX_TRACK_VBI) {
            continue;
        }
        const auto id = static_cast<int32_t>(t->track_id);
        // A package that is not found is passed over without an error.
        if (CPackageSet* mp = md->FindMaterialPackage(t->material_package_umid.get()))
            mp->SetTrackDuration(duration, id);
        if (t->kind == MUX_TRACK_TIMECODE) {
            // The timecode track stands in the file packages of the pictures.
            for (const auto& [k2, p] : tracks_)
                if (p && p->kind == MUX_TRACK_PICTURE && p->in_this_file)
                    if (CPackageSet* fp = md->FindFilePackage(p->file_package_umid.get()))
                        fp->SetTrackDuration(duration, id);
        } else if (t->in_this_file) {
            if (CPackageSet* fp = md->FindFilePackage(t->file_package_umid.get()))
                fp->SetTrackDuration(duration, id);
        }
    }
    return 0;
}
