// The XDCAM and XAVC file writer: header with BodySID 2 and its index group,
// index entries and delta entries by group, the footer that repeats the body
// partitions' index segments, and the finish.
#include "engine/writers/mxf_file_sony.h"

#include <algorithm>
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "common/profile_index.h"
#include "engine/meta_reservations.h"
#include "engine/writers/mxf_file_host.h"
#include "engine/writers/sony_edit_unit_sizes.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/header_metadata.h"
#include "mxf/metadata/multiple_descriptor.h"
#include "mxf/metadata/package_set.h"
#include "mxf/metadata/picture_descriptors.h"
#include "mxf/metadata/sound_data_descriptors.h"
#include "mxf/metadata/sub_descriptors.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/header_partition.h"
#include "mxf/partition/index_table.h"
#include "mxf/partition/random_index_pack.h"

namespace {

// BodySID of the essence and of the index segments in these files.
constexpr uint32_t kSonyBodySid = 2;
// Goes with kSonyBodySid into every AddIndexTable call of this writer, so segments written ahead,
// those added to body partitions and those past the announced duration all carry the same pair of
// SIDs.
constexpr uint32_t kSonyIndexSid = 1;

// An inclusive range test on the profile index, so the profiles between the two ends have to stay
// contiguous in the profile list.
bool IsXavcMel(uint32_t p)
{
    return p >= kProfileXavcMel && p <= kProfileXavcMelLongGop;
}

}  // namespace

// Group() calls this afresh each time with the current user_duration_, and the index methods
// branch on the result. The duration must therefore not change between zero and nonzero once the
// header is written, or entries would go to another partition than the one prepared for them.
SonyIndexGroup SonyGroupOf(uint32_t profile, uint64_t user_duration)
{
    if (ProfileIn(profile, {kProfileXdcamDv, kProfileXdcamImx, kProfileXdcamSxsDv, kProfileXdcamSxsImx,
                            kProfileXavcHdIntra, kProfileXavc4kMultiEssence}))
        return SonyIndexGroup::kConstantSize;
    // For these profiles the duration decides: kProfileXavc4kIntra with a user duration of 600
    // gets an index written ahead, and with 0 it gets segments in the body partitions.
    if (ProfileIn(profile, {kProfileXdcamSxsHd, kProfileXavc4kIntra, kProfileXavcSxsLongGop}))
        return user_duration > 0 ? SonyIndexGroup::kPreAllocated : SonyIndexGroup::kBodyIndex;
    if (profile == kProfileXdcamHd || IsXavcMel(profile))
        return SonyIndexGroup::kBodyIndex;
    return SonyIndexGroup::kNone;
}

// Gives the same lengths as default_length in PartitionRule. Numerator 25 gives 240 and 50 gives
// 480, while any numerator not listed, such as 30000, gives 300.
uint32_t SonyPartitionLength(uint32_t n)
{
    if (n == 24000 || n == 24 || n == 25 || n == 25000)
        return 240;
    if (n == 50)
        return 480;
    if (n == 60000 || n == 60)
        return 600;
    return 300;
}

// The first matching row of the table wins, so a row with narrower flag conditions has to stand
// before a wider one for the same profile.
uint32_t SonyEditUnitByteCount(uint32_t profile, uint32_t flags, uint32_t avc_intra_frame_size)
{
    for (const sony_edit_unit_size& row : kSonyEditUnitSizes) {
        if (profile != row.profile_a && profile != row.profile_b)
            continue;
        // All bits of row.flags must be set and none of row.clear. With flags 0x3 and clear 0x4,
        // layout flags 0x3 match, 0x1 lacks a bit and 0x7 has a forbidden one.
        if ((flags & row.flags) != row.flags || (flags & row.clear) != 0)
            continue;
        // A row of size 0 defers to the frame size passed in, so the result can be 0 here too; the
        // caller treats that like no match.
        return row.size != 0 ? row.size : avc_intra_frame_size;
    }
    return 0;
}

