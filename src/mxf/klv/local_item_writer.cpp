/*
 * Encodes local set items, or just adds up their size when there is no stream. The typed methods
 * turn their value into big-endian bytes and go through Bytes, while Batch lets the batch write
 * itself; both paths pass Header, which does the counting, the range check and the stop after an
 * error.
 */
#include "mxf/klv/local_item_writer.h"

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "mxf/klv/ul_batch.h"

namespace {

template <typename T>
void StoreBE(uint8_t* out, T value)
{
    // The highest byte goes first: 0x1234 as a uint16_t is shifted by 8, then 0, giving 12 34.
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (sizeof(T) - 1 - i)));
}

}  // namespace

template <typename T>
LocalItemWriter& LocalItemWriter::Number(uint16_t tag, T value)
{
    uint8_t bytes[sizeof(T)];
    StoreBE(bytes, value);
    return Bytes(tag, bytes, sizeof(T));
}

bool LocalItemWriter::Header(uint16_t tag, uint64_t length)
{
    if (result_ < 0)
        return false;
    // The local length field has 16 bits. A batch therefore holds at most 4095 elements (8 + 16 x
    // 4095 = 65528); 4096 would need 65544.
    if (length > 0xFFFF) {
        result_ = MUX_E_BAD_VALUE;
        return false;
    }
    // Counting comes before the stream test so that measuring and writing reach the same length.
    // False below then tells the caller to write no value.
    length_ += kLocalItemHeaderLength + length;
    if (!stream_)
        return false;
    uint8_t header[4];
    StoreBE<uint16_t>(header, tag);
    StoreBE<uint16_t>(header + 2, static_cast<uint16_t>(length));
    result_ = stream_->WriteBytes(header, sizeof(header));
    return result_ >= 0;
}

LocalItemWriter& LocalItemWriter::Bytes(uint16_t tag, const void* value, uint64_t length)
{
    if (Header(tag, length) && length > 0)
        result_ = stream_->WriteBytes(value, length);
    return *this;
}

LocalItemWriter& LocalItemWriter::U8(uint16_t tag, uint8_t value)
{
    return Bytes(tag, &value, 1);
}

LocalItemWriter& LocalItemWriter::U16(uint16_t tag, uint16_t value)
{
    return Number(tag, value);
}

LocalItemWriter& LocalItemWriter::U32(uint16_t tag, uint32_t value)
{
    return Number(tag, value);
}

LocalItemWriter& LocalItemWriter::U64(uint16_t tag, uint64_t value)
{
    return Number(tag, value);
}

LocalItemWriter& LocalItemWriter::Rational(uint16_t tag, uint64_t packed)
{
    uint8_t bytes[8];
    // 25/1 is packed as 25 in the low half and 1 in the high half, and comes out as 00 00 00 19 00
    // 00 00 01.
    StoreBE(bytes, static_cast<uint32_t>(packed));
    StoreBE(bytes + 4, static_cast<uint32_t>(packed >> 32));
    return Bytes(tag, bytes, sizeof(bytes));
}

LocalItemWriter& LocalItemWriter::Label(uint16_t tag, const uint8_t* label)
{
    static const uint8_t kZero[16] = {};
    return Bytes(tag, label ? label : kZero, 16);
}

LocalItemWriter& LocalItemWriter::Batch(uint16_t tag, const ULBatch& batch)
{
    if (Header(tag, batch.GetLength()))
        result_ = batch.Write(stream_);
    return *this;
}
