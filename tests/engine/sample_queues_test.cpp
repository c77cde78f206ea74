#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "common/mux_data_block.h"
#include "engine/mux_writer_choice.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/sample_queues.h"
#include "engine_setup_util.h"

namespace {

constexpr int64_t kFrame = 1080000;  // 25 fps in 27 MHz ticks

mux_engine_stream EngineStream(uint32_t id, uint32_t kind, uint32_t essence, uint32_t mode,
                               uint32_t group_size = 0, uint32_t group_count = 0)
{
    mux_engine_stream e;
    e.info = std::make_unique<mux_stream_info>();
    *e.info = mux_stream_info{};
    e.info->id = id;
    e.info->kind = kind;
    e.info->essence_type = essence;
    e.queue_mode = mode;
    e.group_size = group_size;
    e.group_count = group_count;
    return e;
}

// A picture in coding order: its type and display position (MPEG-2) or
// field order count (H.264), from which its presentation time follows.
struct Pic {
    uint8_t type;
    int32_t display;
    uint32_t flags = 0;  // bit 0 sequence header, bit 2 closed GOP
    uint8_t nal_unit_type = 1;
    uint8_t nal_ref_idc = 0;
};

// Index values expected for one picture.
struct Want {
    int8_t temporal_offset;
    int8_t key_frame_offset;
    uint8_t flags;
};

mux_data_block Block(uint64_t size, uint8_t fill = 0)
{
    auto* p = static_cast<uint8_t*>(std::malloc(size));
    std::memset(p, fill, size);
    return mux_data_block{&ReleaseWithFree, p, size, 0};
}

// Pushes the pictures of one GOP; display positions count from base for
// the time stamps (MPEG-2 display indices are relative to the GOP).
void PushGop(CMuxSampleQueues& q, const mux_engine_stream& e, const std::vector<Pic>& gop, int64_t base,
             bool h264)
{
    for (const Pic& p : gop) {
        au_struct au = DefaultAuStruct();
        au.type = p.type;
        au.size = 4;
        au.flags = p.flags;
        au.nal_unit_type = p.nal_unit_type;
        au.nal_ref_idc = p.nal_ref_idc;
        if (h264) {
            au.field_order_count = static_cast<uint32_t>(p.display);
            au.pts = p.display * kFrame;
        } else {
            au.display_index = static_cast<int16_t>(p.display);
            au.pts = (base + p.display) * kFrame;
        }
        mux_data_block block = Block(4);
        ASSERT_TRUE(q.Push(au, &block, e));
        EXPECT_EQ(block.data, nullptr);
    }
}

void ExpectGop(CMuxSampleQueues& q, uint32_t id, const std::vector<Want>& want, int64_t first_pts)
{
    for (size_t k = 0; k < want.size(); ++k) {
        au_struct au{};
        mux_sample_index index;
        OwnedBytes payload = q.Take(id, 0, &au, &index);
        ASSERT_NE(payload.get(), nullptr) << k;
        EXPECT_EQ(index.access_unit, &au);
        EXPECT_EQ(index.position, k);
        EXPECT_EQ(index.temporal_offset, want[k].temporal_offset) << "picture " << k;
        EXPECT_EQ(index.key_frame_offset, want[k].key_frame_offset) << "picture " << k;
        EXPECT_EQ(index.flags, want[k].flags) << "picture " << k;
        // Coding order takes the presentation times in ascending order.
        EXPECT_EQ(au.pts, first_pts + static_cast<int64_t>(k) * kFrame) << k;
        EXPECT_EQ(au.duration, kFrame) << k;
    }
}

mux_readiness_context Context(uint32_t expected, bool all_ended = false)
{
    mux_readiness_context c;
    c.expected_streams = expected;
    c.wrapping = 1;
    c.operation_pattern = 2;
    c.all_ended = all_ended;
    return c;
}

}  // namespace

