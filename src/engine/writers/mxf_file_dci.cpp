// The DCI profile writer: header, body and footer partitions of DCI 2K and
// 4K OP-Atom files, with the whole index in the footer.
#include "engine/writers/mxf_file_dci.h"

#include <algorithm>
#include <new>

#include "common/error_codes.h"
#include "common/essence_type.h"
#include "engine/writers/mxf_file_host.h"
#include "mxf/klv/key_dictionary.h"
#include "mxf/metadata/descriptor_labels.h"
#include "mxf/metadata/header_metadata.h"
#include "mxf/metadata/package_set.h"
#include "mxf/model/essence_kind.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/data_item.h"
#include "mxf/partition/edit_unit.h"
#include "mxf/partition/header_partition.h"
#include "mxf/partition/index_table.h"
#include "mxf/partition/random_index_pack.h"

// Writes the header and one body partition for the essence, and keeps a second body partition
// back, unwritten, to gather the index until it becomes the footer. BuildHeaderMetadata runs
// inside WriteHeader, between creating the header partition and writing it, and fixes track ids,
// track numbers and the file's edit rate. From then on body_ is the index collector, so
// PrepareDeltaEntries, SplitIndexSegments and WriteFooter all work on the future footer.
// WriteFooter completes and splits the index before CloseWithFooter writes it.
int CMXFFileDCI::BuildHeaderMetadata(CBasePartition* header)
{
    CHeaderMetadata* md = HeaderMetadataOf(header);
    if (!md || !context_)
        return MUX_E_NO_MEMORY;
    const uint8_t* multiple = EssenceContainerLabels::kMultipleWrappings;
    header->AddEssenceContainer(multiple);
    // The header pack gets the label on each call, but the batch is shared by the whole file, so
    // it takes the label once.
    if (!essence_containers_->Contains(multiple))
        essence_containers_->Add(multiple, true);
    int rc = NumberTracksByKind();
    if (rc < 0)
        return rc;
    // Ids run through all kinds in map order, unlike the numbers from NumberTracksByKind, which
    // restart per kind: one picture and two sound tracks get ids 1, 2, 3. They are set before the
    // loop below hands the tracks to the packages.
    uint32_t i = 0;
    for (const auto& [key, tp] : tracks_)
        tp->track_id = ++i;
    for (const auto& [key, tp] : tracks_) {
        mux_track_info* t = tp.get();
        CPackageSet* mp = nullptr;
        CPackageSet* fp = nullptr;
        if ((rc = FindTrackPackages(md, *t, false, mp, fp)) < 0)
            return rc;
        if (!t->in_this_file) {
            // Of the tracks whose essence is elsewhere, just a timecode track with a file package
            // is described here; the others are left out of the material package too.
            if (t->kind != MUX_TRACK_TIMECODE || !t->file_package_umid)
                continue;
            // FindTrackPackages was not told that the file package is needed, so for a track
            // outside this file it may come back null without an error.
            if (!fp)
                return MUX_E_NO_MEMORY;
            if ((rc = mp->AddTrack(t)) < 0 || (rc = fp->AddTrack(t)) < 0)
                return rc;
            continue;
        }
        // The elements the OP-Atom frame writer makes for the track.
        if (const EssenceKind* kind = FindEssenceKind(t->essence_type))
            t->track_number = TrackNumberOfKey(TrackElementKey(
                *kind, *t, kind->track_kind == MUX_TRACK_SOUND ? DciSoundPlace(t->essence_type) : ElementPlace{}));
        // Each track carried by this file overwrites the rate, so the last one in map order
        // decides the rate used for the index.
        context_->edit_rate = t->PackedEditRate();
        if ((rc = mp->AddTrack(t)) < 0 || (rc = fp->AddTrack(t)) < 0)
            return rc;
        if ((rc = fp->CreateDescriptor(t, false, true, settings_.gop)) < 0)
            return rc;
        ListEssenceContainer(header, *t);
    }
    // The denominator sits in the high 32 bits: 24/1 is packed as 0x0000000100000018 and gives 1
    // here. Zero means there is no usable rate.
    if ((context_->edit_rate >> 32) == 0)
        return MUX_E_FRAME_RATE;
    return 0;
}

