// File writer of the XDCAM and XAVC profiles (indices 2..15). It differs
// from the generic writer in where the index goes (a constant-size segment
// in the header, segments in the body partitions, or an index pre-allocated
// for an announced duration), in the header metadata (BodySID 2, labels,
// constant edit-unit sizes) and in the footer, which repeats the index of the
// body partitions and applies metadata updates.
//
// Metadata updates and `disable_update_partitions`: with the flag set nothing
// is written in place at the finish, so stored metadata updates stay
// unapplied (as in AS-11 files) and the header is not written again.
#pragma once

#include <vector>

#include "engine/writers/mxf_file.h"

class CIndexTable;
class CPackageSet;

// Where a profile's index table segments go.
enum class SonyIndexGroup {
    kConstantSize,  // 3, 4, 6, 7, 9, 11: one constant-size segment in the header
    kBodyIndex,     // 2, 13, 14, 15; 5, 10, 12 without a user duration
    kPreAllocated,  // 5, 10, 12 with a user duration: written ahead, rewritten in place
    kNone,          // 8: no index entries
};
SonyIndexGroup SonyGroupOf(uint32_t profile, uint64_t user_duration);

// Edit units of a body partition's index segment by the edit rate numerator.
uint32_t SonyPartitionLength(uint32_t rate_numerator);

// The constant edit-unit byte count that the layout flags pick for a
// profile, 0 when no row applies (the segment keeps its own).
uint32_t SonyEditUnitByteCount(uint32_t profile, uint32_t layout_flags, uint32_t avc_intra_frame_size);

class CMXFFileSony : public CMXFFile {
public:
    using CMXFFile::CMXFFile;

    int AddIndexEntry(const IndexEntry& entry, mux_track_info* track) override;
    int PrepareDeltaEntries(CEditUnit* eu) override;
    int GetSliceOffsets(IndexEntry& entry, CEditUnit* eu) override;
    int WriteFooter() override;
    int BuildHeaderMetadata(CBasePartition* header) override;
    // Durations and descriptors at the end: every package lasts the total
    // edit units; the file package's picture descriptor (and its AVC
    // sub-descriptor) takes the container duration and GOP statistics, the
    // ANC descriptors the container duration, and the header's constant-size
    // segment the last edit unit size. -29 without header metadata.
    int FinalizeHeaderMetadata(CBasePartition* header) override;
    // Slot 15: with a full segment of the partition length, the next one.
    virtual int StartIndexSegmentIfFull(CBasePartition* partition);

    SonyIndexGroup Group() const { return SonyGroupOf(Profile(), user_duration_); }

protected:
    int WriteHeader() override;

private:
    // The partition whose segments take the index entries now.
    CBasePartition* IndexingPartition() const;
    // The segment an entry goes to (created when missing); null without memory.
    CIndexTable* EntrySegment(int* rc);
    // The end-of-file values of one track with essence in the file.
    int FinalizeTrack(CBasePartition* header, CPackageSet* file_package, const mux_track_info& track);
    // Footer steps.
    int RepeatIndexInFooter(CBasePartition* footer);
    void TakeRepeatedIndexBack(CBasePartition* footer);

    // The index written ahead for the user duration (pre-allocated group).
    int WritePreAllocatedIndex();
    // True while the pre-allocated partition's index still fits the length
    // it was first written with.
    bool PreAllocatedIndexFits();

    // The partition holding the pre-allocated index, once written.
    CBasePartition* preallocated_ = nullptr;
    // Set when an edit unit's entry did not fit the pre-allocated index; the
    // entries from there on are left out and the finish reports it.
    bool index_overflow_ = false;
    // Segments of earlier partitions linked into the footer while it is
    // written and rewritten; they belong to their own partitions.
    std::vector<CIndexTable*> repeated_;
};
