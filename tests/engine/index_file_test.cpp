// The index file: byte layout of headers and entries, time-stamp reordering,
// move and copy semantics, the closing header and refusing writers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "engine/index_file.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine_setup_util.h"
#include "qd_mux_mxf.h"

namespace {

// A writer bufstream collecting into a vector. `limit` bytes are taken in
// all; a call past it takes only what fits (0 once nothing does).
struct Writer {
    // Zero-initialised, so the constructor has only the callback and its user data to set.
    bufstream bs{};
    std::vector<uint8_t> bytes;
    // SIZE_MAX means no refusal. A test may change it between writes, but it must not fall below
    // the size of bytes, or the room computed in the callback wraps around.
    size_t limit = SIZE_MAX;
    int calls = 0;
    Writer()
    {
        // A lambda without captures converts to the plain function pointer that bufstream holds,
        // so the object has to come back through user_data.
        bs.copybytes = [](bufstream* b, uint8_t* p, uint32_t n) -> uint32_t {
            auto* w = static_cast<Writer*>(b->user_data);
            ++w->calls;
            const size_t room = w->limit - w->bytes.size();
            // The narrowing cast happens only when room is not above n, so it always fits 32 bits.
            // With limit 55 and a 56-byte header, 55 bytes are stored and 55 is returned, which
            // the caller must see as a short write.
            const uint32_t take = n < room ? n : static_cast<uint32_t>(room);
            w->bytes.insert(w->bytes.end(), p, p + take);
            return take;
        };
        // The stream points back at this very object. A copied Writer would still collect into the
        // one it was copied from, so pass it by reference or by &w.bs.
        bs.user_data = this;
    }
};

// Builds the expected header independently of SerializeIndexHeader: 16 tag bytes, 4 + 8 fixed
// bytes, 8 of count, 10 more fixed bytes, 2 of stream number and 8 zeros, 56 in all.
std::vector<uint8_t> Header(uint16_t stream, int64_t count)
{
    std::vector<uint8_t> h = {'Q', 'D', 'I', 'D', 'X', '_', 'I', 'N', 'D', 'X', '_', 'H', 'D', 'R', 'I', 'D',
                              0x02, 0x01, 0x00, 0x00,                          // 258
                              0, 0, 0, 0, 0, 0, 0, 0};                         // u64 0
    // Little-endian, lowest byte first. The cast to unsigned makes the shift well defined for the
    // closing header's count of -1, which comes out as eight 0xFF bytes.
    for (int i = 0; i < 8; ++i)
        h.push_back(static_cast<uint8_t>(static_cast<uint64_t>(count) >> (8 * i)));
    h.insert(h.end(), {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0});                      // 16, six zero bytes
    h.push_back(static_cast<uint8_t>(stream));
    h.push_back(static_cast<uint8_t>(stream >> 8));
    h.insert(h.end(), 8, 0);
    return h;
}

// entry_at is the offset of the entry in the file, not its index. The stamp sits at byte 32 of an
// entry, after 3 + 8 + 4 + 16 + 1 bytes; memcpy reads it whatever the alignment.
int64_t EntryTimeStamp(const std::vector<uint8_t>& file, size_t entry_at)
{
    int64_t t;
    std::memcpy(&t, file.data() + entry_at + 32, 8);
    return t;
}

// Zero temporal offset, zero key frame offset and flags 0xC0: an entry whose time stamp stays at
// its own position.
const mux_index_triple kIntra{0, 0, 0xC0};

} // namespace