int CMXFFileDCI::WriteHeader()
{
    int rc = CreateHeaderPartition();
    if (rc < 0)
        return rc;
    if ((rc = BuildHeaderMetadata(header_)) < 0)
        return rc;
    if ((rc = WritePartition(header_, -1)) < 0)
        return rc;
    if ((rc = NewBodyPartition(1)) < 0)
        return rc;
    // Taken before the write, which moves the output position past the partition.
    partition_start_ = GetOutputPosition(context_->output_index);
    if ((rc = WriteBodyPartition()) < 0)
        return rc;
    // Collects the index of the whole file; written once, as the footer.
    return NewBodyPartition(1);
}

int CMXFFileDCI::PrepareDeltaEntries(CEditUnit* eu)
{
    if (!eu)
        return MUX_E_NO_MEMORY;
    if (!body_)
        return MUX_E_BAD_PARAMETER;
    if (!body_->GetFirstIndexTable())
        if (const int rc = body_->AddIndexTable(1, 1); rc < 0)
            return rc;
    CIndexTable* segment = body_->GetFirstIndexTable();
    if (!segment->GetDeltaEntryArray())
        if (const int rc = segment->CreateDeltaEntryArray(); rc < 0)
            return rc;
    CDeltaEntryArray* deltas = segment->GetDeltaEntryArray();
    // Deltas are built once, from the first edit unit that gets here; later calls leave them as
    // they are.
    if (!deltas->GetEntries().empty())
        return 0;
    if (const uint64_t system = eu->GetSystemItemSize(); system != 0)
        deltas->AddDelta(static_cast<uint32_t>(system), false, false);
    if (const uint64_t picture = eu->GetPictureItemSize(); picture != 0)
        deltas->AddDelta(static_cast<uint32_t>(picture), true, false);
    // The first sound element, whatever its key's element count and number.
    uint64_t sound = 0;
    // Children that are not data items, or whose essence kind is unknown, are passed over. The
    // loop ends at the first sound element with a length other than 0.
    for (uint32_t c = 0; c < eu->GetChildCount() && sound == 0; ++c)
        if (auto* item = dynamic_cast<CDataItem*>(eu->GetChild(c)))
            if (const EssenceKind* kind = FindEssenceKind(item->GetEssenceKind()))
                if (kind->track_kind == MUX_TRACK_SOUND)
                    sound = item->CalcTotalLength(true);
    // That one length serves all sound tracks of the file: with two tracks and a 6,000-byte
    // element, two deltas of 6,000 are added. It relies on the sound elements being equally long.
    if (sound != 0)
        for (const auto& [key, t] : tracks_)
            if (t && t->in_this_file && t->kind == MUX_TRACK_SOUND)
                deltas->AddDelta(static_cast<uint32_t>(sound), false, false);
    // Read after the last AddDelta, since the count comes from the deltas added so far.
    segment->SetSliceCount(static_cast<uint8_t>(deltas->GetSliceCount()));
    return 0;
}

