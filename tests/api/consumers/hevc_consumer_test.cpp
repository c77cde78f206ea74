// The HEVC event consumer over the x265 fixtures (values from ffprobe, see
// tests/data/hevc/README.md) and over hand-built unit sequences.
#include "api/consumers/event_consumer_hevc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../spl/hevc/hevc_builders.h"
#include "../../spl/stream_feed_util.h"
#include "consumer_test_util.h"
#include "spl/hevc/hevc_stream.h"
#include "spl/hevc/hevc_stream_descriptor.h"

using namespace SPL_HEVC;
using hevctest::Bytes;

namespace {

constexpr int64_t F = 1080000;  // one picture at 25 per second, in 27 MHz ticks

// The parser triple and the consumer, fed the way a parser manager feeds
// them: the consumer set up from an SPS (the detected one, when given), the
// set-up published, the bytes in chunks, the end of input.
struct HevcRun {
    HEVCParserProcessor processor;
    CEventConsumerHEVC consumer{nullptr, nullptr};
    AuCollector out;

    HevcRun(const Bytes& stream, size_t chunk, const HEVCHdrSPS* init = nullptr)
    {
        if (init != nullptr)
            consumer.InitFromDescriptor(*init);
        consumer.Subscribe(&out);
        processor.GetStream().Subscribe(&consumer);
        init_struct info{};
        consumer.PublishStreamInfo(info);
        spl_test::FeedInChunks(processor, stream, chunk, true);
        consumer.FlushAt(static_cast<int64_t>(stream.size()));
    }
    ~HevcRun() { processor.GetStream().Unsubscribe(&consumer); }
};

// Offset of the n-th unit of the NAL type (independent scan).
size_t UnitOffset(const Bytes& s, unsigned type, unsigned n = 0)
{
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            if (((s[i + 3] >> 1) & 0x3F) == type && n-- == 0)
                return i > 0 && s[i - 1] == 0 ? i - 1 : i;
            i += 2;
        }
    }
    return s.size();
}

Bytes Sets(const hevctest::SpsSpec& sps = {})
{
    return spl_test::Concat({hevctest::BuildVps({}), hevctest::BuildSps(sps), hevctest::BuildPps({})});
}

Bytes Slice(unsigned type, uint64_t lsb = 0, bool first = true)
{
    hevctest::SliceSpec s;
    s.type = type;
    s.lsb = lsb;
    s.first = first ? 1 : 0;
    s.sliceType = type >= 16 ? 2 : 1;
    if (!first) {
        s.addressBits = 9;  // 1920x1080 in 64x64 CTBs
        s.address = 100;
    }
    return hevctest::BuildSlice(s);
}

Bytes UserDataSei(unsigned nal_type)
{
    return hevctest::BuildSei({{5, Bytes(20, 0x11)}}, nal_type);
}

HEVCHdrSPS ParsedSps(const hevctest::SpsSpec& spec)
{
    HEVCHdrSPS h;
    const Bytes unit = hevctest::BuildSps(spec);
    EXPECT_TRUE(h.ParseBytes(unit.data(), unit.size()));
    return h;
}

hevctest::SpsSpec TimedSps(uint32_t units, uint32_t scale, unsigned field_seq)
{
    hevctest::SpsSpec s;
    s.vui = [=](spl_test::RbspWriter& w) {
        hevctest::VuiSpec v;
        v.unitsInTick = units;
        v.timeScale = scale;
        v.fieldSeq = field_seq;
        hevctest::WriteVui(w, v);
    };
    return s;
}

}  // namespace

