#pragma once

#include <cstdint>
#include <vector>

#include "spl/vvc/vvc_hrd.h"
#include "spl/vvc/vvc_nal.h"
#include "spl/vvc/vvc_ptl.h"
#include "spl/vvc/vvc_ref_pic_list_struct.h"

namespace SPL_VVC {

// Sequence parameter set, NAL unit type 15: seq_parameter_set_rbsp() with
// the VUI and the range extension. Every element read is kept under its
// syntax name; the parse applies the range and consistency tests of the
// standard and marks a failing set invalid and to be skipped.
//
// A reused object keeps, in every field a later parse neither reads nor
// sets, the value of the earlier parse; the lists are emptied by every
// parse.
class VVCHdrSPS : public VVCHdrNU {
public:
    static constexpr unsigned kMaxSubpics = 600;
    static constexpr unsigned kMaxRefPicListStructs = 64;
    static constexpr unsigned kMaxQpTables = 3;
    // Points of one chroma QP table: 37 - sps_qp_table_start_minus26 with
    // the lowest start the standard allows (-26 - 6 * 8 at 16 bits).
    static constexpr unsigned kMaxQpTablePoints = 111;
    static constexpr unsigned kMaxVirtualBoundaries = 3;

    VVCHdrSPS() = default;
    VVCHdrSPS(const VVCHdrSPS&) = default;
    VVCHdrSPS& operator=(const VVCHdrSPS&) = default;
    ~VVCHdrSPS() override = default;

    // The unit at data, start code first; any other NAL unit type, or a unit
    // too short for its header, is invalid and to be skipped.
    bool ParseBytes(const std::uint8_t* data, std::uint32_t length) override;
    // The RBSP behind the NAL unit header. Data ending early give
    // need-more-data, a rejected value invalid and skip.
    bool Parse(SPL::BitstreamReader& reader) override;
    // vui_parameters() through the plain reader (a read past the end sets its
    // error flag). Returns the bits it took, or kVuiCorrupt for an Exp-Golomb
    // code of more than 31 leading zeros.
    std::uint64_t ParseVui(SPL::BitstreamReader& reader);
    static constexpr std::uint64_t kVuiCorrupt = ~std::uint64_t(0);

    // Derived values of a parsed set.
    unsigned CtbLog2SizeY() const { return sps_log2_ctu_size_minus5 + 5u; }
    unsigned CtbSizeY() const { return 1u << CtbLog2SizeY(); }
    unsigned MinCbLog2SizeY() const { return sps_log2_min_luma_coding_block_size_minus2 + 2u; }
    unsigned BitDepth() const { return sps_bitdepth_minus8 + 8u; }

    ProfileTierLevel profile_tier_level;

    std::uint8_t sps_seq_parameter_set_id = 0;
    std::uint8_t sps_video_parameter_set_id = 0;
    std::uint8_t sps_max_sublayers_minus1 = 0;
    std::uint8_t sps_chroma_format_idc = 0;
    std::uint8_t sps_log2_ctu_size_minus5 = 0;
    std::uint8_t sps_ptl_dpb_hrd_params_present_flag = 0;
    std::uint8_t sps_gdr_enabled_flag = 0;
    std::uint8_t sps_ref_pic_resampling_enabled_flag = 0;
    std::uint8_t sps_res_change_in_clvs_allowed_flag = 0;

    std::uint32_t sps_pic_width_max_in_luma_samples = 0;
    std::uint32_t sps_pic_height_max_in_luma_samples = 0;
    std::uint8_t sps_conformance_window_flag = 0;
    std::uint32_t sps_conf_win_left_offset = 0;
    std::uint32_t sps_conf_win_right_offset = 0;
    std::uint32_t sps_conf_win_top_offset = 0;
    std::uint32_t sps_conf_win_bottom_offset = 0;

