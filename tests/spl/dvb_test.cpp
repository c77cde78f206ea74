// DVB subtitle and teletext PES data fields, hand-built from EN 300 743 and
// EN 300 472.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "spl/dvb/dvb_subtitle.h"
#include "spl/dvb/dvb_teletext.h"
#include "spl/dvb_builders.h"
#include "spl/framework/parser_processor.h"
#include "spl/stream_feed_util.h"

namespace {

using namespace spl_test;

// A heap copy of exactly the bytes, so that a read past them is reported.
struct Exact {
    // A vector may own more memory than its size, which could hide a read past the end; this array
    // ends exactly at the last byte. The copy is owned here, so it does not depend on v
    // afterwards.
    explicit Exact(const std::vector<std::uint8_t>& v) : bytes(new std::uint8_t[v.size()]), size(v.size())
    {
        std::copy(v.begin(), v.end(), bytes.get());
    }
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
};

TEST(DvbSubtitle, DataFields)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int outcome;  // 1 valid, 0 need more data, -1 invalid
        std::size_t segments;
        std::uint64_t length;
    };
    // The header announces 5 bytes and only 3 follow, so the parser has to wait rather than
    // reject.
    std::vector<std::uint8_t> cut = {0x20, 0x00, 0x0F, 0x10, 0x00, 0x01, 0x00, 0x05, 1, 2, 3};
    // A complete field with one empty segment takes 2 + 6 + 1 = 9 bytes. A field that merely stops
    // early is expected to need more data, while a wrong stream id or sync byte is invalid, even
    // when the first segment was good.
    const Row rows[] = {
        {"one empty segment", {0x20, 0x00, 0x0F, 0x10, 0x00, 0x01, 0x00, 0x00, 0xFF}, 1, 1, 9},
        {"segment cut", cut, 0, 0, 0},
        {"no end marker yet", {0x20, 0x00, 0x0F, 0x10, 0x00, 0x01, 0x00, 0x00}, 0, 0, 0},
        {"segment header cut", {0x20, 0x00, 0x0F, 0x10, 0x00}, 0, 0, 0},
        {"stream id 1", {0x20, 0x01, 0x0F, 0x10, 0x00, 0x01, 0x00, 0x00, 0xFF}, -1, 0, 0},
        {"no sync", {0x20, 0x00, 0x0E, 0x10, 0x00, 0x01, 0x00, 0x00, 0xFF}, -1, 0, 0},
        {"second segment without sync", {0x20, 0x00, 0x0F, 0x10, 0x00, 0x01, 0x00, 0x00, 0x0E, 0, 0, 0, 0, 0, 0xFF},
         -1, 0, 0},
        {"two bytes", {0x20, 0x00}, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Exact e(r.bytes);
        SPL_DVB::DVBSubtitleStreamHdr h;
        // All three outcome queries are checked for each row, so exactly one of them may hold.
        EXPECT_EQ(h.Parse(e.bytes.get(), e.size), r.outcome == 1);
        EXPECT_EQ(h.NeedsMoreData(), r.outcome == 0);
        EXPECT_EQ(h.IsInvalid(), r.outcome == -1);
        // The segments and length columns count only for valid rows; the zeros in the others are
        // fillers.
        if (r.outcome == 1) {
            EXPECT_EQ(h.segments.size(), r.segments);
            EXPECT_EQ(h.data_length, r.length);
        }
    }
}

TEST(DvbSubtitle, TwoSegmentsInOrder)
{
    const std::vector<std::uint8_t> f = DvbSubtitleField({DvbSegment(0x10, 1, 4), DvbSegment(0x80, 2, 0)});
    SPL_DVB::DVBSubtitleStreamHdr h;
    ASSERT_TRUE(h.Parse(f.data(), f.size()));
    ASSERT_EQ(h.segments.size(), 2u);
    EXPECT_EQ(h.segments[0].page_id, 1);
    EXPECT_EQ(h.segments[0].segment_length, 4);
    EXPECT_EQ(h.segments[1].page_id, 2);
    // Two leading bytes, a segment of 6 + 4, a segment of 6 + 0 and the end marker: 19 bytes, the
    // marker included.
    EXPECT_EQ(h.data_length, 2u + 10 + 6 + 1);
    EXPECT_EQ(h.data_length, f.size());
}

