// The AS-11 UK DPP profile writer: header, index, body and footer
// partitions of AS-11 OP1a files.
#include "engine/writers/mxf_file_as11.h"

#include "common/error_codes.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/index_table.h"
#include "mxf/partition/random_index_pack.h"

// Writes the header, an index partition and one essence body partition up front, then a footer at
// the end. The index partition goes out while its segment is still empty, so ReservedIndexSize
// sets aside room by track count: with a 4-byte BER length and 3 tracks, 4 + 16 + 18 + 97 = 135
// bytes. PrepareDeltaEntries later fills that segment from an edit unit and WriteFooter sets its
// duration; the partition rewrite within CloseWithFooter carries both to the output.
uint32_t CMXFFileAS11::ReservedIndexSize(uint32_t ber_length_size, uint32_t tracks)
{
    // Segment value without delta entries: 97 bytes; each delta entry 6.
    return ber_length_size + kKLVKeyLength + 6 * tracks + 97;
}

int CMXFFileAS11::WriteHeader()
{
    int rc = CreateHeaderPartition();
    if (rc < 0)
        return rc;
    if ((rc = BuildHeaderMetadata(header_)) < 0 || (rc = AddReservedMetadata(header_)) < 0)
        return rc;
    if ((rc = WritePartition(header_, -1)) < 0)
        return rc;
    // The first picture or sound track in map order stands for the file; timecode and other kinds
    // cannot open the index partition.
    mux_track_info* indexed = nullptr;
    for (const auto& [key, t] : tracks_)
        if (t && (t->kind == MUX_TRACK_PICTURE || t->kind == MUX_TRACK_SOUND)) {
            indexed = t.get();
            break;
        }
    if (!indexed)
        return MUX_E_BAD_PARAMETER;
    if ((rc = CreateIndexPartition(indexed)) < 0 || (rc = index_partition_->AddIndexTable(1, 1)) < 0)
        return rc;
    // Must precede the write below, which fixes the partition's place in the output. The count
    // takes in all of tracks_, timecode included.
    index_partition_->SetReservedIndexSize(
        ReservedIndexSize(context_->layout->ber_length_size, static_cast<uint32_t>(tracks_.size())));
    partition_start_ = GetOutputPosition(context_->output_index);
    if ((rc = WritePartition(index_partition_, -1)) < 0)
        return rc;
    if ((rc = NewBodyPartition(1)) < 0 || (rc = WriteBodyPartition()) < 0)
        return rc;
    if (clip_) {
        clip_->SetOffset(GetOutputPosition(context_->output_index));
        rc = WriteObject(clip_.get(), -1);
    }
    return rc;
}

int CMXFFileAS11::PrepareDeltaEntries(CEditUnit* eu)
{
    if (!eu)
        return MUX_E_NO_MEMORY;
    if (!index_partition_)
        return 0;
    if (!index_partition_->GetFirstIndexTable())
        if (const int rc = index_partition_->AddIndexTable(1, 1); rc < 0)
            return rc;
    return BuildDeltaEntries(index_partition_->GetFirstIndexTable(), eu);
}

int CMXFFileAS11::WriteFooter()
{
    if (!context_ || !engine_ || !body_)
        return MUX_E_BAD_PARAMETER;
    const uint32_t output = context_->output_index;
    // Must come before NewBodyPartition, which replaces body_. The start is 0 when all edit units
    // lie in this one partition.
    body_->SetIndexStartPosition(0, total_edit_units_ - edit_units_in_partition_);
    int rc = NewBodyPartition(0);
    if (rc < 0)
        return rc;
    CBodyPartition* footer = body_;
    if ((rc = MakeFooter(footer)) < 0)
        return rc;
    // The constant-size segment covers every edit unit of the file.
    if (index_partition_)
        if (CIndexTable* segment = index_partition_->GetFirstIndexTable())
            segment->SetIndexDuration(total_edit_units_);
    partition_start_ = footer_offset_ = GetOutputPosition(output);
    // Stored metadata updates are not applied to these files.
    return CloseWithFooter(footer);
}
