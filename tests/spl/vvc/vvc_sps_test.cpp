/*
 * Builds sequence parameter set units bit by bit from SpsSpec descriptions, parses them with
 * VVCHdrSPS and compares the outcome and the decoded fields with what was written. A test starts
 * from a default SpsSpec, changes the few members it is about, turns it into bytes with BuildSps
 * and passes those to ParseExact, at times with a shorter length to cut the unit. Expected values
 * often depend on SpsSpec defaults set in the builders, so a changed default there calls for
 * changed numbers here. Fields that stand late in the unit are checked on purpose: they come out
 * right only if the elements before them were read with the right number of bits. Later tests
 * reuse or copy one VVCHdrSPS to show which values a new parse replaces and that copies own their
 * lists.
 */
#include <gtest/gtest.h>

#include <functional>

#include "spl/vvc/vvc_builders.h"
#include "spl/vvc/vvc_sps.h"

using namespace SPL_VVC;
using namespace vvctest;

namespace {

// Two sub-pictures of their own sizes on 1920x1080 (15 x 9 CTBs), side by
// side: 10 and 5 CTBs wide.
SpsSpec TwoSubpics()
{
    // The grid follows from 128-sample CTBs: 1920 / 128 is exactly 15, and 1080 / 128 is 8.4,
    // rounded up to 9.
    SpsSpec s;
    s.subpicInfo = 1;
    s.numSubpicsMinus1 = 1;
    s.independentSubpics = 1;
    s.subpicSameSize = 0;
    // Each entry is x, y, width minus 1 and height minus 1, in CTBs. The zero sizes of the last
    // entry are not what comes back: the size of the last sub-picture is inferred from what the
    // picture has left, which gives 4 and 8.
    s.subpics = {SubpicSpec{0, 0, 9, 8}, SubpicSpec{10, 0, 0, 0}};
    // Ids are 10 bits long, so 1023 below is the largest id that fits.
    s.subpicIdLenMinus1 = 9;
    s.subpicIdExplicit = 1;
    s.subpicIdPresent = 1;
    s.subpicIds = {300, 1023};
    return s;
}

// VUI fields of 33 bits: four source flags, no aspect ratio or overscan,
// a colour description (25 bits), no chroma location.
VuiSpec Vui33(unsigned payloadBytes)
{
    // The count is 4 source flags, 1 aspect flag, 1 overscan flag, 1 colour flag with its 25 bits
    // (three codes of 8 bits and the range flag) and 1 chroma location flag: 33 bits, one more
    // than 4 bytes hold.
    VuiSpec v;
    v.aspectPresent = 0;
    v.chromaLocPresent = 0;
    v.primaries = 1;
    v.transfer = 14;
    v.matrix = 1;
    v.fullRange = 1;
    // The declared payload size is independent of the 33 bits of fields, so callers can make it
    // too small, just enough or much larger; the parser has to skip what is left over.
    v.payloadBytes = payloadBytes;
    return v;
}

// The range extension written after the VUI, so that a wrong skip of the
// payload shows in these fields.
void WithRangeExtension(SpsSpec& s)
{
    // The values mix ones and zeros, so a parse that is a bit or a byte off does not find them
    // all: 0x5A is 1011010 in 7 bits, and rrcRice is the one zero among the five range flags.
    s.extension = 1;
    s.rangeExtension = 1;
    s.extension7 = 0x5A;
    s.extendedPrecision = 1;
    s.tsRiceInSh = 1;
    s.rrcRice = 0;
    s.persistentRice = 1;
    s.reverseLastSig = 1;
}

// Counterpart of WithRangeExtension: the literals here repeat the ones set there, so both must
// change together. The checks do not stop at the first mismatch, which shows how the whole group
// of bits moved.
void ExpectRangeExtension(const VVCHdrSPS& sps)
{
    EXPECT_EQ(sps.sps_extension_flag, 1);
    EXPECT_EQ(sps.sps_range_extension_flag, 1);
    EXPECT_EQ(sps.sps_extension_7bits, 0x5A);
    EXPECT_EQ(sps.sps_extended_precision_flag, 1);
    EXPECT_EQ(sps.sps_ts_residual_coding_rice_present_in_sh_flag, 1);
    EXPECT_EQ(sps.sps_rrc_rice_extension_flag, 0);
    EXPECT_EQ(sps.sps_persistent_rice_adaptation_enabled_flag, 1);
    EXPECT_EQ(sps.sps_reverse_last_sig_coeff_enabled_flag, 1);
}

// Partition bounds that fit CTB 32 with MinCb 8.
void FitCtb32(SpsSpec& s)
{
    // CtbLog2 becomes 0 + 5 = 5. With MinCbLog2 3 and a QT difference of 1, MinQt is 4, so BT and
    // TT may exceed it by 5 - 4 = 1 at most. The default inter BT difference of 3 would make the
    // set invalid.
    s.log2CtuMinus5 = 0;
    s.btIntraLuma = 1;
    s.ttIntraLuma = 1;
    // The default chroma difference of 2 would put the chroma MinQt at 3 + 2 = 5, the CTB size
    // itself, and leave no room for the BT and TT difference of 1 below.
    s.qtIntraChroma = 1;
    s.btIntraChroma = 1;
    s.ttIntraChroma = 1;
    s.btInter = 1;
    s.ttInter = 1;
}

// One chroma QP table of `points` points starting at startMinus26.
void QpTable(SpsSpec& s, std::int64_t startMinus26, unsigned points)
{
    // Callers pass at least one point, since the count is coded minus 1 and the checks index the
    // last point.
    QpTableSpec t;
    t.startMinus26 = startMinus26;
    t.points.clear();
    // Point j holds the input delta j + 1 and the difference 1, so each position has its own
    // value: in a table of 75 points, the one at index 74 reads 75.
    for (unsigned j = 0; j < points; ++j)
        t.points.push_back({j + 1, 1});
    // With the shared-table flag set, exactly one table is coded for all chroma components. A
    // caller that clears the flag must also supply the further tables.
    s.sameQpTable = 1;
    s.qpTables = {t};
}

// Baseline for the other tests: the untouched default SpsSpec must parse, because those tests
// change single members of it and put the outcome down to that change.
TEST(VvcSps, RealisticSetReadsBackAsWritten)
{
    VVCHdrSPS sps;
    ASSERT_EQ(ParseExact(sps, BuildSps(SpsSpec{})), Outcome::Valid);
    EXPECT_EQ(sps.nal_unit_type, 15);
    EXPECT_EQ(sps.start_code_length, 4);
    EXPECT_EQ(sps.sps_seq_parameter_set_id, 0);
    EXPECT_EQ(sps.sps_chroma_format_idc, 1);
    EXPECT_EQ(sps.sps_log2_ctu_size_minus5, 2);
    // Derived from the field above: 2 to the power of 2 + 5 is 128.
    EXPECT_EQ(sps.CtbSizeY(), 128u);
    EXPECT_EQ(sps.sps_ptl_dpb_hrd_params_present_flag, 1);
    EXPECT_EQ(sps.profile_tier_level.general_profile_idc, 1);
    EXPECT_EQ(sps.profile_tier_level.general_level_idc, 67);
    EXPECT_EQ(sps.profile_tier_level.ptl_frame_only_constraint_flag, 1);
    EXPECT_EQ(sps.sps_pic_width_max_in_luma_samples, 1920u);
    EXPECT_EQ(sps.sps_pic_height_max_in_luma_samples, 1080u);
    EXPECT_EQ(sps.sps_conformance_window_flag, 0);
    EXPECT_EQ(sps.sps_subpic_info_present_flag, 0);
    EXPECT_EQ(sps.sps_num_subpics_minus1, 0);
    EXPECT_TRUE(sps.sps_subpic_ctu_top_left_x.empty());
    EXPECT_EQ(sps.sps_bitdepth_minus8, 2);
    EXPECT_EQ(sps.sps_entry_point_offsets_present_flag, 1);
    EXPECT_EQ(sps.sps_log2_max_pic_order_cnt_lsb_minus4, 4);
    EXPECT_TRUE(sps.sps_extra_ph_bit_present_flag.empty());
    EXPECT_EQ(sps.dpb_parameters.dpb_max_dec_pic_buffering_minus1[0], 5);
    EXPECT_EQ(sps.dpb_parameters.dpb_max_num_reorder_pics[0], 2);
    EXPECT_EQ(sps.sps_log2_min_luma_coding_block_size_minus2, 1);
    // 1 + 2 = 3, a smallest coding block of 8 samples. The picture size must be a multiple of it:
    // 1920 is 240 x 8 and 1080 is 135 x 8.
    EXPECT_EQ(sps.MinCbLog2SizeY(), 3u);
    EXPECT_EQ(sps.sps_partition_constraints_override_enabled_flag, 1);
    EXPECT_EQ(sps.sps_log2_diff_min_qt_min_cb_intra_slice_luma, 1);
    EXPECT_EQ(sps.sps_max_mtt_hierarchy_depth_intra_slice_luma, 2);
    EXPECT_EQ(sps.sps_log2_diff_max_bt_min_qt_intra_slice_luma, 2);
    EXPECT_EQ(sps.sps_log2_diff_max_tt_min_qt_intra_slice_luma, 2);
    EXPECT_EQ(sps.sps_qtbtt_dual_tree_intra_flag, 1);
    EXPECT_EQ(sps.sps_log2_diff_min_qt_min_cb_intra_slice_chroma, 2);
    EXPECT_EQ(sps.sps_max_mtt_hierarchy_depth_intra_slice_chroma, 1);
    // This is the largest value allowed: the chroma MinQt is 3 + 2 = 5, and Min(6, CtbLog2) - 5 is
    // 1 with CtbLog2 7.
    EXPECT_EQ(sps.sps_log2_diff_max_bt_min_qt_intra_slice_chroma, 1);
    EXPECT_EQ(sps.sps_log2_diff_min_qt_min_cb_inter_slice, 1);
    EXPECT_EQ(sps.sps_max_mtt_hierarchy_depth_inter_slice, 3);
    EXPECT_EQ(sps.sps_log2_diff_max_bt_min_qt_inter_slice, 3);
    EXPECT_EQ(sps.sps_log2_diff_max_tt_min_qt_inter_slice, 2);
    EXPECT_EQ(sps.sps_max_luma_transform_size_64_flag, 1);
    EXPECT_EQ(sps.sps_transform_skip_enabled_flag, 1);
    EXPECT_EQ(sps.sps_log2_transform_skip_max_size_minus2, 3);
    EXPECT_EQ(sps.sps_mts_enabled_flag, 1);
    EXPECT_EQ(sps.sps_explicit_mts_inter_enabled_flag, 1);
    EXPECT_EQ(sps.sps_lfnst_enabled_flag, 1);
    EXPECT_EQ(sps.sps_joint_cbcr_enabled_flag, 1);
    EXPECT_EQ(sps.sps_same_qp_table_for_chroma_flag, 1);
    // One shared table, so each of the lists has one element. The start is coded relative to 26:
    // -9 stands for QP 17.
    EXPECT_EQ(sps.sps_qp_table_start_minus26, (std::vector<std::int32_t>{-9}));
    EXPECT_EQ(sps.sps_num_points_in_qp_table_minus1, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(sps.sps_delta_qp_in_val_minus1[0][0], 15u);
    EXPECT_EQ(sps.sps_delta_qp_diff_val[0][1], 2u);
    EXPECT_EQ(sps.sps_ccalf_enabled_flag, 1);
    EXPECT_EQ(sps.sps_lmcs_enabled_flag, 1);
    EXPECT_EQ(sps.sps_long_term_ref_pics_flag, 0);
    EXPECT_EQ(sps.sps_inter_layer_prediction_enabled_flag, 0);
    // These four checks must stop the test when they fail, because the lines below index into the
    // lists.
    ASSERT_EQ(sps.sps_num_ref_pic_lists[0], 3);
    ASSERT_EQ(sps.sps_num_ref_pic_lists[1], 2);
    ASSERT_EQ(sps.ref_pic_list_struct[0].size(), 3u);
    ASSERT_EQ(sps.ref_pic_list_struct[1].size(), 2u);
    const RefPicListStruct& l02 = sps.ref_pic_list_struct[0][2];
    EXPECT_EQ(l02.num_ref_entries, 3);
    EXPECT_EQ(l02.ltrp_in_header_flag, 1);
    EXPECT_EQ(l02.entries[0].abs_delta_poc_st, 7u);
    EXPECT_EQ(l02.entries[0].strp_entry_sign_flag, 1);
    EXPECT_EQ(l02.entries[1].strp_entry_sign_flag, 0);
    EXPECT_EQ(l02.entries[2].abs_delta_poc_st, 0u);
    EXPECT_EQ(l02.entries[2].strp_entry_sign_flag, 1);
    EXPECT_EQ(sps.ref_pic_list_struct[1][1].entries[0].abs_delta_poc_st, 3u);
    EXPECT_EQ(sps.ref_pic_list_struct[1][1].entries[1].strp_entry_sign_flag, 1);
    EXPECT_EQ(sps.sps_temporal_mvp_enabled_flag, 1);
    EXPECT_EQ(sps.sps_sbtmvp_enabled_flag, 1);
    EXPECT_EQ(sps.sps_bdof_control_present_in_ph_flag, 1);
    EXPECT_EQ(sps.sps_dmvr_control_present_in_ph_flag, 1);
    EXPECT_EQ(sps.sps_mmvd_fullpel_only_enabled_flag, 0);
    EXPECT_EQ(sps.sps_six_minus_max_num_merge_cand, 0);
    EXPECT_EQ(sps.sps_affine_amvr_enabled_flag, 1);
    EXPECT_EQ(sps.sps_prof_control_present_in_ph_flag, 1);
    EXPECT_EQ(sps.sps_gpm_enabled_flag, 1);
    // With six merge candidates (six minus 0), a difference of 1 leaves five for GPM.
    EXPECT_EQ(sps.sps_max_num_merge_cand_minus_max_num_gpm_cand, 1);
    EXPECT_EQ(sps.sps_cclm_enabled_flag, 1);
    EXPECT_EQ(sps.sps_chroma_horizontal_collocated_flag, 0);
    EXPECT_EQ(sps.sps_chroma_vertical_collocated_flag, 1);
    EXPECT_EQ(sps.sps_act_enabled_flag, 0);
    EXPECT_EQ(sps.sps_min_qp_prime_ts, 2);
    EXPECT_EQ(sps.sps_ibc_enabled_flag, 0);
    EXPECT_EQ(sps.sps_ladf_enabled_flag, 0);
    EXPECT_EQ(sps.sps_dep_quant_enabled_flag, 1);
    EXPECT_EQ(sps.sps_virtual_boundaries_present_flag, 0);
    EXPECT_EQ(sps.sps_timing_hrd_params_present_flag, 1);
    // 60000 / 1001 is about 59.94 ticks a second.
    EXPECT_EQ(sps.general_timing_hrd_parameters.num_units_in_tick, 1001u);
    EXPECT_EQ(sps.general_timing_hrd_parameters.time_scale, 60000u);
    EXPECT_EQ(sps.general_timing_hrd_parameters.general_nal_hrd_params_present_flag, 0);
    EXPECT_EQ(sps.general_timing_hrd_parameters.general_vcl_hrd_params_present_flag, 0);
    EXPECT_EQ(sps.sps_sublayer_cpb_params_present_flag, 0);
    EXPECT_EQ(sps.ols_timing_hrd_parameters.fixed_pic_rate_within_cvs_flag[0], 1);
    EXPECT_EQ(sps.sps_field_seq_flag, 0);
    EXPECT_EQ(sps.sps_vui_parameters_present_flag, 1);
    // The 45 bits are 4 source flags, 10 bits of aspect ratio with its flag, 1 overscan flag, 26
    // bits of colour with its flag, and 4 bits for the chroma flag and the 3-bit code of location
    // type 2. They round up to 6 bytes, coded as 5.
    EXPECT_EQ(sps.sps_vui_payload_size_minus1, 5);  // 45 bits of fields in 6 bytes
    EXPECT_EQ(sps.vui_progressive_source_flag, 1);
    EXPECT_EQ(sps.vui_aspect_ratio_idc, 1);
    EXPECT_EQ(sps.vui_colour_primaries, 9);
    EXPECT_EQ(sps.vui_transfer_characteristics, 16);
    EXPECT_EQ(sps.vui_matrix_coeffs, 9);
    EXPECT_EQ(sps.vui_chroma_sample_loc_type_frame, 2u);
    // A progressive source carries the frame location only; the field locations are absent and
    // keep 6, the value for unspecified.
    EXPECT_EQ(sps.vui_chroma_sample_loc_type_top_field, 6u);
    EXPECT_EQ(sps.sps_extension_flag, 0);
}

TEST(VvcSps, SetWithEveryOptionalPartReadsBackAsWritten)
{
    // Starts from two sub-pictures and switches on the remaining optional parts. Several members
    // only take effect through another one set here, so removing a line can silently drop elements
    // from the unit.
    SpsSpec s = TwoSubpics();
    s.id = 7;
    // A VPS id above 0 is what makes the inter-layer prediction flag part of the unit; with id 0
    // it would be absent and the inter-layer entry in the reference list could not be used.
    s.vpsId = 2;
    s.maxSublayersMinus1 = 2;
    // Level flags are coded from the highest sub-layer below the top one downwards. The list {1,
    // 0} therefore means sub-layer 1 has a level and sub-layer 0 has none, and it reads back by
    // index as {0, 1}.
    s.ptl.sublayerPresent = {1, 0};
    s.ptl.sublayerLevels = {64};
    s.rpr = 1;
    s.resChange = 1;
    s.confWindow = 1;
    s.confRight = 4;
    s.confBottom = 8;
    s.pocMsbCycle = 1;
    s.pocMsbCycleLenMinus1 = 6;
    // One byte announces eight flags although four are given: the rest read back as 0. In the same
    // way the two slice-header bytes below yield 16 flags.
    s.extraPhBytes = 1;
    s.extraPhBits = {1, 0, 0, 1};
    s.extraShBytes = 2;
    s.extraShBits = {0, 1};
    s.sublayerDpb = 1;
    // One triple for each of the three sub-layers, lowest first: buffer size minus 1, reorder
    // count, and latency increase plus 1.
    s.dpb = {{1, 0, 0}, {2, 1, 0}, {4, 2, 3}};
    // Separate tables need one for Cb and one for Cr, and a third when joint CbCr coding is on, so
    // the flags and the three tables go together. The table starting at 36 can have a single point
    // only, as 37 - 36 is 1.
    s.sameQpTable = 0;
    s.jointCbcr = 1;
    s.qpTables = {QpTableSpec{-3, {{1, 2}}}, QpTableSpec{0, {{3, 4}, {5, 6}}}, QpTableSpec{36, {{7, 8}}}};
    s.weightedPred = 1;
    s.longTermRefPics = 1;
    s.interLayerPrediction = 1;
    // Mixes a short-term, a long-term and an inter-layer entry. The trailing 0 clears the header
    // flag, so the POC LSBs 0x21 of the long-term entry are in the unit. The list below sets that
    // flag, which leaves its 0x40 out.
    s.rpl[0] = {RplSpec{{St(0, 1), Lt(0x21), Ilrp(1)}, 0}};
    s.rpl[1] = {RplSpec{{Lt(0x40)}, 1}};
    s.ladf = 1;
    // 2 + 2 = 4 intervals: the lowest has an offset alone, and the other three have an offset and
    // a threshold each.
    s.ladfIntervalsMinus2 = 2;
    s.ladfLowest = -7;
    s.ladfIntervals = {LadfSpec{-20, 1020}, LadfSpec{63, 0}, LadfSpec{5, 1021}};  // at most 2^10 - 3
    s.ibc = 1;
    s.sixMinusIbcMerge = 5;
    s.explicitScaling = 1;
    s.lfnstScalingDisabled = 1;
    s.vbEnabled = 1;
    s.vbPresent = 1;
    // Positions are in units of 8 samples, minus 1: 0 is column 8, and 238 is column 239 x 8 =
    // 1912, the last one inside 1920. Likewise 133 below is row 134 x 8 = 1072, inside 1080.
    s.vbX = {0, 238};  // at most (1920 + 7) / 8 - 2
    s.vbY = {133};     // at most (1080 + 7) / 8 - 2
    s.hrd.nal = 1;
    s.hrd.bitRateScale = 2;
    s.hrd.cpbSizeScale = 3;
    s.sublayerCpb = 1;
    // Must have one element for each sub-layer, here maxSublayersMinus1 + 1 = 3. Only the top one
    // gets a CPB of its own below, so the values read from index 2 cannot come from a neighbour.
    s.ols = std::vector<OlsSubLayerSpec>(3);
    s.ols[2].nal = {CpbSpec{15624, 31249, 0, 0, 1}};
    s.fieldSeq = 1;
    // Code 255 means an explicit sample aspect ratio, the only case in which the width and height
    // below are part of the VUI.
    s.vui.aspectIdc = 255;
    s.vui.sarWidth = 4;
    s.vui.sarHeight = 3;
    // With a source that is not purely progressive, the VUI carries the top and bottom field
    // locations in place of the frame location.
    s.vui.progressive = 0;
    s.vui.interlaced = 1;
    s.vui.locTop = 1;
    s.vui.locBottom = 3;
    WithRangeExtension(s);

    VVCHdrSPS sps;
    ASSERT_EQ(ParseExact(sps, BuildSps(s)), Outcome::Valid);
    EXPECT_EQ(sps.sps_seq_parameter_set_id, 7);
    EXPECT_EQ(sps.sps_video_parameter_set_id, 2);
    EXPECT_EQ(sps.sps_max_sublayers_minus1, 2);
    EXPECT_EQ(sps.profile_tier_level.ptl_sublayer_level_present_flag, (std::vector<std::uint8_t>{0, 1}));
    // The only level sent, 64, belongs to sub-layer 1; sub-layer 0 has no level of its own and
    // reads 0.
    EXPECT_EQ(sps.profile_tier_level.sublayer_level_idc, (std::vector<std::uint8_t>{0, 64}));
    EXPECT_EQ(sps.sps_res_change_in_clvs_allowed_flag, 1);
    EXPECT_EQ(sps.sps_conf_win_right_offset, 4u);
    EXPECT_EQ(sps.sps_conf_win_bottom_offset, 8u);
    EXPECT_EQ(sps.sps_num_subpics_minus1, 1);
    EXPECT_EQ(sps.sps_subpic_ctu_top_left_x, (std::vector<std::uint32_t>{0, 10}));
    EXPECT_EQ(sps.sps_subpic_ctu_top_left_y, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(sps.sps_subpic_width_minus1, (std::vector<std::uint32_t>{9, 4}));  // 15 - 10 - 1
    // The second height is inferred like the width: 9 rows, minus top row 0, minus 1 gives 8.
    EXPECT_EQ(sps.sps_subpic_height_minus1, (std::vector<std::uint32_t>{8, 8}));
    // Independent sub-pictures need no treated-as-picture flags, so none are read and the list
    // stays empty instead of being filled with ones.
    EXPECT_TRUE(sps.sps_subpic_treated_as_pic_flag.empty());
    EXPECT_EQ(sps.sps_subpic_id, (std::vector<std::uint16_t>{300, 1023}));
    EXPECT_EQ(sps.sps_poc_msb_cycle_len_minus1, 6u);
    EXPECT_EQ(sps.sps_extra_ph_bit_present_flag, (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(sps.sps_extra_sh_bit_present_flag.size(), 16u);
    EXPECT_EQ(sps.sps_extra_sh_bit_present_flag[1], 1);
    EXPECT_EQ(sps.sps_sublayer_dpb_params_flag, 1);
    EXPECT_EQ(sps.dpb_parameters.dpb_max_dec_pic_buffering_minus1[1], 2);
    EXPECT_EQ(sps.dpb_parameters.dpb_max_latency_increase_plus1[2], 3);
    EXPECT_EQ(sps.sps_qp_table_start_minus26, (std::vector<std::int32_t>{-3, 0, 36}));
    EXPECT_EQ(sps.sps_num_points_in_qp_table_minus1, (std::vector<std::uint8_t>{0, 1, 0}));
    EXPECT_EQ(sps.sps_delta_qp_in_val_minus1[1][1], 5u);
    EXPECT_EQ(sps.sps_delta_qp_diff_val[2][0], 8u);
    EXPECT_EQ(sps.sps_inter_layer_prediction_enabled_flag, 1);
    const RefPicListStruct& r0 = sps.ref_pic_list_struct[0][0];
    EXPECT_EQ(r0.ltrp_in_header_flag, 0);
    EXPECT_EQ(r0.entries[0].strp_entry_sign_flag, 1);
    EXPECT_EQ(r0.entries[0].rpls_poc_lsb_lt, 0x21);
    EXPECT_EQ(r0.entries[1].st_ref_pic_flag, 0);
    EXPECT_EQ(r0.entries[2].inter_layer_ref_pic_flag, 1);
    EXPECT_EQ(r0.entries[2].ilrp_idx, 1);
    EXPECT_EQ(sps.ref_pic_list_struct[1][0].ltrp_in_header_flag, 1);
    // The 0x40 given in the description is not in the unit, because this list leaves the POC LSBs
    // to the header; 0 shows that the parser did not take other bits for them.
    EXPECT_EQ(sps.ref_pic_list_struct[1][0].entries[0].rpls_poc_lsb_lt, 0);
    EXPECT_EQ(sps.sps_num_ladf_intervals_minus2, 2);
    EXPECT_EQ(sps.sps_ladf_lowest_interval_qp_offset, -7);
    EXPECT_EQ(sps.sps_ladf_qp_offset, (std::vector<std::int8_t>{-20, 63, 5}));
    EXPECT_EQ(sps.sps_ladf_delta_threshold_minus1, (std::vector<std::uint16_t>{1020, 0, 1021}));
    EXPECT_EQ(sps.sps_six_minus_max_num_ibc_merge_cand, 5);
    EXPECT_EQ(sps.sps_scaling_matrix_for_lfnst_disabled_flag, 1);
    EXPECT_EQ(sps.sps_num_ver_virtual_boundaries, 2);
    EXPECT_EQ(sps.sps_virtual_boundary_pos_x_minus1, (std::vector<std::uint16_t>{0, 238}));
    EXPECT_EQ(sps.sps_virtual_boundary_pos_y_minus1, (std::vector<std::uint16_t>{133}));
    EXPECT_EQ(sps.general_timing_hrd_parameters.general_nal_hrd_params_present_flag, 1);
    EXPECT_EQ(sps.general_timing_hrd_parameters.cpb_size_scale, 3);
    EXPECT_EQ(sps.sps_sublayer_cpb_params_present_flag, 1);
    EXPECT_EQ(sps.ols_timing_hrd_parameters.nal_sublayer_hrd_parameters[2].bit_rate_value_minus1[0], 15624u);
    EXPECT_EQ(sps.ols_timing_hrd_parameters.nal_sublayer_hrd_parameters[2].cpb_size_value_minus1[0], 31249u);
    EXPECT_EQ(sps.ols_timing_hrd_parameters.nal_sublayer_hrd_parameters[2].cbr_flag[0], 1);
    EXPECT_EQ(sps.sps_field_seq_flag, 1);
    EXPECT_EQ(sps.vui_sar_width, 4);
    EXPECT_EQ(sps.vui_sar_height, 3);
    EXPECT_EQ(sps.vui_interlaced_source_flag, 1);
    EXPECT_EQ(sps.vui_chroma_sample_loc_type_top_field, 1u);
    EXPECT_EQ(sps.vui_chroma_sample_loc_type_bottom_field, 3u);
    // The extension stands behind everything checked above, so these fields also confirm that no
    // optional part was read too short or too long.
    ExpectRangeExtension(sps);
}

// Every row is one hand-built unit; check (when given) looks at the fields
// the row is about.
TEST(VvcSps, EdgeCasesOfTheSequenceParameterSet)
{
    // change edits a default SpsSpec and may replace it altogether, as the FourEqualSubpics rows
    // do. check is nullptr where the outcome says enough, and such an empty std::function tests as
    // false in the loop below.
    struct Case {
        const char* name;
        std::function<void(SpsSpec&)> change;
        Outcome outcome;
        std::function<void(const VVCHdrSPS&)> check;
    };
    const Case cases[] = {
        {"sub-layers minus 1 of 7", [](SpsSpec& s) { s.maxSublayersMinus1 = 7; }, Outcome::InvalidSkip, nullptr},
        {"sub-layers minus 1 of 6",
         [](SpsSpec& s) {
             s.maxSublayersMinus1 = 6;
             // Level flags exist for the sub-layers below the top one: with seven sub-layers that
             // makes six, all off here. The check then expects the DPB size at index 6, the
             // highest sub-layer.
             s.ptl.sublayerPresent = std::vector<unsigned>(6, 0);
         },
         Outcome::Valid, [](const VVCHdrSPS& h) { EXPECT_EQ(h.dpb_parameters.dpb_max_dec_pic_buffering_minus1[6], 5); }},
        {"CTU size minus 5 of 3", [](SpsSpec& s) { s.log2CtuMinus5 = 3; }, Outcome::InvalidSkip, nullptr},
        {"width 127", [](SpsSpec& s) { s.width = 127; }, Outcome::InvalidSkip, nullptr},
        {"width 128", [](SpsSpec& s) { s.width = 128; }, Outcome::Valid,
         [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_pic_width_max_in_luma_samples, 128u); }},
        {"width 32768", [](SpsSpec& s) { s.width = 32768; }, Outcome::Valid,
         [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_pic_width_max_in_luma_samples, 32768u); }},
        {"width 32769", [](SpsSpec& s) { s.width = 32769; }, Outcome::InvalidSkip, nullptr},
        {"height 95", [](SpsSpec& s) { s.height = 95; }, Outcome::InvalidSkip, nullptr},
        {"height 96", [](SpsSpec& s) { s.height = 96; }, Outcome::Valid,
         [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_pic_height_max_in_luma_samples, 96u); }},
        {"height 17280", [](SpsSpec& s) { s.height = 17280; }, Outcome::Valid,
         [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_pic_height_max_in_luma_samples, 17280u); }},
        {"height 17281", [](SpsSpec& s) { s.height = 17281; }, Outcome::InvalidSkip, nullptr},
        {"height 1084, not a multiple of 8", [](SpsSpec& s) { s.height = 1084; }, Outcome::InvalidSkip, nullptr},
        {"height 1088 with MinCb 16",
         [](SpsSpec& s) {
             // MinCb 16 needs a height that is a multiple of 16, and 1088 is 68 x 16.
             s.height = 1088;
             s.log2MinCbMinus2 = 2;
             // MinCbLog2 rises from 3 to 4, so each QT difference goes down by one. The MinQt
             // sizes stay at 4, 5 and 4, the BT and TT limits still hold, and the height alone
             // decides the outcome.
             s.qtIntraLuma = 0;
             s.qtIntraChroma = 1;
             s.qtInter = 0;
         },
         Outcome::Valid, nullptr},
        {"height 1080 with MinCb 16",
         [](SpsSpec& s) {
             // Same partition settings as the row above, but 1080 / 16 is 67.5.
             s.log2MinCbMinus2 = 2;
             s.qtIntraLuma = 0;
             s.qtIntraChroma = 1;
             s.qtInter = 0;
         },
         Outcome::InvalidSkip, nullptr},
        {"conformance window 960 + 960",
         [](SpsSpec& s) {
             s.confWindow = 1;
             s.confLeft = 960;
             s.confRight = 960;
         },
         Outcome::InvalidSkip, nullptr},
        {"conformance window 960 + 959",
         [](SpsSpec& s) {
             s.confWindow = 1;
             s.confLeft = 960;
             s.confRight = 959;
         },
         Outcome::Valid, [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_conf_win_right_offset, 959u); }},
        {"conformance left offset 1921",
         [](SpsSpec& s) {
             s.confWindow = 1;
             s.confLeft = 1921;
         },
         Outcome::InvalidSkip, nullptr},
        {"four equal sub-pictures", [](SpsSpec& s) { s = FourEqualSubpics(); }, Outcome::Valid,
         [](const VVCHdrSPS& h) {
             EXPECT_EQ(h.sps_num_subpics_minus1, 3);
             // With equal sizes only the first sub-picture's size is coded, and the rest is
             // computed on a 2 x 2 grid of 8 x 4 CTBs. Sub-picture 3 is in column 3 % 2 = 1 and
             // row 3 / 2 = 1, so its corner is (8, 4).
             EXPECT_EQ(h.sps_subpic_ctu_top_left_x, (std::vector<std::uint32_t>{0, 8, 0, 8}));
             EXPECT_EQ(h.sps_subpic_ctu_top_left_y, (std::vector<std::uint32_t>{0, 0, 4, 4}));
             EXPECT_EQ(h.sps_subpic_width_minus1, (std::vector<std::uint32_t>{7, 7, 7, 7}));
             EXPECT_EQ(h.sps_subpic_height_minus1, (std::vector<std::uint32_t>{3, 3, 3, 3}));
             // The two flag lists differ from each other and from element to element, so swapped
             // flags or a value copied from the first sub-picture would show.
             EXPECT_EQ(h.sps_subpic_treated_as_pic_flag, (std::vector<std::uint8_t>{1, 0, 1, 1}));
             EXPECT_EQ(h.sps_loop_filter_across_subpic_enabled_flag, (std::vector<std::uint8_t>{0, 1, 0, 1}));
             EXPECT_EQ(h.sps_subpic_id, (std::vector<std::uint16_t>{9, 2, 15, 4}));
         }},
        {"equal sub-pictures of width minus 1 of 4",
         [](SpsSpec& s) {
             s = FourEqualSubpics();
             // Sub-pictures 5 CTBs wide do not divide the 16 columns of this picture evenly.
             s.subpics[0].widthMinus1 = 4;
         },
         Outcome::InvalidSkip, nullptr},
        {"sub-picture id length 0 with 4 sub-pictures",
         [](SpsSpec& s) {
             s = FourEqualSubpics();
             // The length is coded minus 1, so 0 means 1-bit ids. They can tell two sub-pictures
             // apart, not four.
             s.subpicIdLenMinus1 = 0;
             s.subpicIdExplicit = 0;
         },
         Outcome::InvalidSkip, nullptr},
        {"sub-picture id length 1 with 4 sub-pictures",
         [](SpsSpec& s) {
             s = FourEqualSubpics();
             // Two bits give exactly the four ids 0 to 3, the smallest length that serves four
             // sub-pictures.
             s.subpicIdLenMinus1 = 1;
             s.subpicIds = {0, 1, 2, 3};
         },
         Outcome::Valid, [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_subpic_id.back(), 3); }},
        {"one sub-picture with an id",
         [](SpsSpec& s) {
             // The default count is one sub-picture. It covers the whole picture, so no position
             // or size is coded and those lists stay empty, while its id is still read.
             s.subpicInfo = 1;
             s.subpicIdExplicit = 1;
             s.subpicIdPresent = 1;
             s.subpicIds = {5};
         },
         Outcome::Valid,
         [](const VVCHdrSPS& h) {
             EXPECT_TRUE(h.sps_subpic_ctu_top_left_x.empty());
             EXPECT_TRUE(h.sps_subpic_width_minus1.empty());
             EXPECT_EQ(h.sps_subpic_id, (std::vector<std::uint16_t>{5}));
         }},
        {"600 sub-pictures minus 1", [](SpsSpec& s) {
             // 601 sub-pictures are asked of a picture that has only 15 x 9 = 135 CTBs.
             s.subpicInfo = 1;
             s.numSubpicsMinus1 = 600;
         },
         Outcome::InvalidSkip, nullptr},
        {"lists 1 copied from lists 0", [](SpsSpec& s) { s.rpl1SameAsRpl0 = 1; }, Outcome::Valid,
         [](const VVCHdrSPS& h) {
             // List 1 has two structures of its own by default, so a count of 3 can only come from
             // the copy.
             EXPECT_EQ(h.sps_num_ref_pic_lists[1], 3);
             // Both size checks in this function guard the indexing behind them. A failed ASSERT
             // leaves this lambda only; the loop over the rows goes on.
             ASSERT_EQ(h.ref_pic_list_struct[1].size(), 3u);
             for (unsigned j = 0; j < 3; ++j) {
                 const auto& a = h.ref_pic_list_struct[0][j];
                 const auto& b = h.ref_pic_list_struct[1][j];
                 EXPECT_EQ(a.num_ref_entries, b.num_ref_entries);
                 EXPECT_EQ(a.ltrp_in_header_flag, b.ltrp_in_header_flag);
                 ASSERT_EQ(a.entries.size(), b.entries.size());
                 for (std::size_t i = 0; i < a.entries.size(); ++i) {
                     EXPECT_EQ(a.entries[i].abs_delta_poc_st, b.entries[i].abs_delta_poc_st);
                     EXPECT_EQ(a.entries[i].strp_entry_sign_flag, b.entries[i].strp_entry_sign_flag);
                 }
             }
         }},
        {"65 list-0 structures", [](SpsSpec& s) { s.rpl[0] = std::vector<RplSpec>(65); }, Outcome::InvalidSkip,
         nullptr},
        {"64 list-0 structures", [](SpsSpec& s) { s.rpl[0] = std::vector<RplSpec>(64); }, Outcome::Valid,
         [](const VVCHdrSPS& h) { EXPECT_EQ(h.ref_pic_list_struct[0].size(), 64u); }},
        // The 64-sample transform flag is not read; ACT is.
        {"CTB 32 with 4:4:4",
         [](SpsSpec& s) {
             // The flag for 64-sample transforms exists only for CTBs larger than 32. It counts as
             // 0 here, and ACT is coded only for 4:4:4 with that flag at 0.
             FitCtb32(s);
             s.chroma = 3;
             s.act = 1;
         },
         Outcome::Valid,
         [](const VVCHdrSPS& h) {
             EXPECT_EQ(h.CtbSizeY(), 32u);
             EXPECT_EQ(h.sps_max_luma_transform_size_64_flag, 0);
             EXPECT_EQ(h.sps_act_enabled_flag, 1);
             // The VUI comes well after the ACT flag; a flag read too many or too few in between
             // would spoil this value.
             EXPECT_EQ(h.vui_colour_primaries, 9);
         }},
        {"CTB 128 with 4:4:4 and the 64-sample transform",
         [](SpsSpec& s) {
             s.chroma = 3;
             s.act = 1;  // not written: the 64-sample flag is 1
         },
         Outcome::Valid, [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_act_enabled_flag, 0); }},
        {"4:0:0", [](SpsSpec& s) { s.chroma = 0; }, Outcome::Valid,
         [](const VVCHdrSPS& h) {
             // The default description has all these chroma tools on. Without chroma they are not
             // in the unit, and each must read as 0, with no QP table at all.
             EXPECT_EQ(h.sps_qtbtt_dual_tree_intra_flag, 0);
             EXPECT_EQ(h.sps_joint_cbcr_enabled_flag, 0);
             EXPECT_EQ(h.sps_ccalf_enabled_flag, 0);
             EXPECT_TRUE(h.sps_qp_table_start_minus26.empty());
         }},
        {"subblock merge 5 without temporal MVP",
         [](SpsSpec& s) {
             // Without temporal MVP the subblock TMVP flag is absent and counts as 0. The upper
             // limit is 5 minus that flag, so 5 is allowed here, while the next row, with the flag
             // at 1, has a limit of 4.
             s.tmvp = 0;
             s.fiveMinusSubblockMerge = 5;
         },
         Outcome::Valid, [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_five_minus_max_num_subblock_merge_cand, 5); }},
        {"subblock merge 5 with subblock TMVP", [](SpsSpec& s) { s.fiveMinusSubblockMerge = 5; },
         Outcome::InvalidSkip, nullptr},
        {"GPM candidates above MaxNumMergeCand - 2", [](SpsSpec& s) { s.gpmCand = 5; }, Outcome::InvalidSkip,
         nullptr},
        {"LADF lowest offset -100",
         [](SpsSpec& s) {
             s.ladf = 1;
             s.ladfLowest = -100;
         },
         Outcome::Valid, [](const VVCHdrSPS& h) { EXPECT_EQ(h.sps_ladf_lowest_interval_qp_offset, -100); }},
        {"LADF lowest offset 64",
         [](SpsSpec& s) {
             s.ladf = 1;
             s.ladfLowest = 64;
         },
         Outcome::InvalidSkip, nullptr},
        {"LADF threshold above 2^10 - 3",
         [](SpsSpec& s) {
             s.ladf = 1;
             // The default depth is 8 + 2 = 10 bits, so the limit is 1021. That value itself is
             // accepted in the test with every optional part.
             s.ladfIntervals = {LadfSpec{0, 1022}};
         },
         Outcome::InvalidSkip, nullptr},
        {"four vertical virtual boundaries",
         [](SpsSpec& s) {
             s.vbEnabled = 1;
             s.vbPresent = 1;
             // Each position is valid by itself; the count is what breaks the limit of three.
             s.vbX = {1, 2, 3, 4};
         },
         Outcome::InvalidSkip, nullptr},
        {"virtual boundary past the picture",
         [](SpsSpec& s) {
             s.vbEnabled = 1;
             s.vbPresent = 1;
             // Position 239 means column 240 x 8 = 1920, the picture edge, one step past the 238
             // that is accepted elsewhere.
             s.vbX = {239};
         },
         Outcome::InvalidSkip, nullptr},
        {"VUI of 33 bits in 5 bytes",
         [](SpsSpec& s) {
             // 5 bytes are 40 bits, so 7 bits remain to be skipped before the extension flag.
             s.vui = Vui33(5);
             WithRangeExtension(s);
         },
         Outcome::Valid,
         [](const VVCHdrSPS& h) {
             EXPECT_EQ(h.sps_vui_payload_size_minus1, 4);
             EXPECT_EQ(h.vui_transfer_characteristics, 14);
             EXPECT_EQ(h.vui_full_range_flag, 1);
             ExpectRangeExtension(h);
         }},
        {"VUI of 33 bits in 12 bytes",
         [](SpsSpec& s) {
             // 12 bytes are 96 bits, so 63 remain after the fields: more than a single 32-bit read
             // can skip.
             s.vui = Vui33(12);
             WithRangeExtension(s);
         },
         Outcome::Valid, [](const VVCHdrSPS& h) { ExpectRangeExtension(h); }},
        {"VUI of 33 bits in 4 bytes", [](SpsSpec& s) { s.vui = Vui33(4); }, Outcome::InvalidSkip, nullptr},
        {"VUI payload of 1025 bytes", [](SpsSpec& s) { s.vui.payloadBytes = 1025; }, Outcome::InvalidSkip,
         nullptr},
        // sar_width 0 and sar_height 1 put 00 00 00 into the payload: the
        // escaped unit carries an emulation-prevention byte inside the VUI.
        {"VUI with an emulation-prevention byte",
         [](SpsSpec& s) {
             s.vui.aspectIdc = 255;
             s.vui.sarWidth = 0;
             s.vui.sarHeight = 1;
             // The explicit ratio adds 32 bits to the usual 45: 77 bits, which need 10 bytes and
             // leave 3 to skip. The payload size counts bytes without the emulation-prevention
             // byte; counting it would put the range extension behind a byte off.
             s.vui.payloadBytes = 10;
             WithRangeExtension(s);
         },
         Outcome::Valid,
         [](const VVCHdrSPS& h) {
             EXPECT_EQ(h.vui_sar_height, 1);
             EXPECT_EQ(h.vui_chroma_sample_loc_type_frame, 2u);
             ExpectRangeExtension(h);
         }},
        {"extension without the range extension",
         [](SpsSpec& s) {
             s.extension = 1;
             // All seven reserved bits are set while the range flag is 0, so a parser that mixed
             // up the two would find a range extension here.
             s.extension7 = 0x7F;
         },
         Outcome::Valid,
         [](const VVCHdrSPS& h) {
             EXPECT_EQ(h.sps_extension_7bits, 0x7F);
             EXPECT_EQ(h.sps_range_extension_flag, 0);
             EXPECT_EQ(h.sps_extended_precision_flag, 0);
             EXPECT_EQ(h.sps_reverse_last_sig_coeff_enabled_flag, 0);
         }},
        {"range extension without transform skip",
         [](SpsSpec& s) {
             WithRangeExtension(s);
             // Must follow the helper's settings in effect, not in order: tsRiceInSh stays 1 in
             // the description, but its element exists only with transform skip. The check expects
             // 0 for it and the right values for the flags behind it.
             s.transformSkip = 0;
         },
         Outcome::Valid,
         [](const VVCHdrSPS& h) {
             EXPECT_EQ(h.sps_ts_residual_coding_rice_present_in_sh_flag, 0);
             EXPECT_EQ(h.sps_persistent_rice_adaptation_enabled_flag, 1);
             EXPECT_EQ(h.sps_reverse_last_sig_coeff_enabled_flag, 1);
         }},
        {"three extra picture-header bytes", [](SpsSpec& s) { s.extraPhBytes = 3; }, Outcome::InvalidSkip,
         nullptr},
        {"bit depth minus 8 of 9", [](SpsSpec& s) { s.bitdepthMinus8 = 9; }, Outcome::InvalidSkip, nullptr},
        {"POC LSB minus 4 of 13", [](SpsSpec& s) { s.log2PocLsbMinus4 = 13; }, Outcome::InvalidSkip, nullptr},
        {"MinCb above CtbLog2 - 2", [](SpsSpec& s) { s.log2MinCbMinus2 = 5; }, Outcome::InvalidSkip, nullptr},
        {"intra luma BT above CtbLog2 - MinQt", [](SpsSpec& s) { s.btIntraLuma = 4; }, Outcome::InvalidSkip,
         nullptr},
        {"intra chroma BT above Min(6, CtbLog2) - MinQtC", [](SpsSpec& s) { s.btIntraChroma = 2; },
         Outcome::InvalidSkip, nullptr},
        {"inter MTT depth above 2 x (CtbLog2 - MinCb)", [](SpsSpec& s) { s.mttInter = 9; }, Outcome::InvalidSkip,
         nullptr},
        {"CPB count 32", [](SpsSpec& s) {
             // The NAL HRD must be on for a CPB count to matter. 32 coded minus 1 would be 33
             // CPBs, above the 32 that are allowed.
             s.hrd.nal = 1;
             s.hrd.cpbCntMinus1 = 32;
         },
         Outcome::InvalidSkip, nullptr},
    };
    // Each row gets a new description and a new object, so no value can leak from one row to the
    // next.
    for (const auto& c : cases) {
        SpsSpec s;
        c.change(s);
        VVCHdrSPS sps;
        EXPECT_EQ(ParseExact(sps, BuildSps(s)), c.outcome) << c.name;
        // check runs only on a valid parse, so a row that fails unexpectedly reports its outcome
        // and not a string of field errors as well.
        if (c.check && sps.IsValid())
            c.check(sps);
    }
}