    // Sub-pictures; the lists hold one entry per sub-picture, none when
    // there is only one.
    std::uint8_t sps_subpic_info_present_flag = 0;
    std::uint16_t sps_num_subpics_minus1 = 0;
    std::uint8_t sps_independent_subpics_flag = 0;
    std::uint8_t sps_subpic_same_size_flag = 0;
    std::vector<std::uint32_t> sps_subpic_ctu_top_left_x;
    std::vector<std::uint32_t> sps_subpic_ctu_top_left_y;
    std::vector<std::uint32_t> sps_subpic_width_minus1;
    std::vector<std::uint32_t> sps_subpic_height_minus1;
    std::vector<std::uint8_t> sps_subpic_treated_as_pic_flag;
    std::vector<std::uint8_t> sps_loop_filter_across_subpic_enabled_flag;
    std::uint8_t sps_subpic_id_len_minus1 = 0;
    std::uint8_t sps_subpic_id_mapping_explicitly_signalled_flag = 0;
    std::uint8_t sps_subpic_id_mapping_present_flag = 0;
    std::vector<std::uint16_t> sps_subpic_id;

    std::uint8_t sps_bitdepth_minus8 = 0;
    std::uint8_t sps_entropy_coding_sync_enabled_flag = 0;
    std::uint8_t sps_entry_point_offsets_present_flag = 0;
    std::uint8_t sps_log2_max_pic_order_cnt_lsb_minus4 = 0;
    std::uint8_t sps_poc_msb_cycle_flag = 0;
    std::uint32_t sps_poc_msb_cycle_len_minus1 = 0;
    std::uint8_t sps_num_extra_ph_bytes = 0;
    std::vector<std::uint8_t> sps_extra_ph_bit_present_flag;
    std::uint8_t sps_num_extra_sh_bytes = 0;
    std::vector<std::uint8_t> sps_extra_sh_bit_present_flag;

    std::uint8_t sps_sublayer_dpb_params_flag = 0;
    DpbParameters dpb_parameters;

    // Block partitioning.
    std::uint8_t sps_log2_min_luma_coding_block_size_minus2 = 0;
    std::uint8_t sps_partition_constraints_override_enabled_flag = 0;
    std::uint8_t sps_log2_diff_min_qt_min_cb_intra_slice_luma = 0;
    std::uint8_t sps_max_mtt_hierarchy_depth_intra_slice_luma = 0;
    std::uint8_t sps_log2_diff_max_bt_min_qt_intra_slice_luma = 0;
    std::uint8_t sps_log2_diff_max_tt_min_qt_intra_slice_luma = 0;
    std::uint8_t sps_qtbtt_dual_tree_intra_flag = 0;
    std::uint8_t sps_log2_diff_min_qt_min_cb_intra_slice_chroma = 0;
    std::uint8_t sps_max_mtt_hierarchy_depth_intra_slice_chroma = 0;
    std::uint8_t sps_log2_diff_max_bt_min_qt_intra_slice_chroma = 0;
    std::uint8_t sps_log2_diff_max_tt_min_qt_intra_slice_chroma = 0;
    std::uint8_t sps_log2_diff_min_qt_min_cb_inter_slice = 0;
    std::uint8_t sps_max_mtt_hierarchy_depth_inter_slice = 0;
    std::uint8_t sps_log2_diff_max_bt_min_qt_inter_slice = 0;
    std::uint8_t sps_log2_diff_max_tt_min_qt_inter_slice = 0;

    // Transforms.
    std::uint8_t sps_max_luma_transform_size_64_flag = 0;
    std::uint8_t sps_transform_skip_enabled_flag = 0;
    std::uint8_t sps_log2_transform_skip_max_size_minus2 = 0;
    std::uint8_t sps_bdpcm_enabled_flag = 0;
    std::uint8_t sps_mts_enabled_flag = 0;
    std::uint8_t sps_explicit_mts_intra_enabled_flag = 0;
    std::uint8_t sps_explicit_mts_inter_enabled_flag = 0;
    std::uint8_t sps_lfnst_enabled_flag = 0;

    // Chroma QP mapping, one entry per table.
    std::uint8_t sps_joint_cbcr_enabled_flag = 0;
    std::uint8_t sps_same_qp_table_for_chroma_flag = 0;
    std::vector<std::int32_t> sps_qp_table_start_minus26;
    std::vector<std::uint8_t> sps_num_points_in_qp_table_minus1;
    std::uint32_t sps_delta_qp_in_val_minus1[kMaxQpTables][kMaxQpTablePoints] = {};
    std::uint32_t sps_delta_qp_diff_val[kMaxQpTables][kMaxQpTablePoints] = {};

