/*
 * Decodes a sequence parameter set element by element, in bitstream order, into the fields of the
 * object. Parse wraps ParseRbsp, which does the main walk and calls ParseSubpicInfo and
 * ParseVuiPayload for the two nested parts. Values read early, such as CTB size, picture size,
 * chroma format and bit depth, set the limits and the presence of later elements, so the order of
 * the reads cannot change. A failed consistency test returns false, while the throwing reader
 * reports its failures by exception. The VUI is the exception to this scheme: it goes through the
 * plain reader with its own bit count.
 */
#include "spl/vvc/vvc_sps.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace SPL_VVC {

namespace {

using Reader = SPL::ThrowingBitstreamReader;

std::uint8_t Flag(Reader& r)
{
    return r.ReadBit();
}

// Ceil(Log2(v)) for v >= 1: the width of a u(v) element that counts CTBs.
unsigned CeilLog2(std::uint32_t v)
{
    return static_cast<unsigned>(std::ceil(std::log2(static_cast<double>(v))));
}

// Reads fixed-length and Exp-Golomb elements through the plain reader and
// counts the bits they take. The reader's own bit position counts the
// emulation-prevention bytes it dropped, so the VUI length is measured here.
class CountingReader {
public:
    explicit CountingReader(SPL::BitstreamReader& reader) : m_reader(reader) {}

    std::uint32_t Bits(unsigned n)
    {
        // Counted before the read and whether or not it succeeds, so the total is only meaningful
        // once the reader's error flag has been tested.
        m_bits += n;
        return m_reader.ReadBits(n);
    }
    std::uint8_t Flag() { return static_cast<std::uint8_t>(Bits(1)); }
    // ue(v); a code of more than 31 leading zeros marks the data corrupt.
    std::uint32_t UE()
    {
        unsigned zeros = 0;
        // Counts the leading zeros and also consumes the 1 that ends them. Because a read past the
        // end yields 1, the loop stops on truncated data too.
        while (Bits(1) == 0) {  // a read past the end returns 1
            if (++zeros > 31) {
                // The mark is never reset. The caller goes on reading its other fields and looks
                // at corrupt() once at the end.
                m_corrupt = true;
                return 0;
            }
        }
        // The code 00101 has two zeros, then the suffix 01: 1 + (4 - 1) = 4, with 5 bits counted.
        // With the limit of 31 zeros the largest result is 2^32 - 2, which still fits in 32 bits.
        return zeros == 0 ? 0 : Bits(zeros) + ((std::uint32_t(1) << zeros) - 1);
    }
    std::uint64_t bits() const { return m_bits; }
    bool corrupt() const { return m_corrupt; }

private:
    SPL::BitstreamReader& m_reader;
    std::uint64_t m_bits = 0;
    bool m_corrupt = false;
};

}  // namespace

bool VVCHdrSPS::ParseBytes(const std::uint8_t* data, std::uint32_t length)
{
    // Leaves the start code, unit header and type test to the base class and accepts only the SPS
    // type.
    return ParseUnitOfType(data, length, kNalSps);
}

bool VVCHdrSPS::Parse(SPL::BitstreamReader& reader)
{
    return ParseThrowing(reader, [this](Reader& r) { return ParseRbsp(r); });
}

// Most of these lists are filled with push_back, so entries of an earlier parse left in a reused
// object would come before the new ones and shift every index.
void VVCHdrSPS::ClearLists()
{
    profile_tier_level.ClearLists();
    sps_subpic_ctu_top_left_x.clear();
    sps_subpic_ctu_top_left_y.clear();
    sps_subpic_width_minus1.clear();
    sps_subpic_height_minus1.clear();
    sps_subpic_treated_as_pic_flag.clear();
    sps_loop_filter_across_subpic_enabled_flag.clear();
    sps_subpic_id.clear();
    sps_extra_ph_bit_present_flag.clear();
    sps_extra_sh_bit_present_flag.clear();
    sps_qp_table_start_minus26.clear();
    sps_num_points_in_qp_table_minus1.clear();
    ref_pic_list_struct[0].clear();
    ref_pic_list_struct[1].clear();
    sps_ladf_qp_offset.clear();
    sps_ladf_delta_threshold_minus1.clear();
    sps_virtual_boundary_pos_x_minus1.clear();
    sps_virtual_boundary_pos_y_minus1.clear();
}