TEST(IndexFile, HeaderAndEntryBytes)
{
    uint8_t h[kIndexFileHeaderSize];
    // The stream number 0x10203 does not fit the 16-bit field; only the low half, 0x0203, is
    // expected in the header.
    SerializeIndexHeader(h, 0x10203, 5);
    const auto expected = Header(0x0203, 5);
    ASSERT_EQ(expected.size(), 56u);
    EXPECT_EQ(std::vector<uint8_t>(h, h + 56), expected);

    // Negative offsets and a negative stamp check the sign handling, and the fields with all bytes
    // different would show a swapped byte order at once.
    mux_index_entry e{};
    e.temporal_offset = -1;
    e.key_frame_offset = -3;
    e.flags = 0x22;
    e.byte_offset = 0x0102030405060708ull;
    e.slice_offset = 0xA1B2C3D4;
    e.picture_code = 2;
    e.time_stamp = -2;
    e.duration = 1080000;
    uint8_t out[kIndexFileEntrySize];
    SerializeIndexEntry(out, e);
    const uint8_t bytes[48] = {
        0xFF, 0xFD, 0x22,                                // offsets, flags
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // byte offset
        0xD4, 0xC3, 0xB2, 0xA1,                          // slice offset
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // zero
        0x02,                                            // picture code
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // time stamp -2
        0xC0, 0x7A, 0x10, 0, 0, 0, 0, 0,                 // 1,080,000
    };
    EXPECT_EQ(std::memcmp(out, bytes, 48), 0);
}

TEST(IndexFile, EditUnitDurationInTicks)
{
    // The expected values are 27,000,000 * denominator / numerator: 27,000,000 / 25 = 1,080,000,
    // and 27,000,000 * 1001 / 30000 = 900,900. A rate of zero gives zero instead of a division by
    // zero.
    EXPECT_EQ(IndexEntryDuration(25, 1), 1080000u);
    EXPECT_EQ(IndexEntryDuration(30000, 1001), 900900u);
    EXPECT_EQ(IndexEntryDuration(60000, 1001), 450450u);
    EXPECT_EQ(IndexEntryDuration(0, 1), 0u);
}

TEST(IndexFile, PictureCodesAndNonPictureEntries)
{
    CIndexFileTables t;
    struct Case {
        bool key_frame;
        uint8_t flags;
        bool picture;
        uint8_t code;
    };
    // A key frame gets code 1 even with flags 0x33, and so does a picture with flags 0xC0 that is
    // not marked as key frame. An entry that is no picture gets code 0 and loses both offsets, but
    // its flags are kept.
    const Case cases[] = {
        {true, 0x33, true, 1}, {false, 0xC0, true, 1}, {false, 0x11, true, 3},
        {false, 0x22, true, 2}, {false, 0x33, true, 3}, {true, 0xC0, false, 0},
    };
    for (const Case& c : cases)
        t.Record(1, 0, 0, 0, c.key_frame, {2, -4, c.flags}, c.picture);
    // Record only queues entries; Collect puts them into the table that Write reads.
    t.Collect();
    Writer w;
    // The callback's signature wants a non-const pointer. It only reads through it, so casting the
    // const away is harmless here.
    ASSERT_EQ(t.Write([&](const uint8_t* p, uint32_t n) { return w.bs.copybytes(&w.bs, const_cast<uint8_t*>(p), n); }, false, false), 0);
    ASSERT_EQ(w.bytes.size(), 56u + 6 * 48);
    for (size_t i = 0; i < 6; ++i) {
        const uint8_t* e = w.bytes.data() + 56 + i * 48;
        // Byte 31 holds the picture code, just before the time stamp. Bytes 0 to 2 hold the two
        // signed offsets and the flags.
        EXPECT_EQ(e[31], cases[i].code) << i;
        EXPECT_EQ(e[2], cases[i].flags) << i;
        EXPECT_EQ(static_cast<int8_t>(e[0]), cases[i].picture ? 2 : 0) << i;
        EXPECT_EQ(static_cast<int8_t>(e[1]), cases[i].picture ? -4 : 0) << i;
    }
}