int CMXFFileSony::BuildHeaderMetadata(CBasePartition* header)
{
    if (!header || !context_)
        return MUX_E_NO_MEMORY;
    const SonyIndexGroup group = Group();
    // Every file of these profiles lists its essence containers as several.
    context_->multiple_essence_containers = 1;
    // Both context fields are set before the base class builds the metadata, so they are in place
    // while it runs. AddEssenceContainers also reads multiple_essence_containers when it decides
    // whether to add the multiple wrapping label to a partition.
    if (group == SonyIndexGroup::kBodyIndex || group == SonyIndexGroup::kPreAllocated)
        context_->index_per_edit_unit = 1;
    int rc = CMXFFile::BuildHeaderMetadata(header);
    if (rc < 0)
        return rc;
    // Until the end, the tracks last the announced duration.
    if (user_duration_ > 0) {
        CHeaderMetadata* md = HeaderMetadataOf(header);
        if (!md)
            return MUX_E_NO_MEMORY;
        // Tracks that share a package set the same value again, which changes nothing. A package
        // that is not found is skipped here, whereas FinalizeHeaderMetadata reports it as an
        // error.
        for (const auto& [key, t] : tracks_) {
            if (CPackageSet* mp = md->FindMaterialPackage(t->material_package_umid.get()))
                mp->SetTrackDuration(user_duration_, -1);
            if (CPackageSet* fp = md->FindFilePackage(t->file_package_umid.get()))
                fp->SetTrackDuration(user_duration_, -1);
        }
    }
    if (group == SonyIndexGroup::kConstantSize)
        if (CIndexTable* segment = header->GetFirstIndexTable()) {
            header->SetBodySID(kSonyBodySid);
            segment->SetBodySID(kSonyBodySid);
            // This size is provisional. While the header is pending, WriteEditUnit replaces it
            // with the measured length of the first edit unit, and FinalizeTrack sets it again at
            // the end.
            const uint32_t size =
                SonyEditUnitByteCount(Profile(), layout_flags_, engine_ ? engine_->AvcIntraFrameSize() : 0);
            if (size != 0)
                segment->SetEditUnitByteCount(size);
        }
    return rc;
}

// Runs after the footer is written and changes the header in memory; WriteFooter calls
// RewritePartitions afterwards. total_edit_units_ must be final by then.
int CMXFFileSony::FinalizeHeaderMetadata(CBasePartition* header)
{
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!md || !context_)
        return MUX_E_NO_MEMORY;
    header->SetStatus(kPartitionOpenComplete);
    // Each package takes the total once, for all its tracks.
    std::vector<CPackageSet*> finalised;
    auto finalise = [&](CPackageSet* p) -> int {
        if (std::find(finalised.begin(), finalised.end(), p) != finalised.end())
            return 0;
        try {
            // Recorded before the duration is set, so a failed allocation leaves this package
            // untouched and ends the loop over the tracks.
            finalised.push_back(p);
        } catch (const std::bad_alloc&) {
            return MUX_E_NO_MEMORY;
        }
        p->SetTrackDuration(total_edit_units_, -1);
        return 0;
    };
    for (const auto& [key, tp] : tracks_) {
        const mux_track_info& t = *tp;
        if (t.kind != MUX_TRACK_PICTURE && t.kind != MUX_TRACK_SOUND && t.kind != MUX_TRACK_ANC &&
            t.kind != MUX_TRACK_VBI)
            continue;
        CPackageSet* mp = md->FindMaterialPackage(t.material_package_umid.get());
        // A track whose essence lies outside this file has no file package here, and that is no
        // error: only its material package takes the duration.
        CPackageSet* fp = t.in_this_file ? md->FindFilePackage(t.file_package_umid.get()) : nullptr;
        if (!mp || (t.in_this_file && !fp))
            return MUX_E_NO_MEMORY;
        int rc = finalise(mp);
        // For a package already handled, finalise returns 0, so FinalizeTrack still runs for each
        // track. Two sound tracks in one file package set its duration once but get their own
        // descriptor pass each.
        if (rc >= 0 && fp && (rc = finalise(fp)) >= 0)
            rc = FinalizeTrack(header, fp, t);
        if (rc < 0)
            return rc;
    }
    return 0;
}

