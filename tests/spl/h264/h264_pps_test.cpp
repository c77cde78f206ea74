/*
 * Checks picture parameter set parsing against a real stream and against units made by BuildPps,
 * then the range helper on its own. The range cases sit on either side of each limit, so a limit
 * moved by one in the parser shows up. Truncated input is expected to ask for more data, while
 * values out of range make the header invalid.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "spl/h264/h264_builders.h"
#include "spl/h264/h264_pps.h"

using namespace SPL_H264;
using namespace h264test;

TEST(H264Pps, FixtureFields)
{
    // trace_headers: x264's PPS of the 1080p stream (CABAC, weighted
    // prediction, implicit bipred, deblocking control present).
    const Bytes stream = LoadFixture("high_1080p25_bframes.h264");
    const auto units = UnitsOfType(stream, 8);
    ASSERT_FALSE(units.empty());
    H264HdrPictParSet pps;
    ASSERT_TRUE(pps.Parse(units[0].data(), units[0].size()));
    EXPECT_EQ(pps.pic_parameter_set_id, 0u);
    EXPECT_EQ(pps.seq_parameter_set_id, 0u);
    EXPECT_EQ(pps.entropy_coding_mode_flag, 1);
    EXPECT_EQ(pps.bottom_field_pic_order_in_frame_present_flag, 0);
    EXPECT_EQ(pps.num_ref_idx_l0_default_active_minus1, 1u);
    EXPECT_EQ(pps.num_ref_idx_l1_default_active_minus1, 0u);
    EXPECT_EQ(pps.weighted_pred_flag, 1);
    EXPECT_EQ(pps.weighted_bipred_idc, 2);
    EXPECT_EQ(pps.pic_init_qp_minus26, 19);
    EXPECT_EQ(pps.chroma_qp_index_offset, -2);
    EXPECT_EQ(pps.deblocking_filter_control_present_flag, 1);
    EXPECT_EQ(pps.start_code_length, 4);
}

TEST(H264Pps, Ranges)
{
    struct Case {
        const char* what;
        PpsSpec form;
        bool valid;
    };
    // Applies one edit to a default PpsSpec, so a row differs from a valid PPS only in the fields
    // it names.
    auto with = [](auto edit) {
        PpsSpec s;
        edit(s);
        return s;
    };
    const Case cases[] = {
        {"id 255", with([](PpsSpec& s) { s.id = 255; }), true},
        {"id 256", with([](PpsSpec& s) { s.id = 256; }), false},
        {"sps id 31", with([](PpsSpec& s) { s.spsId = 31; }), true},
        {"sps id 32", with([](PpsSpec& s) { s.spsId = 32; }), false},
        {"8 slice groups, map type 0", with([](PpsSpec& s) { s.sliceGroupsMinus1 = 7; }), true},
        {"9 slice groups", with([](PpsSpec& s) { s.sliceGroupsMinus1 = 8; }), false},
        {"map type 2", with([](PpsSpec& s) { s.sliceGroupsMinus1 = 3; s.mapType = 2; }), true},
        {"map type 4", with([](PpsSpec& s) { s.sliceGroupsMinus1 = 1; s.mapType = 4; }), true},
        {"map type 7", with([](PpsSpec& s) { s.sliceGroupsMinus1 = 1; s.mapType = 7; }), false},
        {"map type 6, 16 units", with([](PpsSpec& s) {
             // Three groups need 2-bit ids, since 1 << 1 is less than 3 and 1 << 2 is not;
             // BuildPps writes 16 of them.
             s.sliceGroupsMinus1 = 2; s.mapType = 6; s.picSizeInMapUnitsMinus1 = 15; }), true},
        {"map type 6, 1048577 units", with([](PpsSpec& s) {
             // BuildPps writes at most 64 ids whatever the count says, so the parser has to refuse
             // the count itself rather than run out of data.
             s.sliceGroupsMinus1 = 2; s.mapType = 6; s.picSizeInMapUnitsMinus1 = 1048576; }), false},
    };
    for (const auto& c : cases) {
        const Bytes unit = BuildPps(c.form);
        H264HdrPictParSet pps;
        EXPECT_EQ(pps.Parse(unit.data(), unit.size()), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(pps.pic_parameter_set_id, c.form.id) << c.what;
            // This flag comes after the slice group syntax, so reading it correctly shows that the
            // group data was consumed to the right bit.
            EXPECT_EQ(pps.deblocking_filter_control_present_flag, 1) << c.what;
        } else {
            EXPECT_TRUE(pps.IsInvalid() && pps.ShouldSkip()) << c.what;
        }
    }
    PpsSpec groups;
    groups.sliceGroupsMinus1 = 1;
    groups.mapType = 4;
    const Bytes unit = BuildPps(groups);
    H264HdrPictParSet pps;
    ASSERT_TRUE(pps.Parse(unit.data(), unit.size()));
    EXPECT_EQ(pps.slice_group_change_direction_flag, 1);
    EXPECT_EQ(pps.slice_group_change_rate_minus1, 9u);
    // The RBSP is 31 bits plus the stop bit, 4 bytes. Without the last two the data ends inside
    // slice_group_change_rate_minus1, which takes bits 14 to 20.
    EXPECT_FALSE(pps.Parse(unit.data(), unit.size() - 2));
    EXPECT_TRUE(pps.NeedsMoreData());
}

TEST(H264Pps, CheckRangeMessage)
{
    // Both bounds are inclusive, so a range of one value accepts that value.
    EXPECT_NO_THROW(CheckRange(5, 5, 5));
    try {
        CheckRange(256, 0, 255);
        // Reached only when CheckRange returns, so a missing exception cannot pass unnoticed.
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "The value 256is out of range (0, 255)");
    }
}
