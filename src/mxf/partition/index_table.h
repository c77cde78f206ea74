// Index table segments: where each edit unit of a body stream lies. A
// segment carries its identification (IndexSID, BodySID, edit rate, start
// and duration), a constant edit-unit size when the essence has one, the
// delta entries describing the elements inside an edit unit and one index
// entry per edit unit.
#ifndef QD_MXF_PARTITION_INDEX_TABLE_H
#define QD_MXF_PARTITION_INDEX_TABLE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "common/rational.h"
#include "mxf/klv/klv_object.h"

class LocalItemWriter;

struct DeltaEntry {
    int8_t pos_table_index;  // -1 for a reordered element, else 0
    uint8_t slice;
    uint32_t element_delta;  // byte offset of the element within its slice
};

class CDeltaEntryArray {
public:
    virtual ~CDeltaEntryArray() = default;

    // Appends an entry for the next element at the running delta of the
    // current slice; then either starts a new slice or moves the running
    // delta past the element. Returns the slice written.
    uint8_t AddDelta(uint32_t elementSize, bool newSlice, bool reordered);
    // No entries, running delta 0; the current slice is kept.
    void Clear();
    // 0 with fewer than two entries; otherwise the current slice, less one
    // when a new slice was started but holds nothing yet.
    uint32_t GetSliceCount() const;

    const std::vector<DeltaEntry>& GetEntries() const { return entries_; }
    uint8_t GetCurrentSlice() const { return currentSlice_; }
    uint32_t GetRunningDelta() const { return runningDelta_; }

private:
    std::vector<DeltaEntry> entries_;
    uint8_t currentSlice_ = 0;
    uint32_t runningDelta_ = 0;
};

struct IndexEntry {
    int8_t temporal_offset = 0;
    int8_t key_frame_offset = 0;
    uint8_t flags = 0;
    uint64_t stream_offset = 0;
    // One offset per slice after the first; missing ones are written as 0.
    std::vector<uint32_t> slice_offsets;
    // Kept with the entry; not written.
    std::vector<Rational> pos_table;
};

class CIndexEntryArray {
public:
    explicit CIndexEntryArray(uint8_t sliceCount) : sliceCount_(sliceCount) {}
    virtual ~CIndexEntryArray() = default;

    // Bytes of one written entry: 11 + 4 per slice offset.
    uint32_t GetEntryLength() const { return 11 + 4 * static_cast<uint32_t>(sliceCount_); }
    // True when one more entry would overflow the two-byte item length.
    bool ExceedsLocalSetLimit() const;

    void SetSliceCount(uint8_t sliceCount) { sliceCount_ = sliceCount; }
    uint8_t GetSliceCount() const { return sliceCount_; }
    uint32_t GetCount() const { return static_cast<uint32_t>(entries_.size()); }
    std::vector<IndexEntry>& GetEntries() { return entries_; }
    const std::vector<IndexEntry>& GetEntries() const { return entries_; }

private:
    std::vector<IndexEntry> entries_;
    uint8_t sliceCount_;
};

class CIndexTable : public CKLVObject {
public:
    // New InstanceUID; every number 0; no arrays.
    CIndexTable(const uint8_t* key, CKLVObject* owner);
    // The segment that continues previous: same key, owner, settings, edit
    // rate, SIDs and SliceCount, starting where previous ends, a copy of its
    // delta entries, no index entries and a new InstanceUID.
    explicit CIndexTable(const CIndexTable* previous);
    ~CIndexTable() override;

    // Copies the UID (a fresh one for null); marks the segment changed.
    void SetInstanceUID(const MXF_UUID* uid) override;

    // Appends a copy, creating the entry array when missing; raises the
    // duration to the number of entries. MUX_E_NO_MEMORY when memory runs out.
    int AddIndexEntry(const IndexEntry& entry);
    // n below the duration cuts the entry array to n entries (or extends it
    // with zeroed ones); the duration becomes n.
    void SetIndexDuration(uint64_t n);
    int CreateDeltaEntryArray();
    // Drops the delta entry array; the next build starts a new one at slice 0.
    void DropDeltaEntries()
    {
        deltas_.reset();
        changed_ = true;
    }
    int CreateIndexEntryArray();
    void ReserveIndexEntries(uint32_t n);
    void SetSliceCount(uint8_t sliceCount);

    void SetIndexEditRate(uint64_t packedRate) { editRate_ = packedRate; changed_ = true; }
    void SetIndexStartPosition(uint64_t position) { startPosition_ = position; changed_ = true; }
    void SetEditUnitByteCount(uint32_t count) { editUnitByteCount_ = count; changed_ = true; }
    void SetIndexSID(uint32_t sid) { indexSID_ = sid; changed_ = true; }
    void SetBodySID(uint32_t sid) { bodySID_ = sid; changed_ = true; }
    void MarkChanged() { changed_ = true; }

    uint64_t GetIndexEditRate() const { return editRate_; }
    uint64_t GetIndexStartPosition() const { return startPosition_; }
    uint64_t GetIndexDuration() const { return duration_; }
    uint32_t GetEditUnitByteCount() const { return editUnitByteCount_; }
    uint32_t GetIndexSID() const { return indexSID_; }
    uint32_t GetBodySID() const { return bodySID_; }
    uint8_t GetSliceCount() const { return sliceCount_; }
    bool IsChanged() const { return changed_; }
    CDeltaEntryArray* GetDeltaEntryArray() { return deltas_.get(); }
    CIndexEntryArray* GetIndexEntryArray() { return entries_.get(); }
    const CIndexEntryArray* GetIndexEntryArray() const { return entries_.get(); }

    void CalcValueLength() override;
    // Key + BER length + value, aligned on the KAG.
    uint64_t CalcTotalLength(bool reset) override;
    int Write(CBaseStream* stream) override;

private:
    // Every item after the InstanceUID, in write order; the arrays are only
    // serialised when the writer has a stream.
    void ListItems(LocalItemWriter& items, bool writing) const;
    bool WritesSliceCount() const;

    uint64_t editRate_ = 0;
    uint64_t startPosition_ = 0;
    uint64_t duration_ = 0;
    uint32_t editUnitByteCount_ = 0;
    uint32_t indexSID_ = 0;
    uint32_t bodySID_ = 0;
    uint8_t sliceCount_ = 0;
    std::unique_ptr<CDeltaEntryArray> deltas_;
    std::unique_ptr<CIndexEntryArray> entries_;
    bool changed_ = true;
};

#endif