// Runs for sound and ANC tracks as well as picture, and the picture part looks its descriptor up
// by name, not by track. In a file with several tracks the same picture values are thus set
// several times, so a step added here has to stand repetition.
int CMXFFileSony::FinalizeTrack(CBasePartition* header, CPackageSet* fp, const mux_track_info& t)
{
    const uint64_t total = total_edit_units_;
    const uint32_t profile = Profile();
    // The first descriptor of the kind in the file package's multiple
    // descriptor: these files describe one picture track.
    auto first = [&](const char* name) { return fp->FindDescriptor(name, CMultipleDescriptor::kAnyTrack); };
    // The header's constant-size segment takes the size the edit units had.
    if (ProfileIn(profile, {kProfileXdcamDv, kProfileXdcamImx, kProfileXdcamSxsDv, kProfileXdcamSxsImx,
                            kProfileXavcHdIntra, kProfileXavc4kMultiEssence, kProfileXavcMel}))
        if (CIndexTable* segment = header->GetFirstIndexTable())
            segment->SetEditUnitByteCount(last_edit_unit_size_);
    // The second condition is an index range, so any profile numbered between its two ends lands
    // in this branch. A missing descriptor, or one of another class, makes the cast null and is
    // passed over without an error.
    if (ProfileIn(profile, {kProfileXdcamDv, kProfileXdcamImx, kProfileXdcamSxsDv, kProfileXdcamSxsImx}) ||
        (profile >= kProfileXavc4kIntra && profile <= kProfileXavcMelLongGop)) {
        UpdateGOPFlags(total);
        if (auto* cdci = dynamic_cast<CDCIPictureDescriptor*>(first("CDCIPictureDescriptor"))) {
            cdci->containerDuration = total;
            if (auto* avc = dynamic_cast<CAVCSubDescriptor*>(cdci->subDescriptors.At(0)))
                avc->UpdateFromStreamStats(&gop_.Statistics());
        }
    } else if (profile == kProfileXavcHdIntra) {
        if (auto* mpeg = dynamic_cast<CMPEGVideoDescriptor*>(first("MPEGVideoDescriptor")))
            mpeg->containerDuration = total;
    } else if (profile == kProfileXdcamHd || profile == kProfileXdcamSxsHd) {
        // The statistics are completed first: the last GOP counts towards
        // the maximum length, and the closed-GOP flag follows the counts.
        UpdateGOPFlags(total);
        if (auto* mpeg = dynamic_cast<CMPEGVideoDescriptor*>(first("MPEGVideoDescriptor"))) {
            mpeg->containerDuration = total;
            mpeg->UpdateFromStreamStats(&gop_.Statistics());
        }
    }
    // Looked up by track id instead of kAnyTrack, so that with several ANC tracks each one reaches
    // its own descriptor.
    if (t.essence_type == kEssenceAnc || t.essence_type == kEssenceAncFixed)
        if (auto* anc = dynamic_cast<CLeafFileDescriptor*>(fp->FindDescriptor("ANCDataDescriptor", t.track_id)))
            anc->containerDuration = total;
    return 0;
}

// Ends in one of four states: a pending header with nothing written, a header followed by one
// written and one open body partition, an index written ahead, or just the header. Any metadata
// error returns before output starts.
int CMXFFileSony::WriteHeader()
{
    int rc = CreateHeaderPartition();
    if (rc >= 0)
        rc = BuildHeaderMetadata(header_);
    if (rc >= 0)
        rc = AddReservedMetadata(header_);
    if (rc < 0)
        return rc;
    header_->SetEditRate(context_->edit_rate);
    const SonyIndexGroup group = Group();
    const uint32_t output = context_->output_index;
    if (group == SonyIndexGroup::kConstantSize && header_->GetFirstIndexTable()) {
        // The header waits for the first edit unit, so that the delta
        // entries of its constant-size segment are in its first write and
        // the final rewrite keeps its length.
        header_pending_ = 1;
        return 0;
    }
    // The header that carries the index written ahead is written with it.
    const bool header_carries_index = group == SonyIndexGroup::kPreAllocated && IndexingPartition() == header_;
    // Offset -1 appends to the output. Writing the header here as well when it carries the index
    // would put it in the file twice, since WritePreAllocatedIndex writes it.
    if (!header_carries_index && (rc = WritePartition(header_, -1)) < 0)
        return rc;
    // The first body partition goes out at once, without entries, and the essence follows it. The
    // second stays open to collect the entries of those edit units and is written at the next cut,
    // so each index segment follows the essence it describes.
    if (group == SonyIndexGroup::kBodyIndex) {
        if ((rc = NewBodyPartition(kSonyBodySid)) < 0)
            return rc;
        // Taken after the partition is created and before it is written, so it marks the start of
        // the partition pack.
        partition_start_ = GetOutputPosition(output);
        if ((rc = WriteBodyPartition()) < 0)
            return rc;
        return NewBodyPartition(kSonyBodySid);
    }
    if (group == SonyIndexGroup::kPreAllocated)
        return WritePreAllocatedIndex();
    return 0;
}