bool VVCHdrSPS::ParseRbsp(Reader& r)
{
    // Has to come before the first element that fills a list.
    ClearLists();

    sps_seq_parameter_set_id = ReadU8(r, 4);
    sps_video_parameter_set_id = ReadU8(r, 4);
    sps_max_sublayers_minus1 = r.ReadBitsMax(3, kMaxSubLayers - 1);
    sps_chroma_format_idc = ReadU8(r, 2);
    // The limit of 2 allows CTB sizes of 32, 64 and 128. Nearly all block size limits below are
    // derived from ctbLog2, so this bound also keeps them in range.
    sps_log2_ctu_size_minus5 = r.ReadBitsMax(2, 2);
    const unsigned ctbLog2 = CtbLog2SizeY();
    // Gates three separate places: the profile and level here, the DPB parameters after the extra
    // header bits, and the timing parameters close to the end.
    sps_ptl_dpb_hrd_params_present_flag = Flag(r);
    if (sps_ptl_dpb_hrd_params_present_flag)
        ParseProfileTierLevel(profile_tier_level, r, true, sps_max_sublayers_minus1);
    sps_gdr_enabled_flag = Flag(r);
    sps_ref_pic_resampling_enabled_flag = Flag(r);
    sps_res_change_in_clvs_allowed_flag = sps_ref_pic_resampling_enabled_flag ? Flag(r) : 0;

    // The lower bounds matter further on: the virtual boundary limits subtract 2 from the size in
    // units of 8 samples and would wrap for a tiny picture.
    sps_pic_width_max_in_luma_samples = ReadUERange(r, 128, 32768);
    sps_pic_height_max_in_luma_samples = ReadUERange(r, 96, 17280);
    const std::uint32_t width = sps_pic_width_max_in_luma_samples;
    const std::uint32_t height = sps_pic_height_max_in_luma_samples;
    sps_conformance_window_flag = Flag(r);
    if (sps_conformance_window_flag) {
        // Compared as read, without the chroma subsampling factors.
        sps_conf_win_left_offset = ReadUEMax(r, width);
        sps_conf_win_right_offset = ReadUEMax(r, width);
        sps_conf_win_top_offset = ReadUEMax(r, height);
        sps_conf_win_bottom_offset = ReadUEMax(r, height);
        // At least one column and one row must remain: with a width of 1920, left 0 and right 1920
        // are each accepted on their own, but their sum is rejected.
        if (std::uint64_t(sps_conf_win_left_offset) + sps_conf_win_right_offset >= width ||
            std::uint64_t(sps_conf_win_top_offset) + sps_conf_win_bottom_offset >= height)
            return false;
    }

    sps_subpic_info_present_flag = Flag(r);
    if (sps_subpic_info_present_flag) {
        // Uses the picture size and the CTB size, both of which are set by now.
        if (!ParseSubpicInfo(r))
            return false;
    } else {
        // Resets the count and the mapping flag, because a reused object may still hold those of
        // an earlier set with sub-pictures.
        sps_num_subpics_minus1 = 0;
        sps_subpic_id_mapping_explicitly_signalled_flag = 0;
    }

    // Allows depths of 8 to 16 bits. The lowest QP table start and the deblocking thresholds below
    // depend on it.
    sps_bitdepth_minus8 = static_cast<std::uint8_t>(ReadUEMax(r, 8));
    sps_entropy_coding_sync_enabled_flag = Flag(r);
    sps_entry_point_offsets_present_flag = Flag(r);
    sps_log2_max_pic_order_cnt_lsb_minus4 = r.ReadBitsMax(4, 12);
    sps_poc_msb_cycle_flag = Flag(r);
    if (sps_poc_msb_cycle_flag) {
        // The picture header reads sps_poc_msb_cycle_len_minus1 + 1 bits,
        // and a read takes at most 32.
        const std::uint32_t max = std::min<std::uint32_t>(31, 32u - sps_log2_max_pic_order_cnt_lsb_minus4);
        sps_poc_msb_cycle_len_minus1 = ReadUEMax(r, max);
    }
    // Each byte announces eight flags, so a value of 2 gives 16 entries. A set flag means one
    // extra bit in the picture header; the slice header list below works the same way, and the
    // slice parser skips one bit for each set entry.
    sps_num_extra_ph_bytes = r.ReadBitsMax(2, 2);
    for (unsigned i = 0; i < 8u * sps_num_extra_ph_bytes; ++i)
        sps_extra_ph_bit_present_flag.push_back(Flag(r));
    sps_num_extra_sh_bytes = r.ReadBitsMax(2, 2);
    for (unsigned i = 0; i < 8u * sps_num_extra_sh_bytes; ++i)
        sps_extra_sh_bit_present_flag.push_back(Flag(r));

    if (sps_ptl_dpb_hrd_params_present_flag) {
        // With a single sub-layer there is nothing to choose between, so the flag is not in the
        // stream.
        sps_sublayer_dpb_params_flag = sps_max_sublayers_minus1 > 0 ? Flag(r) : 0;
        ParseDpbParameters(dpb_parameters, r, sps_max_sublayers_minus1, sps_sublayer_dpb_params_flag);
    }

    // Block partitioning.
    sps_log2_min_luma_coding_block_size_minus2 =
        static_cast<std::uint8_t>(ReadUEMax(r, std::min(ctbLog2 - 2, 4u)));
    // The limit just applied keeps minCbLog2 at or below both ctbLog2 and 6. The subtractions from
    // c and ctbLog2 below are unsigned and rely on that.
    const unsigned minCbLog2 = MinCbLog2SizeY();
    // The picture must be a whole number of minimum coding blocks, and of 8 samples at least. A
    // height of 1080 passes with blocks of 8, but fails with blocks of 16, as 1080 % 16 is 8.
    const std::uint32_t sizeUnit = std::max(8u, 1u << minCbLog2);
    if (width % sizeUnit != 0 || height % sizeUnit != 0)
        return false;
    sps_partition_constraints_override_enabled_flag = Flag(r);
    // Caps the quadtree leaf and ternary split limits at 64 samples even when the CTB is 128. With
    // ctbLog2 7 and minCbLog2 2, c is 6, the minimum quadtree difference may reach 4 and maxDepth
    // is 10.
    const unsigned c = std::min(ctbLog2, 6u);
    const unsigned maxDepth = 2 * (ctbLog2 - minCbLog2);
    sps_log2_diff_min_qt_min_cb_intra_slice_luma = static_cast<std::uint8_t>(ReadUEMax(r, c - minCbLog2));
    const unsigned minQtIntraY = minCbLog2 + sps_log2_diff_min_qt_min_cb_intra_slice_luma;
    sps_max_mtt_hierarchy_depth_intra_slice_luma = static_cast<std::uint8_t>(ReadUEMax(r, maxDepth));
    // Split size limits exist only if the multi-type tree may be used at all. For luma the binary
    // limit may reach the CTB size, while the ternary one stops at c: with ctbLog2 7 and
    // minQtIntraY 4 the maxima are 3 and 2.
    if (sps_max_mtt_hierarchy_depth_intra_slice_luma != 0) {
        sps_log2_diff_max_bt_min_qt_intra_slice_luma = static_cast<std::uint8_t>(ReadUEMax(r, ctbLog2 - minQtIntraY));
        sps_log2_diff_max_tt_min_qt_intra_slice_luma = static_cast<std::uint8_t>(ReadUEMax(r, c - minQtIntraY));
    }
    sps_qtbtt_dual_tree_intra_flag = sps_chroma_format_idc != 0 ? Flag(r) : 0;
    // Chroma has its own limits only with a separate tree. Here both the binary and the ternary
    // maximum are bounded by c, unlike luma.
    if (sps_qtbtt_dual_tree_intra_flag) {
        sps_log2_diff_min_qt_min_cb_intra_slice_chroma = static_cast<std::uint8_t>(ReadUEMax(r, c - minCbLog2));
        const unsigned minQtIntraC = minCbLog2 + sps_log2_diff_min_qt_min_cb_intra_slice_chroma;
        sps_max_mtt_hierarchy_depth_intra_slice_chroma = static_cast<std::uint8_t>(ReadUEMax(r, maxDepth));
        if (sps_max_mtt_hierarchy_depth_intra_slice_chroma != 0) {
            sps_log2_diff_max_bt_min_qt_intra_slice_chroma = static_cast<std::uint8_t>(ReadUEMax(r, c - minQtIntraC));
            sps_log2_diff_max_tt_min_qt_intra_slice_chroma = static_cast<std::uint8_t>(ReadUEMax(r, c - minQtIntraC));
        }
    }
    // Inter slices repeat the luma pattern, with the binary limit up to the CTB size again.
    sps_log2_diff_min_qt_min_cb_inter_slice = static_cast<std::uint8_t>(ReadUEMax(r, c - minCbLog2));
    const unsigned minQtInterY = minCbLog2 + sps_log2_diff_min_qt_min_cb_inter_slice;
    sps_max_mtt_hierarchy_depth_inter_slice = static_cast<std::uint8_t>(ReadUEMax(r, maxDepth));
    if (sps_max_mtt_hierarchy_depth_inter_slice != 0) {
        sps_log2_diff_max_bt_min_qt_inter_slice = static_cast<std::uint8_t>(ReadUEMax(r, ctbLog2 - minQtInterY));
        sps_log2_diff_max_tt_min_qt_inter_slice = static_cast<std::uint8_t>(ReadUEMax(r, c - minQtInterY));
    }

    // Transforms. The 64-sample flag counts as 0 where it is not read.
    bool maxTransform64 = false;
    // A CTB of 32 cannot hold a 64-sample transform, so the flag is absent. The local copy is used
    // for the colour transform flag further down, because the field may still hold the value of an
    // earlier parse.
    if (CtbSizeY() > 32) {
        sps_max_luma_transform_size_64_flag = Flag(r);
        maxTransform64 = sps_max_luma_transform_size_64_flag != 0;
    }
    sps_transform_skip_enabled_flag = Flag(r);
    if (sps_transform_skip_enabled_flag) {
        sps_log2_transform_skip_max_size_minus2 = static_cast<std::uint8_t>(ReadUEMax(r, 3));
        sps_bdpcm_enabled_flag = Flag(r);
    }
    sps_mts_enabled_flag = Flag(r);
    if (sps_mts_enabled_flag) {
        sps_explicit_mts_intra_enabled_flag = Flag(r);
        sps_explicit_mts_inter_enabled_flag = Flag(r);
    }
    sps_lfnst_enabled_flag = Flag(r);

    // Chroma QP mapping tables, with the standard's bounds on the start and
    // the number of points (they keep every table inside its arrays).
    if (sps_chroma_format_idc != 0) {
        sps_joint_cbcr_enabled_flag = Flag(r);
        sps_same_qp_table_for_chroma_flag = Flag(r);
        // One shared table, or separate ones for Cb and Cr, plus a third for joint coding when
        // that is enabled. The result never exceeds kMaxQpTables.
        const unsigned numQpTables = sps_same_qp_table_for_chroma_flag ? 1 : (sps_joint_cbcr_enabled_flag ? 3 : 2);
        for (unsigned i = 0; i < numQpTables; ++i) {
            // The start may go lower as the bit depth grows, by 6 for each extra bit: at 10 bits
            // the lowest value is -38.
            const std::int32_t start = r.ReadSE(-26 - 6 * std::int32_t(sps_bitdepth_minus8), 36);
            sps_qp_table_start_minus26.push_back(start);
            // The later a table starts, the fewer points it may have. At 16 bits the lowest start
            // is -74, which allows 110 here and thus 111 points, exactly the array size.
            const std::uint32_t pointsMinus1 = ReadUEMax(r, static_cast<std::uint32_t>(36 - start));
            sps_num_points_in_qp_table_minus1.push_back(static_cast<std::uint8_t>(pointsMinus1));
            for (unsigned j = 0; j <= pointsMinus1; ++j) {
                sps_delta_qp_in_val_minus1[i][j] = r.ReadUE();
                sps_delta_qp_diff_val[i][j] = r.ReadUE();
            }
        }
    } else {
        sps_joint_cbcr_enabled_flag = 0;
    }

    sps_sao_enabled_flag = Flag(r);
    sps_alf_enabled_flag = Flag(r);
    // The cross-component filter needs both the adaptive loop filter and chroma samples.
    sps_ccalf_enabled_flag = sps_alf_enabled_flag && sps_chroma_format_idc != 0 ? Flag(r) : 0;
    sps_lmcs_enabled_flag = Flag(r);
    sps_weighted_pred_flag = Flag(r);
    sps_weighted_bipred_flag = Flag(r);
    sps_long_term_ref_pics_flag = Flag(r);
    // A VPS ID of 0 means that no VPS is referred to, so there are no other layers to predict
    // from.
    sps_inter_layer_prediction_enabled_flag = sps_video_parameter_set_id != 0 ? Flag(r) : 0;
    sps_idr_rpl_present_flag = Flag(r);
    sps_rpl1_same_as_rpl0_flag = Flag(r);
    for (unsigned i = 0; i < (sps_rpl1_same_as_rpl0_flag ? 1u : 2u); ++i) {
        sps_num_ref_pic_lists[i] = static_cast<std::uint8_t>(ReadUEMax(r, kMaxRefPicListStructs));
        // The entries must exist before they are parsed in place. The lists were cleared at the
        // start, so none carries over values from an earlier set.
        ref_pic_list_struct[i].resize(sps_num_ref_pic_lists[i]);
        // Passes this object while it is still being filled, so the callee can rely only on
        // elements read above, such as the long-term and inter-layer flags.
        for (unsigned j = 0; j < sps_num_ref_pic_lists[i]; ++j)
            ParseRefPicListStruct(ref_pic_list_struct[i][j], r, static_cast<std::uint8_t>(i),
                                  static_cast<std::uint8_t>(j), *this);
    }
    // List 1 is then not in the stream. Copying list 0 lets users index both lists without testing
    // the flag.
    if (sps_rpl1_same_as_rpl0_flag) {
        sps_num_ref_pic_lists[1] = sps_num_ref_pic_lists[0];
        ref_pic_list_struct[1] = ref_pic_list_struct[0];
    }

    // Inter and intra tools. sbtmvp counts as 0 where it is not read.
    sps_ref_wraparound_enabled_flag = Flag(r);
    sps_temporal_mvp_enabled_flag = Flag(r);
    unsigned sbtmvp = 0;
    if (sps_temporal_mvp_enabled_flag) {
        sps_sbtmvp_enabled_flag = Flag(r);
        sbtmvp = sps_sbtmvp_enabled_flag;
    }
    sps_amvr_enabled_flag = Flag(r);
    sps_bdof_enabled_flag = Flag(r);
    sps_bdof_control_present_in_ph_flag = sps_bdof_enabled_flag ? Flag(r) : 0;
    sps_smvd_enabled_flag = Flag(r);
    sps_dmvr_enabled_flag = Flag(r);
    sps_dmvr_control_present_in_ph_flag = sps_dmvr_enabled_flag ? Flag(r) : 0;
    sps_mmvd_enabled_flag = Flag(r);
    sps_mmvd_fullpel_only_enabled_flag = sps_mmvd_enabled_flag ? Flag(r) : 0;
    sps_six_minus_max_num_merge_cand = static_cast<std::uint8_t>(ReadUEMax(r, 5));
    // Lies between 1 and 6, since the value read is at most 5.
    const unsigned maxNumMergeCand = 6u - sps_six_minus_max_num_merge_cand;
    sps_sbt_enabled_flag = Flag(r);
    sps_affine_enabled_flag = Flag(r);
    // Set in advance because the flag is read only under two nested conditions, and a reused
    // object must not keep an old 1.
    sps_prof_control_present_in_ph_flag = 0;
    if (sps_affine_enabled_flag) {
        // Sub-block temporal prediction takes one of the candidates, so with sbtmvp at 1 the value
        // may be at most 4 instead of 5.
        sps_five_minus_max_num_subblock_merge_cand = static_cast<std::uint8_t>(ReadUEMax(r, 5 - sbtmvp));
        sps_6param_affine_enabled_flag = Flag(r);
        if (sps_amvr_enabled_flag)
            sps_affine_amvr_enabled_flag = Flag(r);
        sps_affine_prof_enabled_flag = Flag(r);
        if (sps_affine_prof_enabled_flag)
            sps_prof_control_present_in_ph_flag = Flag(r);
    }
    sps_bcw_enabled_flag = Flag(r);
    sps_ciip_enabled_flag = Flag(r);
    // Geometric partitioning combines two merge candidates, so it needs at least two. With exactly
    // two there is no choice of number and the difference is not read; with 6 the difference may
    // be up to 4, which leaves at least 2.
    if (maxNumMergeCand >= 2) {
        sps_gpm_enabled_flag = Flag(r);
        if (sps_gpm_enabled_flag && maxNumMergeCand >= 3)
            sps_max_num_merge_cand_minus_max_num_gpm_cand = static_cast<std::uint8_t>(ReadUEMax(r, maxNumMergeCand - 2));
    }
    // Keeps the parallel merge level from exceeding the CTB size: with ctbLog2 7 the limit is 5,
    // which stands for level 7.
    sps_log2_parallel_merge_level_minus2 = static_cast<std::uint8_t>(ReadUEMax(r, ctbLog2 - 2));
    sps_isp_enabled_flag = Flag(r);
    sps_mrl_enabled_flag = Flag(r);
    sps_mip_enabled_flag = Flag(r);
    if (sps_chroma_format_idc != 0)
        sps_cclm_enabled_flag = Flag(r);
    // The collocation flags describe where chroma samples lie between luma samples, which is only
    // a question for 4:2:0.
    if (sps_chroma_format_idc == 1) {
        sps_chroma_horizontal_collocated_flag = Flag(r);
        sps_chroma_vertical_collocated_flag = Flag(r);
    }
    sps_palette_enabled_flag = Flag(r);
    // The adaptive colour transform needs 4:4:4 chroma and is signalled only when 64-sample
    // transforms are off.
    sps_act_enabled_flag = sps_chroma_format_idc == 3 && !maxTransform64 ? Flag(r) : 0;
    // Both transform skip and palette coding use this minimum QP, so either one makes it present.
    if (sps_transform_skip_enabled_flag || sps_palette_enabled_flag)
        sps_min_qp_prime_ts = static_cast<std::uint8_t>(ReadUEMax(r, 8));
    sps_ibc_enabled_flag = Flag(r);
    if (sps_ibc_enabled_flag)
        sps_six_minus_max_num_ibc_merge_cand = static_cast<std::uint8_t>(ReadUEMax(r, 5));

    // Luma-adaptive deblocking: only the upper bound of the offsets is
    // tested; they are kept in 8 bits.
    sps_ladf_enabled_flag = Flag(r);
    if (sps_ladf_enabled_flag) {
        sps_num_ladf_intervals_minus2 = ReadU8(r, 2);
        sps_ladf_lowest_interval_qp_offset = static_cast<std::int8_t>(r.ReadSE(INT32_MIN, 63));
        // At 8 bits this is 253 and at 16 bits 65533, so the value still fits in the 16-bit list
        // entries.
        const std::uint32_t maxThreshold = (std::uint32_t(1) << BitDepth()) - 3;
        // The lowest interval has only the offset read above. The others each have an offset and a
        // threshold: a field value of 2 means 4 intervals, thus 3 passes.
        for (unsigned i = 0; i < sps_num_ladf_intervals_minus2 + 1u; ++i) {
            sps_ladf_qp_offset.push_back(static_cast<std::int8_t>(r.ReadSE(INT32_MIN, 63)));
            sps_ladf_delta_threshold_minus1.push_back(static_cast<std::uint16_t>(ReadUEMax(r, maxThreshold)));
        }
    }

    sps_explicit_scaling_list_enabled_flag = Flag(r);
    if (sps_lfnst_enabled_flag && sps_explicit_scaling_list_enabled_flag)
        sps_scaling_matrix_for_lfnst_disabled_flag = Flag(r);
    // Reads the flag only if both the colour transform and explicit scaling lists are on. It is
    // set to 0 otherwise, so that the test below does not see an old value.
    sps_scaling_matrix_for_alternative_colour_space_disabled_flag =
        sps_act_enabled_flag && sps_explicit_scaling_list_enabled_flag ? Flag(r) : 0;
    if (sps_scaling_matrix_for_alternative_colour_space_disabled_flag)
        sps_scaling_matrix_designated_colour_space_flag = Flag(r);
    sps_dep_quant_enabled_flag = Flag(r);
    sps_sign_data_hiding_enabled_flag = Flag(r);

    sps_virtual_boundaries_enabled_flag = Flag(r);
    sps_virtual_boundaries_present_flag = sps_virtual_boundaries_enabled_flag ? Flag(r) : 0;
    if (sps_virtual_boundaries_present_flag) {
        sps_num_ver_virtual_boundaries =
            static_cast<std::uint8_t>(ReadUEMax(r, width < 9 ? 0 : kMaxVirtualBoundaries));
        // Positions are in units of 8 samples, less 1. At a width of 1920 the maximum is 240 - 2 =
        // 238, which puts the boundary at 239 * 8 = 1912, still inside the picture.
        for (unsigned i = 0; i < sps_num_ver_virtual_boundaries; ++i)
            sps_virtual_boundary_pos_x_minus1.push_back(
                static_cast<std::uint16_t>(ReadUEMax(r, ((width + 7) >> 3) - 2)));
        sps_num_hor_virtual_boundaries =
            static_cast<std::uint8_t>(ReadUEMax(r, height < 9 ? 0 : kMaxVirtualBoundaries));
        for (unsigned i = 0; i < sps_num_hor_virtual_boundaries; ++i)
            sps_virtual_boundary_pos_y_minus1.push_back(
                static_cast<std::uint16_t>(ReadUEMax(r, ((height + 7) >> 3) - 2)));
    }

    if (sps_ptl_dpb_hrd_params_present_flag) {
        sps_timing_hrd_params_present_flag = Flag(r);
        if (sps_timing_hrd_params_present_flag) {
            // The general parameters come first because the per-layer ones are read with them as
            // input.
            ParseGeneralTimingHrdParameters(general_timing_hrd_parameters, r);
            sps_sublayer_cpb_params_present_flag = sps_max_sublayers_minus1 > 0 ? Flag(r) : 0;
            // Without per-sub-layer parameters only the highest sub-layer is in the stream, so
            // first and last are the same.
            const std::uint8_t firstSubLayer = sps_sublayer_cpb_params_present_flag ? 0 : sps_max_sublayers_minus1;
            ParseOlsTimingHrdParameters(ols_timing_hrd_parameters, r, general_timing_hrd_parameters, firstSubLayer,
                                        sps_max_sublayers_minus1);
        }
    }

    sps_field_seq_flag = Flag(r);
    sps_vui_parameters_present_flag = Flag(r);
    if (sps_vui_parameters_present_flag) {
        if (!ParseVuiPayload(r))
            return false;
    } else {
        SetVuiDefaults();
    }

    sps_extension_flag = Flag(r);
    if (sps_extension_flag) {
        sps_range_extension_flag = Flag(r);
        sps_extension_7bits = ReadU8(r, 7);
    }
    // Tests both flags, because sps_range_extension_flag is not touched when sps_extension_flag is
    // 0 and may then come from an earlier parse.
    if (sps_extension_flag && sps_range_extension_flag) {
        sps_extended_precision_flag = Flag(r);
        // Concerns the residual coding of transform skip blocks, so it is read only if transform
        // skip is enabled.
        sps_ts_residual_coding_rice_present_in_sh_flag = sps_transform_skip_enabled_flag ? Flag(r) : 0;
        sps_rrc_rice_extension_flag = Flag(r);
        sps_persistent_rice_adaptation_enabled_flag = Flag(r);
        sps_reverse_last_sig_coeff_enabled_flag = Flag(r);
    } else {
        sps_extended_precision_flag = 0;
        sps_ts_residual_coding_rice_present_in_sh_flag = 0;
        sps_rrc_rice_extension_flag = 0;
        sps_persistent_rice_adaptation_enabled_flag = 0;
        sps_reverse_last_sig_coeff_enabled_flag = 0;
    }
    // The extension data and rbsp_trailing_bits() are not read.
    return true;
}