TEST(IndexFile, TimeStampsFollowTheTemporalOffsets)
{
    // I P B in coding order with temporal offsets 0, +1, -1; then a stream
    // whose second entry points past the end.
    CIndexFileTables t;
    t.Record(0, 0, 1080000, 100, true, {0, 0, 0xC0}, true);
    // Each entry hands its stamp to position index + temporal offset. This one, at index 1, gives
    // 200 to position 2, and the next one, at index 2, gives 300 to position 1, so the file reads
    // 100, 300, 200.
    t.Record(0, 1, 1080000, 200, false, {1, 0, 0x22}, true);
    t.Record(0, 2, 1080000, 300, false, {-1, 0, 0x33}, true);
    t.Record(2, 0, 1080000, 10, true, {0, 0, 0xC0}, true);
    // Index 1 + 5 = 6 lies outside this stream's two entries, so the stamp 20 is dropped and
    // position 1 receives none.
    t.Record(2, 0, 1080000, 20, false, {5, 0, 0x22}, true);
    t.Collect();
    Writer w;
    auto sink = [&](const uint8_t* p, uint32_t n) { return w.bs.copybytes(&w.bs, const_cast<uint8_t*>(p), n); };
    ASSERT_EQ(t.Write(sink, false, false), 0);
    // The exact size also shows that stream 1, which has no entries, gets no header.
    ASSERT_EQ(w.bytes.size(), 2 * 56u + 5 * 48);
    EXPECT_EQ(std::vector<uint8_t>(w.bytes.begin(), w.bytes.begin() + 56), Header(0, 3));
    EXPECT_EQ(EntryTimeStamp(w.bytes, 56), 100);
    EXPECT_EQ(EntryTimeStamp(w.bytes, 56 + 48), 300);
    EXPECT_EQ(EntryTimeStamp(w.bytes, 56 + 96), 200);
    const size_t second = 56 + 3 * 48;
    EXPECT_EQ(std::vector<uint8_t>(w.bytes.begin() + second, w.bytes.begin() + second + 56), Header(2, 2));
    EXPECT_EQ(EntryTimeStamp(w.bytes, second + 56), 10);
    EXPECT_EQ(EntryTimeStamp(w.bytes, second + 56 + 48), 0) << "a position nobody fills keeps 0";
    EXPECT_EQ(w.calls, 4) << "one call per header and one per block of entries";

    // Written without move, the table keeps its stamps as recorded.
    Writer again;
    auto sink2 = [&](const uint8_t* p, uint32_t n) { return again.bs.copybytes(&again.bs, const_cast<uint8_t*>(p), n); };
    // Reordering must not change the stored stamps. Applied a second time to 100, 300, 200 it
    // would give 100, 200, 300 and the bytes would differ.
    ASSERT_EQ(t.Write(sink2, false, false), 0);
    EXPECT_EQ(again.bytes, w.bytes);
}

TEST(IndexFile, MoveHandsTheTableOverAndPendingEntriesWaitForCollect)
{
    CMuxer muxer;
    ASSERT_EQ(muxer.Init(), 0);
    CMuxerEngine* engine = muxer.Engine();
    engine->RecordIndexEntry(1, 10, 1080000, 0, true, kIntra, true);
    // Set while the entry is still pending, so the value has to travel with it through the
    // collection.
    engine->IndexTables().SetLastSliceOffset(1, 0x44);
    Writer none;
    ASSERT_EQ(muxer.WriteIndexFile(&none.bs, 1), 0);
    EXPECT_TRUE(none.bytes.empty()) << "pending entries are not in the table yet";

    engine->CollectIndexEntries();
    Writer first;
    ASSERT_EQ(muxer.WriteIndexFile(&first.bs, 1), 0);
    ASSERT_EQ(first.bytes.size(), 56u + 48);
    EXPECT_EQ(first.bytes[56 + 11], 0x44) << "slice offset of the last entry";

    // The write before this emptied the table, so the next header must count 2 entries rather than
    // 3.
    engine->RecordIndexEntry(1, 20, 1080000, 1, true, kIntra, true);
    engine->RecordIndexEntry(1, 30, 1080000, 2, true, kIntra, true);
    engine->CollectIndexEntries();
    Writer second;
    ASSERT_EQ(muxer.WriteIndexFile(&second.bs, 1), 0);
    ASSERT_EQ(second.bytes.size(), 56u + 2 * 48);
    EXPECT_EQ(std::vector<uint8_t>(second.bytes.begin(), second.bytes.begin() + 56), Header(1, 2));
    EXPECT_EQ(second.bytes[56 + 3], 20) << "only the entries written in between";
    EXPECT_EQ(muxer.WriteIndexFile(nullptr, 1), MUX_E_BAD_PARAMETER);
}

