#include "api/consumers/event_consumer_base.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "consumer_test_util.h"

namespace {

// A consumer whose units are opened by Open(position); Fill can be made to
// fail for the next unit.
class ToyConsumer : public CEventConsumerBase {
public:
    ToyConsumer(TimestampRing* stamps, ChunkRing* chunks, double frame_duration)
        : CEventConsumerBase(stamps, chunks)
    {
        frame_duration_ = frame_duration;
    }
    void Notify(SPL::StreamStateHelper*) override {}
    bool FillAccessUnit(au_struct& record) override
    {
        if (fail_next_) {
            fail_next_ = false;
            return true;
        }
        record.vbv_delay = 77;
        return false;
    }
    // A unit starts at position: the open one ends there.
    void Open(int64_t position)
    {
        EmitAccessUnit(position);
        pending_ = 1;
    }
    void SetPending() { pending_ = 1; }
    bool fail_next_ = false;
};

struct Fixture {
    TimestampRing stamps{2000};
    ChunkRing chunks{2000};
    AuCollector out;
};

}  // namespace

TEST(EventConsumerBase, TimeStampsAtOrBeforeTheUnitAreTakenLastOneWins)
{
    Fixture f;
    ToyConsumer consumer(&f.stamps, &f.chunks, 0.0);
    consumer.Subscribe(&f.out);
    f.stamps.Push(Stamp(100, 9000, 9000 + 3600));
    f.stamps.Push(Stamp(200, 18000, 20000));
    f.stamps.Push(Stamp(300, 27000));
    consumer.Open(0);
    consumer.Open(250);  // closes 0..249, which no entry covers
    consumer.Open(400);  // closes the unit starting at 250
    ASSERT_EQ(f.out.units.size(), 2u);
    EXPECT_EQ(f.out.units[0].pts, -1);
    EXPECT_EQ(f.out.units[1].position, 250u);
    EXPECT_EQ(f.out.units[1].size, 150);
    // The entry at 200 wins, the one at 100 is discarded; 300 lies inside
    // the unit but after its start and stays queued.
    EXPECT_EQ(f.out.units[1].pts, 18000);
    EXPECT_EQ(f.out.units[1].dts, 18000);
    EXPECT_EQ(f.out.units[1].duration, 2000);
    EXPECT_EQ(f.out.units[1].source_dts, -1);
    EXPECT_EQ(f.stamps.GetCount(), 1u);
    int64_t pts, duration, source_dts;
    EXPECT_TRUE(consumer.TakeTimestamps(299, pts, duration, source_dts, nullptr));
    EXPECT_EQ(pts, -1);
    timestamp_entry* e = f.stamps.Peek(0);
    e->has_source_dts = 1;
    e->source_dts = 26000;
    e->marker = 1;
    uint8_t marker = 0;
    EXPECT_FALSE(consumer.TakeTimestamps(300, pts, duration, source_dts, &marker));
    EXPECT_EQ(pts, 27000);
    EXPECT_EQ(duration, 0);  // no end time
    EXPECT_EQ(source_dts, 26000);
    EXPECT_EQ(marker, 1);
}

