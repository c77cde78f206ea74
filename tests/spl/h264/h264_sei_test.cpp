/*
 * Checks SEI parsing: the walk over the messages of a unit, and the buffering period, picture
 * timing, recovery point and UMID records it fills. Real streams supply reference values, and
 * small builders make the remaining units, from payload to message to NAL unit. The timing
 * messages can only be read with the field lengths of an SPS, so a parsed SPS goes into each parse
 * along with the unit. Most tests reuse one H264HdrSEI, so records left over from an earlier parse
 * would make them fail.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "spl/h264/h264_builders.h"
#include "spl/h264/h264_sei.h"
#include "spl/h264/h264_tables.h"

using namespace SPL_H264;
using namespace h264test;

namespace {

// Parses an SPS for use by the SEI tests. A failure is recorded with EXPECT because the fatal
// ASSERT macros cannot be used in a function that returns a value; the header is returned either
// way.
H264HdrSeqParSet SpsFrom(const Bytes& unit)
{
    H264HdrSeqParSet sps;
    EXPECT_TRUE(sps.Parse(unit.data(), unit.size()));
    return sps;
}

// SPS with timing and pic_struct_present_flag, and optionally a NAL HRD
// with 24-bit initial delays, 8-bit removal/output delays and 10-bit time
// offsets.
H264HdrSeqParSet TimingSps(bool hrd)
{
    SpsSpec s;
    // The flag is captured by value because the writer is stored in the spec and runs later,
    // inside BuildSps. The four zeros leave out aspect ratio, overscan, video signal and chroma
    // location; timing follows with 1 unit in a time scale of 50.
    s.vui = [hrd](BitWriter& w) {
        w.u(1, 0).u(1, 0).u(1, 0).u(1, 0);
        w.u(1, 1).u(32, 1).u(32, 50).u(1, 1);
        w.flag(hrd);
        // One CPB (count minus 1 is 0). The three delay lengths are also stored minus 1, so 23, 7
        // and 7 mean 24, 8 and 8 bits, while the time offset length 10 is stored as it is.
        if (hrd)
            w.ue(0).u(4, 0).u(4, 0).ue(99).ue(99).u(1, 0).u(5, 23).u(5, 7).u(5, 7).u(5, 10);
        w.u(1, 0);
        // low_delay_hrd_flag is in the syntax only when a NAL or VCL HRD is present; writing it
        // without one would shift pic_struct_present_flag by a bit.
        if (hrd)
            w.u(1, 0);
        w.u(1, 1).u(1, 0);
    };
    return SpsFrom(BuildSps(s));
}

// One SEI message: payload type, size bytes and payload (an RBSP).
Bytes Message(unsigned type, const Bytes& payload)
{
    Bytes out = {static_cast<std::uint8_t>(type)};
    std::size_t n = payload.size();
    // The size is a run of FF bytes worth 255 each and a last byte below 255, which is written
    // even when it is 0: 255 becomes FF 00. It counts payload bytes before emulation prevention is
    // added.
    while (n >= 255) {
        out.push_back(0xFF);
        n -= 255;
    }
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Joins messages into one SEI unit. With stop false the 0x80 trailing byte is left out, to make a
// unit that looks cut short.
Bytes SeiUnit(std::initializer_list<Bytes> messages, bool stop = true)
{
    Bytes rbsp = Concat(messages);
    if (stop)
        rbsp.push_back(0x80);
    return Nal(6, 0, rbsp);
}

// Builds 76 bytes: the 16-byte UUID, the four letters UMID, and 7 groups of 8. In each group bytes
// 1, 4 and 7 are 0xFF markers and the other five carry data, so the data bytes count from 1 to 35
// and any misplaced byte shows.
Bytes UmidPayload(const Bytes& uuid)
{
    Bytes p = uuid;
    for (char c : std::string("UMID"))
        p.push_back(static_cast<std::uint8_t>(c));
    std::uint8_t v = 1;
    for (int g = 0; g < 7; ++g) {
        for (int k = 0; k < 8; ++k)
            p.push_back((k == 1 || k == 4 || k == 7) ? 0xFF : v++);
    }
    return p;
}

const Bytes kUuid(kUmidSeiUuid.begin(), kUmidSeiUuid.end());

}  // namespace

// Values from ffmpeg's trace_headers filter (tests/data/h264/README.md).
TEST(H264Sei, FixtureMessages)
{
    const Bytes stream = LoadFixture("main_360p2997_hrd_sei.h264");
    // at(0) throws if the stream has no SPS, which fails the test instead of reading past an empty
    // vector.
    const H264HdrSeqParSet sps = SpsFrom(UnitsOfType(stream, 7).at(0));
    const auto seis = UnitsOfType(stream, 6);
    // x264 sends each message in a unit of its own: before the first IDR a
    // buffering period, its user data and a picture timing message.
    ASSERT_EQ(seis.size(), 11u);
    H264HdrSEI sei;
    ASSERT_TRUE(sei.Parse(seis[0].data(), seis[0].size(), sps));
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(sei.HasPayloadType(0));
    EXPECT_FALSE(sei.HasPayloadType(1));
    EXPECT_EQ(sei.buffering_period.present, 1);
    EXPECT_EQ(sei.buffering_period.nal_cpb_count, 1u);
    EXPECT_EQ(sei.buffering_period.nal_initial_cpb_removal_delay[0], 162017u);
    EXPECT_EQ(sei.buffering_period.nal_initial_cpb_removal_delay_offset[0], 18002u);
    EXPECT_EQ(sei.buffering_period.vcl_cpb_count, 0u);

    ASSERT_TRUE(sei.Parse(seis[1].data(), seis[1].size(), sps));
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(sei.umid.present, 0) << "x264's own user data is not a UMID";
    EXPECT_EQ(sei.buffering_period.present, 0) << "records are cleared by each parse";

    // Expected delays of the picture timing messages in units 2 to 5, in stream order.
    const unsigned cpb[] = {0, 2, 4, 6}, dpb[] = {2, 4, 0, 2};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sei.Parse(seis[2 + i].data(), seis[2 + i].size(), sps)) << i;
        EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{1}));
        EXPECT_EQ(sei.pic_timing.present, 1);
        EXPECT_EQ(sei.pic_timing.cpb_removal_delay, cpb[i]) << i;
        EXPECT_EQ(sei.pic_timing.dpb_output_delay, dpb[i]) << i;
        EXPECT_EQ(sei.pic_timing.pic_struct, 0u);
        EXPECT_EQ(sei.pic_timing.num_clock_ts, 1);
        EXPECT_EQ(sei.pic_timing.frame_count_factor, 1.0f);
    }
    // The second buffering period. Delay and offset add up to 180019 in both periods: 162017 +
    // 18002 and 151843 + 28176.
    ASSERT_TRUE(sei.Parse(seis[6].data(), seis[6].size(), sps));
    EXPECT_EQ(sei.buffering_period.nal_initial_cpb_removal_delay[0], 151843u);
    EXPECT_EQ(sei.buffering_period.nal_initial_cpb_removal_delay_offset[0], 28176u);

    // Without a valid SPS the timing messages are passed over unrecorded.
    H264HdrSeqParSet none;
    // Unit 0 is a buffering period and unit 2 a picture timing message. The parse still succeeds,
    // because the size field lets the walk step over a payload it cannot interpret.
    for (int i : {0, 2}) {
        ASSERT_TRUE(sei.Parse(seis[i].data(), seis[i].size(), none));
        EXPECT_TRUE(sei.payload_types.empty());
        EXPECT_EQ(sei.pic_timing.present, 0);
    }

    const Bytes inter = LoadFixture("high_1080i25_mbaff_bframes.h264");
    const H264HdrSeqParSet isps = SpsFrom(UnitsOfType(inter, 7).at(0));
    const auto iseis = UnitsOfType(inter, 6);
    ASSERT_FALSE(iseis.empty());
    ASSERT_GE(iseis.size(), 2u);
    ASSERT_TRUE(sei.Parse(iseis[1].data(), iseis[1].size(), isps));
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{1}));
    // pic_struct 3 is a top field followed by a bottom field, hence two clock timestamps, neither
    // of them filled in here.
    EXPECT_EQ(sei.pic_timing.pic_struct, 3u);
    EXPECT_EQ(sei.pic_timing.num_clock_ts, 2);
    EXPECT_EQ(sei.pic_timing.clock_ts[0].clock_timestamp_flag, 0);
    EXPECT_EQ(sei.pic_timing.clock_ts[1].clock_timestamp_flag, 0);
}

TEST(H264Sei, WalkAndSizes)
{
    const H264HdrSeqParSet sps = TimingSps(false);
    H264HdrSEI sei;
    // Size FF FF 10 is 255 + 255 + 16 = 526 bytes.
    const Bytes big(526, 0x11);
    Bytes unit = SeiUnit({Message(100, big), Message(6, BitWriter().ue(3).u(1, 1).u(1, 0).u(2, 2).trailing().data())});
    // Byte 5 is the first one after the 4-byte start code and the header byte. These checks
    // confirm that the builder really produced the three-byte size before the parser is tested on
    // it.
    ASSERT_EQ(unit[5], 100);
    ASSERT_EQ(unit[6], 0xFF);
    ASSERT_EQ(unit[7], 0xFF);
    ASSERT_EQ(unit[8], 0x10);
    ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{100, 6}));
    EXPECT_EQ(sei.recovery_point.present, 1);
    EXPECT_EQ(sei.recovery_point.recovery_frame_cnt, 3u);
    EXPECT_EQ(sei.recovery_point.exact_match_flag, 1);
    EXPECT_EQ(sei.recovery_point.changing_slice_group_idc, 2);

    // Without the stop byte the unit needs more data.
    unit = SeiUnit({Message(100, {1, 2, 3})}, false);
    EXPECT_FALSE(sei.Parse(unit.data(), unit.size(), sps));
    EXPECT_TRUE(sei.NeedsMoreData());
    // A size running past the unit needs more data.
    unit = SeiUnit({Bytes{100, 20, 1, 2}}, false);
    EXPECT_FALSE(sei.Parse(unit.data(), unit.size(), sps));
    EXPECT_TRUE(sei.NeedsMoreData());

    // Payload type 200 ends the walk, valid, after the types seen so far.
    unit = SeiUnit({Message(100, {1}), Message(200, {1, 2}), Message(101, {1})});
    ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{100}));

    // An emulation-prevention byte inside a payload does not count in its
    // size: 00 00 01 is sent as 00 00 03 01 with size 3.
    unit = SeiUnit({Message(100, {0, 0, 1}), Message(6, BitWriter().ue(0).u(4, 0).trailing().data())});
    const std::uint8_t escaped[] = {0, 0, 3, 1};
    // Makes sure the unit really contains the escape, otherwise the parse below would prove
    // nothing.
    ASSERT_NE(std::search(unit.begin(), unit.end(), std::begin(escaped), std::end(escaped)), unit.end());
    ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
    // If the size counted the escaped bytes, the payload would end after 00 00 03 and the leftover
    // 01 would be taken for the type of the next message.
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{100, 6}));
    EXPECT_EQ(sei.recovery_point.present, 1);
}

TEST(H264Sei, PictureTiming)
{
    // pic_struct 5 (top, bottom, top repeated): three clock timestamps.
    const auto timing = [](unsigned picStruct, bool hrd) {
        // Writes a picture timing payload to match TimingSps: the two 8-bit delays exist only with
        // the HRD. For a pic_struct other than 5 the payload ends after the 4-bit value.
        BitWriter w;
        if (hrd)
            w.u(8, 0x21).u(8, 0x42);
        w.u(4, picStruct);
        if (picStruct == 5) {
            // full timestamp 10:15:30 frame 12
            w.u(1, 1).u(2, 1).u(1, 0).u(5, 4).u(1, 1).u(1, 0).u(1, 0).u(8, 12).u(6, 30).u(6, 15).u(5, 10);
            if (hrd)
                w.u(10, 0x2AB);
            w.u(1, 0);
            // seconds only
            w.u(1, 1).u(2, 0).u(1, 1).u(5, 0).u(1, 0).u(1, 1).u(1, 1).u(8, 3).u(1, 1).u(6, 5).u(1, 0);
            // 10 bits, the time offset length given in the HRD of TimingSps.
            if (hrd)
                w.u(10, 1);
        }
        return w.trailing().data();
    };
    for (bool hrd : {false, true}) {
        SCOPED_TRACE(hrd);
        const H264HdrSeqParSet sps = TimingSps(hrd);
        H264HdrSEI sei;
        Bytes unit = SeiUnit({Message(1, timing(5, hrd))});
        ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
        // A reference into sei, so the later parse of the reserved pic_struct overwrites what it
        // shows; the checks on it have to come first.
        const H264PicTiming& pt = sei.pic_timing;
        ASSERT_EQ(pt.present, 1);
        EXPECT_EQ(pt.cpb_removal_delay, hrd ? 0x21u : 0u);
        EXPECT_EQ(pt.dpb_output_delay, hrd ? 0x42u : 0u);
        EXPECT_EQ(pt.pic_struct, 5u);
        EXPECT_EQ(pt.num_clock_ts, 3);
        // Three fields last one and a half frames: 3 / 2 = 1.5.
        EXPECT_EQ(pt.frame_count_factor, 1.5f);
        EXPECT_EQ(pt.clock_ts[0].clock_timestamp_flag, 1);
        EXPECT_EQ(pt.clock_ts[0].ct_type, 1);
        EXPECT_EQ(pt.clock_ts[0].counting_type, 4);
        EXPECT_EQ(pt.clock_ts[0].full_timestamp_flag, 1);
        EXPECT_EQ(pt.clock_ts[0].n_frames, 12);
        EXPECT_EQ(pt.clock_ts[0].seconds_value, 30);
        EXPECT_EQ(pt.clock_ts[0].minutes_value, 15);
        EXPECT_EQ(pt.clock_ts[0].hours_value, 10);
        EXPECT_EQ(pt.clock_ts[0].seconds_flag, 0) << "full timestamps leave the value flags 0";
        EXPECT_EQ(pt.clock_ts[0].time_offset, hrd ? 0x2ABu : 0u);
        EXPECT_EQ(pt.clock_ts[1].clock_timestamp_flag, 0);
        EXPECT_EQ(pt.clock_ts[2].nuit_field_based_flag, 1);
        EXPECT_EQ(pt.clock_ts[2].discontinuity_flag, 1);
        EXPECT_EQ(pt.clock_ts[2].cnt_dropped_flag, 1);
        EXPECT_EQ(pt.clock_ts[2].n_frames, 3);
        EXPECT_EQ(pt.clock_ts[2].seconds_flag, 1);
        EXPECT_EQ(pt.clock_ts[2].seconds_value, 5);
        // With minutes_flag 0 the syntax has no hours_flag either, so the timestamp ends there
        // apart from the time offset.
        EXPECT_EQ(pt.clock_ts[2].minutes_flag, 0);
        EXPECT_EQ(pt.clock_ts[2].time_offset, hrd ? 1u : 0u);

        // pic_struct 12 is reserved: the message is skipped.
        unit = SeiUnit({Message(1, timing(12, hrd))});
        ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
        EXPECT_TRUE(sei.payload_types.empty());
        EXPECT_EQ(sei.pic_timing.present, 0);
        // All ones marks a pic_struct that was not read, since 0 is a real value meaning a frame.
        EXPECT_EQ(sei.pic_timing.pic_struct, 0xFFFFFFFFu);
    }
}

TEST(H264Sei, BufferingPeriodAndTimingInOneUnit)
{
    // NAL HRD with 24-bit initial delays and 8-bit removal/output delays.
    const H264HdrSeqParSet sps = TimingSps(true);
    // An SPS id of 0, then one delay and offset pair for the single CPB of the NAL HRD. There is
    // no VCL HRD, so no second set follows.
    const Bytes bp = BitWriter().ue(0).u(24, 0x123456).u(24, 0x000789).trailing().data();
    // pic_struct 0 has one clock timestamp, and its flag of 0 ends the payload.
    const Bytes pt = BitWriter().u(8, 5).u(8, 9).u(4, 0).u(1, 0).trailing().data();
    const Bytes unit = SeiUnit({Message(0, bp), Message(1, pt)});
    H264HdrSEI sei;
    ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(sei.buffering_period.nal_initial_cpb_removal_delay[0], 0x123456u);
    EXPECT_EQ(sei.buffering_period.nal_initial_cpb_removal_delay_offset[0], 0x789u);
    EXPECT_EQ(sei.pic_timing.cpb_removal_delay, 5u);
    EXPECT_EQ(sei.pic_timing.dpb_output_delay, 9u);

    H264HdrSeqParSet invalid;
    // Both messages depend on the SPS, so nothing is recorded although the unit itself parses.
    ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), invalid));
    EXPECT_TRUE(sei.payload_types.empty());
}

TEST(H264Sei, UmidUserData)
{
    const H264HdrSeqParSet sps = TimingSps(false);
    H264HdrSEI sei;
    Bytes unit = SeiUnit({Message(5, UmidPayload(kUuid))});
    ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
    ASSERT_EQ(sei.umid.present, 1);
    // Seven groups of five data bytes; a marker copied by mistake would appear as 0xFF and shift
    // the values after it.
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(sei.umid.data[i], i + 1) << i;

    Bytes otherUuid = kUuid;
    // One changed bit in the last UUID byte is enough: the message is still listed as type 5, but
    // no UMID is recorded.
    otherUuid[15] ^= 1;
    unit = SeiUnit({Message(5, UmidPayload(otherUuid))});
    ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(sei.umid.present, 0);

    // A message too short for the UMID layout is not completed from the
    // bytes of the message after it.
    const Bytes full = UmidPayload(kUuid);
    // 27 bytes are the UUID, the four letters and 7 bytes of the first group, so the beginning
    // matches and only the length gives the message away. The remaining 49 bytes travel in the
    // next message.
    const Bytes head(full.begin(), full.begin() + 27);
    const Bytes rest(full.begin() + 27, full.end());
    unit = SeiUnit({Message(5, head), Message(100, rest)});
    ASSERT_TRUE(sei.Parse(unit.data(), unit.size(), sps));
    EXPECT_EQ(sei.payload_types, (std::vector<std::uint32_t>{5, 100}));
    EXPECT_EQ(sei.umid.present, 0);
}
