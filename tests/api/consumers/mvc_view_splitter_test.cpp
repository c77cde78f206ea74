/*
 * Drives H.264 events with two interleaved views through the event consumer into the splitter, and
 * checks what reaches each view's ring and queue. The events carry only positions and header
 * values, while the bytes come from a ring filled beforehand with a pattern computed from the
 * position. For each access unit the consumer publishes, the splitter queues a record, copies the
 * unit's NAL ranges into the views and then gives the input bytes back. The input ring and queue
 * are therefore shared state: they drain when splitting works and stay full when a view cannot
 * take a unit.
 */
#include "api/consumers/mvc_view_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/consumers/event_consumer_h264.h"
#include "consumer_test_util.h"
#include "h264_event_feed.h"

using namespace h264feed;

namespace {

// Multiplying by 7 modulo 256 gives distinct values for any 256 consecutive positions, so a range
// copied from a slightly wrong place shows up. Position 0 gives 3, position 1 gives 10, and
// position 256 gives 3 again.
uint8_t StreamByte(uint64_t k)
{
    return static_cast<uint8_t>(k * 7 + 3);
}

// An MVC input: its ring holding `size` stream bytes, its queue, the H.264
// consumer with the splitter behind it, and listeners on both.
struct MvcInput {
    CRingBufferBase ring{4096, 64, false};
    CAUQueueManager queue;
    TimestampRing stamps{2000};
    CEventConsumerH264 consumer{&stamps, nullptr};
    std::vector<std::string> messages;
    int overflows = 0;
    // Members are built in declaration order, so this has to stay below the ring, the queue and
    // the message list and counter that its callbacks write to.
    MVCViewSplitter splitter;
    AuCollector h264_units;  // what the consumer publishes
    AuCollector set_up;      // what the splitter publishes
    EventFeed feed{consumer};

    MvcInput(uint64_t size, uint32_t queue_size = 1000, MvcViewFactory factory = nullptr)
        : queue(queue_size),
          splitter(ring, queue, 7, std::move(factory), [this](const std::string& m) { messages.push_back(m); },
                   [this] { ++overflows; })
    {
        // The loop writes through one window without wrapping, so size must fit the empty
        // 4096-byte ring; the tests use at most 400.
        RingWindow window;
        ring.GetWriteWindow(window);
        for (uint64_t i = 0; i < size; ++i)
            window.data[i] = StreamByte(i);
        window.Release();
        ring.CommitWrite(size);
        // No parser runs over this ring, so the bytes are marked as parsed by hand.
        ring.AdvanceParsePosition(size);
        H264StreamDescriptor descriptor;
        descriptor.sps = MakeSps({});
        descriptor.sei.Reset();
        consumer.InitFromDescriptor(descriptor);
        consumer.Subscribe(&splitter);
        consumer.Subscribe(&h264_units);
        splitter.Subscribe(&set_up);
        init_struct info{};
        info.extra_data.assign(8, 1);
        // Comes after the subscriptions, because the splitter sets up its views from this
        // notification and passes it on to set_up.
        consumer.PublishStreamInfo(info);
    }
};

// The view's ring holds exactly these stream byte ranges, in order.
void ExpectViewBytes(IMvcView* view, const std::vector<std::pair<uint64_t, uint64_t>>& ranges)
{
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(view, nullptr);
    std::vector<uint8_t> expected;
    // Ranges are half-open: {0, 15} stands for bytes 0 to 14.
    for (const auto& [from, to] : ranges) {
        for (uint64_t k = from; k < to; ++k)
            expected.push_back(StreamByte(k));
    }
    CRingBufferBase& ring = view->Ring();
    ASSERT_EQ(ring.GetFill(), expected.size());
    EXPECT_EQ(ring.GetUnparsedBytes(), 0u);
    std::vector<uint8_t> got(expected.size());
    if (!got.empty()) {
        ASSERT_EQ(ring.Read(got.data(), got.size()), 0);
    }
    EXPECT_EQ(got, expected);
}

}  // namespace