// Fixture 1 in chunks of 1, 188 and 65536 bytes: one access unit per
// ffprobe packet (position and size), picture types in decoding order as
// ffprobe shows them, display indices by POC, presentation times one
// picture apart in presentation order, and the sequence header of the
// first unit at its VPS.
TEST(HevcConsumer, FixtureGivesOneUnitPerPicture)
{
    const Bytes data = spl_test::ReadFixture("hevc/main_1080p25_bframes_hrd_aud.hevc");
    HEVCStreamDescriptor descriptor;
    ASSERT_TRUE(descriptor.Detect(data.data(), data.size(), 0));
    const HEVCHdrSPS& sps = descriptor.sps_store.begin()->second.header;

    struct Packet {
        uint64_t pos;
        int64_t size;
        uint8_t type;
        int16_t poc;
    };
    // ffprobe -show_packets (pos, size) and -show_frames (pict_type), POC
    // from trace_headers. Every picture begins with an access unit
    // delimiter.
    const Packet packets[] = {
        {0, 15210, 1, 0},     {15210, 3750, 2, 4},  {18960, 3065, 3, 2},  {22025, 1009, 3, 1},
        {23034, 552, 3, 3},   {23586, 17129, 1, 6}, {40715, 481, 3, 5},   {41196, 3694, 2, 10},
        {44890, 3205, 3, 8},  {48095, 512, 3, 7},   {48607, 597, 3, 9},   {49204, 1231, 2, 11},
    };
    const uint8_t nal_types[] = {20, 1, 1, 0, 0, 21, 8, 1, 1, 0, 0, 1};  // trace_headers
    std::vector<au_struct> first;
    for (const size_t chunk : {size_t(65536), size_t(188), size_t(1)}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        HevcRun run(data, chunk, &sps);
        EXPECT_EQ(run.consumer.GetFrameDuration(), double(F));
        EXPECT_EQ(run.consumer.GetLastBitRate(), 2000000u);
        const auto& units = run.out.units;
        ASSERT_EQ(units.size(), std::size(packets));
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE("unit " + std::to_string(i));
            // ffprobe's parser gives the zero_byte of a four-byte start
            // code to the packet before; an access unit here begins with
            // it (the byte stream NAL unit of its delimiter), one byte
            // earlier.
            const uint64_t pos = packets[i].pos - (i > 0 ? 1 : 0);
            const uint64_t end = i + 1 < units.size() ? packets[i + 1].pos - 1 : data.size();
            EXPECT_EQ(units[i].position, pos);
            EXPECT_EQ(units[i].size, int64_t(end - pos));
            EXPECT_EQ(data[pos], 0);
            EXPECT_EQ(UnitOffset(Bytes(data.begin() + std::ptrdiff_t(pos), data.begin() + std::ptrdiff_t(pos) + 8), 35),
                      0u);
            EXPECT_EQ(units[i].type, packets[i].type);
            EXPECT_EQ(units[i].display_index, packets[i].poc);
            EXPECT_EQ(units[i].pts, packets[i].poc * F);
            EXPECT_EQ(units[i].progressive_frame, 1);
            EXPECT_EQ(units[i].random_access, i == 0 ? 1 : 0);  // IDR_N_LP; the CRA is not an IDR
            EXPECT_EQ(units[i].nal_unit_type, nal_types[i]);
        }
        // The key frames carry the header sets: from the VPS behind their
        // delimiter up to the PPS.
        const uint64_t vps = UnitOffset(data, 32), pps = UnitOffset(data, 34);
        for (const size_t key : {size_t(0), size_t(5)}) {
            EXPECT_EQ(units[key].flags & 1u, 1u);
            EXPECT_EQ(units[key].seq_header_offset, vps);
            EXPECT_EQ(units[key].seq_header_length, pps - vps);
        }
        EXPECT_EQ(units[1].flags & 1u, 0u);
        if (first.empty())
            first = units;
        else
            for (size_t i = 0; i < units.size(); ++i)
                EXPECT_EQ(0, std::memcmp(&units[i], &first[i], sizeof(au_struct))) << "unit " << i;
    }
}

