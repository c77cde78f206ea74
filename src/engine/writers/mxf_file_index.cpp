// The closing half of the file writer: index partitions, index and delta
// entries, slice offsets, the footer with its random index pack and the
// final rewrite of every partition.
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/profile_index.h"
#include "engine/writers/mxf_file.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/data_item.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/index_table.h"
#include "mxf/partition/random_index_pack.h"
#include "mxf/partition/system_item.h"

// Compares all 16 bytes, but accepts registry version 1 or 2 in byte 7. A null label does not
// match.
bool IsMpeg2FrameWrapping(const UL* label)
{
    static const uint8_t kLabel[16] = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01,
                                       0x0D, 0x01, 0x03, 0x01, 0x02, 0x04, 0x60, 0x01};
    if (!label)
        return false;
    for (uint32_t i = 0; i < 16; ++i) {
        const uint8_t b = label->GetByte(i);
        if (i == 7 ? (b != 1 && b != 2) : b != kLabel[i])
            return false;
    }
    return true;
}

// Prepares a partition that holds index only, hence BodySID 0, with the track's SIDs and rate for
// the entries to come. Nothing is written here: AddIndexEntry fills the partition and
// FlushIndexPartition writes it.
int CMXFFile::CreateIndexPartition(mux_track_info* track)
{
    if (!track)
        return MUX_E_BAD_PARAMETER;
    CBodyPartition* raw = MakeBodyPartition();
    if (!raw)
        return MUX_E_NO_MEMORY;
    index_partition_ = raw;
    raw->SetBodySID(0);
    raw->SetIndexSID(track->index_sid);
    raw->SetIndexedBodySID(track->body_sid);
    raw->SetEditRate(track->PackedEditRate());
    return AddEssenceContainers(raw);
}

int CMXFFile::OpenIndexPartition(mux_track_info* track, CEditUnit*)
{
    // Other essence needs no index partition, and before the first edit unit there is nothing to
    // index; both cases succeed without creating one.
    if (!track || track->kind != MUX_TRACK_PICTURE || total_edit_units_ == 0 ||
        !IsMpeg2FrameWrapping(track->essence_container_label.get()))
        return 0;
    return CreateIndexPartition(track);
}

// Writes the open index partition once; a call with none open, or with one already written, does
// nothing.
int CMXFFile::FlushIndexPartition()
{
    if (!index_partition_ || index_partition_->IsWritten())
        return 0;
    mux_track_info* track = nullptr;
    for (auto& [key, t] : tracks_)
        if (t && t->body_sid == index_partition_->GetIndexedBodySID()) {
            track = t.get();
            break;
        }
    uint64_t start = last_index_start_;
    uint64_t duration = 0;
    if (CIndexTable* segment = index_partition_->GetFirstIndexTable())
        if (const CIndexEntryArray* entries = segment->GetIndexEntryArray())
            duration = entries->GetCount();
    if (track) {
        // Without entries, the track's edit-unit count for the partition gives the duration.
        if (duration == 0)
            duration = track->edit_units_in_partition;
        // With 250 units written and 25 entries the segment starts at 225, and 250 is kept as the
        // start for a later flush that finds no matching track.
        start = track->edit_units_written - duration;
        last_index_start_ = track->edit_units_written;
    }
    index_partition_->SetIndexStartPosition(0, start);
    index_partition_->SetIndexDuration(0, duration);
    index_partition_->SetEditUnitByteCount(0, index_partition_->GetStoredEditUnitByteCount());
    // -1 appends at the end of the output, while a position overwrites what was written there.
    return WritePartition(index_partition_, -1);
}

// Entries go to the index partition if there is one, otherwise to the current body partition,
// which then carries its own index. In that case the SIDs come from the track or, without a track,
// from the profile.
int CMXFFile::AddIndexEntry(const IndexEntry& entry, mux_track_info* track)
{
    CBasePartition* partition = index_partition_;
    if (!partition) {
        partition = body_;
        if (!partition)
            return MUX_E_NO_MEMORY;
        const uint32_t profile = Profile();
        if (track) {
            partition->SetIndexSID(track->index_sid);
            partition->SetIndexedBodySID(track->body_sid);
        } else if (profile == kProfileGeneric && context_ && context_->mode == 2) {
            partition->SetIndexSID(1);
            partition->SetIndexedBodySID(1);
        } else if (IsSonyProfile(profile)) {
            partition->SetIndexSID(1);
            partition->SetIndexedBodySID(2);
        }
    }
    // The table is created with the first entry, so a partition that gets none has no empty table
    // from here.
    if (!partition->GetFirstIndexTable()) {
        // The partition's own SIDs where it has them.
        const uint32_t index_sid = partition->GetIndexSID() ? partition->GetIndexSID() : 1;
        const uint32_t body_sid = partition->GetIndexedBodySID() ? partition->GetIndexedBodySID() : 1;
        if (const int rc = partition->AddIndexTable(index_sid, body_sid); rc < 0)
            return rc;
    }
    return partition->GetFirstIndexTable()->AddIndexEntry(entry);
}