// sps_qp_table_start_minus26 in -26 - 6 x sps_bitdepth_minus8 .. 36, and
// up to 37 - sps_qp_table_start_minus26 points: 75 at 10 bits, 111 at 16.
TEST(VvcSps, ChromaQpTablesKeepToTheStandardsBounds)
{
    struct Case {
        const char* name;
        std::uint64_t bitdepthMinus8;
        std::int64_t startMinus26;
        unsigned points;
        Outcome outcome;
    };
    // The rows stand in pairs on either side of a limit. At 10 bits the lowest start is -26 - 12 =
    // -38, which allows 37 + 38 = 75 points; at 16 bits it is -26 - 48 = -74, which allows 111.
    const Case cases[] = {
        {"start -27 at 8 bits", 0, -27, 1, Outcome::InvalidSkip},
        {"start -26 at 8 bits", 0, -26, 1, Outcome::Valid},
        {"start -38 at 10 bits", 2, -38, 1, Outcome::Valid},
        {"start -39 at 10 bits", 2, -39, 1, Outcome::InvalidSkip},
        {"start 36", 2, 36, 1, Outcome::Valid},
        {"start 37", 2, 37, 1, Outcome::InvalidSkip},
        {"start 36 with 2 points", 2, 36, 2, Outcome::InvalidSkip},
        {"75 points at 10 bits", 2, -38, 75, Outcome::Valid},
        {"76 points at 10 bits", 2, -38, 76, Outcome::InvalidSkip},
        {"111 points at 16 bits", 8, -74, 111, Outcome::Valid},
        {"112 points at 16 bits", 8, -74, 112, Outcome::InvalidSkip},
    };
    for (const auto& c : cases) {
        SpsSpec s;
        s.bitdepthMinus8 = c.bitdepthMinus8;
        QpTable(s, c.startMinus26, c.points);
        VVCHdrSPS sps;
        // Stops at the first wrong outcome, because the lines below index element 0 and the last
        // point, which exist only after a valid parse.
        ASSERT_EQ(ParseExact(sps, BuildSps(s)), c.outcome) << c.name;
        if (c.outcome != Outcome::Valid)
            continue;
        EXPECT_EQ(sps.sps_qp_table_start_minus26[0], c.startMinus26) << c.name;
        EXPECT_EQ(sps.sps_num_points_in_qp_table_minus1[0], c.points - 1) << c.name;
        // QpTable gave the last point an input delta equal to the number of points, so this also
        // shows that the last element read is the last one written.
        EXPECT_EQ(sps.sps_delta_qp_in_val_minus1[0][c.points - 1], c.points) << c.name;
        EXPECT_EQ(sps.sps_delta_qp_diff_val[0][c.points - 1], 1u) << c.name;
        EXPECT_EQ(sps.vui_colour_primaries, 9) << c.name;  // read on to the end
    }
    // Three tables at the widest: none spills into another.
    SpsSpec s;
    s.bitdepthMinus8 = 8;
    QpTable(s, -74, 111);
    // Must come after QpTable, which sets the shared flag and replaces the table list. The two
    // copies pushed below make up the three tables needed with joint CbCr, which is on by default.
    s.sameQpTable = 0;
    s.qpTables.push_back(s.qpTables[0]);
    s.qpTables.push_back(s.qpTables[0]);
    // Only the last point of the third table differs, so its 500 and 7 must appear there and the
    // second table must still end in 111.
    s.qpTables[2].points.back() = {500, 7};
    VVCHdrSPS sps;
    ASSERT_EQ(ParseExact(sps, BuildSps(s)), Outcome::Valid);
    EXPECT_EQ(sps.sps_delta_qp_in_val_minus1[1][110], 111u);
    EXPECT_EQ(sps.sps_delta_qp_in_val_minus1[2][110], 500u);
    EXPECT_EQ(sps.sps_delta_qp_diff_val[2][110], 7u);
}