// A closed GOP I P B B (display 0 3 1 2), then an open GOP I B B P B B
// (display 2 0 1 5 3 4): the open GOP's leading B pictures reach back over
// the four pictures of the first GOP. Each GOP is ready only once the next
// I picture arrives.
TEST(SampleQueues, Mpeg2ClosedAndOpenGop)
{
    std::vector<mux_engine_stream> streams;
    streams.push_back(EngineStream(0, MUX_KIND_VIDEO, 10, kQueueByGop));
    CMuxSampleQueues q;
    PushGop(q, streams[0], {{1, 0, 0x5}, {2, 3}, {3, 1}, {3, 2}}, 0, false);
    EXPECT_FALSE(q.IsEditUnitReady(streams, Context(1)));
    EXPECT_EQ(streams[0].ready, 0u);
    PushGop(q, streams[0], {{1, 2, 0x1}, {3, 0}, {3, 1}, {2, 5}, {3, 3}, {3, 4}}, 4, false);
    EXPECT_TRUE(q.IsEditUnitReady(streams, Context(1)));
    EXPECT_EQ(q.ClosedGroups(0), 1u);
    EXPECT_EQ(q.FrontGroupLength(0), 4u);
    EXPECT_EQ(q.EditUnitCount(), 4u);
    EXPECT_TRUE(q.FrontIsI(0, 0));
    EXPECT_FALSE(q.FrontIsI(0, 1));
    ExpectGop(q, 0, {{0, 0, 0xC0}, {1, -1, 0x22}, {1, -2, 0x33}, {-2, -3, 0x33}}, 0);
    EXPECT_EQ(q.ClosedGroups(0), 0u);

    PushGop(q, streams[0], {{1, 0, 0x5}}, 10, false);
    EXPECT_EQ(q.FrontGroupLength(0), 6u);
    ExpectGop(q, 0, {{1, 0, 0x40}, {1, -5, 0x33}, {-2, -6, 0x33}, {1, -3, 0x22}, {1, -4, 0x33}, {-2, -5, 0x33}},
              4 * kFrame);
    EXPECT_EQ(q.Count(0, 0), 1u);
}

// An IDR GOP with a B pyramid I P B b b (counts 0 4 2 1 3), then an open
// GOP behind a non-IDR I picture: I B B P B B (counts 7 5 6 10 8 9).
TEST(SampleQueues, H264IdrPyramidAndNonIdrOpenGop)
{
    std::vector<mux_engine_stream> streams;
    streams.push_back(EngineStream(0, MUX_KIND_VIDEO, 13, kQueueByGop));
    CMuxSampleQueues q;
    PushGop(q, streams[0], {{1, 0, 0x1, 5, 3}, {2, 4, 0, 1, 2}, {3, 2, 0, 1, 1}, {3, 1}, {3, 3}}, 0, true);
    PushGop(q, streams[0], {{1, 7, 0x1, 1, 3}, {3, 5}, {3, 6}, {2, 10, 0, 1, 2}, {3, 8}, {3, 9}}, 0, true);
    EXPECT_EQ(q.ClosedGroups(0), 1u);
    ExpectGop(q, 0, {{0, 0, 0xC4}, {2, -1, 0x26}, {0, -2, 0x37}, {1, -3, 0x33}, {-3, -4, 0x33}}, 0);
    // The next IDR picture closes the open GOP.
    PushGop(q, streams[0], {{1, 11, 0x1, 5, 3}}, 0, true);
    ExpectGop(q, 0, {{1, 0, 0x40}, {1, -6, 0x33}, {-2, -7, 0x33}, {1, -3, 0x26}, {1, -4, 0x33}, {-2, -5, 0x33}},
              5 * kFrame);
}

// An ended stream with one picture: the readiness test computes the open
// group and counts the stream as ready.
TEST(SampleQueues, EndedStreamFlushesItsOpenGroup)
{
    std::vector<mux_engine_stream> streams;
    streams.push_back(EngineStream(0, MUX_KIND_VIDEO, 10, kQueueByGop));
    CMuxSampleQueues q;
    PushGop(q, streams[0], {{1, 0, 0x1}}, 0, false);
    EXPECT_FALSE(q.IsEditUnitReady(streams, Context(1)));
    EXPECT_EQ(q.Queue(0, 0)->samples.front().index.flags, 0xC0);
    streams[0].ended = 1;
    EXPECT_TRUE(q.IsEditUnitReady(streams, Context(1)));
    EXPECT_EQ(q.Queue(0, 0)->samples.front().index.flags, 0x40);
    EXPECT_EQ(q.EditUnitCount(), 1u);
}

