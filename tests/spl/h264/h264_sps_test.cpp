/*
 * Checks SPS parsing against fixture streams and against units built from an SpsSpec, where each
 * test changes a few fields of a valid default form. The parsed object carries its own status, so
 * the helpers return it and the tests ask whether it is valid, invalid or short of data. Picture
 * width, coded after most of the variable-length parts, serves as a probe that everything before
 * it was read to the exact bit. PPS parsing appears only for the empty-unit rule.
 */
#include <gtest/gtest.h>

#include <memory>

#include "spl/h264/h264_builders.h"
#include "spl/h264/h264_pps.h"
#include "spl/h264/h264_sps.h"

using namespace SPL_H264;
using namespace h264test;

namespace {

// Without an SPS in the stream it records a failure and returns a default object. The second
// emptiness test is needed because EXPECT does not stop the function and units[0] would be out of
// bounds.
H264HdrSeqParSet FirstSps(const char* file)
{
    const Bytes stream = LoadFixture(file);
    const auto units = UnitsOfType(stream, 7);
    EXPECT_FALSE(units.empty()) << file;
    H264HdrSeqParSet sps;
    if (!units.empty()) {
        EXPECT_TRUE(sps.Parse(units[0].data(), units[0].size())) << file;
    }
    return sps;
}

// Drops the result of Parse on purpose: callers read the outcome from the status in the returned
// object, so the same helper serves valid and broken forms.
H264HdrSeqParSet ParseSps(const SpsSpec& form)
{
    const Bytes unit = BuildSps(form);
    H264HdrSeqParSet sps;
    sps.Parse(unit.data(), unit.size());
    return sps;
}

}  // namespace

