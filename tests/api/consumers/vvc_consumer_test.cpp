// The VVC event consumer over the hand-built eight-picture stream.
#include "api/consumers/event_consumer_vvc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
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
    CEventConsumerVVC consumer;
    AuCollector out;

    VvcRun(const Bytes& stream, size_t chunk, TimestampRing* stamps = nullptr) : consumer(stamps, nullptr)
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

// Time stamps of the eight pictures, worked out by hand from the video
// base's rules (display-index order, accumulated decoding times). F is the
// SPS picture duration, 1001 x 27,000,000 / 60000 = 450,450 ticks. Every
// picture is intra, so every picture is an anchor; POCs in decoding order
// are 0 4 2 1 3 8 6 5.
//
// Start-up: picture 0 (IDR) is the first anchor. Pictures 1 and 2 are
// anchors too, but accumulate mode keeps collecting while the batch holds
// fewer than 3 pictures; picture 3 ends the phase over the batch {0, 1, 2}:
//   reorder delay = F (record 0; record 1 is an anchor, so the sum stops;
//                   there is no B picture)
//   first presented = POC 0, pts 0 (given, or 0 when nothing is known)
//   decoding clock = 0 - (F + F) = -2F
// The batch is completed in POC order 0, 2, 4. Without input time stamps
// the pts are extrapolated in that order: POC 0 -> 0, POC 2 -> F,
// POC 4 -> 2F. The batch holds the IDR: offset = smallest pts - clock
// = 0 - (-2F) = 2F. Decoding times in decoding order: clock + F each:
// -F, 0, F.
// Steady: each later picture is its own batch, published when the next
// anchor arrives (the last at the flush). Extrapolated pts: last pts + F
// = 3F, 4F, 5F, 6F, 7F; dts: clock + F = 2F, 3F, 4F, 5F, 6F.
//
// With a host time stamp in front of each picture (pts = POC x F, end =
// pts + F) every pts is the host's, the first presented picture still has
// pts 0, so the decoding times are the same, and each unit's duration is
// end - pts = F.
TEST(VvcConsumer, TimeStampsFromTheVideoBase)
{
    constexpr int64_t F = 450450;
    const StreamFixture f = EightPictures();
    const std::vector<uint64_t> starts = PictureStarts(f);
    ASSERT_EQ(starts.size(), 8u);
    const int64_t pocs[8] = {0, 4, 2, 1, 3, 8, 6, 5};
    const int64_t extrapolated[8] = {0, 2 * F, F, 3 * F, 4 * F, 5 * F, 6 * F, 7 * F};
    const int64_t dts[8] = {-F, 0, F, 2 * F, 3 * F, 4 * F, 5 * F, 6 * F};
    for (const bool stamped : {false, true}) {
        for (size_t chunk : {size_t(1), size_t(7), f.data.size()}) {
            SCOPED_TRACE(std::string(stamped ? "host stamps" : "no stamps") + ", chunk " + std::to_string(chunk));
            TimestampRing stamps(64);
            for (size_t i = 0; stamped && i < 8; ++i)
                stamps.Push(Stamp(starts[i], pocs[i] * F, pocs[i] * F + F));
            VvcRun run(f.data, chunk, stamped ? &stamps : nullptr);
            ASSERT_EQ(run.out.units.size(), 8u);
            for (size_t i = 0; i < 8; ++i) {
                const au_struct& a = run.out.units[i];
                EXPECT_EQ(a.position, starts[i]) << "picture " << i;  // published in decoding order
                EXPECT_EQ(a.pts, stamped ? pocs[i] * F : extrapolated[i]) << "picture " << i;
                EXPECT_EQ(a.dts, dts[i]) << "picture " << i;
                EXPECT_EQ(a.duration, stamped ? F : 0) << "picture " << i;
            }
        }
    }
}

