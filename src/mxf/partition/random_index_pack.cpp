/*
 * Gathers partition entries and writes them with the pack's total length at the end.
 * CalcTotalLength must run after the last AddEntry and before Write, which does not recalculate.
 */
#include "mxf/partition/random_index_pack.h"

#include "common/base_stream.h"

CRandomIndexPack::CRandomIndexPack(const uint8_t* key, CKLVObject* owner) : CKLVObject(key, owner) {}

void CRandomIndexPack::AddEntry(uint32_t bodySID, uint64_t byteOffset)
{
    entries_.push_back(Entry{bodySID, byteOffset});
}

void CRandomIndexPack::CalcValueLength()
{
    // Two entries give 2 * 12 + 4 = 28.
    valueLength_ = 12 * static_cast<uint64_t>(entries_.size()) + 4;
}

uint64_t CRandomIndexPack::CalcTotalLength(bool)
{
    CalcValueLength();
    // The total is not aligned on the KAG and Write adds no fill.
    totalLength_ = kKLVKeyLength + settings_.ber_length_size + valueLength_;
    overallLength_ = totalLength_;
    return totalLength_;
}

int CRandomIndexPack::Write(CBaseStream* stream)
{
    int result = CKLVObject::Write(stream);
    for (const Entry& e : entries_) {
        if (result < 0)
            return result;
        result = stream->WriteU32BE(e.body_sid);
        if (result >= 0)
            result = stream->WriteU64BE(e.byte_offset);
    }
    if (result < 0)
        return result;
    return stream->WriteU32BE(static_cast<uint32_t>(overallLength_));
}