// Reads the sub-picture grid in CTB units and then the sub-picture IDs. With one sub-picture the
// grid part is absent, but the ID part is still read. Returns false if equal sub-pictures do not
// tile the picture or the IDs are too short to tell them apart.
bool VVCHdrSPS::ParseSubpicInfo(Reader& r)
{
    sps_num_subpics_minus1 = static_cast<std::uint16_t>(ReadUEMax(r, kMaxSubpics - 1));
    const unsigned num = sps_num_subpics_minus1;
    if (num > 0) {
        sps_independent_subpics_flag = Flag(r);
        sps_subpic_same_size_flag = Flag(r);

        const std::uint32_t width = sps_pic_width_max_in_luma_samples;
        const std::uint32_t height = sps_pic_height_max_in_luma_samples;
        const std::uint32_t ctbSize = CtbSizeY();
        // Rounded up so that a partial CTB at the edge counts: 1920 samples with CTBs of 128 give
        // 15 columns, whose positions take 4 bits.
        const std::uint32_t tmpWidthVal = (width + ctbSize - 1) / ctbSize;
        const std::uint32_t tmpHeightVal = (height + ctbSize - 1) / ctbSize;
        const unsigned xBits = CeilLog2(tmpWidthVal);
        const unsigned yBits = CeilLog2(tmpHeightVal);
        const bool wide = width > ctbSize;
        const bool tall = height > ctbSize;
        for (unsigned i = 0; i <= num; ++i) {
            // Every sub-picture is read when sizes differ, but only the first when they are equal.
            // The first starts at 0,0 without reading anything, and the last takes the size that
            // remains to the picture edge.
            if (!sps_subpic_same_size_flag || i == 0) {
                const std::uint32_t x = i > 0 && wide ? r.ReadBits(xBits) : 0;
                sps_subpic_ctu_top_left_x.push_back(x);
                const std::uint32_t y = i > 0 && tall ? r.ReadBits(yBits) : 0;
                sps_subpic_ctu_top_left_y.push_back(y);
                sps_subpic_width_minus1.push_back(i < num && wide ? r.ReadBits(xBits) : tmpWidthVal - x - 1);
                // The common width must divide the picture width in CTBs. This also rules out a
                // width larger than the picture, so the column count computed below cannot be 0.
                if (sps_subpic_same_size_flag && tmpWidthVal % (sps_subpic_width_minus1[0] + 1) != 0)
                    return false;
                sps_subpic_height_minus1.push_back(i < num && tall ? r.ReadBits(yBits) : tmpHeightVal - y - 1);
                if (sps_subpic_same_size_flag && tmpHeightVal % (sps_subpic_height_minus1[0] + 1) != 0)
                    return false;
            } else {
                // Equal sub-pictures in raster order.
                const std::uint32_t w = sps_subpic_width_minus1[0] + 1;
                const std::uint32_t h = sps_subpic_height_minus1[0] + 1;
                const std::uint32_t numSubpicCols = tmpWidthVal / w;
                // With 15 columns and a width of 5 there are 3 sub-pictures in a row, so index 4
                // lands in column 1 and row 1, at x 5 and y h.
                sps_subpic_ctu_top_left_x.push_back(i % numSubpicCols * w);
                sps_subpic_ctu_top_left_y.push_back(i / numSubpicCols * h);
                sps_subpic_width_minus1.push_back(w - 1);
                sps_subpic_height_minus1.push_back(h - 1);
            }
            // For independent sub-pictures these flags are not in the stream and both lists stay
            // empty, so they must not be indexed without testing sps_independent_subpics_flag.
            if (!sps_independent_subpics_flag) {
                sps_subpic_treated_as_pic_flag.push_back(Flag(r));
                sps_loop_filter_across_subpic_enabled_flag.push_back(Flag(r));
            }
        }
    }

    sps_subpic_id_len_minus1 = static_cast<std::uint8_t>(ReadUEMax(r, 15));
    // The ID length must allow a distinct value for each sub-picture: a field value of 3 gives 4
    // bits and 16 IDs, so 17 sub-pictures are rejected.
    if ((1u << (sps_subpic_id_len_minus1 + 1)) < num + 1)
        return false;
    sps_subpic_id_mapping_explicitly_signalled_flag = Flag(r);
    if (sps_subpic_id_mapping_explicitly_signalled_flag) {
        // If this is 0 although mapping is explicit, the list here stays empty and the IDs are
        // expected from a PPS or picture header.
        sps_subpic_id_mapping_present_flag = Flag(r);
        if (sps_subpic_id_mapping_present_flag)
            for (unsigned i = 0; i <= num; ++i)
                sps_subpic_id.push_back(static_cast<std::uint16_t>(r.ReadBits(sps_subpic_id_len_minus1 + 1u)));
    }
    return true;
}

