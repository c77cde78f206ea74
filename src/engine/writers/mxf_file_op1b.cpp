/*
 * Opens a body partition for each run of edit units and settles where the run's index goes. Tracks
 * of variable-size units have an index partition created for the run, while constant-size tracks
 * get one segment inside the body partition itself. The shared base closes the previous run, makes
 * the new partition current and writes it.
 */
#include "engine/writers/mxf_file_op1b.h"

#include "common/error_codes.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/model/essence_kind.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/index_table.h"

int CMXFFileOp1B::WriteHeader()
{
    int rc = WriteHeaderWithReservations();
    if (rc < 0)
        return rc;
    // Variable-size essence first: its first run goes into an open body
    // partition of BodySID 1 written here.
    for (const auto& [key, t] : tracks_) {
        if (!t || (t->kind != MUX_TRACK_PICTURE && t->kind != MUX_TRACK_SOUND && t->kind != MUX_TRACK_ANC &&
                   t->kind != MUX_TRACK_VBI))
            continue;
        if (IsVariableSizeEssence(t->essence_type) && (rc = OpenFirstBodyPartition()) < 0)
            return rc;
        // The first essence track alone decides; later tracks are not looked at, whatever their
        // essence type.
        break;
    }
    if (clip_) {
        clip_->SetOffset(GetOutputPosition(context_->output_index));
        rc = WriteObject(clip_.get(), -1);
    }
    return rc;
}

int CMXFFileOp1B::OpenIndexPartition(mux_track_info* track, CEditUnit* eu)
{
    if (!track || !context_)
        return MUX_E_BAD_PARAMETER;
    const bool variable = IsVariableSizeEssence(track->essence_type);
    int rc = 0;
    // Comes before the skip below, so a variable-size track gets its index partition even when no
    // new body partition is cut.
    if (variable && (rc = CreateIndexPartition(track)) < 0)
        return rc;
    // Cleared on use, so one cut is skipped: the run goes on in the partition already current.
    if (skip_next_cut_) {
        skip_next_cut_ = 0;
        return 0;
    }
    if ((rc = BeginRun(track->body_sid)) < 0)
        return rc;
    if (!variable) {
        // The run's constant-size segment, measured on its first edit unit.
        body_->SetIndexSID(track->index_sid);
        body_->SetIndexedBodySID(track->body_sid);
        if ((rc = body_->AddIndexTable(track->index_sid, track->body_sid)) < 0)
            return rc;
        CIndexTable* segment = body_->GetFirstIndexTable();
        // Without an edit unit the segment is still added, but with no delta entries or byte count
        // from here.
        if (eu) {
            if ((rc = BuildDeltaEntries(segment, eu)) < 0)
                return rc;
            eu->SetSettings(context_->layout.get());
            segment->SetEditUnitByteCount(static_cast<uint32_t>(eu->CalcTotalLength(true)));
        }
    }
    return WriteRunPartition();
}

int CMXFFileOp1B::FinalizeHeaderMetadata(CBasePartition* header)
{
    int rc = CMXFFile::FinalizeHeaderMetadata(header);
    if (rc >= 0)
        rc = SetTrackDurations(header);
    return rc;
}
