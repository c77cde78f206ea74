// One essence element of a content package: the generic-container element
// key, a BER length and the payload bytes, padded with KLV fill to the item
// grid of its kind.
#ifndef QD_MXF_PARTITION_DATA_ITEM_H
#define QD_MXF_PARTITION_DATA_ITEM_H

#include <cstdint>

#include "common/owned_bytes.h"
#include "mxf/klv/klv_object.h"

struct mux_data_block;

class CDataItem : public CKLVObject {
public:
    // Takes the block's bytes over (the block is left without data); size is
    // the value length.
    CDataItem(const uint8_t* key, mux_data_block* block, uint32_t size, uint32_t essenceKind,
              uint32_t trackNumber, uint32_t slice, CKLVObject* owner);
    ~CDataItem() override;

    // Releases the old payload and borrows data (the caller keeps it);
    // replaces the key. Returns 0.
    int SetPayload(const uint8_t* key, const uint8_t* data, uint32_t size);

    // The base rule, then an eight-byte BER length for a value of 16 MiB or
    // more.
    void SetSettings(const mxf_layout_settings* settings) override;
    // Key + BER length + value, aligned on the item grid of the key.
    uint64_t CalcTotalLength(bool reset) override;
    // Key, length, payload and fill; the first negative result is returned.
    int Write(CBaseStream* stream) override;

    uint32_t GetEssenceKind() const { return essenceKind_; }
    uint32_t GetTrackNumber() const { return trackNumber_; }
    uint32_t GetSlice() const { return slice_; }
    // The index slice the element lies in, once the delta entries are known.
    void SetSlice(uint32_t slice) { slice_ = slice; }
    const uint8_t* GetPayload() const { return payload_.get(); }

private:
    void UseLongBERWhenNeeded();
    uint32_t AlignmentGrid() const;

    OwnedBytes payload_ = MakeEmptyBytes();
    uint32_t essenceKind_;
    uint32_t trackNumber_;
    uint32_t slice_;
};

#endif
