/*
 * Describes the fixed-length part of the VVC general constraints syntax as data, so that a parser
 * can walk it in a loop instead of naming each element in code. The first table pairs a
 * destination member with a bit width, and its order is the read order. Its widths add up to 79
 * bits: 71 for the constraints and 8 for the closing count. That count must be stored before the
 * second table is considered, since it decides whether those flags are present. The second table
 * needs no widths because its entries are single-bit flags.
 */
#pragma once

#include <cstdint>

#include "spl/vvc/vvc_ptl.h"

namespace SPL_VVC {

// One fixed-length element of general_constraints_info().
struct GciField {
    // A pointer to member names a field without naming an object, so one constexpr table serves
    // every GeneralConstraintsInfo; a reader applies it as info.*field.member. The type admits
    // only std::uint8_t data members, which is enough because the widest element has 8 bits. For
    // example, the fourth entry has a width of 4: the bits 0110 store 6 in
    // gci_sixteen_minus_max_bitdepth_constraint_idc, which limits the bit depth to 16 - 6 = 10. A
    // member of another type would not compile here.
    std::uint8_t GeneralConstraintsInfo::*member;
    std::uint8_t bits;
};

// The elements between gci_present_flag and the additional bits, in stream
// order, ending with gci_num_additional_bits.
inline constexpr GciField kGciFields[] = {
    {&GeneralConstraintsInfo::gci_intra_only_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_all_layers_independent_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_one_au_only_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_sixteen_minus_max_bitdepth_constraint_idc, 4},
    {&GeneralConstraintsInfo::gci_three_minus_max_chroma_format_constraint_idc, 2},
    {&GeneralConstraintsInfo::gci_no_mixed_nalu_types_in_pic_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_trail_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_stsa_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_rasl_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_radl_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_idr_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_cra_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_gdr_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_aps_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_idr_rpl_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_one_tile_per_pic_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_pic_header_in_slice_header_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_one_slice_per_pic_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_rectangular_slice_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_one_slice_per_subpic_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_subpic_info_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_three_minus_max_log2_ctu_size_constraint_idc, 2},
    {&GeneralConstraintsInfo::gci_no_partition_constraints_override_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_mtt_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_qtbtt_dual_tree_intra_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_palette_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_ibc_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_isp_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_mrl_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_mip_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_cclm_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_ref_pic_resampling_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_res_change_in_clvs_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_weighted_prediction_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_ref_wraparound_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_temporal_mvp_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_sbtmvp_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_amvr_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_bdof_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_smvd_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_dmvr_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_mmvd_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_affine_motion_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_prof_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_bcw_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_ciip_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_gpm_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_luma_transform_size_64_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_transform_skip_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_bdpcm_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_mts_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_lfnst_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_joint_cbcr_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_sbt_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_act_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_explicit_scaling_list_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_dep_quant_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_sign_data_hiding_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_cu_qp_delta_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_chroma_qp_offset_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_sao_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_alf_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_ccalf_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_lmcs_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_ladf_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_no_virtual_boundaries_constraint_flag, 1},
    {&GeneralConstraintsInfo::gci_num_additional_bits, 8},
};

// The additional flags, read when gci_num_additional_bits is above 5.
inline constexpr std::uint8_t GeneralConstraintsInfo::*kGciAdditionalFlags[] = {
    &GeneralConstraintsInfo::gci_all_rap_pictures_constraint_flag,
    &GeneralConstraintsInfo::gci_no_extended_precision_processing_constraint_flag,
    &GeneralConstraintsInfo::gci_no_ts_residual_coding_rice_constraint_flag,
    &GeneralConstraintsInfo::gci_no_rrc_rice_extension_constraint_flag,
    &GeneralConstraintsInfo::gci_no_persistent_rice_adaptation_constraint_flag,
    &GeneralConstraintsInfo::gci_no_reverse_last_sig_coeff_constraint_flag,
};

// Evaluated at compile time, this stops the build when an entry of kGciFields is dropped or
// doubled. It checks the count alone: order and widths have to be compared with the syntax by
// hand, and kGciAdditionalFlags is not covered. Order matters because an element's position is the
// sum of the widths before it. The first five entries take 1 + 1 + 1 + 4 + 2 = 9 bits, so
// gci_no_mixed_nalu_types_in_pic_constraint_flag is the tenth bit; a wrong width earlier would
// shift it and everything after it.
static_assert(sizeof(kGciFields) / sizeof(kGciFields[0]) == 67, "67 elements between the present flag and the additional flags");

}  // namespace SPL_VVC
