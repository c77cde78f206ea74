// The partition pack that opens every partition of a file: where the
// partition lies, the previous and the footer partition, how many bytes of
// header metadata and index segments follow it, which body stream it
// carries, the operational pattern and the essence containers of the file.
#ifndef QD_MXF_PARTITION_PARTITION_PACK_H
#define QD_MXF_PARTITION_PARTITION_PACK_H

#include <cstdint>

#include "mxf/klv/klv_object.h"
#include "mxf/klv/ul_batch.h"

// Byte 14 of a partition pack key.
enum PartitionStatus : uint8_t {
    kPartitionOpenIncomplete = 1,
    kPartitionClosedIncomplete = 2,
    kPartitionOpenComplete = 3,
    kPartitionClosedComplete = 4,
};
inline constexpr uint32_t kPartitionStatusByte = 14;

// Value bytes of a pack without essence container labels.
inline constexpr uint64_t kPartitionPackFixedLength = 88;

class CPartitionPack : public CKLVObject {
public:
    // Version 1.3, every count, offset and SID 0, no essence containers.
    CPartitionPack(const uint8_t* key, CKLVObject* owner);

    // Also sets ThisPartition.
    void SetOffset(uint64_t offset) override;
    // Minor version 2 for profile indices 2, 3, 4, 19 and 20.
    void SetSettings(const mxf_layout_settings* settings) override;

    void SetPreviousPartition(uint64_t offset) { previousPartition_ = offset; }
    void SetFooterPartition(uint64_t offset) { footerPartition_ = offset; }
    // A byte count set here is pinned: the owning partition no longer
    // computes it when it writes.
    void SetHeaderByteCount(uint64_t count) { headerByteCount_ = count; headerPinned_ = true; }
    void SetIndexByteCount(uint64_t count) { indexByteCount_ = count; indexPinned_ = true; }
    // Counts computed by the owning partition; pinned counts stay.
    void UpdateByteCounts(uint64_t headerBytes, uint64_t indexBytes);
    void SetIndexSID(uint32_t sid) { indexSID_ = sid; }
    void SetBodyOffset(uint64_t offset) { bodyOffset_ = offset; }
    void SetBodySID(uint32_t sid) { bodySID_ = sid; }
    void SetMajorVersion(uint16_t v) { majorVersion_ = v; }
    void SetMinorVersion(uint16_t v) { minorVersion_ = v; }
    // 1 without change when the label is already listed, else 0.
    int AddEssenceContainer(const uint8_t* label);
    // Every element equal to oldLabel takes newLabel's bytes; the number of
    // elements, or 0 when oldLabel is not listed.
    int ReplaceEssenceContainer(const uint8_t* oldLabel, const uint8_t* newLabel);
    // Byte 14 of the key.
    void SetStatus(uint8_t status);

    uint64_t GetThisPartition() const { return thisPartition_; }
    uint64_t GetPreviousPartition() const { return previousPartition_; }
    uint64_t GetFooterPartition() const { return footerPartition_; }
    uint64_t GetHeaderByteCount() const { return headerByteCount_; }
    uint64_t GetIndexByteCount() const { return indexByteCount_; }
    uint32_t GetIndexSID() const { return indexSID_; }
    uint64_t GetBodyOffset() const { return bodyOffset_; }
    uint32_t GetBodySID() const { return bodySID_; }
    uint16_t GetMajorVersion() const { return majorVersion_; }
    uint16_t GetMinorVersion() const { return minorVersion_; }
    const ULBatch& GetEssenceContainers() const { return essenceContainers_; }

    // 88 + 16 per essence container.
    void CalcValueLength() override;
    // Key + BER length + value, aligned on the KAG.
    uint64_t CalcTotalLength(bool reset) override;
    // Key, length, the fields, then fill up to the KAG.
    int Write(CBaseStream* stream) override;

private:
    uint16_t majorVersion_ = 1;
    uint16_t minorVersion_ = 3;
    uint64_t thisPartition_ = 0;
    uint64_t previousPartition_ = 0;
    uint64_t footerPartition_ = 0;
    uint64_t headerByteCount_ = 0;
    uint64_t indexByteCount_ = 0;
    uint32_t indexSID_ = 0;
    uint64_t bodyOffset_ = 0;
    uint32_t bodySID_ = 0;
    bool headerPinned_ = false;
    bool indexPinned_ = false;
    ULBatch essenceContainers_;
};

#endif