// Unit boundaries of hand-built streams: parameter sets, a prefix SEI and
// the first slice of the next picture open an access unit; a further slice
// and a suffix SEI stay in the current one.
TEST(HevcConsumer, UnitBoundariesOfBuiltStreams)
{
    const Bytes sets = Sets();
    {
        // VPS SPS PPS SEI first-slice second-slice first-slice: two units,
        // the first with the sequence header from the VPS up to the PPS.
        const Bytes stream = spl_test::Concat({sets, UserDataSei(39), Slice(19), Slice(1, 0, false), Slice(1, 1)});
        HevcRun run(stream, 188);
        const auto& u = run.out.units;
        ASSERT_EQ(u.size(), 2u);
        const uint64_t second = UnitOffset(stream, 1, 1);
        EXPECT_EQ(u[0].position, 0u);
        EXPECT_EQ(u[0].size, int64_t(second));
        EXPECT_EQ(u[0].flags & 1u, 1u);
        EXPECT_EQ(u[0].seq_header_offset, 0u);
        EXPECT_EQ(u[0].seq_header_length, UnitOffset(stream, 34));
        EXPECT_EQ(u[0].picture_offset, UnitOffset(stream, 19));
        EXPECT_EQ(u[0].type, 1);
        EXPECT_EQ(u[1].position, second);
        EXPECT_EQ(u[1].size, int64_t(stream.size() - second));
        EXPECT_EQ(u[1].flags & 1u, 0u);
        EXPECT_EQ(u[1].type, 2);
    }
    {
        // A suffix SEI after the slices stays with them; a prefix SEI opens
        // the next unit.
        for (const unsigned sei : {40u, 39u}) {
            const Bytes stream = spl_test::Concat({sets, Slice(19), UserDataSei(sei), Slice(1, 1)});
            HevcRun run(stream, 65536);
            const auto& u = run.out.units;
            ASSERT_EQ(u.size(), 2u);
            const uint64_t end = sei == 40 ? UnitOffset(stream, 1) : UnitOffset(stream, 39);
            EXPECT_EQ(u[0].size, int64_t(end)) << "SEI type " << sei;
        }
    }
    {
        // An SPS alone (no VPS) starts the sequence-header range.
        const Bytes stream = spl_test::Concat(
            {sets, Slice(19), hevctest::BuildSps({}), hevctest::BuildPps({}), Slice(1, 1)});
        HevcRun run(stream, 65536);
        const auto& u = run.out.units;
        ASSERT_EQ(u.size(), 2u);
        const uint64_t sps = UnitOffset(stream, 33, 1);
        EXPECT_EQ(u[1].position, sps);
        EXPECT_EQ(u[1].flags & 1u, 1u);
        EXPECT_EQ(u[1].seq_header_offset, 0u);
        EXPECT_EQ(u[1].seq_header_length, UnitOffset(stream, 34, 1) - sps);
    }
}

// Picture order counts: an IDR resets the msb (an IDR after POC 37 has POC
// 0), a CRA follows the wrap of slice_pic_order_cnt_lsb (MaxLsb 256: lsb 10
// after 200 is 266).
TEST(HevcConsumer, PictureOrderCountAcrossIdrAndCra)
{
    const Bytes stream = spl_test::Concat({Sets(), Slice(19), Slice(1, 37), Slice(19), Slice(1, 100), Slice(1, 200),
                                           Slice(21, 10), Slice(1, 20)});
    HevcRun run(stream, 188);
    const auto& u = run.out.units;
    ASSERT_EQ(u.size(), 7u);
    const int16_t poc[] = {0, 37, 0, 100, 200, 266, 276};
    const uint8_t random_access[] = {1, 0, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < u.size(); ++i) {
        EXPECT_EQ(u[i].display_index, poc[i]) << "unit " << i;
        EXPECT_EQ(u[i].random_access, random_access[i]) << "unit " << i;
    }
    EXPECT_EQ(run.consumer.GetPictureOrderCount(), 276u);
}