TEST(MvcViewSplitter, EachViewGetsItsNalUnitsAndOneRecordPerAccessUnit)
{
    MvcInput in(300);
    ASSERT_EQ(in.set_up.stream_infos, 1);
    EXPECT_EQ(in.splitter.GetViewCount(), 2u);
    // Each stamp sits at the position of a base view slice, not at the start of its access unit:
    // 115 is the slice at 100 + 15.
    in.stamps.Push(Stamp(45, 1000000));
    in.stamps.Push(Stamp(115, 2080000));
    in.stamps.Push(Stamp(215, 3160000));
    // AU 0: delimiter, SPS, subset SPS, the two views' PPSs, prefix (view
    // 0) with the base slice, a slice of view 1.
    in.feed.Aud(0);
    in.feed.Sps(5, MakeSps({}));
    in.feed.SubsetSps(15, 1);
    in.feed.Pps(25, 0, 0);
    in.feed.Pps(30, 1, 1);
    in.feed.Prefix(40, 0);
    in.feed.Slice(45, {1});
    in.feed.Slice(70, {2, 0, 0, 0, 0, 1, 1});
    for (uint64_t au = 1; au < 3; ++au) {
        const uint64_t at = 100 * au;
        in.feed.Aud(at);
        in.feed.Prefix(at + 10, 0);
        in.feed.Slice(at + 15, {2, static_cast<uint32_t>(au), static_cast<uint32_t>(2 * au)});
        in.feed.Slice(at + 50, {2, static_cast<uint32_t>(au), 0, 0, 0, 1, 1});
    }
    in.consumer.FlushAt(300);

    ASSERT_EQ(in.h264_units.units.size(), 3u);
    // The input's ring and queue gave up every byte and unit.
    EXPECT_EQ(in.ring.GetConsumed(), 300u);
    EXPECT_EQ(in.queue.GetCount(), 0u);
    EXPECT_EQ(in.splitter.GetNalTableSize(), 0u);
    ExpectViewBytes(in.splitter.GetView(0), {{0, 15}, {25, 30}, {40, 70}, {100, 150}, {200, 250}});
    // In the first access unit view 1 gets the subset SPS (10 bytes), its PPS (10) and its slice
    // (30). That makes 50 bytes, the same as view 0's 15 + 5 + 30.
    ExpectViewBytes(in.splitter.GetView(1), {{15, 25}, {30, 40}, {70, 100}, {150, 200}, {250, 300}});
    for (uint16_t v = 0; v < 2; ++v) {
        auto* view = static_cast<CMvcViewBuffer*>(in.splitter.GetView(v));
        ASSERT_EQ(view->Queue().GetCount(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            const au_struct* unit = view->Queue().Peek(i);
            const au_struct& h264 = in.h264_units.units[i];
            // Positions count bytes in the view's own ring, not in the input, so the second unit
            // is at 50 although its access unit starts at 100. Times and type are taken over from
            // the H.264 unit.
            EXPECT_EQ(unit->position, 50u * i) << v << "/" << i;
            EXPECT_EQ(unit->size, 50) << v << "/" << i;
            EXPECT_EQ(unit->valid, 1);
            EXPECT_EQ(unit->pts, h264.pts);
            EXPECT_EQ(unit->dts, h264.dts);
            EXPECT_EQ(unit->type, h264.type);
        }
    }
    EXPECT_EQ(in.h264_units.units[0].pts, 1000000);
    EXPECT_EQ(in.h264_units.units[2].pts, 3160000);
    EXPECT_TRUE(in.messages.empty());
}

TEST(MvcViewSplitter, UnknownViewsAndUnusedParameterSets)
{
    // A slice of view 2, which has no manager, and a PPS that no slice uses.
    MvcInput in(200);
    in.feed.Sps(0, MakeSps({}));
    in.feed.Pps(10, 0, 0);
    in.feed.Pps(15, 7, 3);
    in.feed.Prefix(20, 0);
    in.feed.Slice(25, {1});
    in.feed.Slice(60, {2, 0, 0, 0, 0, 2, 2});
    in.feed.Prefix(100, 0);
    in.feed.Slice(105, {2, 1, 2});
    in.feed.Slice(150, {2, 1, 0, 0, 0, 2, 2});
    in.consumer.FlushAt(200);
    // Dropped bytes must still be released, or the input ring would fill up: 110 bytes go to view
    // 0 and 90 belong to view 2.
    EXPECT_EQ(in.ring.GetConsumed(), 200u);
    EXPECT_EQ(in.queue.GetCount(), 0u);
    // The first range includes bytes 15 to 19, so the PPS that no slice uses goes to the base
    // view.
    ExpectViewBytes(in.splitter.GetView(0), {{0, 60}, {100, 150}});
    ExpectViewBytes(in.splitter.GetView(1), {});
    // Two slices of view 2 give one message, not one per slice.
    ASSERT_EQ(in.messages.size(), 1u);
    EXPECT_EQ(in.messages[0], "Stream 7 - MVC view 2 has no view manager; its bytes are dropped");
    auto* base = static_cast<CMvcViewBuffer*>(in.splitter.GetView(0));
    ASSERT_EQ(base->Queue().GetCount(), 2u);
    EXPECT_EQ(base->Queue().Peek(1)->position, 60u);
    EXPECT_EQ(base->Queue().Peek(1)->size, 50);
}

TEST(MvcViewSplitter, RefusedPushIsReported)
{
    // Views too small for any unit: nothing is split, the input's queue
    // (three records, so two held) fills and the third unit is refused.
    MvcInput in(400, 3, [](uint16_t) { return std::make_unique<CMvcViewBuffer>(64, 8); });
    in.feed.Sps(0, MakeSps({}));
    in.feed.Slice(10, {1});
    in.feed.Slice(100, {2, 1, 2});
    in.feed.Slice(200, {2, 2, 4});
    in.feed.Slice(300, {2, 3, 6});
    in.consumer.FlushAt(400);
    // The consumer publishes all four units regardless; the refusal of the third and fourth
    // happens behind it, in the splitter.
    EXPECT_EQ(in.h264_units.units.size(), 4u);
    EXPECT_EQ(in.queue.GetCount(), 2u);
    EXPECT_EQ(in.overflows, 2);
    ASSERT_EQ(in.messages.size(), 2u);
    EXPECT_EQ(in.messages[0], "Parser queue overflow, stream id = 7, queue_size 2");
    EXPECT_EQ(in.ring.GetConsumed(), 0u);
}

TEST(MvcViewSplitter, SetUpCarriesTheViews)
{
    struct SetUpCheck : SPL::BaseNotify {
        uint32_t view_count = 0;
        // Read after the notification has returned, so the array of views has to outlive the event
        // that carried it.
        IMvcView* const* views = nullptr;
        size_t extra = 0;
        void Notify(SPL::StreamStateHelper* source) override
        {
            auto* e = dynamic_cast<SPL::BaseEventParser<init_struct>*>(source->GetEvent());
            ASSERT_NE(e, nullptr);
            view_count = e->GetHeader()->view_count;
            views = e->GetHeader()->view_managers;
            extra = e->GetHeader()->extra_data.size();
        }
    } check;
    CRingBufferBase ring(1024, 16, false);
    CAUQueueManager queue(10);
    MVCViewSplitter splitter(ring, queue, 0);
    splitter.Subscribe(&check);
    CEventConsumerH264 consumer(nullptr, nullptr);
    consumer.Subscribe(&splitter);
    init_struct info{};
    info.extra_data.assign(5, 9);
    consumer.PublishStreamInfo(info);
    EXPECT_EQ(check.view_count, 2u);
    ASSERT_NE(check.views, nullptr);
    EXPECT_EQ(check.views[0], splitter.GetView(0));
    EXPECT_EQ(check.views[1], splitter.GetView(1));
    EXPECT_EQ(check.extra, 5u);  // the copy carried the extra data
    // Publishing empties the caller's extra data, so a caller that needs the bytes afterwards must
    // keep its own copy.
    EXPECT_TRUE(info.extra_data.empty());
}