// Mode 3: nothing is ready before ten GOPs have closed.
TEST(SampleQueues, GopGroupsWaitForTenClosedGops)
{
    std::vector<mux_engine_stream> streams;
    streams.push_back(EngineStream(0, MUX_KIND_VIDEO, 13, kQueueGopGroups, 0, 10));
    CMuxSampleQueues q;
    for (int g = 0; g < 10; ++g) {
        EXPECT_FALSE(q.IsEditUnitReady(streams, Context(1))) << g;
        PushGop(q, streams[0], {{1, 3 * g, 0, 5, 3}, {2, 3 * g + 2, 0, 1, 2}, {3, 3 * g + 1}}, 0, true);
    }
    EXPECT_FALSE(q.IsEditUnitReady(streams, Context(1)));
    PushGop(q, streams[0], {{1, 30, 0, 5, 3}}, 0, true);
    EXPECT_TRUE(q.IsEditUnitReady(streams, Context(1)));
    EXPECT_EQ(q.EditUnitCount(), 30u);
    streams[0].group_count = 0;
    EXPECT_FALSE(q.IsEditUnitReady(streams, Context(1)));
}

// Mode 4 with group size 20: the group closes at the 20th sample and the
// edit-unit count stops there; a second stream without samples keeps the
// test from passing.
TEST(SampleQueues, FixedGroupsAndAStreamWithoutSamples)
{
    std::vector<mux_engine_stream> streams;
    streams.push_back(EngineStream(0, MUX_KIND_VIDEO, 16, kQueueFixedGroups, 20));
    streams.push_back(EngineStream(1, MUX_KIND_AUDIO, 21, kQueueFixedGroups, 20));
    CMuxSampleQueues q;
    for (int i = 0; i < 25; ++i) {
        au_struct au = DefaultAuStruct();
        au.type = 1;
        au.pts = i * kFrame;
        mux_data_block block = Block(8);
        ASSERT_TRUE(q.Push(au, &block, streams[0]));
        EXPECT_EQ(q.ClosedGroups(0), i >= 19 ? 1u : 0u) << i;
    }
    EXPECT_FALSE(q.IsEditUnitReady(streams, Context(2)));
    EXPECT_EQ(streams[1].ready, 0u);
    for (int i = 0; i < 25; ++i) {
        au_struct au = DefaultAuStruct();
        au.pts = i * kFrame;
        mux_data_block block = Block(8);
        ASSERT_TRUE(q.Push(au, &block, streams[1]));
    }
    EXPECT_TRUE(q.IsEditUnitReady(streams, Context(2)));
    EXPECT_EQ(q.EditUnitCount(), 20u);
    // Every sample but the last took its duration from its successor; the
    // picture flags stay as they started, the sound flags at 0.
    const mux_substream_queue* video = q.Queue(0, 0);
    EXPECT_EQ(video->samples[3].au.duration, kFrame);
    EXPECT_EQ(video->samples[3].index.flags, 0xC0);
    EXPECT_EQ(q.Queue(1, 0)->samples[3].index.flags, 0);
    // A group size below 2 keeps nothing.
    streams[0].group_size = 1;
    au_struct au = DefaultAuStruct();
    mux_data_block block = Block(8);
    EXPECT_TRUE(q.Push(au, &block, streams[0]));
    EXPECT_EQ(q.Count(0, 0), 25u);
}

TEST(SampleQueues, EachSampleFlagsByEssenceType)
{
    const struct { uint32_t kind; uint32_t essence; uint8_t flags; } cases[] = {
        {MUX_KIND_VIDEO, 14, 0xC4}, {MUX_KIND_VIDEO, 15, 0xC4}, {MUX_KIND_VIDEO, 16, 0xC0},
        {MUX_KIND_ANC, 40, 0x80}, {MUX_KIND_ANC, 41, 0x80}, {MUX_KIND_VBI, 50, 0x80},
        {MUX_KIND_VBI, 51, 0x80}, {MUX_KIND_AUDIO, 21, 0x00}};
    for (const auto& c : cases) {
        const mux_engine_stream e = EngineStream(3, c.kind, c.essence, kQueueEachSample);
        CMuxSampleQueues q;
        au_struct au = DefaultAuStruct();
        mux_data_block block = Block(8);
        ASSERT_TRUE(q.Push(au, &block, e));
        mux_sample_index index;
        au_struct out{};
        EXPECT_NE(q.Take(3, 0, &out, &index).get(), nullptr);
        EXPECT_EQ(index.flags, c.flags) << c.essence;
        EXPECT_EQ(q.Take(3, 0, &out, &index).get(), nullptr) << "empty substream";
    }
    const mux_engine_stream timecode = EngineStream(3, 3, 0, kQueueEachSample);
    CMuxSampleQueues q;
    au_struct au = DefaultAuStruct();
    mux_data_block block = Block(8);
    EXPECT_FALSE(q.Push(au, &block, timecode));
    EXPECT_NE(block.data, nullptr);
    block.free_fn(block.data);
}