// Bit rate and picture duration from an SPS's timing and HRD values. The
// base SPS: timing 1001/60000, NAL HRD on, bit_rate_value_minus1 999 with
// scale 0 ((999 + 1) x 2^6 = 64,000 bit/s), sub-layer 0 at a fixed rate with
// elemental_duration_in_tc_minus1 0 (1001 x 27,000,000 / 60000 = 450,450).
TEST(VvcConsumer, SpsBitRateAndPictureDuration)
{
    VVCHdrSPS base;
    base.sps_timing_hrd_params_present_flag = 1;
    base.general_timing_hrd_parameters.num_units_in_tick = 1001;
    base.general_timing_hrd_parameters.time_scale = 60000;
    base.general_timing_hrd_parameters.general_nal_hrd_params_present_flag = 1;
    base.ols_timing_hrd_parameters.fixed_pic_rate_within_cvs_flag[0] = 1;
    base.ols_timing_hrd_parameters.nal_sublayer_hrd_parameters[0].bit_rate_value_minus1[0] = 999;
    // Sub-layer 2 differs, for the cases that read it.
    base.ols_timing_hrd_parameters.fixed_pic_rate_within_cvs_flag[2] = 1;
    base.ols_timing_hrd_parameters.elemental_duration_in_tc_minus1[2] = 1;
    base.ols_timing_hrd_parameters.nal_sublayer_hrd_parameters[2].bit_rate_value_minus1[0] = 1999;
    struct Case {
        const char* name;
        std::function<void(VVCHdrSPS&)> edit;
        uint32_t rate;
        double ticks;
    };
    const Case cases[] = {
        {"base", [](VVCHdrSPS&) {}, 64000, 450450.0},
        {"no timing and HRD values", [](VVCHdrSPS& x) { x.sps_timing_hrd_params_present_flag = 0; }, 0, 0.0},
        {"no NAL HRD: timing only",
         [](VVCHdrSPS& x) { x.general_timing_hrd_parameters.general_nal_hrd_params_present_flag = 0; }, 0, 450450.0},
        {"time scale 0 is an unknown duration", [](VVCHdrSPS& x) { x.general_timing_hrd_parameters.time_scale = 0; },
         64000, 0.0},
        {"no units in a tick", [](VVCHdrSPS& x) { x.general_timing_hrd_parameters.num_units_in_tick = 0; }, 64000,
         0.0},
        // Three sub-layers without their own CPB values: the highest carries them.
        {"highest sub-layer", [](VVCHdrSPS& x) { x.sps_max_sublayers_minus1 = 2; }, 128000, 900900.0},
        {"every sub-layer has its own: sub-layer 0",
         [](VVCHdrSPS& x) {
             x.sps_max_sublayers_minus1 = 2;
             x.sps_sublayer_cpb_params_present_flag = 1;
         },
         64000, 450450.0},
        // The elemental duration counts only at a fixed rate within the CVS.
        {"rate not fixed",
         [](VVCHdrSPS& x) {
             x.ols_timing_hrd_parameters.fixed_pic_rate_within_cvs_flag[0] = 0;
             x.ols_timing_hrd_parameters.elemental_duration_in_tc_minus1[0] = 5;
         },
         64000, 450450.0},
        {"fixed rate, elemental duration 6",
         [](VVCHdrSPS& x) { x.ols_timing_hrd_parameters.elemental_duration_in_tc_minus1[0] = 5; }, 64000,
         6.0 * 450450.0},
        // 65,536 x (2^32 - 1) x 27,000,000 is past 2^64.
        {"product past 64 bits",
         [](VVCHdrSPS& x) {
             x.general_timing_hrd_parameters.num_units_in_tick = 0xFFFFFFFFu;
             x.general_timing_hrd_parameters.time_scale = 1;
             x.ols_timing_hrd_parameters.elemental_duration_in_tc_minus1[0] = 0xFFFF;
         },
         64000, 65536.0 * 4294967295.0 * 27000000.0},
        // (2^32 - 1) + 1 does not fit 32 bits; 2^32 x 2^6 saturates.
        {"bit rate past 32 bits",
         [](VVCHdrSPS& x) {
             x.ols_timing_hrd_parameters.nal_sublayer_hrd_parameters[0].bit_rate_value_minus1[0] = 0xFFFFFFFFu;
         },
         0xFFFFFFFFu, 450450.0},
        // 2^10 x 2^(6 + 15) = 2^31 still fits.
        {"largest scale",
         [](VVCHdrSPS& x) {
             x.general_timing_hrd_parameters.bit_rate_scale = 15;
             x.ols_timing_hrd_parameters.nal_sublayer_hrd_parameters[0].bit_rate_value_minus1[0] = 1023;
         },
         0x80000000u, 450450.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VVCHdrSPS sps = base;
        c.edit(sps);
        EXPECT_EQ(CEventConsumerVVC::SpsBitRate(sps), c.rate);
        EXPECT_DOUBLE_EQ(CEventConsumerVVC::SpsPictureDuration(sps, 27000000.0), c.ticks);
        for (const bool signal : {false, true}) {
            CEventConsumerVVC consumer{nullptr, nullptr};
            AuCollector out;
            consumer.Subscribe(&out);
            consumer.InitFromDescriptor(sps, signal);
            EXPECT_EQ(consumer.GetLastBitRate(), c.rate);
            EXPECT_DOUBLE_EQ(consumer.GetFrameDuration(), c.ticks);
            const size_t changes = std::count(out.states.begin(), out.states.end(), GPS_BitrateChange);
            EXPECT_EQ(changes, signal && c.rate != 0 ? 1u : 0u) << "signal " << signal;
        }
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
