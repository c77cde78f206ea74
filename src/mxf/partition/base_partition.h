// A partition: its pack, then (header partition) the header metadata, then
// its index table segments, written in that order. The file writers open,
// fill, write and finally rewrite partitions in place; a rewrite keeps the
// partition's first-written length so that it never runs into what follows.
#ifndef QD_MXF_PARTITION_BASE_PARTITION_H
#define QD_MXF_PARTITION_BASE_PARTITION_H

#include <cstdint>
#include <vector>

#include "mxf/klv/klv_container.h"
#include "mxf/partition/partition_pack.h"

class CIndexTable;

class CBasePartition : public CKLVObjectsContainer {
public:
    ~CBasePartition() override;

    // The partition's and the pack's offset (ThisPartition).
    void SetOffset(uint64_t offset) override;
    // Measures every child; the byte counts follow on the next write.
    uint64_t CalcTotalLength(bool reset) override;
    // Gives the pack its byte counts (unless a writer pinned them), then
    // writes every child. The first write fixes the partition's length: a
    // later write (the in-place rewrite) that measures shorter ends with KLV
    // fill up to that length, one that measures longer, or shorter by less
    // than a fill item, writes nothing and gives MUX_E_BAD_VALUE.
    int Write(CBaseStream* stream) override;

    // Measures the partition and gives the pack its byte counts (those a
    // writer pinned stay), for a writer that writes the pack on its own.
    void UpdateByteCounts();

    CPartitionPack* GetPack() const { return pack_; }
    // The header metadata of a header partition; null in other partitions.
    CKLVObject* GetHeaderMetadataObject() const { return headerMetadata_; }
    void SetPackKey(const uint8_t* key) { pack_->SetKey(key); }
    void SetStatus(uint8_t status) { pack_->SetStatus(status); }
    void SetPreviousPartition(uint64_t offset) { pack_->SetPreviousPartition(offset); }
    void SetFooterPartition(uint64_t offset) { pack_->SetFooterPartition(offset); }
    void SetHeaderByteCount(uint64_t count) { pack_->SetHeaderByteCount(count); }
    void SetIndexByteCount(uint64_t count) { pack_->SetIndexByteCount(count); }
    void SetIndexSID(uint32_t sid) { pack_->SetIndexSID(sid); }
    uint32_t GetIndexSID() const { return pack_->GetIndexSID(); }
    void SetBodySID(uint32_t sid) { pack_->SetBodySID(sid); }
    uint32_t GetBodySID() const { return pack_->GetBodySID(); }
    void SetBodyOffset(uint64_t offset) { pack_->SetBodyOffset(offset); }
    void SetIndexedBodySID(uint32_t sid) { indexedBodySID_ = sid; }
    uint32_t GetIndexedBodySID() const { return indexedBodySID_; }
    // Segment i; nothing for a segment number past the last.
    void SetIndexStartPosition(uint32_t segment, uint64_t position);
    void SetIndexDuration(uint32_t segment, uint64_t duration);
    void SetEditUnitByteCount(uint32_t segment, uint32_t count);
    // Adds the label to the pack and, in a header partition, to the preface.
    // 1 when the pack already listed it.
    virtual int AddEssenceContainer(const uint8_t* label);
    int ReplaceEssenceContainer(const uint8_t* oldLabel, const uint8_t* newLabel)
    {
        return pack_->ReplaceEssenceContainer(oldLabel, newLabel);
    }

    // A new segment with the partition's edit rate and the given SIDs (the
    // pack takes the IndexSID). 0, or MUX_E_NO_MEMORY.
    int AddIndexTable(uint32_t indexSID, uint32_t bodySID);
    // A segment continuing the last one. MUX_E_BAD_PARAMETER without a
    // segment, MUX_E_NO_MEMORY.
    int AddIndexTableCopy();
    // Takes the segment over and places it, as child and as segment, right
    // after the segment `after` (an index into the segments).
    // MUX_E_BAD_PARAMETER for null or a missing segment, MUX_E_NO_MEMORY.
    int InsertIndexTableAfter(CIndexTable* table, uint32_t after);
    CIndexTable* GetFirstIndexTable() const { return segments_.empty() ? nullptr : segments_.front(); }
    CIndexTable* GetLastIndexTable() const { return segments_.empty() ? nullptr : segments_.back(); }
    CIndexTable* GetIndexTable(uint32_t i) const { return i < segments_.size() ? segments_[i] : nullptr; }
    uint32_t GetIndexTableCount() const { return static_cast<uint32_t>(segments_.size()); }
    // Sum of the segments' total lengths, measured now.
    uint64_t GetIndexTablesSize();
    // The rate (numerator in the low 32 bits) goes to the header metadata
    // and every segment, and to segments added later.
    virtual void SetEditRate(uint64_t packedRate);
    uint64_t GetEditRate() const { return editRate_; }
    // Segments without index entries leave the partition; the others take
    // their entry count as duration. Stops at a segment without an entry
    // array.
    void FinalizeIndexTables();

    void SetReservedIndexSize(uint32_t size) { reservedIndexSize_ = size; }
    uint32_t GetReservedIndexSize() const { return reservedIndexSize_; }
    void SetStoredEditUnitByteCount(uint32_t count) { storedEditUnitByteCount_ = count; }
    uint32_t GetStoredEditUnitByteCount() const { return storedEditUnitByteCount_; }
    void SetWritten(bool written) { written_ = written; }
    bool IsWritten() const { return written_; }
    // Bytes of the first write; 0 before it.
    uint64_t GetFirstWrittenLength() const { return firstWrittenLength_; }
    // Counts fill that the writer placed after the first write as part of
    // it, so that a rewrite may grow into that room (the partition pads
    // itself up to the first length).
    void SetFirstWrittenLength(uint64_t length) { firstWrittenLength_ = length; }
    // A partition whose writer pads it with a fill of its own to a fixed
    // total no longer pads itself up to its first-written length.
    void ForgetFirstWrittenLength() { firstWrittenLength_ = 0; }

protected:
    // A keyless container named name whose first child is a pack with the
    // pack key.
    CBasePartition(CKLVObject* owner, const char* name, const uint8_t* packKey);

    CPartitionPack* pack_ = nullptr;
    CKLVObject* headerMetadata_ = nullptr;

private:
    // Links a new segment as the last child and segment; MUX_E_NO_MEMORY
    // for null or when memory runs out (the segment is destroyed then).
    int LinkSegment(CIndexTable* table);
    // HeaderByteCount and IndexByteCount from the children as measured; pad
    // bytes of fill at the end count with the index segments, else with the
    // header metadata.
    void SetByteCounts(uint64_t pad);

    std::vector<CIndexTable*> segments_;
    uint64_t editRate_ = 0;
    uint32_t indexedBodySID_ = 0;
    uint32_t reservedIndexSize_ = 0;
    uint32_t storedEditUnitByteCount_ = 0;
    bool written_ = false;
    uint64_t firstWrittenLength_ = 0;
};

// A body partition: a pack with the body key and BodySID 2. The footer
// partition is a body partition whose pack takes the footer key.
class CBodyPartition : public CBasePartition {
public:
    explicit CBodyPartition(CKLVObject* owner);
};

#endif