// Units with several sound tracks are split: wave sound is interleaved per
// sample, other sound holds one block per channel. The block keeps its bytes.
TEST(SampleQueues, SoundChannelsAreSplit)
{
    mux_engine_stream wave = EngineStream(1, MUX_KIND_AUDIO, 23, kQueueEachSample);
    wave.info->bytes_per_sample = 2;
    const uint32_t n = 4, samples = 1920;
    mux_data_block block = Block(n * 2 * samples);
    for (uint32_t s = 0; s < samples; ++s)
        for (uint32_t c = 0; c < n; ++c) {
            block.data[(s * n + c) * 2] = static_cast<uint8_t>(c);
            block.data[(s * n + c) * 2 + 1] = static_cast<uint8_t>(s);
        }
    au_struct au = DefaultAuStruct();
    au.size = n * 2 * samples;
    au.sound_track_count = static_cast<int32_t>(n);
    CMuxSampleQueues q;
    ASSERT_TRUE(q.Push(au, &block, wave));
    ASSERT_NE(block.data, nullptr);
    for (uint32_t c = 0; c < n; ++c) {
        const mux_substream_queue* sq = q.Queue(1, c);
        ASSERT_NE(sq, nullptr);
        const mux_sample& s = sq->samples.front();
        EXPECT_EQ(s.au.size, 3840);
        EXPECT_EQ(s.au.sound_track_count, 1);
        EXPECT_EQ(s.channel_index, c);
        bool same = true;
        for (uint32_t i = 0; i < samples; ++i)
            same = same && s.payload[2 * i] == c && s.payload[2 * i + 1] == static_cast<uint8_t>(i);
        EXPECT_TRUE(same) << c;
    }
    block.free_fn(block.data);

    const mux_engine_stream aes = EngineStream(2, MUX_KIND_AUDIO, 21, kQueueEachSample);
    mux_data_block planar = Block(12);
    for (uint8_t i = 0; i < 12; ++i)
        planar.data[i] = i;
    au.size = 12;
    au.sound_track_count = 3;
    ASSERT_TRUE(q.Push(au, &planar, aes));
    EXPECT_EQ(q.Queue(2, 2)->samples.front().payload[0], 8);
    EXPECT_EQ(q.Queue(2, 1)->samples.front().payload[3], 7);
    // A block shorter than the unit is refused.
    au.size = 13;
    EXPECT_FALSE(q.Push(au, &planar, aes));
    planar.free_fn(planar.data);
}

TEST(SampleQueues, FrameNumbersAndTimecodeWithoutFrameNumber)
{
    const struct { int64_t ticks; uint32_t code; uint32_t frame; } cases[] = {
        {27027000, 4, 30}, {27000000, 3, 25}, {27027000, 1, 24}, {27000000, 8, 60},
        {1080000 * 7 - 1, 3, 6}, {0, 9, 0}, {-1, 3, kNoFrameNumber}, {27000000, 0, kNoFrameNumber},
        {27000000, 10, kNoFrameNumber}, {INT64_MAX, 8, static_cast<uint32_t>(static_cast<unsigned __int128>(INT64_MAX) * 60 / 27000000)}};
    for (const auto& c : cases)
        EXPECT_EQ(FrameNumberFromTimestamp(c.ticks, c.code), c.frame) << c.ticks << " " << c.code;
    // A picture without a frame number counts from the edit units written.
    EXPECT_EQ(TimecodeFrameCount(90000, kNoFrameNumber, 7), 90007u);
    EXPECT_EQ(TimecodeFrameCount(90000, 5, 7), 90005u);
    EXPECT_EQ(TimecodeFrameCount(90000, 0, 7), 90000u);
}