// Expected values are those ffmpeg's trace_headers filter prints for the
// first SPS of each stream (tests/data/h264/README.md).
TEST(H264Sps, FixtureFields)
{
    struct Case {
        const char* file;
        unsigned profile, level, set1, set3;
        unsigned pocType, log2Lsb, maxRef, widthMbs, heightUnits, frameMbsOnly, mbaff;
        unsigned cropBottom, idc, sarW, sarH, units, scale, picStruct, reorder, decBuffering;
    };
    // The sizes can be checked by hand. 1080p: 68 rows of 16 lines make 1088, less 4 crop units of
    // 2 lines. 1080i: 34 map units count double because frame_mbs_only_flag is 0, again 1088, less
    // 2 crop units of 4 lines. Only aspect_ratio_idc 255 carries an explicit ratio, so the other
    // rows expect 0 for both SAR fields.
    const Case cases[] = {
        {"high_1080p25_bframes.h264", 100, 40, 0, 0, 0, 1, 2, 119, 67, 1, 0, 4, 1, 0, 0, 1, 50, 0, 1, 2},
        {"high_1080i25_mbaff_bframes.h264", 100, 40, 0, 0, 0, 1, 2, 119, 33, 0, 1, 2, 1, 0, 0, 1, 50, 1, 1, 2},
        {"high_576p25_intra_sar64x45.h264", 100, 30, 0, 1, 2, 0, 0, 44, 35, 1, 0, 0, 255, 64, 45, 1, 50, 0, 0, 0},
        {"main_360p2997_hrd_sei.h264", 77, 30, 1, 0, 0, 0, 3, 39, 22, 1, 0, 4, 1, 0, 0, 1001, 60000, 1, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const H264HdrSeqParSet sps = FirstSps(c.file);
        EXPECT_EQ(sps.profile_idc, c.profile);
        EXPECT_EQ(sps.level_idc, c.level);
        EXPECT_EQ(sps.constraint_set1_flag, c.set1);
        EXPECT_EQ(sps.constraint_set3_flag, c.set3);
        EXPECT_EQ(sps.chroma_format_idc, 1u);
        EXPECT_EQ(sps.bit_depth_luma_minus8, 0u);
        EXPECT_EQ(sps.log2_max_frame_num_minus4, 0u);
        EXPECT_EQ(sps.pic_order_cnt_type, c.pocType);
        EXPECT_EQ(sps.log2_max_pic_order_cnt_lsb_minus4, c.log2Lsb);
        EXPECT_EQ(sps.max_num_ref_frames, c.maxRef);
        EXPECT_EQ(sps.pic_width_in_mbs_minus1, c.widthMbs);
        EXPECT_EQ(sps.pic_height_in_map_units_minus1, c.heightUnits);
        EXPECT_EQ(sps.frame_mbs_only_flag, c.frameMbsOnly);
        EXPECT_EQ(sps.mb_adaptive_frame_field_flag, c.mbaff);
        // The flag has no column of its own: a row with a bottom offset of 0 is taken to have no
        // cropping at all.
        EXPECT_EQ(sps.frame_cropping_flag, c.cropBottom ? 1 : 0);
        EXPECT_EQ(sps.frame_crop_bottom_offset, c.cropBottom);
        EXPECT_EQ(sps.vui_parameters_present_flag, 1);
        EXPECT_EQ(sps.aspect_ratio_idc, c.idc);
        EXPECT_EQ(sps.sar_width, c.sarW);
        EXPECT_EQ(sps.sar_height, c.sarH);
        EXPECT_EQ(sps.timing_info_present_flag, 1);
        EXPECT_EQ(sps.num_units_in_tick, c.units);
        EXPECT_EQ(sps.time_scale, c.scale);
        EXPECT_EQ(sps.pic_struct_present_flag, c.picStruct);
        EXPECT_EQ(sps.max_num_reorder_frames, c.reorder);
        EXPECT_EQ(sps.max_dec_frame_buffering, c.decBuffering);
    }
    const H264HdrSeqParSet hrd = FirstSps("main_360p2997_hrd_sei.h264");
    EXPECT_EQ(hrd.nal_hrd_parameters_present_flag, 1);
    EXPECT_EQ(hrd.vcl_hrd_parameters_present_flag, 0);
    EXPECT_EQ(hrd.nal_hrd.cpb_cnt_minus1, 0u);
    EXPECT_EQ(hrd.nal_hrd.bit_rate_scale, 0u);
    EXPECT_EQ(hrd.nal_hrd.cpb_size_scale, 2u);
    // Stored values are the coded ones, before scaling. With scale 0 the bit rate is (4686 + 1) *
    // 64 = 299968 bit/s, and with scale 2 the buffer is (9374 + 1) * 64 = 600000 bits.
    EXPECT_EQ(hrd.nal_hrd.bit_rate_value_minus1[0], 4686u);
    EXPECT_EQ(hrd.nal_hrd.cpb_size_value_minus1[0], 9374u);
    EXPECT_EQ(hrd.nal_hrd.initial_cpb_removal_delay_length_minus1, 19u);
    EXPECT_EQ(hrd.nal_hrd.cpb_removal_delay_length_minus1, 6u);
    EXPECT_EQ(hrd.nal_hrd.dpb_output_delay_length_minus1, 6u);
    EXPECT_EQ(hrd.nal_hrd.time_offset_length, 0u);
    EXPECT_EQ(hrd.bitstream_restriction_flag, 1);
    EXPECT_EQ(hrd.log2_max_mv_length_horizontal, 10u);
}

TEST(H264Sps, RangesAndProfiles)
{
    struct Case {
        const char* what;
        std::function<void(SpsSpec&)> edit;
        bool valid;
    };
    // Most limits are tested as a pair, the last accepted value and the first rejected one. Bit
    // depths are coded less 8, so 4 means 12 bits and 5 means 13.
    const Case cases[] = {
        {"plain", [](SpsSpec&) {}, true},
        {"id 31", [](SpsSpec& s) { s.id = 31; }, true},
        {"id 32", [](SpsSpec& s) { s.id = 32; }, false},
        {"reserved_zero_2bits set", [](SpsSpec& s) { s.reservedZero2 = 1; }, false},
        {"12-bit luma", [](SpsSpec& s) { s.bitDepthLuma = 4; }, true},
        {"13-bit luma", [](SpsSpec& s) { s.bitDepthLuma = 5; }, false},
        {"13-bit chroma", [](SpsSpec& s) { s.bitDepthChroma = 5; }, false},
        {"chroma_format_idc 4", [](SpsSpec& s) { s.chromaFormat = 4; }, false},
        {"poc type 3", [](SpsSpec& s) { s.pocType = 3; }, false},
        {"log2_max_frame_num_minus4 12", [](SpsSpec& s) { s.log2MaxFrameNum = 12; }, true},
        {"log2_max_frame_num_minus4 13", [](SpsSpec& s) { s.log2MaxFrameNum = 13; }, false},
        {"log2_max_frame_num_minus4 40", [](SpsSpec& s) { s.log2MaxFrameNum = 40; }, false},
        {"log2_max_pic_order_cnt_lsb_minus4 12", [](SpsSpec& s) { s.log2MaxLsb = 12; }, true},
        {"log2_max_pic_order_cnt_lsb_minus4 13", [](SpsSpec& s) { s.log2MaxLsb = 13; }, false},
        {"MVC profile, bit_equal_to_one 0", [](SpsSpec& s) {
             // The tail writes what follows the ordinary SPS data in an MVC set: bit_equal_to_one,
             // here 0, and then the view count less one.
             s.profile = 118;
             s.tail = [](BitWriter& w) { w.u(1, 0).ue(1); };
         }, false},
    };
    for (const auto& c : cases) {
        // A fresh form for each case keeps one edit from leaking into the next.
        SpsSpec form;
        c.edit(form);
        const H264HdrSeqParSet sps = ParseSps(form);
        EXPECT_EQ(sps.IsValid(), c.valid) << c.what;
        // An invalid set must also report ShouldSkip, so both are required together.
        if (!c.valid) {
            EXPECT_TRUE(sps.IsInvalid() && sps.ShouldSkip()) << c.what;
        }
    }

    // The same profile in a unit of type 15, this time with bit_equal_to_one set, which the subset
    // class accepts.
    SpsSpec mvc;
    mvc.profile = 118;
    mvc.nalType = 15;
    mvc.tail = [](BitWriter& w) { w.u(1, 1).ue(1); };
    const Bytes unit = BuildSps(mvc);
    H264HdrSubSetSeqParSet subset;
    EXPECT_TRUE(subset.Parse(unit.data(), unit.size()));
    EXPECT_EQ(subset.num_views_minus1, 1u);
    H264HdrSeqParSet plain;
    EXPECT_FALSE(plain.Parse(unit.data(), unit.size())) << "type 15 is not a plain SPS";
    // The assignment also copies expected_nal_unit_type. That is why the object which has just
    // refused type 15 accepts the same bytes afterwards.
    plain = subset;
    EXPECT_EQ(plain.expected_nal_unit_type, 15u);
    EXPECT_TRUE(plain.Parse(unit.data(), unit.size()));
}

TEST(H264Sps, ChromaInfoDependsOnProfile)
{
    // High 4:4:4 Predictive carries the chroma elements; 4:4:4 reads
    // separate_colour_plane_flag and twelve scaling-list flags.
    SpsSpec s;
    s.profile = 144;
    s.chromaFormat = 3;
    s.separatePlanes = 1;
    s.bitDepthLuma = 2;
    s.scalingLists.assign(12, {});
    // A list's running scale starts at 8, so a first delta of -8 gives 0 and selects the default
    // matrix. Index 11 comes after the six 4x4 lists, hence 8x8 list 5 in the checks below.
    s.scalingLists[11] = {-8};  // next scale 0 at the first position: default
    H264HdrSeqParSet sps = ParseSps(s);
    ASSERT_TRUE(sps.IsValid());
    EXPECT_EQ(sps.chroma_format_idc, 3u);
    EXPECT_EQ(sps.separate_colour_plane_flag, 1);
    // With separate colour planes each plane is coded like monochrome, so the array type is 0
    // although chroma_format_idc stays 3.
    EXPECT_EQ(sps.ChromaArrayType(), 0u);
    EXPECT_EQ(sps.bit_depth_luma_minus8, 2u);
    EXPECT_EQ(sps.seq_scaling_list_present_flag[11], 1);
    EXPECT_EQ(sps.use_default_scaling_matrix_8x8[5], 1);
    EXPECT_EQ(sps.pic_width_in_mbs_minus1, 119u);

    for (unsigned profile : {66u, 77u, 88u, 134u, 135u, 138u, 139u}) {
        SpsSpec p;
        p.profile = profile;
        p.chromaFormat = 3;  // not written for these profiles
        const H264HdrSeqParSet q = ParseSps(p);
        EXPECT_TRUE(q.IsValid()) << profile;
        // The value must be the inferred 1 (4:2:0), not the 3 set in the form. A parser that
        // looked for chroma elements here would consume later bits and also get the width wrong.
        EXPECT_EQ(q.chroma_format_idc, 1u) << profile;
        EXPECT_EQ(q.pic_width_in_mbs_minus1, 119u) << profile;
    }
}

TEST(H264Sps, ScalingListsStoredInRasterOrder)
{
    SpsSpec s;
    // Eight lists, six 4x4 and two 8x8, is the number for chroma formats other than 4:4:4.
    s.scalingLists.assign(8, {});
    // 4x4 list 0: deltas 8, 1, 1 ... give 16, 17, 18 ... in zig-zag order;
    // a next scale of 0 after three entries repeats 18 to the end.
    s.scalingLists[0] = {8, 1, 1, -18};
    // 8x8 list 0 (list index 6): every entry 8 + k
    std::vector<int> eight(64, 1);
    // The first delta is 0 because the running scale already starts at 8; the 63 deltas of 1 then
    // lead up to 8 + 63 = 71.
    eight[0] = 0;
    s.scalingLists[6] = eight;
    const H264HdrSeqParSet sps = ParseSps(s);
    ASSERT_TRUE(sps.IsValid());
    EXPECT_EQ(sps.seq_scaling_list_present_flag[0], 1);
    // A next scale of 0 selects the default matrix only at the first position. Here it comes after
    // three entries, so the list counts as explicit.
    EXPECT_EQ(sps.use_default_scaling_matrix_4x4[0], 0);
    // zig-zag positions 0, 1, 2 are raster 0, 1, 4
    EXPECT_EQ(sps.scaling_list_4x4[0][0], 16);
    EXPECT_EQ(sps.scaling_list_4x4[0][1], 17);
    EXPECT_EQ(sps.scaling_list_4x4[0][4], 18);
    // Raster 8 is zig-zag position 3, the first entry filled by repetition, and raster 15 is the
    // last.
    EXPECT_EQ(sps.scaling_list_4x4[0][8], 18);
    EXPECT_EQ(sps.scaling_list_4x4[0][15], 18);
    // 8x8 zig-zag: positions 2 and 3 are raster 8 and 16, position 63 is 63
    EXPECT_EQ(sps.scaling_list_8x8[0][0], 8);
    EXPECT_EQ(sps.scaling_list_8x8[0][1], 9);
    EXPECT_EQ(sps.scaling_list_8x8[0][8], 10);
    EXPECT_EQ(sps.scaling_list_8x8[0][16], 11);
    EXPECT_EQ(sps.scaling_list_8x8[0][63], 71);
}

TEST(H264Sps, PocCycleLimits)
{
    // A cycle of 200 entries is read whole and every entry stored.
    SpsSpec s;
    s.pocType = 1;
    // The count is set apart from the entries, which lets the last part of this test claim more
    // entries than the unit holds.
    s.cycleCount = 200;
    for (int i = 0; i < 200; ++i)
        s.cycle.push_back(i - 100);
    H264HdrSeqParSet sps = ParseSps(s);
    ASSERT_TRUE(sps.IsValid());
    EXPECT_EQ(sps.num_ref_frames_in_pic_order_cnt_cycle, 200u);
    EXPECT_EQ(sps.offset_for_ref_frame[0], -100);
    EXPECT_EQ(sps.offset_for_ref_frame[199], 99);
    EXPECT_EQ(sps.pic_width_in_mbs_minus1, 119u) << "the elements after the cycle are in place";

    // 255 is the largest count accepted, and its last entry must be stored too.
    s.cycleCount = 255;
    s.cycle.assign(255, 3);
    sps = ParseSps(s);
    ASSERT_TRUE(sps.IsValid());
    EXPECT_EQ(sps.offset_for_ref_frame[254], 3);

    // 256 and a crafted count near 2^32 are invalid without reading the
    // cycle (which would index past the stored offsets).
    for (std::uint64_t count : {256ull, 0xFFFFFFFEull}) {
        s.cycleCount = count;
        // Eight entries are enough, since the count has to be refused before the first one is
        // read.
        s.cycle.assign(8, 1);
        sps = ParseSps(s);
        EXPECT_TRUE(sps.IsInvalid()) << count;
    }
}

TEST(H264Sps, VuiAndHrdOutcomes)
{
    // Builds a VUI writer for a given cpb_cnt_minus1, so one layout serves the largest valid
    // count, the first invalid one and the truncated unit.
    auto hrdVui = [](std::uint64_t cpbCnt) {
        return [cpbCnt](BitWriter& w) {
            w.u(1, 0).u(1, 0).u(1, 0).u(1, 0);              // aspect, overscan, signal, chroma loc
            w.u(1, 1).u(32, 1001).u(32, 60000).u(1, 1);     // timing
            w.u(1, 1).ue(cpbCnt).u(4, 1).u(4, 2);           // NAL HRD
            // The count is coded less one, hence <=: 31 writes 32 entries. Entry i carries i and 2
            // * i, so a misplaced entry shows up in the values, for example 31 and 62 at the end.
            for (std::uint64_t i = 0; i <= cpbCnt && i < 40; ++i)
                w.ue(i).ue(2 * i).u(1, 1);
            // The last length differs from the other three, so a swap with time_offset_length
            // would be noticed.
            w.u(5, 23).u(5, 23).u(5, 23).u(5, 24);
            // The low delay flag is written only because an HRD is present; without one the syntax
            // leaves it out.
            w.u(1, 0).u(1, 0).u(1, 1).u(1, 0);              // vcl hrd, low delay, pic_struct, restriction
        };
    };
    SpsSpec s;
    s.vui = hrdVui(31);
    H264HdrSeqParSet sps = ParseSps(s);
    ASSERT_TRUE(sps.IsValid());
    EXPECT_EQ(sps.nal_hrd.cpb_cnt_minus1, 31u);
    EXPECT_EQ(sps.nal_hrd.bit_rate_value_minus1[31], 31u);
    EXPECT_EQ(sps.nal_hrd.cpb_size_value_minus1[31], 62u);
    EXPECT_EQ(sps.nal_hrd.time_offset_length, 24u);
    EXPECT_EQ(sps.num_units_in_tick, 1001u);
    EXPECT_EQ(sps.time_scale, 60000u);
    EXPECT_EQ(sps.pic_struct_present_flag, 1);

    // 32 means 33 entries, one more than allowed. ParseSps starts from a new object, so the count
    // of 0 below is the untouched default.
    s.vui = hrdVui(32);
    sps = ParseSps(s);
    EXPECT_TRUE(sps.IsInvalid());
    EXPECT_EQ(sps.nal_hrd.cpb_cnt_minus1, 0u) << "a failed HRD record is not copied";

    // Truncated inside the VUI: needs more data.
    s.vui = hrdVui(0);
    const Bytes unit = BuildSps(s);
    H264HdrSeqParSet cut;
    // The VUI takes 107 bits and the cut removes 48, so the data ends after the VUI has begun.
    // Everything read up to there is legal, which is why this must not count as invalid.
    EXPECT_FALSE(cut.Parse(unit.data(), unit.size() - 6));
    EXPECT_TRUE(cut.NeedsMoreData());
    EXPECT_FALSE(cut.IsInvalid());
}

TEST(H264Sps, ShortUnits)
{
    const Bytes unit = BuildSps(SpsSpec());
    H264HdrSeqParSet sps;
    // The lengths stop at different stages: no whole start code (0, 3), start code only (4), unit
    // header only (5), profile byte only (6), and inside the fields after the level (9).
    for (std::size_t n : {0u, 3u, 4u, 5u, 6u, 9u}) {
        EXPECT_FALSE(sps.Parse(unit.data(), n)) << n;
        EXPECT_TRUE(sps.NeedsMoreData()) << n;
    }
    // ParseRbsp of an empty unit reads nothing: the byte after this
    // one-byte block must not be touched.
    auto block = std::make_unique<std::uint8_t[]>(1);
    // 0x67 is a header with type 7, so the type check passes and the missing fields are reported
    // as a need for more data.
    block[0] = 0x67;
    EXPECT_FALSE(sps.ParseRbsp(block.get() + 1, 0));
    EXPECT_TRUE(sps.NeedsMoreData());
    EXPECT_FALSE(sps.ParseRbsp(block.get(), 1));
    EXPECT_TRUE(sps.NeedsMoreData());
    // 0x68 has type 8. The unit is just as short, but the header alone settles that it is no SPS,
    // so the type check has to come before any request for more bytes.
    block[0] = 0x68;
    EXPECT_FALSE(sps.ParseRbsp(block.get(), 1));
    EXPECT_TRUE(sps.IsInvalid());

    // The PPS parser has to keep the same rule for an empty unit.
    H264HdrPictParSet pps;
    EXPECT_FALSE(pps.ParseRbsp(block.get() + 1, 0));
    EXPECT_TRUE(pps.NeedsMoreData());
}