// Writes an index of blank entries for the whole user duration, then empties the segments in
// memory while keeping their start positions and durations. Real entries later fill those
// segments, and the rewrite at the finish has the length measured here to work within.
int CMXFFileSony::WritePreAllocatedIndex()
{
    const uint32_t profile = Profile();
    int rc = 0;
    CBasePartition* partition = header_;
    if (IndexingPartition() == header_) {
        header_->SetBodySID(kSonyBodySid);
        header_->SetIndexSID(kSonyIndexSid);
    } else {
        if ((rc = NewBodyPartition(kSonyBodySid)) < 0)
            return rc;
        partition = body_;
    }
    // For these two profiles the picture delta is flagged as reordered in the segments built from
    // the track formats.
    const bool reordered = profile == kProfileXdcamSxsHd || profile == kProfileXavcSxsLongGop;
    edit_units_in_partition_ = 0;
    IndexEntry blank;
    // At rate 25 and a user duration of 600 this makes three segments: StartIndexSegmentIfFull
    // closes one at 240 entries and another at 480, and the remaining 120 are closed after the
    // loop.
    for (uint64_t i = 0; i < user_duration_; ++i) {
        if (!partition->GetLastIndexTable()) {
            if ((rc = partition->AddIndexTable(kSonyIndexSid, kSonyBodySid)) < 0)
                return rc;
            if ((rc = partition->GetLastIndexTable()->CreateIndexEntryArray()) < 0)
                return rc;
        } else if ((rc = StartIndexSegmentIfFull(partition)) < 0) {
            return rc;
        }
        CIndexTable* segment = partition->GetLastIndexTable();
        const CDeltaEntryArray* deltas = segment->GetDeltaEntryArray();
        // Each new segment starts without deltas and gets its own. The blank entry is then sized
        // to the segment's slice count, because zero offsets must take as much room as the real
        // offsets that replace them.
        if (!deltas || deltas->GetEntries().empty()) {
            if ((rc = BuildDeltaEntriesFromTracks(segment, reordered)) < 0)
                return rc;
            try {
                blank.slice_offsets.assign(segment->GetSliceCount(), 0);
            } catch (const std::bad_alloc&) {
                return MUX_E_NO_MEMORY;
            }
        }
        if ((rc = segment->AddIndexEntry(blank)) < 0)
            return rc;
        ++edit_units_in_partition_;
    }
    // StartIndexSegmentIfFull sets the duration of a segment only when the next one starts, so the
    // last segment takes its count here.
    if (CIndexTable* last = partition->GetLastIndexTable())
        last->SetIndexDuration(edit_units_in_partition_);
    if ((rc = WritePartition(partition, -1)) < 0)
        return rc;
    // From here on PreAllocatedIndexFits checks this partition. The output position is read after
    // the write, so partition_start_ is the point where the essence begins.
    preallocated_ = partition;
    partition_start_ = GetOutputPosition(context_->output_index);
    // The length as written; the final rewrite fills up to it.
    const uint64_t written = partition->GetIndexTablesSize();
    // Only entries and deltas go. EntrySegment finds the segment for an entry by the start
    // positions and durations that stay, and PrepareDeltaEntries builds the deltas again from the
    // first real edit unit.
    for (uint32_t i = 0; i < partition->GetIndexTableCount(); ++i) {
        CIndexTable* segment = partition->GetIndexTable(i);
        CIndexEntryArray* entries = segment->GetIndexEntryArray();
        if (!entries)
            return MUX_E_NO_MEMORY;
        entries->GetEntries().clear();
        segment->DropDeltaEntries();
    }
    // The blank entries were counted in this field; EntrySegment compares it with segment
    // positions, so it has to start from zero again for the real edit units.
    edit_units_in_partition_ = 0;
    partition->SetReservedIndexSize(static_cast<uint32_t>(written));
    return 0;
}