// The put path through the engine: a stream ahead of the others is held
// back by its queue limit; once every stream has samples the put reports a
// written edit unit.
TEST(SampleQueues, PutReportsThrottleStates)
{
    CMuxer muxer;
    const mux_engine_settings s = GenericSettings();
    ASSERT_EQ(muxer.SetSettings(&s), 0);
    ASSERT_EQ(muxer.Init(), 0);
    muxer.SetStreamCount(2);
    mux_stream_info v = J2kVideo(0), a = WaveAudio(1);
    ASSERT_EQ(muxer.AddStream(&v), 0);
    ASSERT_EQ(muxer.AddStream(&a), 0);
    v.queue_limit = 3;
    for (int i = 0; i < 4; ++i) {
        au_struct au = DefaultAuStruct();
        au.type = 1;
        au.size = 8;
        mux_data_block block = Block(8);
        ASSERT_EQ(muxer.PutAccessUnit(&au, &v, &block), 0);
        EXPECT_EQ(block.data, nullptr);
        EXPECT_EQ(v.throttle_state, i < 3 ? 0 : 2) << i;
    }
    au_struct au = DefaultAuStruct();
    au.size = 8;
    au.sound_track_count = 1;
    mux_data_block block = Block(8);
    ASSERT_EQ(muxer.PutAccessUnit(&au, &a, &block), 0);
    EXPECT_EQ(a.throttle_state, 1);
    // The edit-unit writer took one edit unit: three pictures wait for sound.
    EXPECT_EQ(muxer.Engine()->Queues().Count(0, 0), 3u);
    EXPECT_EQ(muxer.Engine()->Queues().Count(1, 0), 0u);
    EXPECT_FALSE(muxer.Engine()->IsEditUnitReady());

    mux_stream_info unknown = J2kVideo(9);
    mux_data_block kept = Block(8);
    EXPECT_EQ(muxer.PutAccessUnit(&au, &unknown, &kept), MUX_E_BAD_PARAMETER);
    ASSERT_NE(kept.data, nullptr);
    kept.free_fn(kept.data);
}

// The last pictures of an ended stream close their group with the picture
// that ends it: I P then B (display 0 2 1) gives one group of three.
TEST(SampleQueues, EndedStreamClosesItsGopWithTheLastPicture)
{
    mux_engine_stream e = EngineStream(0, MUX_KIND_VIDEO, 10, kQueueByGop);
    CMuxSampleQueues q;
    PushGop(q, e, {{1, 0, 0x5}, {2, 2}}, 0, false);
    e.ended = 1;
    PushGop(q, e, {{3, 1}}, 0, false);
    EXPECT_EQ(q.ClosedGroups(0), 1u);
    EXPECT_EQ(q.FrontGroupLength(0), 3u);
    ExpectGop(q, 0, {{0, 0, 0xC0}, {1, -1, 0x22}, {-1, -2, 0x33}}, 0);
}

// Mode 5: groups of six samples that close only where a GOP starts; each
// open GOP of three (I B B in display order 2 0 1) gets its index values
// when the next I picture arrives.
TEST(SampleQueues, GopSizedGroupsCloseAtGopStarts)
{
    std::vector<mux_engine_stream> streams;
    streams.push_back(EngineStream(0, MUX_KIND_VIDEO, 10, kQueueGopSizedGroups, 6));
    CMuxSampleQueues q;
    const std::vector<Pic> gop = {{1, 2, 0x1}, {3, 0}, {3, 1}};
    PushGop(q, streams[0], gop, 0, false);
    PushGop(q, streams[0], gop, 3, false);
    EXPECT_EQ(q.ClosedGroups(0), 0u);
    EXPECT_FALSE(q.IsEditUnitReady(streams, Context(1)));
    PushGop(q, streams[0], {{1, 2, 0x1}}, 6, false);
    EXPECT_EQ(q.ClosedGroups(0), 1u);
    EXPECT_EQ(q.FrontGroupLength(0), 6u);
    EXPECT_TRUE(q.IsEditUnitReady(streams, Context(1)));
    EXPECT_EQ(q.EditUnitCount(), 6u);
    const std::vector<Want> first = {{1, 0, 0x40}, {1, -1, 0x33}, {-2, -2, 0x33}};
    const std::vector<Want> second = {{1, 0, 0x40}, {1, -4, 0x33}, {-2, -5, 0x33}};
    ExpectGop(q, 0, first, 0);
    ExpectGop(q, 0, second, 3 * kFrame);

    // AVC-Intra: every picture is an I picture; flags 0xC4; groups of six.
    streams[0] = EngineStream(1, MUX_KIND_VIDEO, 14, kQueueGopSizedGroups, 6);
    for (int i = 0; i < 7; ++i)
        PushGop(q, streams[0], {{1, i}}, 0, true);
    EXPECT_EQ(q.ClosedGroups(1), 1u);
    EXPECT_EQ(q.FrontGroupLength(1), 6u);
    EXPECT_EQ(q.Queue(1, 0)->samples[1].index.flags, 0xC4);
}
