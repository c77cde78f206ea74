#pragma once

#include <cstdint>
#include <map>

#include "spl/vvc/vvc_nal.h"
#include "spl/vvc/vvc_pps.h"
#include "spl/vvc/vvc_ref_pic_lists.h"
#include "spl/vvc/vvc_sps.h"

namespace SPL_VVC {

// Parameter sets by id (the 8-bit id as a 16-bit key), as the consumer
// keeps them.
using SpsStore = std::map<std::uint16_t, VVCHdrSPS>;
using PpsStore = std::map<std::uint16_t, VVCHdrPPS>;

// picture_header_structure(), from a picture header NAL unit or a slice
// header, with a resolved copy of its PPS (without the partition layout).
// A parse does not clear the record first: an absent element keeps the
// value it had, unless the syntax states one.
struct PictureHeader {
    // Throws Underflow when the data end and CorruptedData for a refused
    // value, a missing parameter set or a PPS that does not fit its SPS.
    bool Parse(SPL::ThrowingBitstreamReader& reader, const SpsStore& spsStore, const PpsStore& ppsStore);

    std::uint8_t ph_gdr_or_irap_pic_flag = 0;
    std::uint8_t ph_non_ref_pic_flag = 0;
    std::uint8_t ph_gdr_pic_flag = 0;
    std::uint8_t ph_inter_slice_allowed_flag = 0;
    std::uint8_t ph_intra_slice_allowed_flag = 0;
    std::uint8_t ph_pic_parameter_set_id = 0;
    std::uint16_t ph_pic_order_cnt_lsb = 0;
    std::uint32_t ph_recovery_poc_cnt = 0;
    std::uint8_t ph_poc_msb_cycle_present_flag = 0;
    std::uint32_t ph_poc_msb_cycle_val = 0;
    std::uint8_t ph_alf_enabled_flag = 0;
    std::uint8_t ph_num_alf_aps_ids_luma = 0;
    std::uint8_t ph_alf_aps_id_luma[7] = {};
    std::uint8_t ph_alf_cb_enabled_flag = 0;
    std::uint8_t ph_alf_cr_enabled_flag = 0;
    std::uint8_t ph_alf_aps_id_chroma = 0;
    std::uint8_t ph_alf_cc_cb_enabled_flag = 0;
    std::uint8_t ph_alf_cc_cb_aps_id = 0;
    std::uint8_t ph_alf_cc_cr_enabled_flag = 0;
    std::uint8_t ph_alf_cc_cr_aps_id = 0;
    std::uint8_t ph_lmcs_enabled_flag = 0;
    std::uint8_t ph_lmcs_aps_id = 0;
    std::uint8_t ph_chroma_residual_scale_flag = 0;
    std::uint8_t ph_explicit_scaling_list_enabled_flag = 0;
    std::uint8_t ph_scaling_list_aps_id = 0;
    std::uint8_t ph_virtual_boundaries_present_flag = 0;
    std::uint8_t ph_num_ver_virtual_boundaries = 0;
    std::uint32_t ph_virtual_boundary_pos_x_minus1[3] = {};
    std::uint8_t ph_num_hor_virtual_boundaries = 0;
    std::uint32_t ph_virtual_boundary_pos_y_minus1[3] = {};
    std::uint8_t ph_pic_output_flag = 0;
    RefPicLists ref_pic_lists;
    std::uint8_t ph_partition_constraints_override_flag = 0;
    std::uint8_t ph_log2_diff_min_qt_min_cb_intra_slice_luma = 0;
    std::uint8_t ph_max_mtt_hierarchy_depth_intra_slice_luma = 0;
    std::uint8_t ph_log2_diff_max_bt_min_qt_intra_slice_luma = 0;
    std::uint8_t ph_log2_diff_max_tt_min_qt_intra_slice_luma = 0;
    std::uint8_t ph_log2_diff_min_qt_min_cb_intra_slice_chroma = 0;
    std::uint8_t ph_max_mtt_hierarchy_depth_intra_slice_chroma = 0;
    std::uint8_t ph_log2_diff_max_bt_min_qt_intra_slice_chroma = 0;
    std::uint8_t ph_log2_diff_max_tt_min_qt_intra_slice_chroma = 0;
    std::uint8_t ph_cu_qp_delta_subdiv_intra_slice = 0;
    std::uint8_t ph_cu_chroma_qp_offset_subdiv_intra_slice = 0;
    std::uint8_t ph_log2_diff_min_qt_min_cb_inter_slice = 0;
    std::uint8_t ph_max_mtt_hierarchy_depth_inter_slice = 0;
    std::uint8_t ph_log2_diff_max_bt_min_qt_inter_slice = 0;
    std::uint8_t ph_log2_diff_max_tt_min_qt_inter_slice = 0;
    std::uint8_t ph_cu_qp_delta_subdiv_inter_slice = 0;
    std::uint8_t ph_cu_chroma_qp_offset_subdiv_inter_slice = 0;
    std::uint8_t ph_temporal_mvp_enabled_flag = 0;
    std::uint8_t ph_collocated_from_l0_flag = 0;
    std::uint8_t ph_collocated_ref_idx = 0;
    std::uint8_t ph_mmvd_fullpel_only_flag = 0;
    std::uint8_t ph_mvd_l1_zero_flag = 0;
    std::uint8_t ph_bdof_disabled_flag = 0;
    std::uint8_t ph_dmvr_disabled_flag = 0;
    std::uint8_t ph_prof_disabled_flag = 0;
    PredWeightTable pred_weight_table;
    std::int8_t ph_qp_delta = 0;
    std::uint8_t ph_joint_cbcr_sign_flag = 0;
    std::uint8_t ph_sao_luma_enabled_flag = 0;
    std::uint8_t ph_sao_chroma_enabled_flag = 0;
    std::uint8_t ph_deblocking_params_present_flag = 0;
    std::uint8_t ph_deblocking_filter_disabled_flag = 0;
    std::int8_t ph_luma_beta_offset_div2 = 0;
    std::int8_t ph_luma_tc_offset_div2 = 0;
    std::int8_t ph_cb_beta_offset_div2 = 0;
    std::int8_t ph_cb_tc_offset_div2 = 0;
    std::int8_t ph_cr_beta_offset_div2 = 0;
    std::int8_t ph_cr_tc_offset_div2 = 0;
    std::uint16_t ph_extension_length = 0;
    VVCHdrPPS pps;  // resolved against its SPS

private:
    void ParseBody(SPL::ThrowingBitstreamReader& reader, const VVCHdrSPS& sps);
};

// Picture header NAL unit, type 19.
class VVCHdrPicture : public VVCHdrNU, public PictureHeader {
public:
    // The unit at data, start code first, against the two stores.
    bool ParseBytes(const std::uint8_t* data, std::uint32_t length, const SpsStore& spsStore,
                    const PpsStore& ppsStore);
    using VVCHdrNU::ParseBytes;
};

}  // namespace SPL_VVC