// The picture header reads sps_poc_msb_cycle_len_minus1 + 1 bits, at most 32.
TEST(VvcSps, PocMsbCycleLengthFitsOneRead)
{
    struct Case {
        unsigned log2PocLsbMinus4;
        std::uint64_t lenMinus1;
        Outcome outcome;
    };
    // A length minus 1 of 31 means one read of 32 bits; 32 would need 33.
    const Case cases[] = {
        {0, 31, Outcome::Valid},       {0, 32, Outcome::InvalidSkip}, {4, 28, Outcome::Valid},
        {4, 29, Outcome::InvalidSkip}, {12, 20, Outcome::Valid},      {12, 21, Outcome::InvalidSkip},
    };
    for (const auto& c : cases) {
        SpsSpec s;
        s.log2PocLsbMinus4 = c.log2PocLsbMinus4;
        // Without this flag the length would not be in the unit, and none of the rows would test
        // anything.
        s.pocMsbCycle = 1;
        s.pocMsbCycleLenMinus1 = c.lenMinus1;
        VVCHdrSPS sps;
        EXPECT_EQ(ParseExact(sps, BuildSps(s)), c.outcome) << c.log2PocLsbMinus4 << " " << c.lenMinus1;
        if (c.outcome == Outcome::Valid) {
            EXPECT_EQ(sps.sps_poc_msb_cycle_len_minus1, c.lenMinus1);
        }
    }
}

