// ANC and VBI packet sets become access units from one set to the next; the
// binary and pass-through consumers publish what they are handed.
#include <gtest/gtest.h>

#include "api/consumers/event_consumer_436m.h"
#include "consumer_feed_util.h"

using AncProcessor = SPL::ParserProcessor<SPL_ANC_436M::ANC436MParser, SPL_ANC_436M::ANC436MParserConsumer,
                                          SPL_ANC_436M::ANC436MStream>;
using VbiProcessor = SPL::ParserProcessor<SPL_VBI_436M::VBI436MParser, SPL_VBI_436M::VBI436MParserConsumer,
                                          SPL_VBI_436M::VBI436MStream>;

namespace {

// A packet set of one packet whose payload brings the set to `total` bytes:
// count, then the 14-byte packet header (line, wrapping, coding, sample
// count, array count and element size) and the payload.
std::vector<uint8_t> PacketSet(uint32_t total, uint8_t wrapping, uint8_t coding)
{
    const uint32_t payload = total - 2 - 14;
    spl_test::BitWriter w;
    w.Put(1, 16).Put(9, 16).Put(wrapping, 8).Put(coding, 8).Put(payload, 16).Put(payload, 32).Put(1, 32);
    for (uint32_t i = 0; i < payload; ++i)
        w.Put(i & 0xFF, 8);
    return w.bytes();
}

}  // namespace

// Sets at 0, 200 and 460, the end of input at 700.
TEST(EventConsumer436M, PacketSetsBecomeUnits)
{
    const std::vector<uint8_t> anc =
        spl_test::Concat({PacketSet(200, 1, 4), PacketSet(260, 1, 4), PacketSet(240, 1, 4)});
    const std::vector<uint8_t> vbi =
        spl_test::Concat({PacketSet(200, 1, 1), PacketSet(260, 1, 1), PacketSet(240, 1, 1)});
    const std::vector<ExpectedUnit> expected = {
        {0, 200, 4, -1, -1}, {200, 260, 4, -1, -1}, {460, 240, 4, -1, -1}};
    for (size_t chunk : {size_t{1}, size_t{64}, size_t{4096}}) {
        SCOPED_TRACE(testing::Message() << "chunk " << chunk);
        ExpectUnits(ParseIntoUnits<AncProcessor, CEventConsumerANC436M>(anc, chunk), expected);
        ExpectUnits(ParseIntoUnits<VbiProcessor, CEventConsumerVBI436M>(vbi, chunk), expected);
    }
}

// A corrupt set (wrapping type 0) ends the stream: the sets before it are
// units, and the listeners are told where the rest was lost. A set that the
// input cuts short is not muxed as part of the set before it.
TEST(EventConsumer436M, CorruptOrCutSetsEndTheStreamWithAnError)
{
    const std::vector<uint8_t> cut = PacketSet(240, 1, 4);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::vector<ExpectedUnit> units;
        uint64_t error_at;
        std::string what;
    } cases[] = {
        {"corrupt second",
         spl_test::Concat({PacketSet(200, 1, 4), PacketSet(100, 0, 4), PacketSet(240, 1, 4)}),
         {{0, 200, 4, -1, -1}}, 200, "packet set"},
        {"corrupt first", spl_test::Concat({PacketSet(100, 1, 3), PacketSet(200, 1, 4)}), {}, 0, "packet set"},
        {"cut third",
         spl_test::Concat({PacketSet(200, 1, 4), PacketSet(260, 1, 4), std::vector<uint8_t>(cut.begin(), cut.begin() + 30)}),
         {{0, 200, 4, -1, -1}, {200, 260, 4, -1, -1}}, 460, "truncated packet set"},
    };
    for (const Case& c : cases) {
        for (size_t chunk : {size_t{1}, size_t{64}, size_t{4096}}) {
            SCOPED_TRACE(testing::Message() << c.name << " chunk " << chunk);
            AncProcessor processor;
            CEventConsumerANC436M consumer(nullptr, nullptr);
            processor.GetStream().Subscribe(&consumer);
            AuCollector collector;
            consumer.Subscribe(&collector);
            spl_test::FeedInChunks(processor, c.data, chunk);
            consumer.FlushAt(static_cast<int64_t>(c.data.size()));
            ExpectUnits(collector.units, c.units);
            ASSERT_EQ(collector.errors.size(), 1u);
            EXPECT_EQ(collector.errors[0].position, c.error_at);
            EXPECT_EQ(collector.errors[0].what, c.what);
        }
    }
    // A whole last set is no error.
    const std::vector<uint8_t> whole = spl_test::Concat({PacketSet(200, 1, 4), PacketSet(240, 1, 4)});
    AncProcessor processor;
    CEventConsumerANC436M consumer(nullptr, nullptr);
    processor.GetStream().Subscribe(&consumer);
    AuCollector collector;
    consumer.Subscribe(&collector);
    spl_test::FeedInChunks(processor, whole, 4096);
    consumer.FlushAt(static_cast<int64_t>(whole.size()));
    EXPECT_EQ(collector.units.size(), 2u);
    EXPECT_TRUE(collector.errors.empty());
}

// Input time stamps go with the set that holds them.
TEST(EventConsumer436M, SetsTakeTheirTimeStamps)
{
    const std::vector<uint8_t> anc = spl_test::Concat({PacketSet(100, 1, 4), PacketSet(100, 1, 4)});
    TimestampRing stamps(8);
    stamps.Push(Stamp(0, 5000, 6000));
    stamps.Push(Stamp(100, 9000));
    AncProcessor processor;
    CEventConsumerANC436M consumer(&stamps, nullptr);
    processor.GetStream().Subscribe(&consumer);
    AuCollector collector;
    consumer.Subscribe(&collector);
    spl_test::FeedInChunks(processor, anc, 4096);
    consumer.FlushAt(200);
    ASSERT_EQ(collector.units.size(), 2u);
    EXPECT_EQ(collector.units[0].pts, 5000);
    EXPECT_EQ(collector.units[0].duration, 1000);
    EXPECT_EQ(collector.units[1].pts, 9000);
    EXPECT_EQ(collector.units[1].dts, 9000);
}

TEST(EventConsumerBinary, PublishesWhatItIsHanded)
{
    CEventConsumerBinary binary;
    AuCollector collector;
    binary.Subscribe(&collector);
    au_struct record = DefaultAuStruct();
    record.position = 77;
    record.size = 12;
    EXPECT_FALSE(binary.PublishAccessUnit(record));
    ASSERT_EQ(collector.units.size(), 1u);
    EXPECT_EQ(collector.units[0].position, 77u);
    EXPECT_EQ(collector.units[0].type, 4);

    // Without rings, closing at a position publishes the bytes up to it.
    CEventConsumerPassThrough pass;
    pass.Subscribe(&collector);
    EXPECT_FALSE(pass.FlushAt(40));
    ASSERT_EQ(collector.units.size(), 2u);
    EXPECT_EQ(collector.units[1].size, 40);
    EXPECT_EQ(collector.units[1].type, 4);
    EXPECT_LT(collector.units[1].pts, 0);
}
