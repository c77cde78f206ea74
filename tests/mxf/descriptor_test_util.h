// Helpers of the descriptor tests: big-endian value bytes and local items
// spelled out by hand, writing a set into a buffer, and reading a written
// set back into its items.
#ifndef QD_TESTS_MXF_DESCRIPTOR_TEST_UTIL_H
#define QD_TESTS_MXF_DESCRIPTOR_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/base_stream.h"
#include "mxf/klv/identifier.h"
#include "mxf/klv/klv_object.h"
#include "object_bytes.h"

namespace desc_test {

using mxftest::Bytes;
using mxftest::Concat;
using mxftest::Of;

inline Bytes BE(uint64_t value, int bytes)
{
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}
inline Bytes B1(uint64_t v) { return BE(v, 1); }
inline Bytes B2(uint64_t v) { return BE(v, 2); }
inline Bytes B4(uint64_t v) { return BE(v, 4); }
inline Bytes B8(uint64_t v) { return BE(v, 8); }
// A rational: numerator, then denominator.
inline Bytes Ratio(uint32_t num, uint32_t den)
{
    return Concat({B4(num), B4(den)});
}

// Tag, two-byte length, value.
inline Bytes Item(uint16_t tag, const Bytes& value)
{
    return Concat({B2(tag), B2(value.size()), value});
}

inline uint64_t Packed(uint32_t num, uint32_t den)
{
    return num | (static_cast<uint64_t>(den) << 32);
}

inline const uint8_t kUid[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x46, 0xA7,
                                 0x98, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

// Gives obj the UID kUid with its last byte replaced by tail.
inline void FixUid(CKLVObject& obj, uint8_t tail = 0xAF)
{
    MXF_UUID uid(kUid);
    uid.SetByte(15, tail);
    obj.SetInstanceUID(&uid);
}

// A whole set as the standard lays it out with 4-byte BER lengths: key,
// 83 and a 3-byte value length, the InstanceUID item, then the items.
inline Bytes Set(const uint8_t* key, const uint8_t* uid, const Bytes& items)
{
    const uint64_t length = 20 + items.size();
    return Concat({Of(key, 16), {0x83}, BE(length, 3), {0x3C, 0x0A, 0x00, 0x10}, Of(uid, 16), items});
}

// Writes obj into a buffer of capacity bytes (its total length when 0) and
// returns the result; out receives the bytes written.
inline int WriteObject(CKLVObject& obj, Bytes* out, uint64_t capacity = 0)
{
    if (capacity == 0)
        capacity = obj.CalcTotalLength(true);
    CBaseStream stream;
    stream.AllocateWriteBuffer(capacity);
    const int result = obj.Write(&stream);
    const uint32_t written = stream.GetWritePosition();
    OwnedBytes buffer = stream.DetachBuffer();
    out->assign(buffer.get(), buffer.get() + written);
    return result;
}

// A bare JPEG XS codestream up to its component table, closed with EOC:
// SOC, CAP, the 26-byte picture header and CDT with three components.
inline Bytes JPEGXSCodestream(uint16_t width, uint16_t height, uint8_t colourTransform)
{
    Bytes b = {0xFF, 0x10, 0xFF, 0x50, 0x00, 0x02, 0xFF, 0x12, 0x00, 0x1A};
    const Bytes pih = Concat({B4(64), B2(0x1500), B2(0x2010), B2(width), B2(height), B2(0), B2(16),
                              {3, 4, 8, 20, 0x84, colourTransform, 0x52, 0x40}});
    b = Concat({b, pih, {0xFF, 0x13, 0x00, 0x08, 10, 0x11, 10, 0x22, 10, 0x22}});
    b.resize(62, 0x00);
    return Concat({b, {0xFF, 0x11}});
}

struct ParsedItem {
    uint16_t tag;
    Bytes value;
};

// The items of the first set in bytes after its InstanceUID; a set whose
// items overrun its length adds a test failure.
inline std::vector<ParsedItem> ParseItems(const Bytes& bytes)
{
    std::vector<ParsedItem> items;
    if (bytes.size() < 20) {
        ADD_FAILURE() << "set shorter than key and length";
        return items;
    }
    const size_t length = (size_t{bytes[17]} << 16) | (size_t{bytes[18]} << 8) | bytes[19];
    const size_t end = 20 + length;
    if (end > bytes.size()) {
        ADD_FAILURE() << "value length " << length << " beyond the bytes";
        return items;
    }
    size_t at = 20;
    while (at + 4 <= end) {
        const uint16_t tag = static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
        const size_t n = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (at + 4 + n > end) {
            ADD_FAILURE() << "item " << std::hex << tag << " overruns the set";
            return items;
        }
        if (tag != 0x3C0A)
            items.push_back({tag, Bytes(bytes.begin() + at + 4, bytes.begin() + at + 4 + n)});
        at += 4 + n;
    }
    EXPECT_EQ(at, end) << "stray bytes at the end of the set";
    return items;
}

inline std::vector<uint16_t> Tags(const std::vector<ParsedItem>& items)
{
    std::vector<uint16_t> tags;
    for (const ParsedItem& item : items)
        tags.push_back(item.tag);
    return tags;
}

// The value of the item with tag; an empty vector and a failure when absent.
inline Bytes ValueOf(const std::vector<ParsedItem>& items, uint16_t tag)
{
    for (const ParsedItem& item : items)
        if (item.tag == tag)
            return item.value;
    ADD_FAILURE() << "no item " << std::hex << tag;
    return {};
}

}  // namespace desc_test

#endif