TEST(VvcSps, OtherUnitsAndCutUnits)
{
    // A PPS unit: invalid and skip, no SPS field written.
    RbspWriter w;
    // The body is a complete, valid SPS, written by hand so that it can be wrapped as unit type 16
    // instead of 15. The type is then the only ground for rejecting it, and the width of 0 below
    // shows that the body was not read.
    WriteSps(w, SpsSpec{});
    w.trailing();
    VVCHdrSPS sps;
    EXPECT_EQ(ParseExact(sps, Unit(16, w)), Outcome::InvalidSkip);
    EXPECT_EQ(sps.sps_pic_width_max_in_luma_samples, 0u);

    // Too short for the NAL unit header: invalid too, not incomplete.
    EXPECT_EQ(ParseExact(sps, BuildSps(SpsSpec{}), 5), Outcome::InvalidSkip);

    // Cut inside the reference picture list structures: ten structures of
    // 32 entries of 40 bits each, behind a few dozen bytes of other fields.
    SpsSpec s;
    // A value near 1000000 takes 39 bits as an Exp-Golomb code, and the sign flag makes 40. Ten
    // structures of 32 entries come to 12800 bits, or 1600 bytes.
    RplSpec big;
    for (unsigned i = 0; i < 32; ++i)
        big.entries.push_back(St(1000000 + i));
    s.rpl[0] = std::vector<RplSpec>(10, big);
    const Bytes unit = BuildSps(s);
    // Ensures the cut at 400 bytes falls well inside the lists, even if the fields in front of
    // them grow.
    ASSERT_GT(unit.size(), 800u);
    EXPECT_EQ(ParseExact(sps, unit), Outcome::Valid);
    EXPECT_EQ(ParseExact(sps, unit, 400), Outcome::NeedMoreData);
    // The width and the list count stand before the cut, and the object still holds them although
    // the parse did not finish.
    EXPECT_EQ(sps.sps_pic_width_max_in_luma_samples, 1920u);
    EXPECT_EQ(sps.sps_num_ref_pic_lists[0], 10);

    // Cut in the payload skip, and inside the VUI fields (the 40-byte
    // payload is followed by one byte of extension flag and trailing bits).
    SpsSpec v;
    // Counted from the end, the payload starts 41 bytes back. Dropping 20 bytes keeps the 45 bits
    // of fields and cuts the padding; dropping 38 leaves 3 payload bytes, 24 bits, so the fields
    // themselves are cut.
    v.vui.payloadBytes = 40;
    const Bytes vuiUnit = BuildSps(v);
    EXPECT_EQ(ParseExact(sps, vuiUnit), Outcome::Valid);
    EXPECT_EQ(ParseExact(sps, vuiUnit, vuiUnit.size() - 20), Outcome::NeedMoreData);
    EXPECT_EQ(ParseExact(sps, vuiUnit, vuiUnit.size() - 38), Outcome::NeedMoreData);
}