// Picks the index table that describes the layout of an edit unit. Profiles other than generic and
// AS-11 return 0 untouched.
int CMXFFile::PrepareDeltaEntries(CEditUnit* eu)
{
    const uint32_t profile = Profile();
    if (!eu || !context_ || (profile != kProfileGeneric && !IsAs11Profile(profile)))
        return 0;
    CBasePartition* partition = nullptr;
    // Constant-size edit units are described once in the header. Otherwise the index partition
    // takes the deltas, or the body partition as long as time_sum_ is 0; later calls find no
    // target and return 0.
    if (!context_->index_per_edit_unit)
        partition = header_;
    else if (index_partition_)
        partition = index_partition_;
    else if (time_sum_ == 0)
        partition = body_;
    if (!partition)
        return 0;
    if (!partition->GetFirstIndexTable())
        if (const int rc = partition->AddIndexTable(1, 1); rc < 0)
            return rc;
    return BuildDeltaEntries(partition->GetFirstIndexTable(), eu);
}

// Records where each element starts within an edit unit, one delta per child in order, taking the
// given edit unit as the model. The slice found for an element is stored in the item and in its
// track.
int CMXFFile::BuildDeltaEntries(CIndexTable* segment, CEditUnit* eu)
{
    if (!segment || !eu)
        return MUX_E_BAD_PARAMETER;
    CDeltaEntryArray* deltas = segment->GetDeltaEntryArray();
    // One edit unit describes the segment; a filled array is kept, as a second pass would append
    // the deltas twice.
    if (deltas && !deltas->GetEntries().empty())
        return 0;
    if (!deltas) {
        if (const int rc = segment->CreateDeltaEntryArray(); rc < 0)
            return rc;
        deltas = segment->GetDeltaEntryArray();
    }
    const uint32_t profile = Profile();
    CKLVObject* system = eu->GetSystemItem();
    for (uint32_t i = 0; i < eu->GetChildCount(); ++i) {
        CKLVObject* child = eu->GetChild(i);
        if (child == system) {
            deltas->AddDelta(static_cast<uint32_t>(eu->GetSystemItemSize()), false, false);
            continue;
        }
        auto* item = dynamic_cast<CDataItem*>(child);
        if (!item)
            continue;
        const uint32_t type = item->GetEssenceKind();
        // Elements behind one of variable size have no fixed offset, so a new slice begins after
        // it and the index entries supply that slice's offset.
        const bool new_slice = IsVariableSizeEssence(type) ||
                               (profile == kProfileXavc4kIntra && type >= kEssenceMpeg2 && type <= kEssenceVc3);
        const bool reordered = IsLongGopEssence(type);
        const uint8_t slice = deltas->AddDelta(static_cast<uint32_t>(item->CalcTotalLength(true)),
                                               new_slice, reordered);
        item->SetSlice(slice);
        // Works because BuildHeaderMetadata has put the element key's tail in track_number.
        // Timecode tracks are left out.
        for (auto& [key, t] : tracks_)
            if (t && t->in_this_file && t->kind != MUX_TRACK_TIMECODE &&
                t->track_number == item->GetTrackNumber())
                t->slice_number = slice;
    }
    segment->SetSliceCount(static_cast<uint8_t>(deltas->GetSliceCount()));
    if (IsAs11Profile(profile)) {
        // AS-11 also stores the size of the whole edit unit, summed over all children, including
        // those that got no delta.
        uint64_t total = 0;
        for (uint32_t i = 0; i < eu->GetChildCount(); ++i)
            total += eu->GetChild(i)->GetTotalLength();
        segment->SetEditUnitByteCount(static_cast<uint32_t>(total));
    }
    return 0;
}

int CMXFFile::GetSliceOffsets(IndexEntry& entry, CEditUnit* eu)
{
    if (!eu)
        return MUX_E_BAD_PARAMETER;
    uint32_t slices = 0;
    if (CBasePartition* p = index_partition_ ? index_partition_ : body_)
        if (CIndexTable* t = p->GetFirstIndexTable())
            slices = t->GetSliceCount();
    // For constant-size edit units the header's table holds the deltas, so its slice count
    // replaces the one found above.
    if (!context_->index_per_edit_unit && header_)
        if (CIndexTable* t = header_->GetFirstIndexTable())
            slices = t->GetSliceCount();
    return AppendSliceOffsets(entry, eu, slices);
}

