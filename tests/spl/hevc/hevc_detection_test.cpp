// HEVC stream detection: the state machine over hand-built unit sequences,
// the stores after a run over the x265 fixtures, and the picture geometry
// of their SPSs against what ffprobe reports (tests/data/hevc/README.md).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spl/hevc/hevc_builders.h"
#include "spl/hevc/hevc_geometry.h"
#include "spl/hevc/hevc_sps_rates.h"
#include "spl/hevc/hevc_stream.h"
#include "spl/hevc/hevc_stream_descriptor.h"
#include "spl/hevc/hevc_test_util.h"
#include "spl/stream_feed_util.h"

using namespace SPL_HEVC;
using namespace hevctest;

namespace {

std::uint64_t Ratio(std::uint32_t num, std::uint32_t den)
{
    return std::uint64_t(num) | (std::uint64_t(den) << 32);
}

Bytes ParameterSets(const SpsSpec& sps = {}, const VpsSpec& vps = {})
{
    return spl_test::Concat({BuildVps(vps), BuildSps(sps), BuildPps(PpsSpec{})});
}

Bytes FirstSlice(unsigned type = 1, std::uint64_t lsb = 0)
{
    SliceSpec s;
    s.type = type;
    s.lsb = lsb;
    s.sliceType = type == 19 ? 2 : 1;
    return BuildSlice(s);
}

Bytes FurtherSlice()
{
    SliceSpec s;
    s.first = 0;
    s.addressBits = 9;  // 1920x1080 in 64x64 CTBs: 510 CTBs
    s.address = 255;
    return BuildSlice(s);
}

// Runs the walk and the state machine over an exact heap copy of bytes and
// notes the state in which the data ended, before the end-of-data event.
struct Machine : NALConsumer {
    HEVCVpsEntries vps;
    HEVCSpsEntries sps;
    HEVCPpsEntries pps;
    HEVCSeiEntries sei;
    DetectorStateMachine machine{vps, sps, pps, sei};
    unsigned stateAtEnd = 99;

    void OnSEI(const HEVCHdrSEI& h, const std::uint8_t* d, std::uint64_t n) override { machine.OnSEI(h, d, n); }
    void OnSlice(const HEVCHdrSlice& h, const std::uint8_t* d, std::uint64_t n) override { machine.OnSlice(h, d, n); }
    void OnPPS(const HEVCHdrPPS& h, const std::uint8_t* d, std::uint64_t n) override { machine.OnPPS(h, d, n); }
    void OnSPS(const HEVCHdrSPS& h, const std::uint8_t* d, std::uint64_t n) override { machine.OnSPS(h, d, n); }
    void OnVPS(const HEVCHdrVPS& h, const std::uint8_t* d, std::uint64_t n) override { machine.OnVPS(h, d, n); }
    void OnOther(const HEVCHdrNU& h, const std::uint8_t* d, std::uint64_t n) override { machine.OnOther(h, d, n); }
    void OnInvalid(const std::uint8_t* p) override { machine.OnInvalid(p); }
    void OnEndOfData() override
    {
        stateAtEnd = machine.GetState();
        machine.OnEndOfData();
    }
    bool IsDetected() const override { return machine.IsDetected(); }

    void Run(const Bytes& bytes, int mode)
    {
        ExactBuffer buf(bytes);
        NUCreator creator;
        HEVCParserNAL walk(*this);
        walk.Run(buf.data(), buf.size(), creator, mode);
    }
};

bool Detect(const Bytes& bytes, int mode, HEVCStreamDescriptor* out = nullptr)
{
    HEVCStreamDescriptor local;
    HEVCStreamDescriptor& d = out != nullptr ? *out : local;
    ExactBuffer buf(bytes);
    return d.Detect(buf.data(), buf.size(), mode);
}

// NAL units of a stream by an independent scan: offset of the start code
// (a zero byte in front of 00 00 01 belongs to it) and its bytes up to the
// next one.
struct ScannedUnit {
    std::size_t offset, length;
    unsigned type;
};

std::vector<ScannedUnit> Scan(const Bytes& s)
{
    std::vector<ScannedUnit> out;
    for (std::size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            const std::size_t at = i > 0 && s[i - 1] == 0 ? i - 1 : i;
            if (!out.empty())
                out.back().length = at - out.back().offset;
            out.push_back({at, s.size() - at, unsigned(s[i + 3] >> 1) & 0x3F});
            i += 2;
        }
    }
    return out;
}

}  // namespace

