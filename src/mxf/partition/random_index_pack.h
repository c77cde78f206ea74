// The random index pack that closes a file: for every partition its BodySID
// and the byte offset of its partition pack, then the pack's own length, so
// that a reader finds every partition from the end of the file.
#ifndef QD_MXF_PARTITION_RANDOM_INDEX_PACK_H
#define QD_MXF_PARTITION_RANDOM_INDEX_PACK_H

#include <cstdint>
#include <vector>

#include "mxf/klv/klv_object.h"

class CRandomIndexPack : public CKLVObject {
public:
    struct Entry {
        uint32_t body_sid;
        uint64_t byte_offset;
    };

    CRandomIndexPack(const uint8_t* key, CKLVObject* owner);

    // Entries are written in the order they were added.
    void AddEntry(uint32_t bodySID, uint64_t byteOffset);
    const std::vector<Entry>& GetEntries() const { return entries_; }

    // 12 bytes per entry and the 4-byte overall length.
    void CalcValueLength() override;
    // Key + BER length + value; the overall length takes the same value.
    uint64_t CalcTotalLength(bool reset) override;
    // The Length field repeats the total of the last CalcTotalLength.
    int Write(CBaseStream* stream) override;

private:
    std::vector<Entry> entries_;
    uint64_t overallLength_ = 0;
};

#endif