TEST(IndexFile, ClosingHeaderOnlyOnceEveryStreamHasEnded)
{
    CMuxer muxer;
    const mux_engine_settings settings = GenericSettings();
    ASSERT_EQ(muxer.SetSettings(&settings), 0);
    ASSERT_EQ(muxer.Init(), 0);
    // With one stream expected, a single EndOfStream is enough to bring the closing header.
    muxer.SetStreamCount(1);
    mux_stream_info s = J2kVideo(3);
    ASSERT_EQ(muxer.AddStream(&s), 0);
    Writer before;
    ASSERT_EQ(muxer.WriteIndexFile(&before.bs, 1), 0);
    EXPECT_TRUE(before.bytes.empty());

    muxer.Engine()->RecordIndexEntry(3, 0, 900900, 0, true, kIntra, true);
    muxer.Engine()->CollectIndexEntries();
    ASSERT_EQ(muxer.EndOfStream(3), 0);
    Writer after;
    ASSERT_EQ(muxer.WriteIndexFile(&after.bs, 1), 0);
    ASSERT_EQ(after.bytes.size(), 56u + 48 + 56);
    // The closing header carries stream number 0 and count -1, though the only stream here is 3.
    EXPECT_EQ(std::vector<uint8_t>(after.bytes.end() - 56, after.bytes.end()), Header(0, -1));
    // The previous write moved the entries out, yet the closing header is written again on this
    // call.
    Writer empty;
    ASSERT_EQ(muxer.WriteIndexFile(&empty.bs, 1), 0);
    EXPECT_EQ(empty.bytes, Header(0, -1)) << "an empty table gives only the closing header";
}

TEST(IndexFile, RefusingAndShortWritesFail)
{
    // limit: bytes the writer takes before it refuses or takes short.
    struct Case {
        const char* what;
        size_t limit;
    };
    // A complete file is 56 + 48 + 56 = 160 bytes. The limits fall on each block's start, where
    // the next call takes nothing, and inside each block, where it takes only a part.
    const Case cases[] = {
        {"refuses the header", 0},
        {"takes part of the header", 55},
        {"refuses the entries", 56},
        {"takes part of the entries", 56 + 47},
        {"refuses the closing header", 56 + 48},
        {"takes part of the closing header", 56 + 48 + 1},
    };
    for (const Case& c : cases) {
        CMuxer muxer;
        const mux_engine_settings settings = GenericSettings();
        ASSERT_EQ(muxer.SetSettings(&settings), 0);
        ASSERT_EQ(muxer.Init(), 0);
        muxer.SetStreamCount(1);
        mux_stream_info s = J2kVideo(0);
        ASSERT_EQ(muxer.AddStream(&s), 0);
        muxer.Engine()->RecordIndexEntry(0, 0, 1, 0, true, kIntra, true);
        muxer.Engine()->CollectIndexEntries();
        ASSERT_EQ(muxer.EndOfStream(0), 0);
        Writer w;
        w.limit = c.limit;
        // Passing 0 asks for a copy, so the entry must survive the failure for the second write
        // below.
        EXPECT_EQ(muxer.WriteIndexFile(&w.bs, 0), MUX_E_WRITE_FAILED) << c.what;
        w.limit = SIZE_MAX;
        // Dropping the partial output lets the size check below count the second write alone.
        w.bytes.clear();
        EXPECT_EQ(muxer.WriteIndexFile(&w.bs, 1), 0) << c.what << ": without move the table stays";
        EXPECT_EQ(w.bytes.size(), 56u + 48 + 56) << c.what;
    }
}