TEST(DvbTeletext, PageHeaderField)
{
    // One identifier byte plus one unit of 46. Page 0x18 is sent units first, so its codewords are
    // 0x0B for 8 and then 0x40 for 1.
    const std::vector<std::uint8_t> f = TeletextField({TeletextUnit(3, 1, 0, 0x18)});
    ASSERT_EQ(f.size(), 47u);
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin(), f.begin() + 5), (std::vector<std::uint8_t>{0x10, 0x03, 0x2C, 0xE7, 0xE4}));
    const Exact e(f);
    SPL_DVB::DvbTeletextPacket p;
    ASSERT_TRUE(p.Parse(e.bytes.get(), e.size));
    EXPECT_EQ(p.data_identifier, 0x10);
    ASSERT_EQ(p.units.size(), 1u);
    // The page header is a pointer into the packet's own units, not a separate copy, so whatever
    // moves or copies the units has to set it again.
    ASSERT_EQ(p.page_header, &p.units[0]);
    EXPECT_EQ(p.GetSize(), 47u);
    // The low five bits of the unit's third byte, 0xE7, are 7.
    EXPECT_EQ(p.units[0].line_offset, 7);
    EXPECT_EQ(SPL_DVB::GetTeletextMagazine(*p.page_header), 1);
    EXPECT_EQ(SPL_DVB::GetTeletextPageNumber(*p.page_header), 0x18);

    // A copy's page header points into the copy.
    SPL_DVB::DvbTeletextPacket copy(p);
    EXPECT_EQ(copy.page_header, &copy.units[0]);

    // 46 bytes: need more data; a field start that fails: invalid.
    EXPECT_FALSE(p.Parse(f.data(), 46));
    EXPECT_TRUE(p.NeedsMoreData());
    std::vector<std::uint8_t> bad = f;
    // Index 4 counts from the identifier, so this is the unit's fourth byte, 0xE4 in a good unit.
    // As it belongs to the first unit, nothing usable is left and the field is invalid.
    bad[4] = 0xE5;
    EXPECT_FALSE(p.Parse(bad.data(), bad.size()));
    EXPECT_TRUE(p.IsInvalid());
}

TEST(DvbTeletext, AddressAndPageBytes)
{
    struct Row {
        std::uint8_t a0, a1, units, tens;
        bool ok;
        std::uint8_t magazine, packet, page;
    } rows[] = {
        {0xA8, 0xA8, 0x0B, 0x40, true, 0, 0, 0x18},   // value 0: magazine 8
        {0x0B, 0xA8, 0, 0, true, 0, 1, 0},            // value 8: magazine 0, packet bit 1
        {0x0B, 0x40, 0, 0, true, 0, 3, 0},            // packet 3
        {0x00, 0xA8, 0xA8, 0xA8, false, 0, 0, 0},     // first byte no codeword
        {0x40, 0x00, 0xA8, 0xA8, false, 0, 0, 0},     // second byte no codeword
        {0x40, 0xA8, 0x00, 0xA8, false, 0, 0, 0},     // page units no codeword
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.a0) << " " << int(r.a1));
        // The unit only supplies a valid frame around the row's values; its address and page bytes
        // are all overwritten below.
        std::vector<std::uint8_t> u = TeletextUnit(3, 1, 0);
        u[4] = r.a0;
        u[5] = r.a1;
        // The two address values combine bit 3 of the first with the second shifted left by one.
        // For 0x0B and 0x40 the values are 8 and 1, so the packet is 1 | (1 << 1) = 3 and the
        // magazine 0.
        u[6] = r.units;
        // The rows with packets 1 and 3 put 0 here, which is no codeword, and still have to parse:
        // these two bytes count as a page number in packet 0 only.
        u[7] = r.tens;
        SPL_DVB::TeletextDataUnit d;
        EXPECT_EQ(SPL_DVB::ParseTeletextDataUnit(&d, u.data(), u.size()), r.ok);
        if (!r.ok)
            continue;
        // Magazine 8 is transmitted as 0, and the getter returns that raw 0 without mapping it
        // back.
        EXPECT_EQ(SPL_DVB::GetTeletextMagazine(d), r.magazine);
        EXPECT_EQ(SPL_DVB::GetTeletextPacketNumber(d), r.packet);
        if (r.packet == 0) {
            EXPECT_EQ(SPL_DVB::GetTeletextPageNumber(d), r.page);
        }
    }
}