// Called with the new entry already added, so the size it measures includes that entry. Before an
// index has been written ahead there is no limit and it returns true.
bool CMXFFileSony::PreAllocatedIndexFits()
{
    CBasePartition* partition = preallocated_;
    if (!partition)
        return true;
    const uint64_t x = partition->GetIndexTablesSize();
    uint64_t room = partition->GetReservedIndexSize();
    if (partition == header_) {
        constexpr uint64_t kGrid = 0x80000;
        // The same rounding as in WritePartition, which pads this header's index to a multiple of
        // 0x80000. A reserve of 600,000 bytes thus gives 1,048,576 bytes of room.
        room = (room + kGrid - 1) / kGrid * kGrid;
    }
    const uint64_t smallest_fill = kKLVKeyLength + context_->layout->ber_length_size;
    // The rest must be nothing or enough for a whole fill item. With a 4-byte length the smallest
    // fill is 20 bytes, so in a room of 1,000 an index of 1,000 or 980 fits, but 990 does not.
    return x == room || (x < room && room - x >= smallest_fill);
}

// For the remaining pre-allocated profile, kProfileXdcamSxsHd, the answer is body_, which
// WritePreAllocatedIndex has pointed at the partition it wrote. The result is null while no body
// partition exists.
CBasePartition* CMXFFileSony::IndexingPartition() const
{
    if (Group() == SonyIndexGroup::kConstantSize)
        return header_;
    if (Group() == SonyIndexGroup::kPreAllocated &&
        (Profile() == kProfileXavc4kIntra || Profile() == kProfileXavcSxsLongGop))
        return header_;
    return body_;
}

CIndexTable* CMXFFileSony::EntrySegment(int* rc)
{
    *rc = 0;
    CBasePartition* partition = IndexingPartition();
    if (!partition) {
        *rc = MUX_E_NO_MEMORY;
        return nullptr;
    }
    CIndexTable* segment = nullptr;
    if (Group() == SonyIndexGroup::kPreAllocated) {
        // Takes the first segment that ends beyond the count. With segments of 240, 240 and 120
        // entries, a count of 239 picks the first, 240 the second and 480 the third.
        for (uint32_t i = 0; i < partition->GetIndexTableCount() && !segment; ++i) {
            CIndexTable* t = partition->GetIndexTable(i);
            if (t->GetIndexStartPosition() + t->GetIndexDuration() > edit_units_in_partition_)
                segment = t;
        }
    } else {
        segment = partition->GetLastIndexTable();
    }
    if (!segment) {
        // Remembered before AddIndexTable, because afterwards the last segment is the new one and
        // the end of the old index could no longer be read from it.
        CIndexTable* previous = partition->GetLastIndexTable();
        if ((*rc = partition->AddIndexTable(kSonyIndexSid, kSonyBodySid)) < 0)
            return nullptr;
        segment = partition->GetLastIndexTable();
        // Past the announced duration the segment continues the index.
        if (previous && Group() == SonyIndexGroup::kPreAllocated)
            segment->SetIndexStartPosition(previous->GetIndexStartPosition() + previous->GetIndexDuration());
    }
    return segment;
}

// Adds the entry to the segment that EntrySegment picks. Where nothing is to be added it returns
// 0, so the caller carries on writing essence.
int CMXFFileSony::AddIndexEntry(const IndexEntry& entry, mux_track_info*)
{
    if (Group() == SonyIndexGroup::kNone || index_overflow_)
        return 0;
    int rc = 0;
    CIndexTable* segment = EntrySegment(&rc);
    if (!segment)
        return rc;
    const CIndexEntryArray* entries = segment->GetIndexEntryArray();
    if (entries && entries->ExceedsLocalSetLimit()) {
        // The entries continue in a copy of the segment, which starts where
        // this one ends.
        CBasePartition* partition = IndexingPartition();
        // The duration has to be set before the copy is made, since the copy starts where this
        // segment ends.
        segment->SetIndexDuration(entries->GetCount());
        if ((rc = partition->AddIndexTableCopy()) < 0)
            return rc;
        segment = partition->GetLastIndexTable();
    }
    if ((rc = segment->AddIndexEntry(entry)) < 0 || Group() != SonyIndexGroup::kPreAllocated)
        return rc;
    // Checked after adding, then undone if needed. The flag stays set, so all later entries are
    // dropped as well and the index ends early instead of having a gap; WriteFooter reports this
    // once the file is finished.
    if (!PreAllocatedIndexFits()) {
        // Left out: the rewrite would not fit the space written ahead.
        segment->GetIndexEntryArray()->GetEntries().pop_back();
        index_overflow_ = true;
    }
    return 0;
}

