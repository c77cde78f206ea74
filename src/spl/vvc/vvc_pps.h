#pragma once

#include <cstdint>
#include <vector>

#include "spl/vvc/vvc_nal.h"
#include "spl/vvc/vvc_partition_layout.h"

namespace SPL_VVC {

class VVCHdrSPS;

// Picture parameter set, NAL unit type 16: pic_parameter_set_rbsp() with its
// own range limits and the inferences that need no SPS. Every parse starts
// from the constructed state (unlike the SPS and VPS, a reused PPS keeps
// nothing of the previous unit). The layout is filled only on the resolved
// copies that ResolvePPS makes.
class VVCHdrPPS : public VVCHdrNU {
public:
    static constexpr unsigned kMaxChromaQpOffsetList = 6;

    VVCHdrPPS() = default;
    VVCHdrPPS(const VVCHdrPPS&) = default;
    VVCHdrPPS& operator=(const VVCHdrPPS&) = default;
    ~VVCHdrPPS() override = default;

    bool ParseBytes(const std::uint8_t* data, std::uint32_t length) override;
    bool Parse(SPL::BitstreamReader& reader) override;

    // True when the PPS fits its SPS; changes nothing.
    static bool CheckAgainstSPS(const VVCHdrPPS& pps, const VVCHdrSPS& sps);