TEST(VvcSps, ReusedObjectKeepsWhatTheParseDoesNotWrite)
{
    // One object takes all three sets in turn. The order matters, as each step checks what the
    // earlier sets left behind.
    VVCHdrSPS sps;
    SpsSpec first;
    first.vui.aspectIdc = 255;
    first.vui.sarWidth = 4;
    first.vui.sarHeight = 3;
    first.ladf = 1;
    first.ladfLowest = -5;
    // Turns on range-extension flags that the second set does not carry, so their return to 0 can
    // be seen.
    WithRangeExtension(first);
    ASSERT_EQ(ParseExact(sps, BuildSps(first)), Outcome::Valid);

    // No aspect ratio and no LADF: their elements are absent without a
    // stated value, so the earlier values stay. The VUI's stated values
    // and the range-extension fields are set.
    SpsSpec second;
    second.vui.aspectPresent = 0;
    // The extension flag is on, but the range flag keeps its default of 0. The range fields are
    // absent and must be reset rather than keep the ones from the first set.
    second.extension = 1;
    ASSERT_EQ(ParseExact(sps, BuildSps(second)), Outcome::Valid);
    EXPECT_EQ(sps.vui_aspect_ratio_info_present_flag, 0);
    EXPECT_EQ(sps.vui_sar_width, 4);
    EXPECT_EQ(sps.vui_sar_height, 3);
    EXPECT_EQ(sps.sps_ladf_enabled_flag, 0);
    EXPECT_EQ(sps.sps_ladf_lowest_interval_qp_offset, -5);
    EXPECT_TRUE(sps.sps_ladf_qp_offset.empty());  // lists start empty
    EXPECT_EQ(sps.sps_extended_precision_flag, 0);
    EXPECT_EQ(sps.sps_persistent_rice_adaptation_enabled_flag, 0);

    // Without VUI the colour fields return to 2 and the chroma locations
    // to 6; a fresh object starts from them too.
    SpsSpec none;
    // The VUI is left out altogether here, unlike in the second set, where only its aspect ratio
    // was missing.
    none.vuiPresent = 0;
    ASSERT_EQ(ParseExact(sps, BuildSps(none)), Outcome::Valid);
    EXPECT_EQ(sps.vui_colour_primaries, 2);
    EXPECT_EQ(sps.vui_transfer_characteristics, 2);
    EXPECT_EQ(sps.vui_matrix_coeffs, 2);
    EXPECT_EQ(sps.vui_chroma_sample_loc_type_frame, 6u);
    EXPECT_EQ(sps.vui_chroma_sample_loc_type_top_field, 6u);
    EXPECT_EQ(sps.vui_chroma_sample_loc_type_bottom_field, 6u);
    EXPECT_EQ(sps.vui_progressive_source_flag, 0);
    EXPECT_EQ(sps.vui_aspect_ratio_idc, 0);
    const VVCHdrSPS fresh;
    EXPECT_EQ(fresh.vui_colour_primaries, 2);
    EXPECT_EQ(fresh.vui_chroma_sample_loc_type_bottom_field, 6u);
    EXPECT_EQ(fresh.sps_pic_width_max_in_luma_samples, 0u);
}

