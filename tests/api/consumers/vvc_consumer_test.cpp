// The VVC event consumer over the hand-built eight-picture stream.
#include "api/consumers/event_consumer_vvc.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../spl/stream_feed_util.h"
#include "../../spl/vvc/vvc_stream_fixture.h"
#include "consumer_test_util.h"
#include "spl/vvc/vvc_stream.h"

using namespace SPL_VVC;
using namespace vvctest;

namespace {

struct VvcRun {
    VVCParserProcessor processor;
    CEventConsumerVVC consumer{nullptr, nullptr};
    AuCollector out;

    VvcRun(const Bytes& stream, size_t chunk)
    {
        consumer.Subscribe(&out);
        processor.GetStream().Subscribe(&consumer);
        init_struct info{};
        consumer.PublishStreamInfo(info);
        spl_test::FeedInChunks(processor, stream, chunk, true);
        consumer.FlushAt(static_cast<int64_t>(stream.size()));
    }
    ~VvcRun() { processor.GetStream().Unsubscribe(&consumer); }
};

// Offset of each picture's first unit; picture 0 starts with the stream.
std::vector<uint64_t> PictureStarts(const StreamFixture& f)
{
    std::vector<uint64_t> starts;
    for (const auto& u : f.units) {
        if (u.picture >= 0 && starts.size() == static_cast<size_t>(u.picture))
            starts.push_back(u.picture == 0 ? 0 : u.offset);
    }
    return starts;
}

TEST(VvcConsumer, OneUnitPerPictureInEveryChunking)
{
    const StreamFixture f = EightPictures();
    const std::vector<uint64_t> starts = PictureStarts(f);
    ASSERT_EQ(starts.size(), 8u);
    const int16_t pocs[8] = {0, 4, 2, 1, 3, 8, 6, 5};
    for (size_t chunk : {size_t(1), size_t(7), f.data.size()}) {
        VvcRun run(f.data, chunk);
        EXPECT_DOUBLE_EQ(run.consumer.GetFrameDuration(), 450450.0) << chunk;
        ASSERT_EQ(run.out.units.size(), 8u) << chunk;
        for (size_t i = 0; i < 8; ++i) {
            const au_struct& a = run.out.units[i];
            const uint64_t end = i + 1 < 8 ? starts[i + 1] : f.data.size();
            EXPECT_EQ(a.position, starts[i]) << chunk << " picture " << i;
            EXPECT_EQ(uint64_t(a.size), end - starts[i]) << chunk << " picture " << i;
            EXPECT_EQ(a.type, 1) << chunk << " picture " << i;
            EXPECT_EQ(a.nal_unit_type, i == 0 ? 8 : 0) << chunk << " picture " << i;
            EXPECT_EQ(a.random_access, i == 0 ? 1 : 0) << chunk << " picture " << i;
        }
        // Display indices by POC, in presentation order when the batch is
        // sorted: collect them whatever order the base emits.
        std::vector<int16_t> seen;
        for (const auto& a : run.out.units)
            seen.push_back(a.display_index);
        std::vector<int16_t> expected(pocs, pocs + 8);
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected) << chunk;
    }
}

TEST(VvcConsumer, SliceTypeThreeFailsAndJoinsTheNextUnit)
{
    const StreamFixture f = EightPictures();
    VVCStream stream;
    CEventConsumerVVC consumer{nullptr, nullptr};
    AuCollector out;
    consumer.Subscribe(&out);
    stream.Subscribe(&consumer);
    init_struct info{};
    consumer.PublishStreamInfo(info);
    VVCParserConsumer parser;
    SPL::SkipBlock skip;
    // SPS and PPS through the parser; then a slice record of type 3 at 100,
    // a picture header at 200 and a valid slice at 300.
    for (size_t i = 0; i < 2; ++i)
        stream.ReceiveEvent(parser.Consume(f.units[i].offset, f.units[i].bytes.data(), f.units[i].bytes.size()), &skip);
    // The delimiter, SEI and picture header reach the parser only (it keeps
    // the picture header for the slice).
    for (size_t i = 2; i < 5; ++i)
        parser.Consume(f.units[i].offset, f.units[i].bytes.data(), f.units[i].bytes.size());
    const BuiltUnit& slice = f.units[5];  // picture 0's first slice
    ASSERT_EQ(slice.type, 8u);
    auto* e = dynamic_cast<SPL::BaseEventParser<VVCHdrSlice>*>(
        parser.Consume(100, slice.bytes.data(), slice.bytes.size()));
    ASSERT_NE(e, nullptr);
    VVCHdrSlice bad = *e->GetHeader();
    bad.sh_slice_type = 3;
    SPL::BaseEventParser<VVCHdrSlice> badEvent;
    badEvent.Fill(100, slice.bytes.data(), slice.bytes.size(), &bad);
    stream.OnSlice(&badEvent, &skip);
    VVCHdrPicture ph;
    SPL::BaseEventParser<VVCHdrPicture> phEvent;
    phEvent.Fill(200, nullptr, 0, &ph);
    stream.OnPictureHeader(&phEvent, &skip);
    VVCHdrSlice good = *e->GetHeader();
    SPL::BaseEventParser<VVCHdrSlice> goodEvent;
    goodEvent.Fill(300, slice.bytes.data(), slice.bytes.size(), &good);
    stream.OnSlice(&goodEvent, &skip);
    consumer.FlushAt(400);
    stream.Unsubscribe(&consumer);
    ASSERT_EQ(out.units.size(), 1u);
    EXPECT_EQ(out.units[0].position, 0u);
    EXPECT_EQ(out.units[0].size, 400);
    EXPECT_EQ(out.units[0].type, 1);
}

}  // namespace