int CMXFFileDCI::SplitIndexSegments(uint32_t max_entries)
{
    if (!body_ || max_entries == 0)
        return MUX_E_BAD_PARAMETER;
    CIndexTable* first = body_->GetFirstIndexTable();
    const CIndexEntryArray* array = first ? first->GetIndexEntryArray() : nullptr;
    // No entry array (edit units of constant size) or a count within the limit leaves the single
    // segment as it is.
    if (!array || array->GetCount() <= max_entries)
        return 0;
    const uint64_t total = array->GetCount();
    // Rounds up, then takes off the segment that already exists. With 2,500 entries and a limit of
    // 1,000: 3499 / 1000 - 1 = 2 extra segments, starting at 1,000 and 2,000 and holding 1,000 and
    // 500 entries.
    const uint64_t extra = (total + max_entries - 1) / max_entries - 1;
    for (uint64_t j = 1; j <= extra; ++j) {
        const uint64_t start = j * max_entries;
        const uint64_t count = std::min<uint64_t>(max_entries, total - start);
        CIndexTable* segment = new (std::nothrow) CIndexTable(KeyDictionary::GetKeyByName("IndexTableSegment"), body_);
        if (!segment)
            return MUX_E_NO_MEMORY;
        segment->SetIndexStartPosition(start);
        segment->SetIndexEditRate(context_->edit_rate);
        segment->SetSliceCount(first->GetSliceCount());
        segment->SetIndexSID(first->GetIndexSID());
        segment->SetBodySID(first->GetBodySID());
        int rc = segment->CreateDeltaEntryArray();
        if (rc >= 0) {
            segment->GetDeltaEntryArray()->AddDelta(0, true, false);
            rc = segment->CreateIndexEntryArray();
        }
        // The segment is not yet in the partition's list, so a failure before the insertion has to
        // delete it here.
        if (rc < 0) {
            delete segment;
            return rc;
        }
        const auto& source = first->GetIndexEntryArray()->GetEntries();
        // The copy allocates and may throw; callers expect a code, so the exception ends here.
        try {
            segment->GetIndexEntryArray()->GetEntries().assign(
                source.begin() + static_cast<std::ptrdiff_t>(start),
                source.begin() + static_cast<std::ptrdiff_t>(start + count));
        } catch (const std::bad_alloc&) {
            delete segment;
            return MUX_E_NO_MEMORY;
        }
        segment->SetIndexDuration(count);
        // Segment j follows segment j - 1.
        if ((rc = body_->InsertIndexTableAfter(segment, static_cast<uint32_t>(j - 1))) < 0)
            return rc;
    }
    first->SetIndexDuration(max_entries);
    return 0;
}

int CMXFFileDCI::WriteFooter()
{
    if (!context_ || !engine_ || !body_)
        return MUX_E_BAD_PARAMETER;
    int rc = 0;
    // No new partition is made: the one that collected the index since WriteHeader turns into the
    // footer.
    CBodyPartition* footer = body_;
    if ((rc = MakeFooter(footer)) < 0)
        return rc;
    bool wave = false;
    for (const auto& [key, t] : tracks_)
        wave = wave || (t && t->in_this_file && t->essence_type == kEssenceWaveSound);
    if (wave) {
        footer->SetIndexStartPosition(0, total_edit_units_ - edit_units_in_partition_);
        footer->SetIndexDuration(0, edit_units_in_partition_);
    }
    // Edit units of one constant size (sound) are indexed by their size
    // alone: an empty entry array would declare entries of length 0.
    CIndexTable* segment = footer->GetFirstIndexTable();
    if (segment && !segment->GetIndexEntryArray() && context_->index_per_edit_unit)
        if ((rc = segment->CreateIndexEntryArray()) < 0)
            return rc;
    // Both offsets must be set before CloseWithFooter, which writes the footer at this position.
    partition_start_ = footer_offset_ = GetOutputPosition(context_->output_index);
    if (segment) {
        segment->SetIndexEditRate(context_->edit_rate);
        // The full duration has to be set before the split, which cuts it to the first segment's
        // share; the other way round, the first segment would claim the entries of the later ones.
        segment->SetIndexDuration(edit_units_in_partition_);
        if ((rc = SplitIndexSegments(kDciIndexSegmentEntries)) < 0)
            return rc;
    }
    return CloseWithFooter(footer);
}

int CMXFFileDCI::FinalizeHeaderMetadata(CBasePartition* header)
{
    const int rc = CMXFFile::FinalizeHeaderMetadata(header);
    if (rc < 0)
        return rc;
    // With constant-size edit units the last size measured holds for all of them. By now body_ is
    // the footer, and the value reaches the output when the partitions are rewritten after this
    // step.
    if (!context_->index_per_edit_unit && body_)
        if (CIndexTable* segment = body_->GetFirstIndexTable())
            segment->SetEditUnitByteCount(last_edit_unit_size_);
    return 0;
}