// Compares the lists whose length depends on the set, so elements left over from an earlier parse
// show as a difference in size. The reference picture lists are compared by their number of
// structures, not by their entries.
void ExpectSameSubpicLists(const VVCHdrSPS& a, const VVCHdrSPS& b)
{
    EXPECT_EQ(a.sps_num_subpics_minus1, b.sps_num_subpics_minus1);
    EXPECT_EQ(a.sps_subpic_ctu_top_left_x, b.sps_subpic_ctu_top_left_x);
    EXPECT_EQ(a.sps_subpic_ctu_top_left_y, b.sps_subpic_ctu_top_left_y);
    EXPECT_EQ(a.sps_subpic_width_minus1, b.sps_subpic_width_minus1);
    EXPECT_EQ(a.sps_subpic_height_minus1, b.sps_subpic_height_minus1);
    EXPECT_EQ(a.sps_subpic_treated_as_pic_flag, b.sps_subpic_treated_as_pic_flag);
    EXPECT_EQ(a.sps_loop_filter_across_subpic_enabled_flag, b.sps_loop_filter_across_subpic_enabled_flag);
    EXPECT_EQ(a.sps_subpic_id, b.sps_subpic_id);
    EXPECT_EQ(a.ref_pic_list_struct[0].size(), b.ref_pic_list_struct[0].size());
    EXPECT_EQ(a.ref_pic_list_struct[1].size(), b.ref_pic_list_struct[1].size());
    EXPECT_EQ(a.profile_tier_level.general_sub_profile_idc, b.profile_tier_level.general_sub_profile_idc);
}

