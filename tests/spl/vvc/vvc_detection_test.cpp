/*
 * Streams assembled from fixture-built units are run through the descriptor's detection, and the
 * result flag, the stored parameter set records and the configuration bytes are compared with
 * expected values. Each run uses a fresh descriptor, so nothing carries over between inputs. The
 * last test drives the access unit collector on its own, with bare unit headers, to pin the state
 * numbers that tell when a picture's units are complete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spl/vvc/vvc_stream_descriptor.h"
#include "spl/vvc/vvc_stream_fixture.h"

using namespace SPL_VVC;
using namespace vvctest;

namespace {

Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The same unit behind a three-byte start code.
Bytes Short(const Bytes& unit) { return Bytes(unit.begin() + 1, unit.end()); }

// Member order matters: the initializers run in declaration order, and the built units read s, p
// and h, so the specs must stay above them.
struct Units {
    SpsSpec s;
    PpsSpec p;
    PhSpec h;
    Bytes sps = BuildSps(s);
    Bytes pps = BuildPps(p);
    // Passing &h puts the picture header inside the slice, so the streams below need no separate
    // picture header unit.
    Bytes slice = BuildSlice(&h, s, p, {});
    Bytes sei = BuildSeiUnit(23, 5, Bytes(16, 0x22));
    Bytes invalid = spl_test::FrameNal(NalHeader(20, 0, 1, 1), {0x80});
    Bytes otherSps = BuildSps(SpsOfSize(1280, 720));
    Bytes sps5 = [] {
        SpsSpec x;
        x.id = 5;
        return BuildSps(x);
    }();
};

TEST(VvcDetection, Cases)
{
    const Units u;
    struct Case {
        const char* name;
        std::vector<Bytes> units;
        // Third argument of Detect. When set, the end of the buffer also ends the last unit, which
        // is why one slice is enough in the first case and not in the second.
        bool mode;
        bool detected;
        // Records left after Detect returns. A repeated or changed SPS with the same id still
        // counts once.
        std::size_t spsRecords, ppsRecords, seiRecords;
    };
    const Case cases[] = {
        {"SPS, PPS, one slice: the end detects", {u.sps, u.pps, u.slice}, true, true, 1, 1, 0},
        {"mode clear: the last slice is not looked at", {u.sps, u.pps, u.slice}, false, false, 1, 1, 0},
        // The second slice ends an access unit: the SPS behind it is not parsed.
        {"SEI and two slices detect before the end", {u.sps, u.pps, u.sei, u.slice, u.slice, u.sps5}, true, true, 1, 1,
         1},
        {"a PPS before any SPS is stored, state stays 0", {u.pps, u.sps, u.slice}, true, false, 1, 1, 0},
        // The repeated SPS completes the access unit, so the invalid unit
        // after it is not reached.
        {"an identical SPS after slices completes", {u.sps, u.pps, u.slice, u.sps, u.invalid}, true, true, 1, 1, 0},
        {"a changed SPS wants a PPS again", {u.sps, u.pps, u.slice, u.otherSps, u.slice}, true, false, 1, 1, 0},
        {"an invalid unit after the sets", {u.sps, u.pps, u.invalid, u.slice}, true, false, 1, 1, 0},
        {"no start codes", {Bytes{0, 0, 2, 0x40, 0x01, 0x42, 0x42, 0x42}}, true, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Bytes data = Concat(c.units);
        ExactBuffer buf(data);
        VVCStreamDescriptor d;
        EXPECT_EQ(d.Detect(buf.data(), static_cast<std::uint32_t>(buf.size()), c.mode), c.detected) << c.name;
        EXPECT_EQ(d.IsDetected(), c.detected) << c.name;
        EXPECT_EQ(d.sps_records.size(), c.spsRecords) << c.name;
        EXPECT_EQ(d.pps_records.size(), c.ppsRecords) << c.name;
        EXPECT_EQ(d.sei_records.size(), c.seiRecords) << c.name;
        // The configuration holds just the parameter sets: in the SEI case one SEI record is kept,
        // yet the length is still SPS plus PPS.
        if (c.detected) {
            EXPECT_EQ(d.GetConfigLength(), u.sps.size() + u.pps.size()) << c.name;
        }
    }
}

TEST(VvcDetection, ConfigurationIsVpsThenSpsThenPpsByAscendingId)
{
    VpsSpec v1, v2;
    v1.id = 1;
    v2.id = 2;
    SpsSpec s0, s3;
    s3.id = 3;
    PpsSpec p0, p1;
    p1.id = 1;
    PhSpec h;
    // Mixed start code lengths show that units are copied with the start code they arrived with.
    const Bytes vps1 = BuildVps(v1), vps2 = Short(BuildVps(v2));
    const Bytes sps0 = BuildSps(s0), sps3 = BuildSps(s3, 3);
    const Bytes pps0 = Short(BuildPps(p0)), pps1 = BuildPps(p1);
    // The sets arrive out of order in both kind and id, so arrival order cannot produce the
    // expected result by accident. Both slices refer to the sets with id 0.
    const Bytes data = Concat({vps2, sps3, pps1, vps1, sps0, pps0, BuildSlice(&h, s0, p0, {}), BuildSlice(&h, s0, p0, {})});
    ExactBuffer buf(data);
    VVCStreamDescriptor d;
    ASSERT_TRUE(d.Detect(buf.data(), static_cast<std::uint32_t>(buf.size()), true));
    // Kinds come first, then ids within a kind: VPS 1 before VPS 2, although VPS 2 opened the
    // stream.
    const Bytes expected = Concat({vps1, vps2, sps0, sps3, pps0, pps1});
    ASSERT_EQ(d.GetConfigLength(), expected.size());
    EXPECT_EQ(Bytes(d.GetConfig(), d.GetConfig() + d.GetConfigLength()), expected);

    // Reset empties the records but keeps the detection and configuration.
    d.Reset();
    EXPECT_TRUE(d.vps_records.empty());
    EXPECT_TRUE(d.sps_records.empty());
    EXPECT_TRUE(d.IsDetected());
    EXPECT_EQ(d.GetConfigLength(), expected.size());
}

TEST(VvcDetection, TheEightPictureStreamIsDetected)
{
    const StreamFixture f = EightPictures();
    ExactBuffer buf(f.data);
    VVCStreamDescriptor d;
    ASSERT_TRUE(d.Detect(buf.data(), static_cast<std::uint32_t>(buf.size()), true));
    // The first two units of the fixture make up the whole configuration.
    EXPECT_EQ(d.GetConfigLength(), f.units[0].bytes.size() + f.units[1].bytes.size());
    EXPECT_EQ(d.sei_records.size(), 1u);  // the prefix SEI came before the second slice
}

TEST(VvcAuCollector, ClosingAndLeadingUnits)
{
    // Makes a parsed header of the given type; the payload is a single byte because the collector
    // is handed only the header.
    auto nal = [](unsigned type) {
        VVCHdrNU h;
        const Bytes u = spl_test::FrameNal(NalHeader(type), {0x80});
        h.ParseBytes(u.data(), static_cast<std::uint32_t>(u.size()));
        return h;
    };
    struct Case {
        const char* name;
        std::vector<int> events;  // nal type, -1 for a slice
        std::uint32_t state;
    };
    // State 0 means no slice yet, 1 a slice seen, 2 closed by another slice, 3 closed by a
    // non-slice unit. For example {-1, 21, -1} goes 1, 1, 2, since type 21 does not close the
    // unit, while {-1, 20, -1} goes 1, 3, 1.
    const Case cases[] = {
        {"two slices", {-1, -1}, 2},
        {"slice then suffix SEI", {-1, 24}, 1},
        {"slice, end of sequence, slice", {-1, 21, -1}, 2},
        {"slice then prefix SEI", {-1, 23}, 3},
        {"slice then SPS", {-1, 15}, 3},
        {"leading units before slices", {23, 19, 16}, 0},
        {"complete, then a slice starts again", {-1, 20, -1}, 1},
    };
    for (const auto& c : cases) {
        VVCAUCollector a;
        for (int e : c.events) {
            if (e < 0)
                a.OnSlice(nal(1));
            else
                a.OnNAL(nal(static_cast<unsigned>(e)));
        }
        EXPECT_EQ(a.GetState(), c.state) << c.name;
        // Both closing states, 2 and 3, count as complete.
        EXPECT_EQ(a.IsComplete(), c.state >= 2) << c.name;
    }
    VVCAUCollector a;
    a.OnSlice(VVCHdrNU{});  // not valid: nothing happens
    EXPECT_EQ(a.GetState(), 0u);
}

}  // namespace
