// Writes or measures the items of a local set: a two-byte tag, a two-byte
// big-endian length and the value, most significant byte first.
//
// A set lists its items once, into a writer: with a stream the writer writes
// them, without one it only counts their bytes, so that the value length and
// the bytes written come from the same list. The first negative result is
// kept and every later item is skipped.
#ifndef QD_MXF_KLV_LOCAL_ITEM_WRITER_H
#define QD_MXF_KLV_LOCAL_ITEM_WRITER_H

#include <cstdint>
#include <vector>

#include "mxf/klv/identifier.h"

class CBaseStream;
class ULBatch;

// Bytes of a local item header (tag and length).
inline constexpr uint64_t kLocalItemHeaderLength = 4;

class LocalItemWriter {
public:
    // Null stream: measure only.
    explicit LocalItemWriter(CBaseStream* stream) : stream_(stream) {}

    // A value longer than 65,535 bytes cannot be a local item: the result
    // becomes MUX_E_BAD_VALUE.
    LocalItemWriter& Bytes(uint16_t tag, const void* value, uint64_t length);
    LocalItemWriter& U8(uint16_t tag, uint8_t value);
    LocalItemWriter& U16(uint16_t tag, uint16_t value);
    LocalItemWriter& U32(uint16_t tag, uint32_t value);
    LocalItemWriter& U64(uint16_t tag, uint64_t value);
    LocalItemWriter& I32(uint16_t tag, int32_t value) { return U32(tag, static_cast<uint32_t>(value)); }
    LocalItemWriter& I64(uint16_t tag, int64_t value) { return U64(tag, static_cast<uint64_t>(value)); }
    // A rational packed as numerator (low 32 bits) and denominator (high 32
    // bits), written numerator first.
    LocalItemWriter& Rational(uint16_t tag, uint64_t packed);
    // 16 bytes; zeros for null.
    LocalItemWriter& Label(uint16_t tag, const uint8_t* label);
    template <uint32_t N>
    LocalItemWriter& Id(uint16_t tag, const Identifier<N>& id)
    {
        return Bytes(tag, id.Data(), N);
    }
    // Count, element size and the elements.
    LocalItemWriter& Batch(uint16_t tag, const ULBatch& batch);
    // UTF-16BE text as it is held.
    LocalItemWriter& Text(uint16_t tag, const std::vector<uint8_t>& utf16)
    {
        return Bytes(tag, utf16.data(), utf16.size());
    }

    // Bytes of all items listed so far (written or measured).
    uint64_t Length() const { return length_; }
    // 0, or the first negative result.
    int Result() const { return result_; }

private:
    bool Header(uint16_t tag, uint64_t length);
    // An unsigned value, most significant byte first.
    template <typename T>
    LocalItemWriter& Number(uint16_t tag, T value);

    CBaseStream* stream_;
    uint64_t length_ = 0;
    int result_ = 0;
};

#endif
