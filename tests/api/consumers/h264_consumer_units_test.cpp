// The H.264 consumer driven by hand-made NAL-unit events: where access units
// begin and end, their flags and offsets, field pairs, picture-timing
// structure and the timing values that give no frame duration.
#include "api/consumers/event_consumer_h264.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "consumer_test_util.h"
#include "h264_event_feed.h"
#include "spl/h264/h264_stream.h"

using namespace SPL_H264;

using namespace h264feed;

namespace {

// A consumer with the stream set-up published, set up from a detection that
// found `sps` (or none).
struct Harness {
    CEventConsumerH264 consumer{nullptr, nullptr};
    AuCollector out;
    EventFeed feed{consumer};

    explicit Harness(const H264HdrSeqParSet* sps = nullptr)
    {
        if (sps != nullptr) {
            H264StreamDescriptor descriptor;
            descriptor.sps = *sps;
            descriptor.sei.Reset();
            consumer.InitFromDescriptor(descriptor);
        }
        consumer.Subscribe(&out);
        init_struct info{};
        consumer.PublishStreamInfo(info);
    }
};

struct UnitSpan {
    uint64_t position;
    int64_t size;
    uint32_t flags;
    uint32_t picture_offset;
};

void ExpectSpans(const AuCollector& out, const std::vector<UnitSpan>& spans)
{
    ASSERT_EQ(out.units.size(), spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(out.units[i].position, spans[i].position) << "unit " << i;
        EXPECT_EQ(out.units[i].size, spans[i].size) << "unit " << i;
        EXPECT_EQ(out.units[i].flags, spans[i].flags) << "unit " << i;
        EXPECT_EQ(out.units[i].picture_offset, spans[i].picture_offset) << "unit " << i;
    }
}

}  // namespace

TEST(H264ConsumerUnits, DelimiterParameterSetsSeiAndSlices)
{
    // AUD, SPS, PPS, SEI, two slices, AUD, SEI, slice.
    Harness h;
    h.feed.Aud(0);
    h.feed.Sps(10, MakeSps({}));
    h.feed.Pps(30);
    h.feed.Sei(40);
    h.feed.Slice(50, {1});
    h.feed.Slice(80, {1});
    h.feed.Aud(100);
    h.feed.Sei(110);
    h.feed.Slice(120, {2, 1, 4});
    h.consumer.FlushAt(200);
    ExpectSpans(h.out, {{0, 100, 0x9, 50}, {100, 100, 0, 20}});
    EXPECT_EQ(h.out.units[0].seq_header_offset, 10u);
    EXPECT_EQ(h.out.units[0].seq_header_length, 20u);  // up to the PPS
    EXPECT_EQ(h.out.units[0].type, 1);
    EXPECT_EQ(h.out.units[1].type, 2);
    // The frame duration came with the first SPS.
    EXPECT_EQ(h.consumer.GetFrameDuration(), 1080000.0);
}

