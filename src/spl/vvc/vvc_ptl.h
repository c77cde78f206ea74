/*
 * Holds the profile, tier and level syntax of a VVC stream as plain records and declares the two
 * functions that fill them from a throwing bitstream reader. A ProfileTierLevel embeds one
 * GeneralConstraintsInfo, so copying the outer record copies the constraints and its three lists
 * with it. The records check nothing themselves: a member holds what was last stored in it, or 0
 * in a fresh record. Before a used record is parsed into again, ClearLists has to run, because the
 * lists are expected empty.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "spl/framework/throwing_bitstream_reader.h"

namespace SPL_VVC {

// general_constraints_info(): one byte per syntax element, in stream order.
// The reserved and alignment bits are not kept.
struct GeneralConstraintsInfo {
    // Tells "no constraints sent" apart from "all constraints sent as 0". In a fresh record both
    // leave the later members at 0, so test this flag before reading a meaning into them.
    std::uint8_t gci_present_flag = 0;
    // general
    std::uint8_t gci_intra_only_constraint_flag = 0;
    std::uint8_t gci_all_layers_independent_constraint_flag = 0;
    std::uint8_t gci_one_au_only_constraint_flag = 0;
    // picture format
    std::uint8_t gci_sixteen_minus_max_bitdepth_constraint_idc = 0;
    // Both idc values in this group count down from a maximum, so a larger number is a tighter
    // limit and 0 limits nothing. A 2 here caps the chroma format at 3 - 2 = 1, which is 4:2:0; a
    // 6 in the bit depth member gives 16 - 6 = 10 bits.
    std::uint8_t gci_three_minus_max_chroma_format_constraint_idc = 0;
    // NAL unit types
    std::uint8_t gci_no_mixed_nalu_types_in_pic_constraint_flag = 0;
    // In the gci_no_ members a 1 rules the feature out. A 0 makes no promise either way; it does
    // not say that the stream uses the feature.
    std::uint8_t gci_no_trail_constraint_flag = 0;
    std::uint8_t gci_no_stsa_constraint_flag = 0;
    std::uint8_t gci_no_rasl_constraint_flag = 0;
    std::uint8_t gci_no_radl_constraint_flag = 0;
    std::uint8_t gci_no_idr_constraint_flag = 0;
    std::uint8_t gci_no_cra_constraint_flag = 0;
    std::uint8_t gci_no_gdr_constraint_flag = 0;
    std::uint8_t gci_no_aps_constraint_flag = 0;
    std::uint8_t gci_no_idr_rpl_constraint_flag = 0;
    // tiles, slices, sub-pictures
    std::uint8_t gci_one_tile_per_pic_constraint_flag = 0;
    std::uint8_t gci_pic_header_in_slice_header_constraint_flag = 0;
    std::uint8_t gci_one_slice_per_pic_constraint_flag = 0;
    std::uint8_t gci_no_rectangular_slice_constraint_flag = 0;
    std::uint8_t gci_one_slice_per_subpic_constraint_flag = 0;
    std::uint8_t gci_no_subpic_info_constraint_flag = 0;
    // CTU and block partitioning
    std::uint8_t gci_three_minus_max_log2_ctu_size_constraint_idc = 0;
    std::uint8_t gci_no_partition_constraints_override_constraint_flag = 0;
    std::uint8_t gci_no_mtt_constraint_flag = 0;
    std::uint8_t gci_no_qtbtt_dual_tree_intra_constraint_flag = 0;
    // intra
    std::uint8_t gci_no_palette_constraint_flag = 0;
    std::uint8_t gci_no_ibc_constraint_flag = 0;
    std::uint8_t gci_no_isp_constraint_flag = 0;
    std::uint8_t gci_no_mrl_constraint_flag = 0;
    std::uint8_t gci_no_mip_constraint_flag = 0;
    std::uint8_t gci_no_cclm_constraint_flag = 0;
    // inter
    std::uint8_t gci_no_ref_pic_resampling_constraint_flag = 0;
    std::uint8_t gci_no_res_change_in_clvs_constraint_flag = 0;
    std::uint8_t gci_no_weighted_prediction_constraint_flag = 0;
    std::uint8_t gci_no_ref_wraparound_constraint_flag = 0;
    std::uint8_t gci_no_temporal_mvp_constraint_flag = 0;
    std::uint8_t gci_no_sbtmvp_constraint_flag = 0;
    std::uint8_t gci_no_amvr_constraint_flag = 0;
    std::uint8_t gci_no_bdof_constraint_flag = 0;
    std::uint8_t gci_no_smvd_constraint_flag = 0;
    std::uint8_t gci_no_dmvr_constraint_flag = 0;
    std::uint8_t gci_no_mmvd_constraint_flag = 0;
    std::uint8_t gci_no_affine_motion_constraint_flag = 0;
    std::uint8_t gci_no_prof_constraint_flag = 0;
    std::uint8_t gci_no_bcw_constraint_flag = 0;
    std::uint8_t gci_no_ciip_constraint_flag = 0;
    std::uint8_t gci_no_gpm_constraint_flag = 0;
    // transform, quantisation, residual coding
    std::uint8_t gci_no_luma_transform_size_64_constraint_flag = 0;
    std::uint8_t gci_no_transform_skip_constraint_flag = 0;
    std::uint8_t gci_no_bdpcm_constraint_flag = 0;
    std::uint8_t gci_no_mts_constraint_flag = 0;
    std::uint8_t gci_no_lfnst_constraint_flag = 0;
    std::uint8_t gci_no_joint_cbcr_constraint_flag = 0;
    std::uint8_t gci_no_sbt_constraint_flag = 0;
    std::uint8_t gci_no_act_constraint_flag = 0;
    std::uint8_t gci_no_explicit_scaling_list_constraint_flag = 0;
    std::uint8_t gci_no_dep_quant_constraint_flag = 0;
    std::uint8_t gci_no_sign_data_hiding_constraint_flag = 0;
    std::uint8_t gci_no_cu_qp_delta_constraint_flag = 0;
    std::uint8_t gci_no_chroma_qp_offset_constraint_flag = 0;
    // loop filters
    std::uint8_t gci_no_sao_constraint_flag = 0;
    std::uint8_t gci_no_alf_constraint_flag = 0;
    std::uint8_t gci_no_ccalf_constraint_flag = 0;
    std::uint8_t gci_no_lmcs_constraint_flag = 0;
    std::uint8_t gci_no_ladf_constraint_flag = 0;
    std::uint8_t gci_no_virtual_boundaries_constraint_flag = 0;
    // Counts the extra bits coded after the fixed flags. The six members below belong to that
    // extension, so with a count of 0 they have no coded value and a fresh record shows them as 0.
    std::uint8_t gci_num_additional_bits = 0;
    // the additional bits this library knows
    std::uint8_t gci_all_rap_pictures_constraint_flag = 0;
    std::uint8_t gci_no_extended_precision_processing_constraint_flag = 0;
    std::uint8_t gci_no_ts_residual_coding_rice_constraint_flag = 0;
    std::uint8_t gci_no_rrc_rice_extension_constraint_flag = 0;
    std::uint8_t gci_no_persistent_rice_adaptation_constraint_flag = 0;
    std::uint8_t gci_no_reverse_last_sig_coeff_constraint_flag = 0;
};

// profile_tier_level( profileTierPresentFlag, MaxNumSubLayersMinus1 ).
struct ProfileTierLevel {
    // Tied to profileTierPresentFlag, like the tier, the constraints and the sub-profiles: a parse
    // without it leaves the earlier values, so a reused record still shows the previous profile.
    std::uint8_t general_profile_idc = 0;
    // 0 is the Main tier, 1 the High tier.
    std::uint8_t general_tier_flag = 0;
    // Sixteen times the major level number plus three times the minor one: level 4.1 is 4 * 16 + 1
    // * 3 = 67. Levels can therefore be compared as plain numbers.
    std::uint8_t general_level_idc = 0;
    std::uint8_t ptl_frame_only_constraint_flag = 0;
    std::uint8_t ptl_multilayer_enabled_flag = 0;
    // Read together with sublayer_level_idc: a level of 0 whose flag is 0 means "not coded", and
    // code that needs an effective level has to derive it.
    std::vector<std::uint8_t> ptl_sublayer_level_present_flag;  // by sub-layer
    std::vector<std::uint8_t> sublayer_level_idc;               // by sub-layer
    std::uint8_t ptl_num_sub_profiles = 0;
    // Indexed by sub-profile, not by sub-layer like the two lists above.
    std::vector<std::uint32_t> general_sub_profile_idc;
    GeneralConstraintsInfo general_constraints_info;

    // Empties the three lists before a parse.
    void ClearLists()
    {
        // Only the lists are emptied. The scalar members and general_constraints_info keep their
        // values, so this is no full reset; assign a fresh ProfileTierLevel for that.
        ptl_sublayer_level_present_flag.clear();
        sublayer_level_idc.clear();
        general_sub_profile_idc.clear();
    }
};

// Both throw the reader's exceptions (Underflow when the data end) and catch
// nothing; fields read before the exception keep their new values.
void ParseGeneralConstraintsInfo(SPL::ThrowingBitstreamReader& reader, GeneralConstraintsInfo& gci);
// The record's lists are expected empty. Without profileTierPresentFlag the
// profile, tier, constraints and sub-profiles are neither read nor written.
// Absent sub-layer levels stay 0; they are not inferred.
void ParseProfileTierLevel(ProfileTierLevel& ptl, SPL::ThrowingBitstreamReader& reader,
                           bool profileTierPresentFlag, std::uint8_t maxNumSubLayersMinus1);

}  // namespace SPL_VVC