TEST(EventConsumerBase, MissingPresentationTimesAreExtrapolated)
{
    struct Case {
        double frame_duration;
        int64_t pts[4];
    } cases[] = {
        {1080000.0, {0, 1080000, 2160000, 3240000}},
        {1001.5, {0, 1001, 2003, 3004}},  // the running sum is truncated
        {0.0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        Fixture f;
        ToyConsumer consumer(&f.stamps, &f.chunks, c.frame_duration);
        consumer.Subscribe(&f.out);
        for (int64_t p = 0; p <= 500; p += 100)
            consumer.Open(p);
        ASSERT_EQ(f.out.units.size(), 5u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(f.out.units[i].pts, c.pts[i]) << c.frame_duration << " unit " << i;
            EXPECT_EQ(f.out.units[i].dts, c.pts[i]);
        }
    }
}

TEST(EventConsumerBase, FlushFailedFillAndRecordDefaults)
{
    Fixture f;
    ToyConsumer consumer(&f.stamps, &f.chunks, 0.0);
    consumer.Subscribe(&f.out);
    consumer.Open(100);  // the first frame starts at byte 100
    consumer.Open(300);
    ASSERT_EQ(f.out.units.size(), 1u);
    // The first unit covers everything in front of the second frame.
    EXPECT_EQ(f.out.units[0].position, 0u);
    EXPECT_EQ(f.out.units[0].size, 300);
    EXPECT_EQ(f.out.units[0].payload_size, 300u);
    EXPECT_EQ(f.out.units[0].type, 4);
    EXPECT_EQ(f.out.units[0].second_field_type, 4);
    EXPECT_EQ(f.out.units[0].valid, 0);
    EXPECT_EQ(f.out.units[0].vbv_delay, 77u);

    // A failed fill publishes nothing; its bytes join the next unit.
    consumer.fail_next_ = true;
    consumer.Open(400);
    EXPECT_EQ(f.out.units.size(), 1u);
    EXPECT_EQ(consumer.GetAuStart(), 300);
    consumer.Open(500);
    ASSERT_EQ(f.out.units.size(), 2u);
    EXPECT_EQ(f.out.units[1].position, 300u);
    EXPECT_EQ(f.out.units[1].size, 200);

    // Flush at the start of the open unit: nothing to close.
    EXPECT_TRUE(consumer.FlushAt(500));
    EXPECT_EQ(f.out.units.size(), 2u);
    EXPECT_FALSE(consumer.FlushAt(650));
    ASSERT_EQ(f.out.units.size(), 3u);
    EXPECT_EQ(f.out.units[2].position, 500u);
    EXPECT_EQ(f.out.units[2].size, 150);
    // After the flush the next emission publishes nothing, even with a unit
    // open; the one after it does.
    consumer.SetPending();
    EXPECT_FALSE(consumer.EmitAccessUnit(700));
    EXPECT_EQ(f.out.units.size(), 3u);
    consumer.Open(800);
    ASSERT_EQ(f.out.units.size(), 4u);
    EXPECT_EQ(f.out.units[3].position, 650u);
    EXPECT_EQ(f.out.units[3].size, 150);
}

TEST(EventConsumerBase, ChunkSideInformation)
{
    struct Case {
        int64_t position;
        bool result;
        uint32_t flags;
        uint32_t left;  // chunk entries still queued
    } cases[] = {
        {50, false, 1u << 26, 2},   // inside the first chunk
        {100, false, 5, 1},         // the first chunk ends at 100: dropped, the second holds it
        {250, true, 0, 1},          // in a gap before the third chunk: it stays queued
        {400, true, 0, 0},          // past every chunk
    };
    for (const Case& c : cases) {
        Fixture f;
        chunk_entry a{0, 100, 1u << 26, {1, 2, 3}};
        chunk_entry b{100, 200, 5, {9}};
        chunk_entry d{300, 400, 0, {}};
        f.chunks.Push(a);
        f.chunks.Push(b);
        f.chunks.Push(d);
        ToyConsumer consumer(&f.stamps, &f.chunks, 0.0);
        uint32_t flags = 99;
        uint8_t data[16] = {};
        EXPECT_EQ(consumer.TakeSideInfo(c.position, flags, data), c.result) << c.position;
        EXPECT_EQ(flags, c.flags) << c.position;
        EXPECT_EQ(f.chunks.GetCount(), c.left) << c.position;
        // The bytes are copied only with the valid-data flag.
        EXPECT_EQ(data[0], c.position == 50 ? 1 : 0);
    }
}

TEST(EventConsumerBase, StreamInfoReleasesExtraDataAlsoWhenAListenerThrows)
{
    struct Thrower : SPL::BaseNotify {
        void Notify(SPL::StreamStateHelper*) override { throw std::runtime_error("listener"); }
    };
    Fixture f;
    ToyConsumer consumer(&f.stamps, &f.chunks, 0.0);
    consumer.Subscribe(&f.out);
    init_struct info{};
    info.extra_data.assign(100, 7);
    consumer.PublishStreamInfo(info);
    EXPECT_EQ(f.out.stream_infos, 1);
    EXPECT_EQ(f.out.states.back(), GPS_StreamInfo);
    EXPECT_TRUE(consumer.IsStreamInfoPublished());
    EXPECT_TRUE(info.extra_data.empty());
    EXPECT_EQ(info.extra_data.capacity(), 0u);

    Thrower thrower;
    ToyConsumer second(&f.stamps, &f.chunks, 0.0);
    second.Subscribe(&thrower);
    info.extra_data.assign(10, 1);
    EXPECT_THROW(second.PublishStreamInfo(info), std::runtime_error);
    EXPECT_TRUE(info.extra_data.empty());

    consumer.SignalBitrateChange(5000000);
    EXPECT_EQ(f.out.states.back(), GPS_BitrateChange);
}

TEST(EventConsumerBase, TicksThatFitNoIntegerAreAbsent)
{
    EXPECT_EQ(TruncateTicks(1080000.9), 1080000);
    EXPECT_EQ(TruncateTicks(-1080000.9), -1080000);
    EXPECT_EQ(TruncateTicks(1.0 / 0.0), -1);
    EXPECT_EQ(TruncateTicks(0.0 / 0.0), -1);
    EXPECT_EQ(TruncateTicks(1e19), -1);
}