    std::uint8_t sps_sao_enabled_flag = 0;
    std::uint8_t sps_alf_enabled_flag = 0;
    std::uint8_t sps_ccalf_enabled_flag = 0;
    std::uint8_t sps_lmcs_enabled_flag = 0;
    std::uint8_t sps_weighted_pred_flag = 0;
    std::uint8_t sps_weighted_bipred_flag = 0;
    std::uint8_t sps_long_term_ref_pics_flag = 0;
    std::uint8_t sps_inter_layer_prediction_enabled_flag = 0;
    std::uint8_t sps_idr_rpl_present_flag = 0;
    std::uint8_t sps_rpl1_same_as_rpl0_flag = 0;
    std::uint8_t sps_num_ref_pic_lists[2] = {};
    // Entry rplsIdx of list listIdx is ref_pic_list_struct( listIdx, rplsIdx ).
    std::vector<RefPicListStruct> ref_pic_list_struct[2];

    // Inter and intra tools.
    std::uint8_t sps_ref_wraparound_enabled_flag = 0;
    std::uint8_t sps_temporal_mvp_enabled_flag = 0;
    std::uint8_t sps_sbtmvp_enabled_flag = 0;
    std::uint8_t sps_amvr_enabled_flag = 0;
    std::uint8_t sps_bdof_enabled_flag = 0;
    std::uint8_t sps_bdof_control_present_in_ph_flag = 0;
    std::uint8_t sps_smvd_enabled_flag = 0;
    std::uint8_t sps_dmvr_enabled_flag = 0;
    std::uint8_t sps_dmvr_control_present_in_ph_flag = 0;
    std::uint8_t sps_mmvd_enabled_flag = 0;
    std::uint8_t sps_mmvd_fullpel_only_enabled_flag = 0;
    std::uint8_t sps_six_minus_max_num_merge_cand = 0;
    std::uint8_t sps_sbt_enabled_flag = 0;
    std::uint8_t sps_affine_enabled_flag = 0;
    std::uint8_t sps_five_minus_max_num_subblock_merge_cand = 0;
    std::uint8_t sps_6param_affine_enabled_flag = 0;
    std::uint8_t sps_affine_amvr_enabled_flag = 0;
    std::uint8_t sps_affine_prof_enabled_flag = 0;
    std::uint8_t sps_prof_control_present_in_ph_flag = 0;
    std::uint8_t sps_bcw_enabled_flag = 0;
    std::uint8_t sps_ciip_enabled_flag = 0;
    std::uint8_t sps_gpm_enabled_flag = 0;
    std::uint8_t sps_max_num_merge_cand_minus_max_num_gpm_cand = 0;
    std::uint8_t sps_log2_parallel_merge_level_minus2 = 0;
    std::uint8_t sps_isp_enabled_flag = 0;
    std::uint8_t sps_mrl_enabled_flag = 0;
    std::uint8_t sps_mip_enabled_flag = 0;
    std::uint8_t sps_cclm_enabled_flag = 0;
    std::uint8_t sps_chroma_horizontal_collocated_flag = 0;
    std::uint8_t sps_chroma_vertical_collocated_flag = 0;
    std::uint8_t sps_palette_enabled_flag = 0;
    std::uint8_t sps_act_enabled_flag = 0;
    std::uint8_t sps_min_qp_prime_ts = 0;
    std::uint8_t sps_ibc_enabled_flag = 0;
    std::uint8_t sps_six_minus_max_num_ibc_merge_cand = 0;

    // Luma-adaptive deblocking.
    std::uint8_t sps_ladf_enabled_flag = 0;
    std::uint8_t sps_num_ladf_intervals_minus2 = 0;
    std::int8_t sps_ladf_lowest_interval_qp_offset = 0;
    std::vector<std::int8_t> sps_ladf_qp_offset;
    std::vector<std::uint16_t> sps_ladf_delta_threshold_minus1;