// The picture duration: 27,000,000 x num_units_in_tick x (field_seq_flag +
// 1) / time_scale in floating point; a zero member or an SPS without VUI
// leaves it unknown.
TEST(HevcConsumer, PictureDurationFromTheSps)
{
    struct Case {
        const char* what;
        HEVCHdrSPS sps;
        double ticks;
    };
    HEVCHdrSPS zero = ParsedSps(TimedSps(1, 25, 0));
    zero.vui_num_units_in_tick = 0;
    HEVCHdrSPS stale = ParsedSps(TimedSps(1, 25, 0));  // VUI fields of an earlier SPS
    stale.vui_parameters_present_flag = 0;
    const std::vector<Case> cases = {
        {"25/1", ParsedSps(TimedSps(1, 25, 0)), 1080000.0},
        {"30000/1001, not 931,034", ParsedSps(TimedSps(1001, 30000, 0)), 900900.0},
        {"fields at 50/1", ParsedSps(TimedSps(1, 50, 1)), 1080000.0},
        {"zero num_units_in_tick", zero, 0.0},
        {"no VUI", stale, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEventConsumerHEVC consumer(nullptr, nullptr);
        consumer.InitFromDescriptor(c.sps);
        EXPECT_EQ(consumer.GetFrameDuration(), c.ticks);
    }

    // The same rule from an SPS in the stream.
    const Bytes stream = spl_test::Concat({Sets(TimedSps(1, 50, 1)), Slice(19), Slice(1, 1)});
    HevcRun run(stream, 65536);
    EXPECT_EQ(run.consumer.GetFrameDuration(), 1080000.0);
    ASSERT_EQ(run.out.units.size(), 2u);
    EXPECT_EQ(run.out.units[1].pts - run.out.units[0].pts, 1080000);
}

// Fixture 4 codes 576i25 as fields (field_seq_flag 1, timing 1/50): each
// field access unit gets the frame duration, 1,080,000 ticks. ffprobe
// reports 0.02 s (540,000 ticks) per field packet; the two do not agree.
TEST(HevcConsumer, FieldFixtureGivesEachFieldTheFrameDuration)
{
    constexpr int64_t kFfprobeFieldPacket = 540000;  // duration_time=0.020000
    const Bytes data = spl_test::ReadFixture("hevc/main_576i25_fields_tff.hevc");
    HevcRun run(data, 188);
    EXPECT_EQ(run.consumer.GetFrameDuration(), 1080000.0);
    EXPECT_NE(run.consumer.GetFrameDuration(), double(kFfprobeFieldPacket));
    EXPECT_EQ(run.out.units.size(), 12u);  // ffprobe: 12 packets
}

// Bit rates of the NAL HRD in 64 bits, saturated to 32 bits; a change in a
// later SPS is signalled, the detected SPS's rate is not.
TEST(HevcConsumer, BitRateSaturatesAndChangesAreSignalled)
{
    HEVCHdrSPS huge;
    huge.vui_parameters_present_flag = 1;
    huge.vui_hrd_parameters_present_flag = 1;
    huge.hrd_parameters.nal_hrd_parameters_present_flag = 1;
    huge.hrd_parameters.bit_rate_scale = 15;
    huge.hrd_parameters.sub_layers[0].nal[0].bit_rate_value_minus1 = 0xFFFFFFFEu;
    CEventConsumerHEVC saturated(nullptr, nullptr);
    AuCollector none;
    saturated.Subscribe(&none);
    saturated.InitFromDescriptor(huge);
    EXPECT_EQ(saturated.GetLastBitRate(), 0xFFFFFFFFu);
    EXPECT_TRUE(none.states.empty());

    auto hrd = [](uint64_t bit_rate_minus1) {
        hevctest::SpsSpec s;
        s.vui = [=](spl_test::RbspWriter& w) {
            hevctest::VuiSpec v;
            v.hrdPresent = true;
            v.hrd.subLayers[0].bitRateMinus1 = bit_rate_minus1;
            hevctest::WriteVui(w, v);
        };
        return s;
    };
    const HEVCHdrSPS detected = ParsedSps(hrd(15624));  // 15625 x 2^7 = 2,000,000
    const Bytes stream = spl_test::Concat({Sets(hrd(15624)), Slice(19), hevctest::BuildVps({}),
                                           hevctest::BuildSps(hrd(7812)), hevctest::BuildPps({}), Slice(1, 1)});
    HevcRun run(stream, 65536, &detected);
    EXPECT_EQ(run.consumer.GetLastBitRate(), 1000064u);  // 7813 x 2^7
    EXPECT_EQ(std::count(run.out.states.begin(), run.out.states.end(), GPS_BitrateChange), 1);
}