    std::uint8_t pps_pic_parameter_set_id = 0;
    std::uint8_t pps_seq_parameter_set_id = 0;
    std::uint8_t pps_mixed_nalu_types_in_pic_flag = 0;
    std::uint32_t pps_pic_width_in_luma_samples = 0;
    std::uint32_t pps_pic_height_in_luma_samples = 0;
    std::uint8_t pps_conformance_window_flag = 0;
    std::uint32_t pps_conf_win_left_offset = 0;
    std::uint32_t pps_conf_win_right_offset = 0;
    std::uint32_t pps_conf_win_top_offset = 0;
    std::uint32_t pps_conf_win_bottom_offset = 0;
    std::uint8_t pps_scaling_window_explicit_signalling_flag = 0;
    std::int32_t pps_scaling_win_left_offset = 0;
    std::int32_t pps_scaling_win_right_offset = 0;
    std::int32_t pps_scaling_win_top_offset = 0;
    std::int32_t pps_scaling_win_bottom_offset = 0;
    std::uint8_t pps_output_flag_present_flag = 0;
    std::uint8_t pps_no_pic_partition_flag = 0;
    std::uint8_t pps_subpic_id_mapping_present_flag = 0;
    std::uint32_t pps_num_subpics_minus1 = 0;
    std::uint8_t pps_subpic_id_len_minus1 = 0;
    std::vector<std::uint16_t> pps_subpic_id;
    std::uint8_t pps_log2_ctu_size_minus5 = 0;
    std::uint32_t pps_num_exp_tile_columns_minus1 = 0;
    std::uint32_t pps_num_exp_tile_rows_minus1 = 0;
    std::vector<std::uint32_t> pps_tile_column_width_minus1;
    std::vector<std::uint32_t> pps_tile_row_height_minus1;
    std::uint8_t pps_loop_filter_across_tiles_enabled_flag = 0;
    std::uint8_t pps_rect_slice_flag = 0;
    // 1 for raster-scan slices too: the layout then treats the picture as
    // one slice.
    std::uint8_t pps_single_slice_per_subpic_flag = 0;
    std::uint32_t pps_num_slices_in_pic_minus1 = 0;
    std::uint8_t pps_tile_idx_delta_present_flag = 0;
    // By slice index.
    std::vector<std::uint32_t> pps_slice_width_in_tiles_minus1;
    std::vector<std::uint32_t> pps_slice_height_in_tiles_minus1;
    std::vector<std::uint32_t> pps_num_exp_slices_in_tile;
    std::vector<std::vector<std::uint32_t>> pps_exp_slice_height_in_ctus_minus1;
    std::vector<std::int32_t> pps_tile_idx_delta_val;
    std::uint8_t pps_loop_filter_across_slices_enabled_flag = 0;
    std::uint8_t pps_cabac_init_present_flag = 0;
    std::uint8_t pps_num_ref_idx_default_active_minus1[2] = {};
    std::uint8_t pps_rpl1_idx_present_flag = 0;
    std::uint8_t pps_weighted_pred_flag = 0;
    std::uint8_t pps_weighted_bipred_flag = 0;
    std::uint8_t pps_ref_wraparound_enabled_flag = 0;
    std::uint32_t pps_pic_width_minus_wraparound_offset = 0;
    std::int32_t pps_init_qp_minus26 = 0;
    std::uint8_t pps_cu_qp_delta_enabled_flag = 0;
    std::uint8_t pps_chroma_tool_offsets_present_flag = 0;
    std::int32_t pps_cb_qp_offset = 0;
    std::int32_t pps_cr_qp_offset = 0;
    std::uint8_t pps_joint_cbcr_qp_offset_present_flag = 0;
    std::int32_t pps_joint_cbcr_qp_offset_value = 0;
    std::uint8_t pps_slice_chroma_qp_offsets_present_flag = 0;
    std::uint8_t pps_cu_chroma_qp_offset_list_enabled_flag = 0;
    std::uint8_t pps_chroma_qp_offset_list_len_minus1 = 0;
    std::int32_t pps_cb_qp_offset_list[kMaxChromaQpOffsetList] = {};
    std::int32_t pps_cr_qp_offset_list[kMaxChromaQpOffsetList] = {};
    std::int32_t pps_joint_cbcr_qp_offset_list[kMaxChromaQpOffsetList] = {};
    std::uint8_t pps_deblocking_filter_control_present_flag = 0;
    std::uint8_t pps_deblocking_filter_override_enabled_flag = 0;
    std::uint8_t pps_deblocking_filter_disabled_flag = 0;
    std::uint8_t pps_dbf_info_in_ph_flag = 0;
    std::int32_t pps_luma_beta_offset_div2 = 0;
    std::int32_t pps_luma_tc_offset_div2 = 0;
    std::int32_t pps_cb_beta_offset_div2 = 0;
    std::int32_t pps_cb_tc_offset_div2 = 0;
    std::int32_t pps_cr_beta_offset_div2 = 0;
    std::int32_t pps_cr_tc_offset_div2 = 0;
    std::uint8_t pps_rpl_info_in_ph_flag = 0;
    std::uint8_t pps_sao_info_in_ph_flag = 0;
    std::uint8_t pps_alf_info_in_ph_flag = 0;
    std::uint8_t pps_wp_info_in_ph_flag = 0;
    std::uint8_t pps_qp_delta_info_in_ph_flag = 0;
    std::uint8_t pps_picture_header_extension_present_flag = 0;
    std::uint8_t pps_slice_header_extension_present_flag = 0;
    std::uint8_t pps_extension_flag = 0;

    PartitionLayout layout;

private:
    // False for the two consistency failures that need no exception.
    bool ParseRbsp(SPL::ThrowingBitstreamReader& reader);
    bool ParseSlices(SPL::ThrowingBitstreamReader& reader, std::uint32_t numTileColumns,
                     const std::vector<std::uint32_t>& rowHeights);
};

// Completes a copy of a stored PPS from its SPS into `result`: the
// conformance window, the sub-picture fields and the CTU size the PPS leaves
// to the SPS, and (unless skipLayout) the partition layout, from the cache
// when one is given. Throws CorruptedData (leaving `result` constructed
// empty) when the pair fails CheckAgainstSPS; std::out_of_range can leave
// the layout derivation. The stored PPS is not changed.
void ResolvePPS(const VVCHdrPPS& stored, VVCHdrPPS& result, const VVCHdrSPS& sps, bool skipLayout,
                PartitionLayoutCache* cache = nullptr);

}  // namespace SPL_VVC