TEST(H264ConsumerUnits, WhereAccessUnitsEnd)
{
    const H264HdrSeqParSet sps = MakeSps({});
    struct Case {
        const char* name;
        void (*feed)(EventFeed&);
        std::vector<UnitSpan> spans;
    } cases[] = {
        {"slices only: each new frame closes the unit at its own position",
         [](EventFeed& f) {
             f.Slice(0, {1});
             f.Slice(40, {1});
             f.Slice(100, {2, 1, 4});
             f.Slice(200, {2, 2, 8});
         },
         {{0, 100, 0, 0}, {100, 100, 0, 0}, {200, 100, 0, 0}}},
        {"a PPS after a picture's slices opens the next unit, which has flag bit 3",
         [](EventFeed& f) {
             f.Slice(0, {1});
             f.Pps(100);
             f.Slice(120, {2, 1, 4});
         },
         {{0, 100, 0, 0}, {100, 200, 0x8, 20}}},
        {"an SEI before the PPS ends the previous unit; the PPS starts the next",
         [](EventFeed& f) {
             f.Slice(0, {1});
             f.Sei(100);
             f.Pps(130);
             f.Slice(150, {2, 1, 4});
         },
         {{0, 130, 0, 0}, {130, 170, 0x8, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(&sps);
        c.feed(h.feed);
        h.consumer.FlushAt(300);
        ExpectSpans(h.out, c.spans);
    }
}

TEST(H264ConsumerUnits, FieldPairsMakeOneAccessUnit)
{
    const H264HdrSeqParSet sps = MakeSps({.frame_mbs_only = 0});
    Harness h(&sps);
    // First frame: its two fields with an SEI between them.
    h.feed.Slice(0, {1, 0, 0, 1, 0});
    h.feed.Sei(100);
    h.feed.Slice(120, {2, 0, 1, 1, 1});
    // Second frame: two fields with nothing between them.
    h.feed.Slice(200, {2, 1, 4, 1, 0});
    h.feed.Slice(250, {2, 1, 5, 1, 1});
    h.consumer.FlushAt(300);
    ExpectSpans(h.out, {{0, 200, 0, 0}, {200, 100, 0, 0}});
    const au_struct& first = h.out.units[0];
    EXPECT_EQ(first.field_picture, 1);
    EXPECT_EQ(first.top_field_first, 1);
    EXPECT_EQ(first.second_field_present, 1);
    EXPECT_EQ(first.second_field_type, 2);
    EXPECT_EQ(first.second_field_position, 100u);  // where the SEI opened the field
    EXPECT_EQ(first.second_field_duration, 540000);
    EXPECT_EQ(h.out.units[1].second_field_present, 0);
}

TEST(H264ConsumerUnits, PictureStructureGivesFlagsAndDisplayDuration)
{
    struct Case {
        int pic_struct;
        uint8_t progressive, top_field_first, repeat_first_field;
        double factor;
    } cases[] = {
        {0, 1, 0, 0, 1.0}, {1, 0, 0, 0, 1.0}, {3, 0, 1, 0, 1.0}, {4, 0, 0, 0, 1.0},
        {5, 0, 1, 1, 1.5}, {6, 0, 0, 1, 1.5}, {7, 1, 0, 1, 2.0}, {8, 1, 1, 1, 3.0},
        {9, 0, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        const H264HdrSeqParSet sps = MakeSps({.pic_struct_present = 1});
        Harness h(&sps);
        h.feed.Sei(0, c.pic_struct);
        h.feed.Slice(10, {1});
        h.consumer.FlushAt(100);
        ASSERT_EQ(h.out.units.size(), 1u) << c.pic_struct;
        const au_struct& au = h.out.units[0];
        EXPECT_EQ(au.progressive_frame, c.progressive) << c.pic_struct;
        EXPECT_EQ(au.top_field_first, c.top_field_first) << c.pic_struct;
        EXPECT_EQ(au.repeat_first_field, c.repeat_first_field) << c.pic_struct;
        EXPECT_EQ(h.consumer.GetFrameDuration(au), 1080000.0 * c.factor) << c.pic_struct;
    }
}

TEST(H264ConsumerUnits, ZeroTimingValuesLeaveTheDurationUnknown)
{
    // 27 MHz / ((time_scale / num_units_in_tick) x 0.5) and its SEI form
    // divide by zero when either value is 0: the duration stays unknown (or
    // keeps the value it had), and no unit gets a time from it.
    struct Case {
        const char* name;
        bool from_detection;
        SpsValues first;
        bool second_sps;
        SpsValues second;
        bool sei_timing;
        double duration;
    } cases[] = {
        {"detection, time_scale 0", true, {.time_scale = 0}, false, {}, false, 0.0},
        {"detection, num_units_in_tick 0", true, {.num_units_in_tick = 0}, false, {}, false, 0.0},
        {"first SPS, time_scale 0", false, {.time_scale = 0}, false, {}, false, 0.0},
        {"SPS change to time_scale 0", false, {}, true, {.time_scale = 0}, false, 1080000.0},
        {"picture timing, time_scale 0", true, {.time_scale = 0, .fixed_frame_rate = 0}, false, {}, true, 0.0},
        // Steps of one 1/50 s tick: 540,000 ticks replace the SPS's frame.
        {"picture timing, 50/1", true, {.fixed_frame_rate = 0}, false, {}, true, 540000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const H264HdrSeqParSet first = MakeSps(c.first);
        Harness h(c.from_detection ? &first : nullptr);
        if (!c.from_detection)
            h.feed.Sps(0, first);
        for (uint32_t i = 0; i < 6; ++i) {
            const uint64_t at = 100 * (i + 1);
            if (c.second_sps && i == 3)
                h.feed.Sps(at - 50, MakeSps(c.second));
            if (c.sei_timing)
                h.feed.Sei(at - 20, -1, i);  // cpb_removal_delay steps of one tick
            h.feed.Slice(at, {i == 0 ? uint8_t{1} : uint8_t{2}, i, 2 * i});
        }
        h.consumer.FlushAt(800);
        EXPECT_EQ(h.consumer.GetFrameDuration(), c.duration);
        ASSERT_EQ(h.out.units.size(), 6u);
        for (const au_struct& au : h.out.units) {
            EXPECT_LT(std::llabs(au.pts), 27000000LL * 10) << au.position;
            EXPECT_LT(std::llabs(au.dts), 27000000LL * 10) << au.position;
        }
    }
}

TEST(H264ConsumerUnits, LowDelayVariantDifferences)
{
    // Field pair with an SEI between, then an SP slice frame; picture order
    // counts 8 and 12 in pic_order_cnt_lsb.
    struct Out {
        uint8_t second_field_present;
        int16_t first_index;
        uint8_t sp_type;
        size_t pass_through;
    };
    auto run = [](CEventConsumerH264& consumer) {
        const H264HdrSeqParSet sps = MakeSps({.frame_mbs_only = 0});
        H264StreamDescriptor descriptor;
        descriptor.sps = sps;
        descriptor.sei.Reset();
        consumer.InitFromDescriptor(descriptor);
        AuCollector out;
        consumer.Subscribe(&out);
        init_struct info{};
        consumer.PublishStreamInfo(info);
        EventFeed feed(consumer);
        feed.Slice(0, {1, 0, 8, 1, 0});
        feed.Sei(100);
        feed.Slice(120, {2, 0, 9, 1, 1});
        feed.Slice(200, {4, 1, 12});
        consumer.FlushAt(300);
        EXPECT_EQ(out.units.size(), 2u);
        const size_t pass = static_cast<size_t>(
            std::count(out.states.begin(), out.states.end(), GPS_PassThrough));
        return Out{out.units[0].second_field_present, out.units[0].display_index, out.units[1].type, pass};
    };
    CEventConsumerH264 normal(nullptr, nullptr);
    CEventConsumerH264_LD low_delay(nullptr, nullptr);
    const Out a = run(normal);
    const Out b = run(low_delay);
    EXPECT_EQ(a.second_field_present, 1);
    EXPECT_EQ(b.second_field_present, 0);
    EXPECT_EQ(a.first_index, 8);  // picture order count of the top field
    EXPECT_EQ(b.first_index, 4);  // pic_order_cnt_lsb / 2
    EXPECT_EQ(a.sp_type, 0);      // outside the table: left as it was
    EXPECT_EQ(b.sp_type, 4);
    EXPECT_EQ(a.pass_through, 4u);
    EXPECT_EQ(b.pass_through, 0u);
}