// Works only while time_sum_ is 0. NewBodyPartition resets that sum and WriteEditUnit adds to it,
// so the deltas come from the first edit unit after a new body partition, or after the header.
int CMXFFileSony::PrepareDeltaEntries(CEditUnit* eu)
{
    if (!eu)
        return MUX_E_NO_MEMORY;
    const SonyIndexGroup group = Group();
    if (group == SonyIndexGroup::kNone || time_sum_ != 0)
        return 0;
    CBasePartition* partition = IndexingPartition();
    if (!partition)
        return 0;
    // Every segment lost its deltas in WritePreAllocatedIndex, so all of them are filled from this
    // one edit unit, not just the first.
    if (group == SonyIndexGroup::kPreAllocated) {
        for (uint32_t i = 0; i < partition->GetIndexTableCount(); ++i)
            if (const int rc = BuildDeltaEntries(partition->GetIndexTable(i), eu); rc < 0)
                return rc;
        return 0;
    }
    if (!partition->GetFirstIndexTable())
        if (const int rc = partition->AddIndexTable(kSonyIndexSid, kSonyBodySid); rc < 0)
            return rc;
    return BuildDeltaEntries(partition->GetFirstIndexTable(), eu);
}

// The slice count comes from the last segment of the indexing partition; without a partition or
// segment it is 0.
int CMXFFileSony::GetSliceOffsets(IndexEntry& entry, CEditUnit* eu)
{
    if (!eu)
        return MUX_E_BAD_PARAMETER;
    uint32_t slices = 0;
    if (CBasePartition* partition = IndexingPartition())
        if (CIndexTable* segment = partition->GetLastIndexTable())
            slices = segment->GetSliceCount();
    return AppendSliceOffsets(entry, eu, slices);
}

// Does nothing until the count reaches the length for the edit rate's low 32 bits. Then it closes
// the last segment at exactly that length, opens the next one directly behind it and restarts the
// count, so it has to be called before each entry is added.
int CMXFFileSony::StartIndexSegmentIfFull(CBasePartition* partition)
{
    if (!partition || !context_)
        return MUX_E_BAD_PARAMETER;
    const uint32_t d = SonyPartitionLength(static_cast<uint32_t>(context_->edit_rate));
    if (edit_units_in_partition_ < d)
        return 0;
    CIndexTable* last = partition->GetLastIndexTable();
    if (!last)
        return MUX_E_NO_MEMORY;
    last->SetIndexDuration(d);
    const uint64_t start = last->GetIndexStartPosition() + d;
    int rc = partition->AddIndexTable(kSonyIndexSid, kSonyBodySid);
    if (rc < 0)
        return rc;
    CIndexTable* next = partition->GetLastIndexTable();
    if ((rc = next->CreateIndexEntryArray()) < 0)
        return rc;
    next->SetIndexStartPosition(start);
    next->ReserveIndexEntries(d);
    edit_units_in_partition_ = 0;
    return 0;
}

// Links the segments themselves, not copies, into the footer. It stops at the footer's own place
// in partitions_, so the footer's segments are not repeated, and it passes over partitions that
// were never written.
int CMXFFileSony::RepeatIndexInFooter(CBasePartition* footer)
{
    const char* pack = footer->GetPack()->GetName();
    for (const auto& p : partitions_) {
        if (p.get() == footer)
            break;
        if (!p->IsWritten())
            continue;
        for (uint32_t i = 0; i < p->GetIndexTableCount(); ++i) {
            CIndexTable* segment = p->GetIndexTable(i);
            try {
                // Recorded before linking and removed again if linking fails, so repeated_ lists
                // exactly what TakeRepeatedIndexBack has to unlink.
                repeated_.push_back(segment);
            } catch (const std::bad_alloc&) {
                return MUX_E_NO_MEMORY;
            }
            const int rc = footer->InsertChildAfter(segment, pack, static_cast<int32_t>(repeated_.size() - 1));
            if (rc < 0) {
                repeated_.pop_back();
                return rc;
            }
        }
    }
    return 0;
}