int CMXFFile::AppendSliceOffsets(IndexEntry& entry, CEditUnit* eu, uint32_t slices)
{
    uint64_t sum = 0;
    try {
        for (uint32_t s = 0; s < slices; ++s) {
            // Offsets are running totals: slices of 500 and 200 bytes give 500 and 700.
            sum += eu->GetSliceSize(s);
            entry.slice_offsets.push_back(static_cast<uint32_t>(sum));
        }
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

// Ends the file: writes a header that is still pending, turns a body partition into the footer,
// completes the index durations and hands over to CloseWithFooter.
int CMXFFile::WriteFooter()
{
    if (!context_ || !engine_)
        return MUX_E_BAD_PARAMETER;
    const uint32_t output = context_->output_index;
    const uint32_t profile = Profile();
    int rc = 0;
    if ((rc = WritePendingHeader()) < 0)
        return rc;
    const bool constant_size = !context_->index_per_edit_unit;
    // In these cases the current partition is not used as the footer, so a new one is made.
    // Otherwise the current body partition itself becomes the footer and keeps the index entries
    // it has collected.
    if ((constant_size && (profile == kProfileGeneric || IsAs11Profile(profile))) || !body_) {
        if ((rc = NewBodyPartition(0)) < 0)
            return rc;
        partition_start_ = GetOutputPosition(output);
    }
    CBodyPartition* footer = body_;
    if ((rc = MakeFooter(footer)) < 0)
        return rc;
    if (constant_size) {
        if (header_)
            if (CIndexTable* t = header_->GetFirstIndexTable()) {
                // The index sits in the header, which was written long before; it gets its final
                // duration here and reaches the file with the header's rewrite.
                t->SetIndexDuration(total_edit_units_);
                t->MarkChanged();
            }
    } else {
        // The footer indexes only its own units: of 250 in total with 10 in this partition, it
        // starts at 240 and lasts 10.
        footer->SetIndexStartPosition(0, total_edit_units_ - edit_units_in_partition_);
        footer->SetIndexDuration(0, edit_units_in_partition_);
    }
    partition_start_ = footer_offset_ = GetOutputPosition(output);
    return CloseWithFooter(footer);
}

// Converts the partition object in place. BodySID and body offset become 0 because a footer holds
// no essence.
int CMXFFile::MakeFooter(CBodyPartition* footer)
{
    if (!footer)
        return MUX_E_BAD_PARAMETER;
    footer->SetPackKey(KeyDictionary::GetKeyByName("FooterPartitionPack"));
    footer->SetName("FooterPartition");
    footer->SetBodySID(0);
    footer->SetBodyOffset(0);
    if (rip_owned_) {
        if (const int rc = footer->AddChild(rip_owned_.get()); rc < 0)
            return rc;
        // Released only after AddChild has succeeded; after a failure this writer still owns the
        // pack.
        rip_owned_.release();
    }
    return 0;
}

// The footer starts where the output stands now.
int CMXFFile::CloseFile(CBodyPartition* footer)
{
    footer_offset_ = GetOutputPosition(context_->output_index);
    return CloseWithFooter(footer);
}

// The order matters: the footer is written at the end of the output, then the header metadata is
// completed, and only then are the earlier partitions written again with the footer's position.
// `apply_updates` lets a caller leave out the metadata updates.
int CMXFFile::CloseWithFooter(CBodyPartition* footer, bool apply_updates)
{
    int rc = WritePartition(footer, -1);
    if (rc < 0)
        return rc;
    if ((rc = FinalizeHeaderMetadata(header_)) < 0)
        return rc;
    if (apply_updates && (rc = ApplyMetadataUpdates(header_)) < 0)
        return rc;
    if ((rc = RewritePartitions()) < 0)
        return rc;
    if (clip_) {
        // Replaces the unknown length the element was opened with and overwrites it at the offset
        // noted by WritePendingHeader.
        clip_->SetValueLength(engine_->GetEssenceBytes(context_->output_index));
        if ((rc = WriteObject(clip_.get(), static_cast<int64_t>(clip_->GetOffset()))) < 0)
            return rc;
    }
    essence_containers_->Clear();
    return 0;
}

int CMXFFile::WritePendingHeader()
{
    if (!header_pending_ || !header_)
        return 0;
    int rc = WritePartition(header_, -1);
    if (rc < 0)
        return rc;
    // Cleared only after a successful write, so a failed header remains pending.
    header_pending_ = 0;
    if (clip_) {
        // Noted before writing, because CloseWithFooter returns to this offset. The element
        // follows directly behind the header partition.
        clip_->SetOffset(GetOutputPosition(context_->output_index));
        rc = WriteObject(clip_.get(), -1);
    }
    return rc;
}

int CMXFFile::RewritePartitions()
{
    // With this setting the partitions keep the status and footer position they were first written
    // with.
    if (settings_.disable_update_partitions)
        return 0;
    for (const auto& p : partitions_) {
        if (!p->IsWritten())
            continue;
        p->SetFooterPartition(footer_offset_);
        p->SetStatus(kPartitionClosedComplete);
        // Each partition is overwritten at its own offset, so it must not outgrow the space it
        // first took. Partitions not yet written have no place in the file and are skipped.
        const int rc = WritePartition(p.get(), static_cast<int64_t>(p->GetPack()->GetThisPartition()));
        if (rc < 0)
            return rc;
    }
    return 0;
}
