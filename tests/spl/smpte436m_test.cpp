/*
 * Checks the ANC and VBI readers for SMPTE 436M packet sets at three levels: header parsing,
 * detection, and whole streams run through a processor. The input bytes are built in memory from
 * short packet descriptions, so a test can bend one field and leave the rest well formed. Header
 * cases are sorted into valid, needing more data, or invalid. Stream cases subscribe a recorder to
 * a fresh processor, feed it in chunks, and compare the recorded events with a list worked out by
 * hand. The same bytes often go to both readers, because the wrapping and coding values they
 * accept differ.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "spl/anc_436m/anc_436m.h"
#include "spl/framework/parser_processor.h"
#include "spl/vbi_436m/vbi_436m.h"
#include "stream_feed_util.h"

namespace {

using spl_test::BitWriter;
using spl_test::Concat;

// Field values for one packet, written as given with no check, so that a case can describe a
// packet the parsers must reject. The payload takes count x size bytes; samples has no influence
// on how much is written.
struct Packet {
    std::uint8_t wrapping = 1;
    std::uint8_t coding = 7;
    std::uint16_t samples = 3;
    std::uint32_t count = 4;
    std::uint32_t size = 1;
    bool payload = true;  // write count x size payload bytes
};

// Serialises a set as a 16-bit packet count, then for each packet a 14-byte header and its
// payload. One packet with 4 elements of 1 byte gives 2 + 14 + 4 = 20 bytes, the size many cases
// expect.
std::vector<std::uint8_t> PacketSet(std::initializer_list<Packet> packets)
{
    BitWriter w;
    w.Put(packets.size(), 16);
    // The fill value runs on from packet to packet and wraps after 0xFF, so neighbouring payload
    // bytes differ.
    std::uint8_t fill = 0x10;
    for (const Packet& p : packets) {
        w.Put(9, 16).Put(p.wrapping, 8).Put(p.coding, 8).Put(p.samples, 16);
        w.Put(p.count, 32).Put(p.size, 32);
        // Without payload the header still announces count x size bytes, which lets a case claim
        // about 4 GiB from a 16-byte buffer.
        if (p.payload)
            for (std::uint64_t i = 0; i < std::uint64_t(p.count) * p.size; ++i)
                w.Put(fill++, 8);
    }
    return w.bytes();
}

enum class Out { Valid, More, Invalid };

// Parses the first size bytes and folds the header's state into one value. Parse's return value
// must agree with IsValid; a false return alone does not tell a short set from a broken one, so
// NeedsMoreData decides between them.
template <typename Hdr>
Out Outcome(const std::vector<std::uint8_t>& data, std::size_t size, Hdr& h)
{
    const bool ok = h.Parse(data.data(), size);
    EXPECT_EQ(ok, h.IsValid());
    if (h.IsValid())
        return Out::Valid;
    return h.NeedsMoreData() ? Out::More : Out::Invalid;
}

TEST(SMPTE436M, PacketSetCases)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        int cut;  // bytes removed from the end
        Out anc, vbi;
        std::uint32_t size;  // packet_set_size when valid
    };
    // Cuts are counted from the end of the 20-byte set. Cutting 7 leaves 13 bytes, which end
    // inside the packet header. Cutting 15 leaves 5: the packet count, two more bytes and the
    // wrapping byte, so a bad wrapping has to be reported as invalid although the header is
    // incomplete.
    const Case cases[] = {
        {"empty set", {0, 0}, 0, Out::Valid, Out::Valid, 2},
        {"one byte", {0}, 0, Out::More, Out::More, 0},
        {"3 ten-bit samples in 4 bytes", PacketSet({{1, 7, 3, 4, 1}}), 0, Out::Valid, Out::Valid,
         20},
        {"one byte short", PacketSet({{1, 7, 3, 4, 1}}), 1, Out::More, Out::More, 0},
        {"header cut", PacketSet({{1, 7, 3, 4, 1}}), 7, Out::More, Out::More, 0},
        {"two packets", PacketSet({{1, 4, 2, 2, 4}, {2, 5, 1, 1, 8}}), 0, Out::Valid, Out::Valid,
         2 + 22 + 22},
        {"one-bit coding 3", PacketSet({{1, 3, 3, 4, 1}}), 0, Out::Invalid, Out::Valid, 20},
        {"coding 10", PacketSet({{1, 10, 3, 4, 1}}), 0, Out::Valid, Out::Invalid, 20},
        {"coding 12", PacketSet({{1, 12, 3, 4, 1}}), 0, Out::Valid, Out::Invalid, 20},
        {"coding 13", PacketSet({{1, 13, 3, 4, 1}}), 0, Out::Invalid, Out::Invalid, 0},
        {"coding 0", PacketSet({{1, 0, 3, 4, 1}}), 0, Out::Invalid, Out::Invalid, 0},
        {"HANC wrapping 0x11", PacketSet({{0x11, 7, 3, 4, 1}}), 0, Out::Valid, Out::Invalid, 20},
        {"wrapping 5", PacketSet({{5, 7, 3, 4, 1}}), 0, Out::Invalid, Out::Invalid, 0},
        {"wrapping 0x15", PacketSet({{0x15, 7, 3, 4, 1}}), 0, Out::Invalid, Out::Invalid, 0},
        {"bad wrapping seen before the rest", PacketSet({{5, 7, 3, 4, 1}}), 15, Out::Invalid,
         Out::Invalid, 0},
        {"zero samples", PacketSet({{1, 7, 0, 4, 1}}), 0, Out::Invalid, Out::Invalid, 0},
        {"fewer elements than samples", PacketSet({{1, 7, 3, 2, 1}}), 0, Out::Invalid,
         Out::Invalid, 0},
        // 65536 x 65536 payload bytes: the set is longer than 2^32 - 1 bytes.
        // Summed in 32 bits it would wrap to a 16-byte "valid" set.
        {"length past 32 bits", PacketSet({{1, 7, 3, 65536, 65536, false}}), 0, Out::Invalid,
         Out::Invalid, 0},
        // Just below 2^32: only more data can complete it.
        {"length just fits 32 bits", PacketSet({{1, 7, 3, 65536, 65535, false}}), 0, Out::More,
         Out::More, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t size = c.data.size() - c.cut;
        SPL_ANC_436M::ANC436MHdr anc;
        SPL_VBI_436M::VBI436MHdr vbi;
        EXPECT_EQ(Outcome(c.data, size, anc), c.anc);
        EXPECT_EQ(Outcome(c.data, size, vbi), c.vbi);
        if (c.anc == Out::Valid) {
            EXPECT_EQ(anc.packet_set_size, c.size);
        }
        if (c.vbi == Out::Valid) {
            EXPECT_EQ(vbi.packet_set_size, c.size);
        }
        // A failed parse must leave no partial result behind: both fields read zero whether the
        // set was short or invalid.
        if (c.anc != Out::Valid) {
            EXPECT_EQ(anc.packet_set_size, 0u);
            EXPECT_EQ(anc.number_of_packets, 0u);
        }
    }
}

TEST(SMPTE436M, DetectorsAnswerThroughTheirResult)
{
    // The answer is Detect's return value; IsDetected stays false even after a successful call.
    // The parsed header remains readable in the detector, and the next Detect call replaces its
    // state.
    const auto set = PacketSet({{1, 7, 3, 4, 1}});
    SPL_ANC_436M::ANC436MStreamDetector anc;
    EXPECT_TRUE(anc.Detect(set.data(), set.size()));
    EXPECT_FALSE(anc.IsDetected());
    EXPECT_EQ(anc.header.packet_set_size, 20u);
    EXPECT_EQ(anc.header.number_of_packets, 1u);
    EXPECT_FALSE(anc.Detect(set.data(), set.size() - 1));

    // Detect returns false for a short set as well as for an invalid one, so a caller has to ask
    // the header which it was.
    EXPECT_TRUE(anc.header.NeedsMoreData());

    // Sample coding 1 separates the two formats: ANC rejects the set and VBI accepts the same
    // bytes.
    const auto one_bit = PacketSet({{1, 1, 3, 4, 1}});
    EXPECT_FALSE(anc.Detect(one_bit.data(), one_bit.size()));
    EXPECT_TRUE(anc.header.IsInvalid());
    SPL_VBI_436M::VBI436MStreamDetector vbi;
    EXPECT_TRUE(vbi.Detect(one_bit.data(), one_bit.size()));
    EXPECT_FALSE(vbi.IsDetected());
}

// One recorded event. The state is kept as a plain number so that the ANC and VBI enums can share
// this type.
struct Seen {
    std::uint32_t state;
    std::uint64_t position;
    bool valid;
    std::uint32_t size;
    bool operator==(const Seen&) const = default;
};

// Copies the values out of each event while Notify runs, so the tests compare them later without
// holding on to the event. Hdr is checked by the dynamic_cast, but E must be the stream's own
// state enum, since the static_cast checks nothing.
template <typename Hdr, typename E>
class Recorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* e = dynamic_cast<SPL::BaseEventParser<Hdr>*>(source->GetEvent());
        ASSERT_NE(e, nullptr);
        auto* state = static_cast<SPL::StreamState<E>*>(source);
        seen.push_back({static_cast<std::uint32_t>(state->GetState()), e->GetPosition(),
                        e->GetHeader()->IsValid(), e->GetHeader()->packet_set_size});
    }
    std::vector<Seen> seen;
};

// Runs data through a new processor, so no state carries over between chunk sizes. The consumed
// total and the corrupt flag are handed out through optional pointers because the processor is
// gone on return.
template <typename Processor, typename Hdr, typename E>
std::vector<Seen> Collect(const std::vector<std::uint8_t>& data, std::size_t chunk,
                          std::uint64_t* consumed = nullptr, bool* corrupt = nullptr)
{
    Processor processor;
    Recorder<Hdr, E> recorder;
    processor.GetStream().Subscribe(&recorder);
    const std::uint64_t done = spl_test::FeedInChunks(processor, data, chunk);
    if (consumed)
        *consumed = done;
    if (corrupt)
        *corrupt = processor.GetStream().IsCorrupt();
    return recorder.seen;
}

using ANCProcessor =
    SPL::ParserProcessor<SPL_ANC_436M::ANC436MParser, SPL_ANC_436M::ANC436MParserConsumer,
                         SPL_ANC_436M::ANC436MStream>;
using VBIProcessor =
    SPL::ParserProcessor<SPL_VBI_436M::VBI436MParser, SPL_VBI_436M::VBI436MParserConsumer,
                         SPL_VBI_436M::VBI436MStream>;


TEST(SMPTE436M, SetsFollowEachOtherInEveryChunking)
{
    // A 120-byte set (2 + 14 + 104) and an 80-byte set (2 + 14 + 64): 200 bytes.
    const auto data = Concat({PacketSet({{1, 7, 52, 52, 2}}), PacketSet({{2, 4, 64, 64, 1}})});
    ASSERT_EQ(data.size(), 200u);
    const std::vector<Seen> expected = {{0, 0, true, 120}, {0, 120, true, 80}};
    // Chunks of 1 and 7 bytes split the headers, 188 bytes hold the first set and 68 of the second
    // set's 80 bytes, and 65536 holds everything at once.
    for (std::size_t chunk : {1u, 7u, 188u, 65536u}) {
        SCOPED_TRACE(chunk);
        std::uint64_t consumed = 0;
        EXPECT_EQ((Collect<ANCProcessor, SPL_ANC_436M::ANC436MHdr,
                           SPL_ANC_436M::E_ANC436MStreamState>(data, chunk, &consumed)),
                  expected);
        EXPECT_EQ(consumed, data.size());
        EXPECT_EQ((Collect<VBIProcessor, SPL_VBI_436M::VBI436MHdr,
                           SPL_VBI_436M::E_VBI436MStreamState>(data, chunk)),
                  expected);
    }
}

TEST(SMPTE436M, CorruptSetEndsTheStreamInsteadOfStalling)
{
    // valid set, a set with sample coding 13, then a valid set again.
    const auto good = PacketSet({{1, 7, 3, 4, 1}});
    const auto bad = PacketSet({{1, 13, 3, 4, 1}});
    const auto data = Concat({good, bad, good});
    for (std::size_t chunk : {1u, 188u, 65536u}) {
        SCOPED_TRACE(chunk);
        std::uint64_t consumed = 0;
        bool corrupt = false;
        const auto seen = Collect<ANCProcessor, SPL_ANC_436M::ANC436MHdr,
                                  SPL_ANC_436M::E_ANC436MStreamState>(data, chunk, &consumed,
                                                                      &corrupt);
        // The good set at offset 40 is missing on purpose: after the corrupt set at 20 the stream
        // reports nothing more, while all 60 bytes still count as consumed.
        const std::vector<Seen> expected = {
            {SPL_ANC_436M::ANC436M_PacketSet, 0, true, 20},
            {SPL_ANC_436M::ANC436M_CorruptPacketSet, 20, false, 0},
        };
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(corrupt);
        // Every byte is passed over: nothing is left waiting in the input.
        EXPECT_EQ(consumed, data.size());
    }

    // The same for VBI, with a wrapping type that VBI does not have.
    const auto vbi_bad = PacketSet({{0x12, 7, 3, 4, 1}});
    const auto vbi_data = Concat({vbi_bad, good});
    std::uint64_t consumed = 0;
    const auto seen = Collect<VBIProcessor, SPL_VBI_436M::VBI436MHdr,
                              SPL_VBI_436M::E_VBI436MStreamState>(vbi_data, 188, &consumed);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].state, SPL_VBI_436M::VBI436M_CorruptPacketSet);
    EXPECT_EQ(consumed, vbi_data.size());
}

// With 19 of 20 bytes the processor consumes nothing and reports no event or corruption. The
// caller therefore offers the set again from the same position, and the completed set is reported
// once.
TEST(SMPTE436M, ShortSetWaitsForMoreData)
{
    const auto set = PacketSet({{1, 7, 3, 4, 1}});
    ANCProcessor processor;
    Recorder<SPL_ANC_436M::ANC436MHdr, SPL_ANC_436M::E_ANC436MStreamState> recorder;
    processor.GetStream().Subscribe(&recorder);
    processor.Process(0, set.data(), set.size() - 1, 0);
    EXPECT_EQ(processor.GetConsumedBytes(), 0u);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_FALSE(processor.GetStream().IsCorrupt());
    processor.Process(0, set.data(), set.size(), 0);
    EXPECT_EQ(processor.GetConsumedBytes(), set.size());
    ASSERT_EQ(recorder.seen.size(), 1u);
}

}  // namespace