// Has to run before the footer and the other partitions go away, because until then a segment is a
// child of two partitions.
void CMXFFileSony::TakeRepeatedIndexBack(CBasePartition* footer)
{
    for (CIndexTable* segment : repeated_)
        footer->RemoveChild(segment);
    repeated_.clear();
}

// The order matters: pending header, last index, footer, header metadata, updates, rewrite, and
// then unlinking the repeated segments, which the rewrite still needs in the footer.
int CMXFFileSony::WriteFooter()
{
    if (!context_ || !engine_)
        return MUX_E_BAD_PARAMETER;
    const uint32_t output = context_->output_index;
    const uint32_t profile = Profile();
    const SonyIndexGroup group = Group();
    int rc = 0;
    if ((rc = WritePendingHeader()) < 0)
        return rc;
    // Read before NewBodyPartition sets the partition's count to 0. With 1,000 edit units in total
    // and 40 in the open partition, the last segment starts at 960.
    const uint64_t start = total_edit_units_ - edit_units_in_partition_;
    if (group == SonyIndexGroup::kBodyIndex && IsXavcMel(profile) && body_ && edit_units_in_partition_ != 0) {
        body_->SetIndexStartPosition(0, start);
        body_->SetIndexDuration(0, edit_units_in_partition_);
        // No essence follows this partition, which holds only the index of the last edit units, so
        // its BodySID and body offset are 0.
        body_->SetBodySID(0);
        body_->SetBodyOffset(0);
        if ((rc = WritePartition(body_, -1)) < 0)
            return rc;
    }
    // For these profiles the open body partition, with its collected entries, becomes the footer
    // itself. The others get a new, empty partition for it.
    const bool keeps_body = group == SonyIndexGroup::kBodyIndex && !IsXavcMel(profile);
    if (!keeps_body || !body_) {
        if ((rc = NewBodyPartition(0)) < 0)
            return rc;
        partition_start_ = GetOutputPosition(output);
    }
    CBodyPartition* footer = body_;
    if ((rc = MakeFooter(footer)) < 0)
        return rc;
    if (group == SonyIndexGroup::kConstantSize && header_)
        if (CIndexTable* t = header_->GetFirstIndexTable()) {
            t->SetIndexDuration(total_edit_units_);
            t->MarkChanged();
        }
    // For a kept body partition these are the values of the last edit units. For the MEL profiles
    // the count is already 0 here, as their last segment went out in its own partition.
    if (group == SonyIndexGroup::kBodyIndex) {
        footer->SetIndexStartPosition(0, start);
        footer->SetIndexDuration(0, edit_units_in_partition_);
        const bool repeats = IsXavcMel(profile) || (profile == kProfileXdcamHd && settings_.mpeg2_label_v1 != 1);
        if (repeats) {
            footer->SetIndexSID(kSonyIndexSid);
            rc = RepeatIndexInFooter(footer);
        }
    }
    if (rc >= 0) {
        partition_start_ = footer_offset_ = GetOutputPosition(output);
        rc = WritePartition(footer, -1);
    }
    if (rc >= 0)
        rc = FinalizeHeaderMetadata(header_);
    if (rc >= 0 && !settings_.disable_update_partitions) {
        bool updates = false;
        // The callback only notes that there is at least one update; ApplyMetadataUpdates does the
        // work.
        engine_->Reservations().ForEachUpdate([&](mxf_meta_record&) {
            updates = true;
            return 0;
        });
        if (updates)
            rc = ApplyMetadataUpdates(header_);
    }
    // The index written ahead keeps the segments that received entries,
    // each as long as its entries.
    if (rc >= 0 && preallocated_)
        preallocated_->FinalizeIndexTables();
    if (rc >= 0)
        rc = RewritePartitions();
    // Reached on success and on failure alike, since no step after the linking returns early.
    TakeRepeatedIndexBack(footer);
    essence_containers_->Clear();
    // The overflow is reported last, after the file has been completed, and an earlier error takes
    // precedence.
    if (rc >= 0 && index_overflow_)
        rc = MUX_E_BAD_VALUE;
    return rc;
}