bool VVCHdrSPS::ParseVuiPayload(Reader& r)
{
    // The announced size covers the VUI and its padding. It is what places the reader at the
    // elements that follow, however much of the payload ParseVui understands.
    sps_vui_payload_size_minus1 = static_cast<std::uint16_t>(ReadUEMax(r, 1023));
    ByteAlign(r);  // sps_vui_alignment_zero_bit
    const std::uint64_t payloadBits = (std::uint64_t(sps_vui_payload_size_minus1) + 1) * 8;
    const std::uint64_t used = ParseVui(*r.GetReader());
    if (used == kVuiCorrupt)
        return false;
    // Data that ended inside the VUI make the set incomplete, not invalid.
    if (r.GetReader()->HasError())
        throw Reader::Underflow();
    if (used > payloadBits)
        return false;
    // The payload extension, vui_payload_bit_equal_to_one and the trailing
    // zero bits are passed over.
    r.SkipBits(payloadBits - used);
    return true;
}

std::uint64_t VVCHdrSPS::ParseVui(SPL::BitstreamReader& reader)
{
    CountingReader r(reader);
    vui_progressive_source_flag = r.Flag();
    vui_interlaced_source_flag = r.Flag();
    vui_non_packed_constraint_flag = r.Flag();
    vui_non_projected_constraint_flag = r.Flag();
    vui_aspect_ratio_info_present_flag = r.Flag();
    if (vui_aspect_ratio_info_present_flag) {
        vui_aspect_ratio_constant_flag = r.Flag();
        vui_aspect_ratio_idc = static_cast<std::uint8_t>(r.Bits(8));
        // The value 255 means that the sample aspect ratio is given explicitly as width and height
        // instead of by a table index.
        if (vui_aspect_ratio_idc == 255) {
            vui_sar_width = static_cast<std::uint16_t>(r.Bits(16));
            vui_sar_height = static_cast<std::uint16_t>(r.Bits(16));
        }
    }
    vui_overscan_info_present_flag = r.Flag();
    if (vui_overscan_info_present_flag)
        vui_overscan_appropriate_flag = r.Flag();
    vui_colour_description_present_flag = r.Flag();
    if (vui_colour_description_present_flag) {
        vui_colour_primaries = static_cast<std::uint8_t>(r.Bits(8));
        vui_transfer_characteristics = static_cast<std::uint8_t>(r.Bits(8));
        vui_matrix_coeffs = static_cast<std::uint8_t>(r.Bits(8));
        vui_full_range_flag = r.Flag();
    }
    vui_chroma_loc_info_present_flag = r.Flag();
    if (vui_chroma_loc_info_present_flag) {
        // Purely progressive content has one chroma location for frames; any other combination of
        // the two source flags has one for each field.
        if (vui_progressive_source_flag && !vui_interlaced_source_flag) {
            vui_chroma_sample_loc_type_frame = r.UE();
        } else {
            vui_chroma_sample_loc_type_top_field = r.UE();
            vui_chroma_sample_loc_type_bottom_field = r.UE();
        }
    }
    // A corrupt code outranks the count, because the fields read after it are out of step with the
    // stream.
    return r.corrupt() ? kVuiCorrupt : r.bits();
}

// Runs only for a set without a VUI, so that a reused object does not show the colours of an
// earlier stream. The value 2 means unspecified for the colour elements, and 6 means unspecified
// for the chroma locations.
void VVCHdrSPS::SetVuiDefaults()
{
    vui_progressive_source_flag = 0;
    vui_interlaced_source_flag = 0;
    vui_non_packed_constraint_flag = 0;
    vui_non_projected_constraint_flag = 0;
    vui_aspect_ratio_constant_flag = 0;
    vui_aspect_ratio_idc = 0;
    vui_overscan_info_present_flag = 0;
    vui_colour_primaries = 2;
    vui_transfer_characteristics = 2;
    vui_matrix_coeffs = 2;
    vui_full_range_flag = 0;
    vui_chroma_sample_loc_type_frame = 6;
    vui_chroma_sample_loc_type_top_field = 6;
    vui_chroma_sample_loc_type_bottom_field = 6;
}

}  // namespace SPL_VVC
