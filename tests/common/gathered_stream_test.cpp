// A stream that gathers writes the same bytes as one that copies them, but
// hands large payloads on by pointer, with their owners' release functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/gathered_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

int g_released = 0;
void CountingFree(void* p) noexcept
{
    ++g_released;
    std::free(p);
}

OwnedBytes Payload(uint64_t size, uint8_t seed, ReleaseFn release = &CountingFree)
{
    auto* p = static_cast<uint8_t*>(std::malloc(size));
    for (uint64_t i = 0; i < size; ++i)
        p[i] = static_cast<uint8_t>(seed + i * 7);
    return OwnedBytes(p, release);
}

Bytes Join(const CGatheredBytes& g)
{
    Bytes out;
    for (uint32_t i = 0; i < g.PieceCount(); ++i)
        out.insert(out.end(), g.Pieces()[i].data, g.Pieces()[i].data + g.Pieces()[i].size);
    return out;
}

// Key, length, payload, fill, as a content package's element is written;
// the bits in front check that bit writes still land in the own bytes.
int32_t WriteElement(CBaseStream& s, OwnedBytes& payload, uint64_t size)
{
    const uint8_t key[16] = {6, 0x0E, 0x2B, 0x34, 1, 2, 1, 1, 0x0D, 1, 3, 1, 0x18, 1, 1, 0};
    int32_t rc = s.WriteBits(4, 0xA);
    rc = rc < 0 ? rc : s.WriteBits(4, 0x5);
    rc = rc < 0 ? rc : s.WriteBytes(key, sizeof key);
    rc = rc < 0 ? rc : s.WriteU32BE(static_cast<uint32_t>(size));
    rc = rc < 0 ? rc : s.LendBytes(payload, size);
    rc = rc < 0 ? rc : s.WriteBytes(nullptr, 9);
    return rc;
}

}  // namespace

TEST(GatheredStream, SameBytesAsACopyingStreamWithLargePayloadsByPointer)
{
    struct Case {
        const char* name;
        uint64_t size;
        bool lent;
    } cases[] = {{"small payload copied", 100, false}, {"large payload lent", 200000, true}};
    for (const Case& c : cases) {
        g_released = 0;
        const uint64_t total = 1 + 16 + 4 + c.size + 9;
        CBaseStream flat;
        ASSERT_EQ(flat.AllocateWriteBuffer(total), 0);
        OwnedBytes copy_source = Payload(c.size, 3);
        ASSERT_EQ(WriteElement(flat, copy_source, c.size), 0);
        EXPECT_TRUE(copy_source) << c.name << ": a copying stream leaves the payload with its owner";
        OwnedBytes flat_bytes = flat.DetachBuffer();
        const Bytes expected(flat_bytes.get(), flat_bytes.get() + total);

        CBaseStream gathering;
        ASSERT_EQ(gathering.AllocateGatherBuffer(total), 0);
        OwnedBytes payload = Payload(c.size, 3);
        const uint8_t* address = payload.get();
        ASSERT_EQ(WriteElement(gathering, payload, c.size), 0);
        EXPECT_EQ(gathering.GetWritePosition(), total);
        EXPECT_EQ(!payload, c.lent) << c.name;
        std::unique_ptr<CGatheredBytes> g = gathering.DetachGathered();
        ASSERT_TRUE(g);
        EXPECT_EQ(Join(*g), expected) << c.name;
        ASSERT_EQ(g->PieceCount(), c.lent ? 3u : 1u) << c.name;
        if (c.lent) {
            EXPECT_EQ(g->Pieces()[1].data, address);
            EXPECT_EQ(g->Pieces()[1].size, c.size);
        }
        payload.reset();
        const int released_before = g_released;
        g.reset();
        EXPECT_EQ(g_released - released_before, c.lent ? 1 : 0) << c.name;
    }
}

TEST(GatheredStream, BorrowedPayloadsAreCopiedAndBoundsHold)
{
    // Bytes whose owner may free them at any time are never lent.
    uint8_t borrowed[8192];
    std::memset(borrowed, 0x3C, sizeof borrowed);
    OwnedBytes view(borrowed, &ReleaseNothing);
    CBaseStream s;
    ASSERT_EQ(s.AllocateGatherBuffer(sizeof borrowed + 2), 0);
    ASSERT_EQ(s.LendBytes(view, sizeof borrowed), 0);
    EXPECT_TRUE(view);
    // The announced size bounds the whole, lent bytes included.
    OwnedBytes big = Payload(5000, 1);
    EXPECT_EQ(s.LendBytes(big, 5000), MUX_E_BAD_VALUE);
    EXPECT_TRUE(big) << "a refused payload stays with its owner";
    ASSERT_EQ(s.WriteU16BE(0x1234), 0);
    EXPECT_EQ(s.WriteU8(0), MUX_E_BAD_VALUE);
    std::unique_ptr<CGatheredBytes> g = s.DetachGathered();
    ASSERT_TRUE(g);
    const Bytes joined = Join(*g);
    ASSERT_EQ(joined.size(), sizeof borrowed + 2);
    EXPECT_EQ(joined[0], 0x3C);
    EXPECT_EQ(joined[sizeof borrowed], 0x12);
    EXPECT_NE(g->Pieces()[0].data, borrowed);

    // Several lent payloads between own runs keep their order; a stream that
    // does not gather has nothing to detach.
    CBaseStream t;
    ASSERT_EQ(t.AllocateGatherBuffer(3 * 70000 + 3), 0);
    Bytes expected;
    for (uint8_t i = 0; i < 3; ++i) {
        ASSERT_EQ(t.WriteU8(i), 0);
        expected.push_back(i);
        OwnedBytes p = Payload(70000, i);
        expected.insert(expected.end(), p.get(), p.get() + 70000);
        ASSERT_EQ(t.LendBytes(p, 70000), 0);
    }
    std::unique_ptr<CGatheredBytes> h = t.DetachGathered();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->PayloadCount(), 3u);
    EXPECT_EQ(Join(*h), expected);
    EXPECT_FALSE(t.DetachGathered());
}
