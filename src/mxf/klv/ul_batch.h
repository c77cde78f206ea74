// An MXF batch of 16-byte elements (labels, or instance UIDs of referenced
// sets): a big-endian u32 element count, a u32 element size of 16, then the
// elements.
#ifndef QD_MXF_KLV_UL_BATCH_H
#define QD_MXF_KLV_UL_BATCH_H

#include <cstdint>
#include <vector>

#include "mxf/klv/identifier.h"

class CBaseStream;

class ULBatch {
public:
    ULBatch() = default;
    virtual ~ULBatch() = default;

    // Inserts a copy of the 16 bytes (zeros for null) at the front or back.
    // The first element sets the element size to 16.
    void Add(const uint8_t* label, bool atFront = false);
    // Removes every element; the count becomes 0, the element size stays.
    void Clear();

    uint32_t GetCount() const { return static_cast<uint32_t>(elements_.size()); }
    UL* GetElement(uint32_t index) { return index < elements_.size() ? &elements_[index] : nullptr; }
    const UL* GetElement(uint32_t index) const
    {
        return index < elements_.size() ? &elements_[index] : nullptr;
    }
    bool Contains(const uint8_t* label) const;
    // The 8 header bytes as they are written.
    const Identifier<8>& GetHeader() const { return header_; }

    // Bytes written: 8 + 16 x count.
    uint64_t GetLength() const { return 8 + 16 * static_cast<uint64_t>(elements_.size()); }
    // Header and elements; the first negative stream result is returned.
    int Write(CBaseStream* stream) const;

private:
    void StoreCount();

    Identifier<8> header_;
    std::vector<UL> elements_;
};

#endif