TEST(VvcSps, SecondSubpictureSetIntoAUsedObjectMatchesAFreshOne)
{
    // The larger set goes first: four sub-pictures against two, and three sub-profiles that the
    // second set does not ask for. A parser that appended to its lists or failed to shorten them
    // would keep the surplus.
    SpsSpec firstSpec = FourEqualSubpics();
    firstSpec.ptl.subProfiles = {1, 2, 3};
    const Bytes first = BuildSps(firstSpec);
    const Bytes second = BuildSps(TwoSubpics());
    VVCHdrSPS used;
    ASSERT_EQ(ParseExact(used, first), Outcome::Valid);
    ASSERT_EQ(ParseExact(used, second), Outcome::Valid);
    VVCHdrSPS fresh;
    ASSERT_EQ(ParseExact(fresh, second), Outcome::Valid);
    ExpectSameSubpicLists(used, fresh);
    // Compares with literal ids as well, since two objects that are wrong in the same way would
    // still match each other.
    EXPECT_EQ(used.sps_subpic_id, (std::vector<std::uint16_t>{300, 1023}));
}

TEST(VvcSps, CopiesShareNothingWithTheirSource)
{
    VVCHdrSPS source;
    ASSERT_EQ(ParseExact(source, BuildSps(FourEqualSubpics())), Outcome::Valid);
    // Copy construction and assignment are separate operations of the class, so each gets its own
    // object.
    VVCHdrSPS copy(source);
    VVCHdrSPS assigned;
    assigned = source;
    ExpectSameSubpicLists(copy, source);
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.start_code_length, 4);

    // Parsing another set into the source leaves both copies as they were.
    ASSERT_EQ(ParseExact(source, BuildSps(TwoSubpics())), Outcome::Valid);
    // The source now holds two sub-pictures with other ids. If a copy shared storage with it, the
    // four corners and ids of the first set would be gone.
    for (const VVCHdrSPS* c : {&copy, &assigned}) {
        EXPECT_EQ(c->sps_subpic_ctu_top_left_x, (std::vector<std::uint32_t>{0, 8, 0, 8}));
        EXPECT_EQ(c->sps_subpic_id, (std::vector<std::uint16_t>{9, 2, 15, 4}));
        ASSERT_EQ(c->ref_pic_list_struct[0].size(), 3u);
        // Goes one level deeper: the entries are lists inside a list element, and they must have
        // been copied as well.
        EXPECT_EQ(c->ref_pic_list_struct[0][2].entries.size(), 3u);
    }
}

}  // namespace
