/*
 * Checks how the descriptor finds the parameter sets and first slice at the head of an H.264 byte
 * stream, and how an SPS yields a crop rectangle and aspect ratios. The streams are fixture files
 * or hand-built NAL units joined together, handed to Detect in one piece. The tests then read the
 * descriptor's members and its configuration bytes and compare them with offsets and sizes worked
 * out separately. The aspect tests need no stream: they set the SPS fields directly.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "spl/h264/h264_aspect.h"
#include "spl/h264/h264_builders.h"
#include "spl/h264/h264_stream_descriptor.h"

using namespace SPL_H264;
using namespace h264test;

namespace {

// Splits a packed ratio: the low 32 bits hold the first term, the high 32 bits the second. 64:45
// is packed as 45 x 2^32 + 64 and comes back as {64, 45}.
std::pair<std::uint32_t, std::uint32_t> Unpack(std::uint64_t v)
{
    return {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
}

using Ratio = std::pair<std::uint32_t, std::uint32_t>;

// A small IDR slice of type 7 (I) that refers to PPS 0. frame_num is written in 4 bits and the
// picture order count in 6; a slice does not code these widths itself, they come from the SPS, so
// the SPS in front of it has to declare the same ones. The last four bytes only fill the place of
// slice data.
const Bytes kIdr = Nal(5, 3, BitWriter().ue(0).ue(7).ue(0).u(4, 0).ue(0).u(6, 0).u(2, 0).se(0).ue(1).u(8, 0x5A).u(8, 0xA5).u(8, 0x5A).u(8, 0xA5).data());

}  // namespace

// What ffprobe reports for each file (tests/data/h264/README.md): profile,
// level, picture size, sample and display aspect, frame rate, field order.
TEST(H264StreamDescriptor, Fixtures)
{
    struct Case {
        const char* file;
        unsigned profile, level;
        std::uint32_t width, height;
        Ratio sar, dar, rate;
        bool interlaced;
    };
    const Case cases[] = {
        {"high_1080p25_bframes.h264", 100, 40, 1920, 1080, {1, 1}, {16, 9}, {25, 1}, false},
        {"high_1080i25_mbaff_bframes.h264", 100, 40, 1920, 1080, {1, 1}, {16, 9}, {25, 1}, true},
        {"high_576p25_intra_sar64x45.h264", 100, 30, 720, 576, {64, 45}, {16, 9}, {25, 1}, false},
        {"main_360p2997_hrd_sei.h264", 77, 30, 640, 360, {1, 1}, {16, 9}, {30000, 1001}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes stream = LoadFixture(c.file);
        H264StreamDescriptor d;
        ASSERT_TRUE(d.Detect(stream.data(), stream.size(), true));
        EXPECT_TRUE(d.IsDetected());
        EXPECT_EQ(d.sps.profile_idc, c.profile);
        EXPECT_EQ(d.sps.level_idc, c.level);
        const CropRect r = ComputeCropRect(d.sps);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(r.top, 0u);
        EXPECT_EQ(r.left, 0u);
        const SampleAspect sar = GetSampleAspectRatio(d.sps);
        EXPECT_EQ(sar.present, 1);
        EXPECT_EQ(Unpack(sar.sample_aspect), c.sar);
        EXPECT_EQ(Unpack(ComputeDisplayAspectRatio(d.sps, false)), c.dar);
        // Frame rate: time_scale / (2 x num_units_in_tick), reduced.
        const std::uint64_t num = d.sps.time_scale, den = 2ull * d.sps.num_units_in_tick;
        // gcd(0, 0) is 0, so the divisions below need an SPS with timing values; a fixture without
        // them does not fit this table.
        const std::uint64_t g = std::gcd(num, den);
        EXPECT_EQ(Ratio(num / g, den / g), c.rate);
        EXPECT_EQ(d.sps.frame_mbs_only_flag == 0, c.interlaced);
        EXPECT_TRUE(d.slice.IsValid());
        EXPECT_TRUE(d.slice.IsIdr());
        EXPECT_FALSE(d.subset_sps.IsValid());

        // Configuration bytes: from the SPS up to the first unit after the
        // PPS.
        const auto units = SplitUnits(stream);
        std::size_t spsAt = 0, after = 0;
        // Works out the expected range from the separate scan: from the first SPS, over each PPS
        // directly behind it, to the unit after them. The inner loop relies on such a unit being
        // there to stop it.
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (units[i].type == 7) {
                spsAt = units[i].offset;
                std::size_t k = i + 1;
                while (units[k].type == 8)
                    ++k;
                after = units[k].offset;
                break;
            }
        }
        // The length is asserted first because this form of std::equal reads as many bytes from
        // GetConfig as the range holds.
        ASSERT_EQ(d.GetConfigLength(), after - spsAt);
        EXPECT_TRUE(std::equal(stream.begin() + spsAt, stream.begin() + after, d.GetConfig()));
    }
}

TEST(H264StreamDescriptor, DetectionRules)
{
    const Bytes sps = BuildSps(SpsSpec());
    const Bytes pps = BuildPps(PpsSpec());
    // One descriptor serves the whole test, so each Detect also has to drop the result before it:
    // the strict failure below follows a success and still leaves IsDetected false.
    H264StreamDescriptor d;

    Bytes stream = Concat({sps, pps, kIdr});
    ASSERT_TRUE(d.Detect(stream.data(), stream.size(), true));
    EXPECT_EQ(d.GetConfigLength(), sps.size() + pps.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.begin() + d.GetConfigLength(), d.GetConfig()));

    // The slice's unit present but cut: strict detection fails, non-strict
    // succeeds.
    stream = Concat({sps, pps, Bytes(kIdr.begin(), kIdr.begin() + 9)});
    EXPECT_FALSE(d.Detect(stream.data(), stream.size(), true));
    EXPECT_FALSE(d.IsDetected());
    EXPECT_TRUE(d.Detect(stream.data(), stream.size(), false));
    EXPECT_TRUE(d.IsDetected());
    EXPECT_EQ(d.GetConfigLength(), sps.size() + pps.size()) << "kept when the slice is missing";

    // No PPS: nothing detected; garbage: nothing detected.
    stream = Concat({sps, kIdr});
    // A missing PPS fails even the non-strict call, which can do without a readable slice but not
    // without the parameter sets.
    EXPECT_FALSE(d.Detect(stream.data(), stream.size(), false));
    const Bytes noise(300, 0x47);
    EXPECT_FALSE(d.Detect(noise.data(), noise.size(), false));
    EXPECT_FALSE(d.Detect(nullptr, 0, false));

    // A forbidden NAL unit type between the PPS and the slice.
    for (unsigned type : {0u, 16u, 18u, 21u, 31u}) {
        // Non-strict mode would forgive an unreadable slice, so a failure here comes from the
        // inserted unit.
        stream = Concat({sps, pps, Nal(type, 0, {1, 2, 3, 4}), kIdr});
        EXPECT_FALSE(d.Detect(stream.data(), stream.size(), false)) << type;
    }
    // Delimiters and SEI in front, further PPS after the first.
    PpsSpec p2;
    p2.id = 2;
    const Bytes pps2 = BuildPps(p2);
    const Bytes aud = Nal(9, 0, {0x10});
    // The delimiter and this SEI come before the SPS and stay out of the configuration bytes,
    // while both PPS count, so the length below is the sum of three units.
    stream = Concat({aud, Nal(6, 0, Bytes{5, 1, 9, 0x80}), sps, pps, pps2, kIdr});
    ASSERT_TRUE(d.Detect(stream.data(), stream.size(), true));
    EXPECT_EQ(d.pps_map.size(), 2u);
    EXPECT_EQ(d.pps.pic_parameter_set_id, 0u) << "pps is the first one";
    EXPECT_EQ(d.GetConfigLength(), sps.size() + pps.size() + pps2.size());

    // An MVC view scalability SEI (type 38) in front of the SPS starts the
    // configuration bytes.
    const Bytes layerSei = Nal(6, 0, Bytes{38, 2, 1, 2, 0x80});
    stream = Concat({aud, layerSei, sps, pps, kIdr});
    ASSERT_TRUE(d.Detect(stream.data(), stream.size(), true));
    // The delimiter in front of the SEI is still left out, so the sum has no aud.size().
    EXPECT_EQ(d.GetConfigLength(), layerSei.size() + sps.size() + pps.size());
    EXPECT_TRUE(std::equal(layerSei.begin(), layerSei.end(), d.GetConfig()));

    // Reset forgets the detection and its configuration bytes.
    d.Reset();
    EXPECT_FALSE(d.IsDetected());
    EXPECT_EQ(d.GetConfigLength(), 0u);
}

TEST(H264StreamDescriptor, StartsWithSubsetSps)
{
    SpsSpec sub;
    sub.profile = 118;
    sub.nalType = 15;
    // The tail follows the ordinary SPS fields in a subset SPS of profile 118: the bit that must
    // be 1, then num_views_minus1 = 1, which means two views.
    sub.tail = [](BitWriter& w) { w.u(1, 1).ue(1); };
    const Bytes subset = BuildSps(sub);
    const Bytes stream = Concat({subset, BuildPps(PpsSpec()), kIdr});
    H264StreamDescriptor d;
    ASSERT_TRUE(d.Detect(stream.data(), stream.size(), true));
    // The unit is kept twice, as subset_sps and, with its ordinary fields, as sps. There
    // expected_nal_unit_type 15 tells where the fields came from.
    EXPECT_TRUE(d.subset_sps.IsValid());
    EXPECT_EQ(d.sps.expected_nal_unit_type, 15u);
    EXPECT_EQ(d.sps.profile_idc, 118);
}

TEST(H264Aspect, CropAndDisplayAspect)
{
    struct Case {
        const char* what;
        std::uint32_t width, height;  // coded, in samples
        unsigned frameMbsOnly;
        // In crop units, not lines. With 4:2:0 a unit is 2 lines in a frame-only stream and 4
        // lines otherwise, so 1088 becomes 1080 with 4 units (4 x 2) or with 2 units (2 x 4).
        std::uint32_t cropBottom;
        unsigned idc, sarW, sarH;
        // 720x576 at 12:11 is 8640:6336 = 15:11. The table expects 4:3 instead when both of these
        // are set, and 15:11 again with overscan alone.
        bool overscan, allow44;
        CropRect rect;
        // Reduced, and sometimes snapped to a common ratio: 1440x1088 at 4:3 is exactly 30:17 but
        // gives 16:9, and 1920x864 is exactly 20:9 but gives 221:100. A sample aspect with a zero
        // term counts as square, so 1280x720 with 0:9 gives 16:9.
        Ratio dar;
    };
    const Case cases[] = {
        {"1920x1088, bottom crop 4", 1920, 1088, 1, 4, 0, 0, 0, false, false, {0, 0, 1080, 1920}, {16, 9}},
        {"720x576 12:11", 720, 576, 1, 0, 2, 0, 0, false, false, {0, 0, 576, 720}, {15, 11}},
        {"720x576 12:11 overscan", 720, 576, 1, 0, 2, 0, 0, true, true, {0, 0, 576, 720}, {4, 3}},
        {"720x576 12:11 overscan, 45", 720, 576, 1, 0, 2, 0, 0, true, false, {0, 0, 576, 720}, {15, 11}},
        {"1440x1080 4:3", 1440, 1088, 1, 4, 14, 0, 0, false, false, {0, 0, 1080, 1440}, {16, 9}},
        {"1440x1088 4:3 snapped", 1440, 1088, 1, 0, 14, 0, 0, false, false, {0, 0, 1088, 1440}, {16, 9}},
        {"interlaced 1088, crop 2 field units", 1920, 1088, 0, 2, 1, 0, 0, false, false, {0, 0, 1080, 1920}, {16, 9}},
        {"idc 255 with a zero height", 1920, 1088, 1, 4, 255, 16, 0, false, false, {0, 0, 1080, 1920}, {16, 9}},
        {"idc 255 with a zero width", 1280, 720, 1, 0, 255, 0, 9, false, false, {0, 0, 720, 1280}, {16, 9}},
        {"idc 255 0:0", 1280, 720, 1, 0, 255, 0, 0, false, false, {0, 0, 720, 1280}, {16, 9}},
        // 65535 x 45 x 1920 does not fit 32 bits: 65535 x 1920 : 1080 = 349520:3
        {"idc 255 65535:1", 1920, 1088, 1, 4, 255, 65535, 1, false, false, {0, 0, 1080, 1920}, {349520, 3}},
        {"2.21:1 band", 1920, 864, 1, 0, 1, 0, 0, false, false, {0, 0, 864, 1920}, {221, 100}},
    };
    for (const auto& c : cases) {
        H264HdrSeqParSet sps;
        sps.pic_width_in_mbs_minus1 = c.width / 16 - 1;
        // A map unit is 16 lines high in a frame-only stream and 32 lines otherwise: 1088 gives
        // 1088 / 16 - 1 = 67 or 1088 / 32 - 1 = 33.
        sps.pic_height_in_map_units_minus1 = c.height / (c.frameMbsOnly ? 16 : 32) - 1;
        sps.frame_mbs_only_flag = static_cast<std::uint8_t>(c.frameMbsOnly);
        sps.chroma_format_idc = 1;
        sps.frame_cropping_flag = c.cropBottom != 0;
        sps.frame_crop_bottom_offset = c.cropBottom;
        sps.aspect_ratio_info_present_flag = c.idc != 0;
        sps.aspect_ratio_idc = c.idc;
        sps.sar_width = c.sarW;
        sps.sar_height = c.sarH;
        sps.overscan_info_present_flag = c.overscan;
        sps.overscan_appropriate_flag = c.overscan;
        const CropRect r = ComputeCropRect(sps);
        EXPECT_EQ(r.top, c.rect.top) << c.what;
        EXPECT_EQ(r.left, c.rect.left) << c.what;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.what;
        EXPECT_EQ(r.right, c.rect.right) << c.what;
        EXPECT_EQ(Unpack(ComputeDisplayAspectRatio(sps, c.allow44)), c.dar) << c.what;
    }
}

TEST(H264Aspect, SampleAspectAndCropLimits)
{
    struct Case {
        unsigned idc, w, h;
        bool present;
        Ratio sar;
    };
    // 1, 2, 13 and 16 pick a fixed ratio and need no w and h; 255 takes w:h and reduces it, so
    // 32:18 becomes 16:9. For 0, 17 and 254, and for a zero term under 255, present is 0 and the
    // ratio is 0:0.
    const Case cases[] = {
        {1, 0, 0, true, {1, 1}},      {2, 0, 0, true, {12, 11}},   {13, 0, 0, true, {160, 99}},
        {16, 0, 0, true, {2, 1}},     {255, 64, 45, true, {64, 45}}, {255, 32, 18, true, {16, 9}},
        {0, 0, 0, false, {0, 0}},     {17, 0, 0, false, {0, 0}},   {254, 4, 3, false, {0, 0}},
        {255, 0, 1, false, {0, 0}},   {255, 1, 0, false, {0, 0}},  {255, 0, 0, false, {0, 0}},
    };
    for (const auto& c : cases) {
        const SampleAspect s = SampleAspectFromIdc(static_cast<std::uint8_t>(c.idc), c.w, c.h);
        EXPECT_EQ(s.present, c.present) << c.idc << " " << c.w << ":" << c.h;
        EXPECT_EQ(Unpack(s.sample_aspect), c.sar) << c.idc;
    }
    H264HdrSeqParSet sps;
    sps.aspect_ratio_idc = 1;
    EXPECT_EQ(GetSampleAspectRatio(sps).present, 0) << "needs aspect_ratio_info_present_flag";

    // A width that does not fit 32 bits leaves no picture: no display
    // aspect (0), with or without a sample aspect.
    H264HdrSeqParSet huge;
    // This stands for 2^32 macroblocks or 2^36 samples; in 32-bit arithmetic the + 1 alone would
    // wrap to 0.
    huge.pic_width_in_mbs_minus1 = 0xFFFFFFFFu;
    huge.pic_height_in_map_units_minus1 = 67;
    huge.frame_mbs_only_flag = 1;
    EXPECT_EQ(ComputeDisplayAspectRatio(huge, false), 0u);
    huge.aspect_ratio_info_present_flag = 1;
    huge.aspect_ratio_idc = 1;
    EXPECT_EQ(ComputeDisplayAspectRatio(huge, false), 0u);

    // Crop offsets that do not fit the picture are ignored, also when their
    // product with the crop unit exceeds 32 bits.
    sps.pic_width_in_mbs_minus1 = 119;
    sps.pic_height_in_map_units_minus1 = 67;
    sps.frame_mbs_only_flag = 1;
    sps.chroma_format_idc = 1;
    sps.frame_cropping_flag = 1;
    // Each edge is judged by itself: left and top are dropped, while right still takes off 8 x 2 =
    // 16 columns, leaving 1904, and bottom 4 x 2 = 8 lines, leaving 1080.
    sps.frame_crop_left_offset = 960;    // 1920: the whole width
    sps.frame_crop_right_offset = 8;
    sps.frame_crop_top_offset = 0x80000002u;  // x 2 wraps to 4 in 32 bits
    sps.frame_crop_bottom_offset = 4;
    CropRect r = ComputeCropRect(sps);
    EXPECT_EQ(r.left, 0u);
    EXPECT_EQ(r.right, 1904u);
    EXPECT_EQ(r.top, 0u);
    EXPECT_EQ(r.bottom, 1080u);
    // 4:2:2 crops by whole lines vertically, 4:4:4 by single samples.
    sps.frame_crop_left_offset = 0;
    sps.frame_crop_top_offset = 3;
    // Only the crop unit changes now. For 4:2:2 it is 2 columns by 1 line, so top is 3 and right
    // stays 1920 - 16; for 4:4:4 it is 1 by 1, giving 1920 - 8 = 1912 and 1088 - 4 = 1084.
    sps.chroma_format_idc = 2;
    r = ComputeCropRect(sps);
    EXPECT_EQ(r.top, 3u);
    EXPECT_EQ(r.right, 1904u);
    sps.chroma_format_idc = 3;
    r = ComputeCropRect(sps);
    EXPECT_EQ(r.right, 1912u);
    EXPECT_EQ(r.bottom, 1084u);
}

// The head of an AVC-Intra 100 picture from libx264 (values from ffprobe
// and ffmpeg's trace_headers filter, tests/data/h264/README.md).
TEST(H264StreamDescriptor, AvcIntraHead)
{
    const Bytes stream = LoadFixture("avci100_1080i_head.h264");
    H264StreamDescriptor d;
    ASSERT_TRUE(d.Detect(stream.data(), stream.size(), true));
    const H264HdrSeqParSet& sps = d.sps;
    EXPECT_EQ(sps.profile_idc, 122);
    EXPECT_EQ(sps.constraint_set3_flag, 1);
    EXPECT_EQ(sps.level_idc, 41);
    EXPECT_EQ(sps.chroma_format_idc, 2u);
    EXPECT_EQ(sps.bit_depth_luma_minus8, 2u);
    EXPECT_EQ(sps.bit_depth_chroma_minus8, 2u);
    EXPECT_EQ(sps.frame_mbs_only_flag, 0);
    EXPECT_EQ(sps.mb_adaptive_frame_field_flag, 1);
    EXPECT_EQ(sps.fixed_frame_rate_flag, 1);
    EXPECT_EQ(sps.time_scale, 50u);
    EXPECT_EQ(sps.num_units_in_tick, 1u);

    // Scaling lists 1, 2 and 6 present. Lists 1 and 2 from the deltas
    // 8 4 0 6 0 0 6 0 0 0 6 0 0 6 0 6: 16 20 20 26 26 26 32 32 32 32 38 38 38
    // 44 44 50 in zig-zag order, which is this matrix.
    EXPECT_EQ(sps.seq_scaling_matrix_present_flag, 1);
    // The last four entries are zero-filled: an SPS with chroma_format_idc 2 codes eight list
    // flags, and lists 8 to 11 belong to 4:4:4.
    const std::uint8_t present[12] = {0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(sps.seq_scaling_list_present_flag[i], present[i]) << i;
    // The running value starts at 8, so delta 8 gives 16 and delta 4 then gives 20. Zig-zag
    // positions 0 to 5 are raster 0, 1, 4, 8, 5 and 2, also in a stream that allows field coding.
    const std::uint16_t matrix[16] = {16, 20, 26, 32, 20, 26, 32, 38, 26, 32, 38, 44, 32, 38, 44, 50};
    for (int list : {1, 2}) {
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(sps.scaling_list_4x4[list][k], matrix[k]) << list << " " << k;
    }
    // List 6 begins with the deltas 8 3 -1 0 1 1: 16 19 18 18 19 20 at
    // zig-zag positions 0..5, raster 0, 1, 8, 16, 9, 2.
    const int raster[6] = {0, 1, 8, 16, 9, 2};
    // List 6 is the first 8x8 list, hence index 0 below. The sum starts at 8 again: 8 + 8 = 16, 16
    // + 3 = 19, 19 - 1 = 18.
    const std::uint16_t values[6] = {16, 19, 18, 18, 19, 20};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(sps.scaling_list_8x8[0][raster[k]], values[k]) << k;

    const CropRect r = ComputeCropRect(sps);
    EXPECT_EQ(r.right - r.left, 1920u);
    EXPECT_EQ(r.bottom - r.top, 1080u);
    EXPECT_EQ(Unpack(ComputeDisplayAspectRatio(sps, false)), Ratio(16, 9));
    EXPECT_EQ(d.slice.idr_pic_id, 5u);
    EXPECT_EQ(d.slice.field_pic_flag, 0);
    // Configuration bytes: SPS and PPS, up to the filler unit.
    EXPECT_EQ(d.GetConfigLength(), 512u - 6u);
    // The delimiter fills the first 6 bytes and the filler unit begins at 512, which gives both
    // ends of the range.
    EXPECT_TRUE(std::equal(stream.begin() + 6, stream.begin() + 512, d.GetConfig()));
}