// The parameter sets must come twice, the VPS unchanged, before pictures
// count; states by the table of the detector.
TEST(HevcDetection, StateMachineOverUnitSequences)
{
    const Bytes sets = ParameterSets();
    struct Case {
        const char* what;
        Bytes bytes;
        int mode;
        unsigned stateAtEnd;
        bool detected;
    };
    VpsSpec changed;
    changed.ptl.level = 123;
    const Bytes cut{0, 0, 0, 1, 0x02, 0x01};  // a slice's NAL unit header, nothing more
    const std::vector<Case> cases = {
        {"sets once, many pictures",
         spl_test::Concat({sets, FirstSlice(19), FirstSlice(), FirstSlice(), FirstSlice()}), 1, 0, false},
        {"sets repeated", spl_test::Concat({sets, FirstSlice(19), sets}), 1, 3, false},
        {"changed VPS in state 3", spl_test::Concat({sets, FirstSlice(19), sets, BuildVps(changed)}), 1, 1, false},
        {"repeated sets, second picture, third first slice",
         spl_test::Concat({sets, FirstSlice(19), sets, FirstSlice(), FurtherSlice(), FirstSlice()}), 1, 5, true},
        {"an invalid unit starts again",
         spl_test::Concat({sets, FirstSlice(19), sets, Bytes{0, 0, 1, 0x80, 1}, FirstSlice(), FirstSlice()}), 1, 0,
         false},
        // The data end inside the second picture: in mode 0 the cut last
        // unit is not looked at and the end of data in state 4 detects; in
        // mode 1 the cut unit is invalid.
        {"ends inside an access unit, mode 0", spl_test::Concat({sets, FirstSlice(19), sets, FirstSlice(), cut}), 0,
         4, true},
        {"ends inside an access unit, mode 1", spl_test::Concat({sets, FirstSlice(19), sets, FirstSlice(), cut}), 1,
         0, false},
        {"ends after a whole further slice, mode 1",
         spl_test::Concat({sets, FirstSlice(19), sets, FirstSlice(), FurtherSlice()}), 1, 4, true},
        {"ends after the first slice, mode 0: not looked at",
         spl_test::Concat({sets, FirstSlice(19), sets, FirstSlice()}), 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        m.Run(c.bytes, c.mode);
        EXPECT_EQ(m.stateAtEnd, c.stateAtEnd);
        EXPECT_EQ(m.machine.IsDetected(), c.detected);
        EXPECT_EQ(Detect(c.bytes, c.mode), c.detected);
    }
}

// An access unit completes at the first slice of the next picture or at a
// non-VCL unit after the slices; a suffix SEI, end of sequence or end of
// bitstream stays in it.
TEST(HevcDetection, CollectorTellsWhenAnAccessUnitIsComplete)
{
    struct Case {
        std::vector<CollectorEvent> events;
        bool complete;
    };
    const std::vector<Case> cases = {
        {{kAuFirstSlice}, false},
        {{kAuFirstSlice, kAuFurtherSlice, kAuTrailingNonVcl}, false},
        {{kAuFirstSlice, kAuFurtherSlice, kAuFirstSlice}, true},
        {{kAuFirstSlice, kAuOtherNonVcl}, true},
        {{kAuOtherNonVcl, kAuTrailingNonVcl, kAuFirstSlice}, false},
    };
    for (const Case& c : cases) {
        HEVCAUCollector collector;
        bool complete = false;
        for (CollectorEvent e : c.events)
            complete = collector.Feed(e);
        EXPECT_EQ(complete, c.complete);
    }
}

// A VPS repeated with one byte changed (its level) replaces the stored one,
// bytes and header; every run starts from empty stores.
TEST(HevcDetection, ChangedVpsReplacesTheStoredOne)
{
    VpsSpec changed;
    changed.ptl.level = 123;
    const Bytes first = BuildVps(VpsSpec{});
    const Bytes second = BuildVps(changed);
    ASSERT_EQ(first.size(), second.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        differing += first[i] != second[i];
    ASSERT_EQ(differing, 1u);

    const Bytes tail = spl_test::Concat({BuildSps(SpsSpec{}), BuildPps(PpsSpec{}), FirstSlice(19)});
    HEVCStreamDescriptor d;
    EXPECT_FALSE(Detect(spl_test::Concat({first, tail, second, tail}), 1, &d));
    ASSERT_EQ(d.vps_store.size(), 1u);
    EXPECT_EQ(d.vps_store.at(0).bytes, second);
    EXPECT_EQ(d.vps_store.at(0).header.profile_tier_level.general_level_idc, 123);

    EXPECT_FALSE(Detect(tail, 1, &d));
    EXPECT_TRUE(d.vps_store.empty());
    EXPECT_FALSE(d.sps_store.empty());
}

// Fixture 1 (headers at every key frame) is detected with mode 0; the stores
// hold its parameter sets with their bytes and the SEI units up to the
// detection point. Fixture 2 (headers once) is not detected.
TEST(HevcDetection, FixturesDetectedOnlyWithRepeatedHeaders)
{
    const Bytes data = spl_test::ReadFixture("hevc/main_1080p25_bframes_hrd_aud.hevc");
    HEVCStreamDescriptor d;
    ASSERT_TRUE(Detect(data, 0, &d));
    EXPECT_TRUE(d.IsDetected());

    const auto units = Scan(data);
    auto bytesOf = [&](unsigned type) {
        for (const ScannedUnit& u : units)
            if (u.type == type)
                return Bytes(data.begin() + std::ptrdiff_t(u.offset),
                             data.begin() + std::ptrdiff_t(u.offset + u.length));
        return Bytes{};
    };
    ASSERT_EQ(d.vps_store.size(), 1u);
    ASSERT_EQ(d.sps_store.size(), 1u);
    ASSERT_EQ(d.pps_store.size(), 1u);
    EXPECT_EQ(d.vps_store.at(0).bytes, bytesOf(32));
    EXPECT_EQ(d.sps_store.at(0).bytes, bytesOf(33));
    EXPECT_EQ(d.pps_store.at(0).bytes, bytesOf(34));
    const HEVCHdrSPS& sps = d.sps_store.at(0).header;
    EXPECT_EQ(sps.pic_width_in_luma_samples, 1920u);
    EXPECT_EQ(sps.pic_height_in_luma_samples, 1088u);
    EXPECT_EQ(sps.profile_tier_level.general_profile_idc, 1);
    EXPECT_EQ(sps.profile_tier_level.general_level_idc, 120);

    // Detected at the access unit delimiter behind the CRA picture (unit
    // 30 of the trace): the SEI units before it, in stream order, with
    // the payload types trace_headers prints.
    const std::vector<std::vector<std::uint32_t>> sei = {{5}, {129}, {0}, {1}, {1}, {1}, {1},
                                                          {1}, {5}, {129}, {0}, {1}};
    ASSERT_EQ(d.sei_list.size(), sei.size());
    std::size_t i = 0;
    std::size_t seiUnit = 0;
    for (const auto& entry : d.sei_list) {
        EXPECT_EQ(entry.header.payload_types, sei[i]) << "SEI " << i;
        while (units[seiUnit].type != 39)
            ++seiUnit;
        const auto from = data.begin() + std::ptrdiff_t(units[seiUnit].offset);
        EXPECT_EQ(entry.bytes, Bytes(from, from + std::ptrdiff_t(units[seiUnit].length))) << "SEI " << i;
        ++seiUnit;
        ++i;
    }

    const Bytes once = spl_test::ReadFixture("hevc/main_1280x714_headers_once.hevc");
    EXPECT_FALSE(Detect(once, 0));
    EXPECT_FALSE(Detect(once, 1));
    EXPECT_FALSE(Detect(Bytes(data.begin(), data.begin() + 23586), 0));  // up to the second header set
}

// Crop and display aspect of the SPSs that the parser processor delivers,
// against ffprobe: 1280x714 for fixture 2 (1280:714 is within the 16:9
// window, q = 5578) and 1440x1080 with SAR 4:3, displayed 16:9, for
// fixture 3.
TEST(HevcDetection, GeometryOfFixtureSps)
{
    struct Case {
        const char* file;
        std::uint32_t width, height;
        std::uint64_t dar;
    };
    const Case cases[] = {
        {"hevc/main_1080p25_bframes_hrd_aud.hevc", 1920, 1080, Ratio(16, 9)},
        {"hevc/main_1280x714_headers_once.hevc", 1280, 714, Ratio(16, 9)},
        {"hevc/main422_10_1440x1080_sar4x3.hevc", 1440, 1080, Ratio(16, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes data = spl_test::ReadFixture(c.file);
        HEVCParserProcessor processor;
        spl_test::FeedInChunks(processor, data, 65536);
        const auto& store = processor.GetConsumer().GetSpsStore();
        ASSERT_EQ(store.size(), 1u);
        const HEVCHdrSPS& sps = store.begin()->second;
        const CropRect r = ComputeCropRect(sps);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(ComputeDisplayAspectRatio(sps, true), c.dar);
    }
}

// Hand-built SPSs: the conformance window in chroma units, the snapped
// display aspects, and ratios whose products pass 32 bits.
TEST(HevcDetection, CropAndDisplayAspectOfBuiltSps)
{
    auto sps = [](const SpsSpec& spec) {
        HEVCHdrSPS h;
        EXPECT_EQ(Parse(h, BuildSps(spec)), Outcome::Valid);
        return h;
    };
    auto vui = [](unsigned idc, unsigned w = 0, unsigned h = 0) {
        return [=](RbspWriter& wr) {
            VuiSpec v;
            v.aspectIdc = idc;
            v.sarW = w;
            v.sarH = h;
            WriteVui(wr, v);
        };
    };
    struct Case {
        const char* what;
        SpsSpec spec;
        std::uint32_t top, left, bottom, right;
        std::uint64_t dar;
    };
    SpsSpec hd;  // 1920x1088, bottom offset 4 (4:2:0: 8 lines)
    hd.height = 1088;
    SpsSpec noWindow;
    noWindow.confWindow = false;
    noWindow.vui = vui(1);
    SpsSpec sar43 = noWindow;
    sar43.width = 1440;
    sar43.vui = vui(255, 4, 3);
    SpsSpec chroma422 = hd;  // 4:2:2: vertical offsets count luma lines
    chroma422.chroma = 2;
    SpsSpec allCut = hd;  // offsets that would leave nothing are not applied
    allCut.confLeft = 960;
    allCut.confBottom = 600;
    SpsSpec wide = noWindow;  // W x w x k = 65535 x 8192 x 45 passes 2^32
    wide.width = 8192;
    wide.height = 4320;
    wide.vui = vui(255, 65535, 64);
    SpsSpec cinema = noWindow;  // 2.21:1
    cinema.height = 869;
    SpsSpec noVui = sar43;
    noVui.vui = nullptr;
    const std::vector<Case> cases = {
        {"1920x1088 bottom 4", hd, 0, 0, 1080, 1920, Ratio(16, 9)},
        {"idc 1 at 1920x1080", noWindow, 0, 0, 1080, 1920, Ratio(16, 9)},
        {"1440x1080 SAR 4:3", sar43, 0, 0, 1080, 1440, Ratio(16, 9)},
        {"4:2:2 bottom 4", chroma422, 0, 0, 1084, 1920, Ratio(16, 9)},
        {"offsets past the picture", allCut, 0, 0, 1088, 1920, Ratio(16, 9)},
        {"products past 32 bits", wide, 0, 0, 4320, 8192, Ratio(17476, 9)},
        {"1920x869", cinema, 0, 0, 869, 1920, Ratio(221, 100)},
        {"no VUI", noVui, 0, 0, 1080, 1440, Ratio(4, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HEVCHdrSPS h = sps(c.spec);
        const CropRect r = ComputeCropRect(h);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.bottom, c.bottom);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(ComputeDisplayAspectRatio(h, true), c.dar);
    }

    // A header without a picture size has no ratio (no division by zero).
    HEVCHdrSPS empty;
    empty.vui_parameters_present_flag = 1;
    empty.aspect_ratio_info_present_flag = 1;
    empty.aspect_ratio_idc = 1;
    EXPECT_EQ(ComputeDisplayAspectRatio(empty, true), 0u);
}

// The SPS that detection stores is parsed into a reused header: an SPS
// without VUI after one with VUI keeps the earlier VUI fields. The geometry
// and the rates must then read none of them.
TEST(HevcDetection, StoredSpsWithoutVuiKeepsNoAspectOrRates)
{
    const Bytes stream = SpsWithoutVuiAfterOneWithVui();
    HEVCStreamDescriptor d;
    ASSERT_TRUE(Detect(stream, 0, &d));
    const HEVCHdrSPS& sps = d.sps_store.at(0).header;
    EXPECT_EQ(sps.vui_parameters_present_flag, 0);
    EXPECT_EQ(sps.aspect_ratio_info_present_flag, 1);  // left from the first SPS
    EXPECT_EQ(ComputeDisplayAspectRatio(sps, true), Ratio(4, 3));  // 1440:1080, not 16:9
    EXPECT_FALSE(GetSampleAspectRatio(sps).present);
    EXPECT_FALSE(HasVuiTiming(sps));
    EXPECT_EQ(VuiPictureDuration(sps, 1e7), 0.0);
    EXPECT_EQ(NalHrdSchedule(sps), nullptr);
    EXPECT_EQ(NalHrdBitRate(sps), 0u);
}

// Picture durations and NAL HRD values: fields count double, the values
// pass 32 bits without wrapping, and the u32 form saturates.
TEST(HevcDetection, SpsRatesIn64Bits)
{
    auto withTiming = [](std::uint32_t units, std::uint32_t scale, unsigned fieldSeq) {
        HEVCHdrSPS s;
        s.vui_parameters_present_flag = 1;
        s.vui_timing_info_present_flag = 1;
        s.vui_num_units_in_tick = units;
        s.vui_time_scale = scale;
        s.field_seq_flag = static_cast<std::uint8_t>(fieldSeq);
        return s;
    };
    EXPECT_EQ(VuiPictureDuration(withTiming(1, 25, 0), 1e7), 400000.0);
    EXPECT_EQ(VuiPictureDuration(withTiming(1001, 30000, 0), 27e6), 900900.0);
    EXPECT_EQ(VuiPictureDuration(withTiming(1, 50, 1), 27e6), 1080000.0);
    EXPECT_EQ(VuiPictureDuration(withTiming(0, 50, 0), 27e6), 0.0);

    HEVCHdrSPS s = withTiming(1, 25, 0);
    s.vui_hrd_parameters_present_flag = 1;
    s.hrd_parameters.nal_hrd_parameters_present_flag = 1;
    s.sps_max_sub_layers_minus1 = 2;
    s.hrd_parameters.bit_rate_scale = 15;
    s.hrd_parameters.cpb_size_scale = 15;
    s.hrd_parameters.sub_layers[0].nal[0].bit_rate_value_minus1 = 1;  // not the entry read
    s.hrd_parameters.sub_layers[2].nal[0].bit_rate_value_minus1 = 0xFFFFFFFEu;
    s.hrd_parameters.sub_layers[2].nal[0].cpb_size_value_minus1 = 0xFFFFFFFEu;
    EXPECT_EQ(NalHrdBitRate(s), 0xFFFFFFFFull << 21);
    EXPECT_EQ(NalHrdCpbBytes(s), 0xFFFFFFFFull << 16);
    EXPECT_EQ(SaturateU32(NalHrdBitRate(s)), 0xFFFFFFFFu);
    s.hrd_parameters.sub_layers[2].nal[0].bit_rate_value_minus1 = 15624;
    s.hrd_parameters.bit_rate_scale = 1;
    EXPECT_EQ(SaturateU32(NalHrdBitRate(s)), 2000000u);
}