TEST(DvbTeletext, BadSecondUnitKeepsTheFirst)
{
    std::vector<std::uint8_t> second = TeletextUnit(3, 1, 0, 0x18);
    // Spoils the length byte, which is 0x2C in a good unit.
    second[1] = 0x2B;
    const std::vector<std::uint8_t> f = TeletextField({TeletextUnit(2, 1, 5), second});
    SPL_DVB::DvbTeletextPacket p;
    ASSERT_TRUE(p.Parse(f.data(), f.size()));
    EXPECT_EQ(p.units.size(), 1u);
    EXPECT_EQ(p.page_header, nullptr);
    // The size covers the identifier and the one good unit, 1 + 46, although the buffer holds 93
    // bytes. The page header is null because packet 5 carries none.
    EXPECT_EQ(p.GetSize(), 47u);
}

TEST(DvbTeletext, ParseUntilPageHeader)
{
    const std::vector<std::uint8_t> first = TeletextField({TeletextUnit(2, 1, 5)});
    const std::vector<std::uint8_t> both = [&] {
        std::vector<std::uint8_t> b = first;
        const std::vector<std::uint8_t> second = TeletextField({TeletextUnit(3, 2, 0, 0x25)});
        b.insert(b.end(), second.begin(), second.end());
        return b;
    }();
    SPL_DVB::DvbTeletextPacket p;
    const Exact e(both);
    // The first field parses well but holds only packet 5, so the search has to step over its 47
    // bytes. Magazine 2 and page 0x25 occur only in the second field.
    ASSERT_TRUE(p.ParseUntilPageHeader(e.bytes.get(), e.size));
    ASSERT_NE(p.page_header, nullptr);
    EXPECT_EQ(SPL_DVB::GetTeletextMagazine(*p.page_header), 2);
    EXPECT_EQ(SPL_DVB::GetTeletextPageNumber(*p.page_header), 0x25);

    // A buffer of one field without a page header ends the search inside the
    // buffer (the byte count shrinks with every step).
    const Exact only(first);
    EXPECT_FALSE(p.ParseUntilPageHeader(only.bytes.get(), only.size));
    std::vector<std::uint8_t> twice = first;
    twice.insert(twice.end(), first.begin(), first.end());
    const Exact two(twice);
    // Two fields make two steps of 47 bytes, after which none of the 94 are left and the search
    // has to give up.
    EXPECT_FALSE(p.ParseUntilPageHeader(two.bytes.get(), two.size));
}

}  // namespace

namespace {

TEST(DvbStreams, DamagedAndRandomBytesStayInBounds)
{
    using SubtitleProcessor = SPL::ParserProcessor<SPL_DVB::DVBSubtitleParser, SPL_DVB::DVBSubtitleParserConsumer,
                                                   SPL_DVB::DVBSubtitleStream>;
    using TeletextProcessor = SPL::ParserProcessor<SPL_DVB::DvbTeletextParser, SPL_DVB::DvbTeletextParserConsumer,
                                                   SPL_DVB::DvbTeletextStream>;
    const std::vector<std::uint8_t> sub = DvbSubtitleField({DvbSegment(0x10, 1, 4), DvbSegment(0x80, 1, 0)});
    const std::vector<std::uint8_t> ttx = TeletextField({TeletextUnit(3, 1, 0, 0x18), TeletextUnit(2, 1, 1)});
    // The fixed seed makes every run damage the same bytes, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::uint8_t> a = sub, b = ttx;
        a.insert(a.end(), sub.begin(), sub.end());
        b.insert(b.end(), ttx.begin(), ttx.end());
        // Up to four bytes of each stream are overwritten, fewer if a position is drawn twice.
        // Every fourth round writes 0xFF, the subtitle end marker, and the other rounds write
        // random values.
        for (auto* d : {&a, &b})
            for (int i = 0; i < 4; ++i)
                (*d)[rng() % d->size()] = static_cast<std::uint8_t>(round % 4 == 0 ? 0xFF : rng());
        // 7 bytes is less than either field, so the parsers must ask for more several times. 1000
        // exceeds both streams, 38 and 186 bytes, so each arrives in one call.
        for (std::size_t chunk : {std::size_t{7}, std::size_t{1000}}) {
            SubtitleProcessor ps;
            // Damaged input may leave a tail waiting, so the consumed count is bounded and not
            // compared for equality. Each chunk size gets a new processor, which keeps the runs
            // independent.
            EXPECT_LE(FeedInChunks(ps, a, chunk, true), a.size());
            TeletextProcessor pt;
            EXPECT_LE(FeedInChunks(pt, b, chunk, true), b.size());
        }
    }
}

}  // namespace
