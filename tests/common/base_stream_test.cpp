/*
 * Exercises CBaseStream as a bounded big-endian writer and as a reader over a memory copy, a file
 * or a caller's source. Write cases fill a buffer of fixed capacity, then compare the result code,
 * the byte position and the detached bytes. Read cases attach data and follow the position through
 * bit, integer, fixed-point, positioned and skipping reads. A stream carries bit state between
 * calls, so the order of calls within a case matters. Failures show as -28 for writes without
 * room, -90 for reads past the end, -29 for a failed allocation and -30 for null arguments.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/base_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the buffer out of the stream, so the stream cannot be written afterwards. The buffer does
// not tell its length, so the caller passes the capacity it allocated; bytes that were not written
// are compared too and must be zero.
Bytes Contents(CBaseStream& s, uint64_t capacity)
{
    OwnedBytes out = s.DetachBuffer();
    return Bytes(out.get(), out.get() + capacity);
}

// One write scenario: ops runs on a fresh stream of the given capacity, and expected spells out
// the whole capacity, not just the written part.
struct WriteCase {
    const char* name;
    uint64_t capacity;
    std::function<int32_t(CBaseStream&)> ops;  // result of the last call
    int32_t result;
    uint32_t write_position;
    Bytes expected;
};

TEST(BaseStreamWrite, LayoutsAndBounds)
{
    const std::vector<WriteCase> cases = {
        {"12 then 4 bits", 2,
         [](CBaseStream& s) {
             EXPECT_EQ(s.WriteBits(12, 0xABC), 0);
             // The position counts completed bytes. Twelve bits give AB and the upper half of the
             // next byte, so it stays at 1 until the last four bits turn C_ into C5.
             EXPECT_EQ(s.GetWritePosition(), 1u);
             return s.WriteBits(4, 0x5);
         },
         0, 2, {0xAB, 0xC5}},
        {"fixed 8.8", 2, [](CBaseStream& s) { return s.WriteFixed8_8(2.25f); }, 0, 2, {0x02, 0x40}},
        {"fixed 16.16", 4, [](CBaseStream& s) { return s.WriteFixed16_16(1.5f); }, 0, 4,
         {0x00, 0x01, 0x80, 0x00}},
        {"integers big-endian", 18,
         [](CBaseStream& s) {
             EXPECT_EQ(s.WriteU8(0x11), 0);
             EXPECT_EQ(s.WriteU16BE(0x2233), 0);
             // A 24-bit write drops the top byte of its argument: 0xFF445566 is stored as 44 55
             // 66.
             EXPECT_EQ(s.WriteU24BE(0xFF445566), 0);
             EXPECT_EQ(s.WriteU32(0x778899AA), 0);
             return s.WriteU64BE(0x0102030405060708ull);
         },
         0, 18, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"null source writes zeros after data", 6,
         [](CBaseStream& s) {
             EXPECT_EQ(s.WriteU16BE(0xFFFF), 0);
             return s.WriteBytes(nullptr, 4);
         },
         0, 6, {0xFF, 0xFF, 0, 0, 0, 0}},
        {"exact capacity then one byte more", 4,
         [](CBaseStream& s) {
             EXPECT_EQ(s.WriteU32BE(0xDEADBEEF), 0);
             return s.WriteU8(1);
         },
         -28, 4, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"wide write that does not fit writes nothing", 3,
         [](CBaseStream& s) {
             // Two bytes are left and three are needed. The write is refused as a whole, so the
             // position stays 1 and the tail stays zero.
             EXPECT_EQ(s.WriteU8(0x7E), 0);
             return s.WriteU24BE(0x123456);
         },
         -28, 1, {0x7E, 0, 0}},
        {"bit past the last byte", 1,
         [](CBaseStream& s) {
             EXPECT_EQ(s.WriteBits(8, 0xA5), 0);
             return s.WriteBit(1);
         },
         -28, 1, {0xA5}},
        {"bits that do not fit write nothing", 1,
         [](CBaseStream& s) {
             EXPECT_EQ(s.WriteBits(4, 0xF), 0);
             // Four bits are free and five are asked for. The refusal must not use up the free
             // bits, since the next write of four still has to fit and complete F3.
             EXPECT_EQ(s.WriteBits(5, 0x1F), -28);
             return s.WriteBits(4, 0x3);
         },
         0, 1, {0xF3}},
        {"more than 32 bits lead with zeros", 5,
         [](CBaseStream& s) { return s.WriteBits(40, 0x89ABCDEF); }, 0, 5,
         {0x00, 0x89, 0xAB, 0xCD, 0xEF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseStream s;
        ASSERT_EQ(s.AllocateWriteBuffer(c.capacity), 0);
        EXPECT_EQ(c.ops(s), c.result);
        // The position is checked before Contents, which detaches the buffer.
        EXPECT_EQ(s.GetWritePosition(), c.write_position);
        EXPECT_EQ(Contents(s, c.capacity), c.expected);
    }
}

TEST(BaseStreamWrite, WithoutBufferEveryWriteFails)
{
    CBaseStream s;
    EXPECT_EQ(s.WriteU8(1), -28);
    EXPECT_EQ(s.WriteBit(1), -28);
    EXPECT_EQ(s.WriteBits(3, 1), -28);

    ASSERT_EQ(s.AllocateWriteBuffer(2), 0);
    ASSERT_EQ(s.WriteU8(0x42), 0);
    OwnedBytes out = s.DetachBuffer();
    ASSERT_NE(out.get(), nullptr);
    EXPECT_EQ(out[0], 0x42);
    // Detaching hands the memory to the caller, so byte and bit writes fail again as they did
    // before the allocation.
    EXPECT_EQ(s.WriteBytes("x", 1), -28);
    EXPECT_EQ(s.WriteBit(0), -28);

    // A buffer that cannot be had is reported and leaves no buffer behind.
    EXPECT_EQ(s.AllocateWriteBuffer(UINT64_MAX), -29);
    EXPECT_EQ(s.WriteU8(1), -28);
    EXPECT_EQ(s.GetWritePosition(), 0u);
}

TEST(BaseStreamWrite, ResetReleasesAndZeroes)
{
    CBaseStream s;
    ASSERT_EQ(s.AllocateWriteBuffer(8), 0);
    ASSERT_EQ(s.WriteU32BE(1), 0);
    s.Reset();
    EXPECT_EQ(s.GetWritePosition(), 0u);
    EXPECT_EQ(s.GetRemaining(), 0u);
    EXPECT_EQ(s.WriteU8(1), -28);
    EXPECT_EQ(s.DetachBuffer().get(), nullptr);
}

TEST(BaseStreamRead, BitsMostSignificantFirst)
{
    CBaseStream s;
    const uint8_t data[] = {0xB4, 0x80};
    ASSERT_EQ(s.AttachCopy(data, sizeof data), 0);
    // These are the bits of B4 (1011 0100) followed by the top bit of 80. After nine bits one
    // whole byte is consumed, hence position 1.
    const uint8_t expected[] = {1, 0, 1, 1, 0, 1, 0, 0, 1};
    for (uint8_t want : expected) {
        uint8_t bit = 9;
        ASSERT_EQ(s.ReadBit(&bit), 0);
        EXPECT_EQ(bit, want);
    }
    EXPECT_EQ(s.GetReadPosition(), 1u);

    const uint8_t more[] = {0xB4, 0x5A, 0x00};
    // The stream still stands one bit into its second byte here. Attaching has to drop that state,
    // or the next read would not start at the top of B4: 101 is 5 and 10100 is 0x14.
    ASSERT_EQ(s.AttachCopy(more, sizeof more), 0);
    uint32_t v = 0;
    ASSERT_EQ(s.ReadBits(3, &v), 0);
    EXPECT_EQ(v, 5u);
    ASSERT_EQ(s.ReadBits(5, &v), 0);
    EXPECT_EQ(v, 0x14u);
    EXPECT_EQ(s.GetReadPosition(), 1u);
    EXPECT_EQ(s.GetRemaining(), 2u);
    ASSERT_EQ(s.ReadBits(8, &v), 0);
    EXPECT_EQ(v, 0x5Au);
    ASSERT_EQ(s.ReadBits(6, &v), 0);
    EXPECT_EQ(v, 0u);
}

// A bit read that cannot be met in full consumes nothing, and ReadBits also sets its output to 0.
// In the last case five of eight bits are gone, so asking for four fails although three remain.
TEST(BaseStreamRead, TruncatedBitReadsFail)
{
    const uint8_t one[] = {0xFF};
    struct Case {
        const char* name;
        int bits_first;  // bits read one by one before the failing call
        int read_bits;   // 0: the failing call is ReadBit
    } const cases[] = {
        {"ninth single bit", 8, 0},
        {"bits after the last byte", 8, 3},
        {"more bits than the data holds", 0, 9},
        {"crossing the end", 5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBaseStream s;
        ASSERT_EQ(s.AttachCopy(one, 1), 0);
        for (int i = 0; i < c.bits_first; ++i) {
            uint8_t bit = 0;
            ASSERT_EQ(s.ReadBit(&bit), 0);
        }
        uint32_t before = s.GetReadPosition();
        if (c.read_bits == 0) {
            uint8_t bit = 0;
            EXPECT_EQ(s.ReadBit(&bit), -90);
        } else {
            uint32_t v = 7;
            EXPECT_EQ(s.ReadBits(c.read_bits, &v), -90);
            EXPECT_EQ(v, 0u);
        }
        EXPECT_EQ(s.GetReadPosition(), before);
    }
    // A stream with nothing attached and one attached to zero bytes fail alike; a zero length with
    // a valid pointer is accepted.
    CBaseStream empty;
    uint32_t v = 0;
    EXPECT_EQ(empty.ReadBits(1, &v), -90);
    ASSERT_EQ(empty.AttachCopy(one, 0), 0);
    EXPECT_EQ(empty.ReadBits(2, &v), -90);
}

TEST(BaseStreamRead, ValuesAndFixedPoint)
{
    const uint8_t data[] = {0x01, 0x02, 0x03, 0x02, 0x40, 0x00, 0x01, 0x80, 0x00,
                            0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0xAA, 0xBB, 0xCC};
    CBaseStream s;
    ASSERT_EQ(s.AttachCopy(data, sizeof data), 0);
    uint32_t u24 = 0;
    ASSERT_EQ(s.ReadU24BE(&u24), 0);
    EXPECT_EQ(u24, 0x010203u);
    float f = 0;
    // The next bytes are 02 40, and 0x0240 / 256 is 2.25; then 00 01 80 00, and 0x00018000 / 65536
    // is 1.5.
    ASSERT_EQ(s.ReadFixed8_8(&f), 0);
    EXPECT_EQ(f, 2.25f);
    ASSERT_EQ(s.ReadFixed16_16(&f), 0);
    EXPECT_EQ(f, 1.5f);
    uint64_t u64 = 0;
    ASSERT_EQ(s.ReadU64BE(&u64), 0);
    EXPECT_EQ(u64, 0x8182838485868788ull);
    // Three bytes left: a 32-bit read fails and keeps what its first half read.
    uint32_t u32 = 0;
    // The reads above took 3 + 2 + 4 + 8 = 17 bytes. AA BB brings the position to 19, and CC is
    // counted as well although it does not show in the value.
    EXPECT_EQ(s.ReadU32BE(&u32), -90);
    EXPECT_EQ(u32, 0xAABB0000u);
    EXPECT_EQ(s.GetReadPosition(), 20u);  // the parts that did succeed count
}

TEST(BaseStreamRead, PositionedReadsMoveNoCounter)
{
    const uint8_t data[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CBaseStream s;
    ASSERT_EQ(s.AttachCopy(data, sizeof data), 0);
    uint8_t two[2] = {};
    ASSERT_EQ(s.ReadBytes(two, 2, 0), 0);  // offset 0 is sequential
    EXPECT_EQ(two[1], 1);
    ASSERT_EQ(s.ReadBytes(two, 2, 5), 0);
    EXPECT_EQ(two[0], 5);
    EXPECT_EQ(two[1], 6);
    EXPECT_EQ(s.GetReadPosition(), 2u);
    EXPECT_EQ(s.GetRemaining(), 8u);
    EXPECT_EQ(s.ReadBytes(two, 2, 9), -90);
    EXPECT_EQ(s.ReadBytes(two, 1, 10), -90);
    // An offset this large would wrap around if the length were simply added to it, so the bounds
    // check has to hold without that sum.
    EXPECT_EQ(s.ReadBytes(two, 2, UINT64_MAX), -90);
    EXPECT_EQ(s.ReadBytes(two, 1, 9), 0);
    EXPECT_EQ(two[0], 9);
    uint8_t big[9] = {};
    // Eight bytes remain and nine are asked for. The failed read leaves the position at 2, so
    // skipping three bytes makes 5 the next value.
    EXPECT_EQ(s.ReadBytes(big, 9, 0), -90);  // sequential past the end
    ASSERT_EQ(s.ReadBytes(nullptr, 3, 0), 0);  // skip
    uint8_t b = 0;
    ASSERT_EQ(s.ReadU8(&b), 0);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(s.GetRemaining(), 4u);
}

TEST(BaseStreamAttach, NullArgumentsAndStaleData)
{
    CBaseStream s;
    EXPECT_EQ(s.AttachCopy(nullptr, 0), -30);
    EXPECT_EQ(s.AttachFile(nullptr), -30);
    EXPECT_EQ(s.AttachSource(nullptr), -30);

    const uint8_t old_data[] = {0xAA, 0xAA, 0xAA};
    ASSERT_EQ(s.AttachCopy(old_data, sizeof old_data), 0);
    uint8_t b = 0;
    // Reading a byte and then one bit leaves the stream in the middle of the old data. The attach
    // below must discard both, or 0x11 would not come out first.
    ASSERT_EQ(s.ReadU8(&b), 0);
    uint8_t bit = 0;
    ASSERT_EQ(s.ReadBit(&bit), 0);

    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("\x11\x22", f);
    // The handle stands at its end after the fputs, yet the stream starts at the first byte and
    // sees both. The test closes the file itself, so attaching does not take ownership.
    ASSERT_EQ(s.AttachFile(f), 0);
    EXPECT_EQ(s.GetReadPosition(), 0u);
    EXPECT_EQ(s.GetRemaining(), 2u);
    ASSERT_EQ(s.ReadU8(&b), 0);
    EXPECT_EQ(b, 0x11);
    std::fclose(f);
}

// Source over a byte vector. Zero from read means success; a range reaching past the end is
// refused whole, with nothing copied.
class MemorySource : public CBaseStreamSource {
public:
    explicit MemorySource(Bytes bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() override { return bytes_.size(); }
    int read(void* destination, uint64_t len, uint64_t pos, uint64_t*) override
    {
        ++reads;
        if (pos + len > bytes_.size())
            return 1;
        std::memcpy(destination, bytes_.data() + pos, len);
        return 0;
    }
    int reads = 0;

private:
    Bytes bytes_;
};

// File and source modes read the same data the same way as memory.
TEST(BaseStreamAttach, FileAndSourceReads)
{
    const Bytes data = {0xB4, 0x10, 0x20, 0x30, 0x40, 0x50};
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    MemorySource source(data);

    // Each pass uses a new stream, while the file and the source outlive both passes.
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "file" : "source");
        CBaseStream s;
        ASSERT_EQ(mode == 0 ? s.AttachFile(f) : s.AttachSource(&source), 0);
        EXPECT_EQ(s.GetRemaining(), 6u);
        uint32_t v = 0;
        ASSERT_EQ(s.ReadBits(3, &v), 0);
        EXPECT_EQ(v, 5u);
        ASSERT_EQ(s.ReadBits(5, &v), 0);
        EXPECT_EQ(v, 0x14u);
        uint8_t b = 0;
        ASSERT_EQ(s.ReadU8(&b), 0);
        EXPECT_EQ(b, 0x10);
        uint8_t two[2] = {};
        ASSERT_EQ(s.ReadBytes(two, 2, 4), 0);
        EXPECT_EQ(two[0], 0x40);
        EXPECT_EQ(two[1], 0x50);
        EXPECT_EQ(s.ReadBytes(two, 2, 5), -90);
        // One byte went by bits and one by ReadU8; the positioned reads, including the failed one,
        // add nothing.
        EXPECT_EQ(s.GetReadPosition(), 2u);
        ASSERT_EQ(s.ReadBytes(nullptr, 1, 0), 0);  // skip 0x20
        uint16_t u16 = 0;
        ASSERT_EQ(s.ReadU16BE(&u16), 0);
        EXPECT_EQ(u16, 0x3040u);
        // The positioned read already returned 0x50, but it is still the next byte in sequence and
        // the last one.
        ASSERT_EQ(s.ReadBits(8, &v), 0);
        EXPECT_EQ(v, 0x50u);
        EXPECT_EQ(s.ReadBits(1, &v), -90);
        EXPECT_EQ(s.ReadU8(&b), -90);
    }
    std::fclose(f);
}

}  // namespace