    std::uint8_t sps_explicit_scaling_list_enabled_flag = 0;
    std::uint8_t sps_scaling_matrix_for_lfnst_disabled_flag = 0;
    std::uint8_t sps_scaling_matrix_for_alternative_colour_space_disabled_flag = 0;
    std::uint8_t sps_scaling_matrix_designated_colour_space_flag = 0;
    std::uint8_t sps_dep_quant_enabled_flag = 0;
    std::uint8_t sps_sign_data_hiding_enabled_flag = 0;

    // Virtual boundaries.
    std::uint8_t sps_virtual_boundaries_enabled_flag = 0;
    std::uint8_t sps_virtual_boundaries_present_flag = 0;
    std::uint8_t sps_num_ver_virtual_boundaries = 0;
    std::vector<std::uint16_t> sps_virtual_boundary_pos_x_minus1;
    std::uint8_t sps_num_hor_virtual_boundaries = 0;
    std::vector<std::uint16_t> sps_virtual_boundary_pos_y_minus1;

    // Timing.
    std::uint8_t sps_timing_hrd_params_present_flag = 0;
    GeneralTimingHrdParameters general_timing_hrd_parameters;
    OlsTimingHrdParameters ols_timing_hrd_parameters;
    std::uint8_t sps_sublayer_cpb_params_present_flag = 0;

    std::uint8_t sps_field_seq_flag = 0;
    std::uint8_t sps_vui_parameters_present_flag = 0;
    std::uint16_t sps_vui_payload_size_minus1 = 0;

    // VUI. The colour and chroma location values are the ones of a stream
    // without VUI until a VUI says otherwise.
    std::uint8_t vui_progressive_source_flag = 0;
    std::uint8_t vui_interlaced_source_flag = 0;
    std::uint8_t vui_non_packed_constraint_flag = 0;
    std::uint8_t vui_non_projected_constraint_flag = 0;
    std::uint8_t vui_aspect_ratio_info_present_flag = 0;
    std::uint8_t vui_aspect_ratio_constant_flag = 0;
    std::uint8_t vui_aspect_ratio_idc = 0;
    std::uint16_t vui_sar_width = 0;
    std::uint16_t vui_sar_height = 0;
    std::uint8_t vui_overscan_info_present_flag = 0;
    std::uint8_t vui_overscan_appropriate_flag = 0;
    std::uint8_t vui_colour_description_present_flag = 0;
    std::uint8_t vui_colour_primaries = 2;
    std::uint8_t vui_transfer_characteristics = 2;
    std::uint8_t vui_matrix_coeffs = 2;
    std::uint8_t vui_full_range_flag = 0;
    std::uint8_t vui_chroma_loc_info_present_flag = 0;
    std::uint32_t vui_chroma_sample_loc_type_frame = 6;
    std::uint32_t vui_chroma_sample_loc_type_top_field = 6;
    std::uint32_t vui_chroma_sample_loc_type_bottom_field = 6;

    // Extensions.
    std::uint8_t sps_extension_flag = 0;
    std::uint8_t sps_range_extension_flag = 0;
    std::uint8_t sps_extension_7bits = 0;
    std::uint8_t sps_extended_precision_flag = 0;
    std::uint8_t sps_ts_residual_coding_rice_present_in_sh_flag = 0;
    std::uint8_t sps_rrc_rice_extension_flag = 0;
    std::uint8_t sps_persistent_rice_adaptation_enabled_flag = 0;
    std::uint8_t sps_reverse_last_sig_coeff_enabled_flag = 0;

private:
    // The RBSP up to the range extension; false for a set that fails a
    // consistency test. Throws the reader's exceptions.
    bool ParseRbsp(SPL::ThrowingBitstreamReader& reader);
    bool ParseSubpicInfo(SPL::ThrowingBitstreamReader& reader);
    bool ParseVuiPayload(SPL::ThrowingBitstreamReader& reader);
    void SetVuiDefaults();
    void ClearLists();
};

}  // namespace SPL_VVC
