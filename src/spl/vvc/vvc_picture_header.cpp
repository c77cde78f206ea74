/*
 * Reads an H.266 picture header. ParseBytes takes only a picture header NAL unit and runs Parse,
 * which reads the first flags and the PPS id, finds the PPS and its SPS in the stores, resolves
 * the PPS into pps and lets ParseBody read the rest. The fields carry no markers, so the order of
 * reads and the condition on each one are fixed by the stream syntax; one read too many or too few
 * shifts everything after it. Bad data is reported through the reader's exceptions.
 */
#include "spl/vvc/vvc_picture_header.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace SPL_VVC {

namespace {

using Reader = SPL::ThrowingBitstreamReader;

std::int8_t ReadOffsetAtMost12(Reader& r)
{
    return static_cast<std::int8_t>(r.ReadSE(INT32_MIN, 12));
}

}  // namespace

bool PictureHeader::Parse(Reader& r, const SpsStore& spsStore, const PpsStore& ppsStore)
{
    ph_gdr_or_irap_pic_flag = r.ReadBit();
    ph_non_ref_pic_flag = r.ReadBit();
    ph_gdr_pic_flag = ph_gdr_or_irap_pic_flag ? r.ReadBit() : 0;
    ph_inter_slice_allowed_flag = r.ReadBit();
    // A flag that is not sent gets its inferred value: a picture that allows no inter slices must
    // allow intra ones, hence the 1.
    ph_intra_slice_allowed_flag = ph_inter_slice_allowed_flag ? r.ReadBit() : 1;
    ph_pic_parameter_set_id = static_cast<std::uint8_t>(ReadUEMax(r, 63));

    // The id can name a set that is not in the store. Without the PPS and its SPS the layout of
    // the remaining bits is unknown, so the header is rejected.
    const auto ppsIt = ppsStore.find(ph_pic_parameter_set_id);
    if (ppsIt == ppsStore.end())
        throw Reader::CorruptedData();
    const auto spsIt = spsStore.find(ppsIt->second.pps_seq_parameter_set_id);
    if (spsIt == spsStore.end())
        throw Reader::CorruptedData();
    ResolvePPS(ppsIt->second, pps, spsIt->second, true);
    // An index outside a list, caused by header values that do not fit the parameter sets, counts
    // as corrupted data too.
    try {
        ParseBody(r, spsIt->second);
    } catch (const std::out_of_range&) {
        throw Reader::CorruptedData();
    }
    // Field reads can all return normally and still leave the reader in an error state, so success
    // is reported only after this check.
    if (r.GetReader()->HasError())
        throw Reader::Underflow();
    return true;
}

void PictureHeader::ParseBody(Reader& r, const VVCHdrSPS& sps)
{
    const int ctbLog2 = static_cast<int>(sps.CtbLog2SizeY());
    const int minCbLog2 = static_cast<int>(sps.MinCbLog2SizeY());
    // Limits quadtree leaves and ternary splits to 64 samples even with larger CTBs: for
    // 128-sample CTBs ctbLog2 is 7 and c is 6. With 4-sample minimum coding blocks (log2 2), c -
    // minCbLog2 then allows differences from 0 to 4.
    const int c = std::min(6, ctbLog2);
    const int minQtIntraY = minCbLog2 + sps.sps_log2_diff_min_qt_min_cb_intra_slice_luma;
    const int minQtIntraC = minCbLog2 + sps.sps_log2_diff_min_qt_min_cb_intra_slice_chroma;
    const int minQtInterY = minCbLog2 + sps.sps_log2_diff_min_qt_min_cb_inter_slice;
    const int qpBdOffsetY = 6 * sps.sps_bitdepth_minus8;
    const bool chroma = sps.sps_chroma_format_idc != 0;
    auto ue = [&](int max) { return static_cast<std::uint8_t>(ReadUEMax(r, static_cast<std::uint32_t>(max))); };

    // The SPS sets the field width: a stored 4 means 8 bits, so values from 0 to 255.
    ph_pic_order_cnt_lsb = static_cast<std::uint16_t>(r.ReadBits(sps.sps_log2_max_pic_order_cnt_lsb_minus4 + 4u));
    if (ph_gdr_pic_flag)
        ph_recovery_poc_cnt = r.ReadUE();
    // The values of these bits are not kept, but they must be consumed, or every later field would
    // be read from the wrong position.
    for (std::uint8_t present : sps.sps_extra_ph_bit_present_flag)
        if (present)
            r.SkipBits(1);  // ph_extra_bit
    if (sps.sps_poc_msb_cycle_flag) {
        ph_poc_msb_cycle_present_flag = r.ReadBit();
        if (ph_poc_msb_cycle_present_flag)
            ph_poc_msb_cycle_val = r.ReadBits(sps.sps_poc_msb_cycle_len_minus1 + 1);
    }

    if (sps.sps_alf_enabled_flag && pps.pps_alf_info_in_ph_flag) {
        ph_alf_enabled_flag = r.ReadBit();
        if (ph_alf_enabled_flag) {
            ph_num_alf_aps_ids_luma = ReadU8(r, 3);
            for (unsigned i = 0; i < ph_num_alf_aps_ids_luma; ++i)
                ph_alf_aps_id_luma[i] = ReadU8(r, 3);
            ph_alf_cb_enabled_flag = chroma ? r.ReadBit() : 0;
            ph_alf_cr_enabled_flag = chroma ? r.ReadBit() : 0;
            if (ph_alf_cb_enabled_flag || ph_alf_cr_enabled_flag)
                ph_alf_aps_id_chroma = ReadU8(r, 3);
            if (sps.sps_ccalf_enabled_flag) {
                ph_alf_cc_cb_enabled_flag = r.ReadBit();
                if (ph_alf_cc_cb_enabled_flag)
                    ph_alf_cc_cb_aps_id = ReadU8(r, 3);
                ph_alf_cc_cr_enabled_flag = r.ReadBit();
                if (ph_alf_cc_cr_enabled_flag)
                    ph_alf_cc_cr_aps_id = ReadU8(r, 3);
            }
        }
    }
    if (sps.sps_lmcs_enabled_flag) {
        ph_lmcs_enabled_flag = r.ReadBit();
        if (ph_lmcs_enabled_flag) {
            ph_lmcs_aps_id = ReadU8(r, 2);
            if (chroma)
                ph_chroma_residual_scale_flag = r.ReadBit();
        }
    } else {
        ph_lmcs_enabled_flag = 0;
    }
    if (sps.sps_explicit_scaling_list_enabled_flag) {
        ph_explicit_scaling_list_enabled_flag = r.ReadBit();
        if (ph_explicit_scaling_list_enabled_flag)
            ph_scaling_list_aps_id = ReadU8(r, 3);
    } else {
        ph_explicit_scaling_list_enabled_flag = 0;
    }
    if (sps.sps_virtual_boundaries_enabled_flag && !sps.sps_virtual_boundaries_present_flag) {
        ph_virtual_boundaries_present_flag = r.ReadBit();
        if (ph_virtual_boundaries_present_flag) {
            ph_num_ver_virtual_boundaries = ue(3);
            for (unsigned i = 0; i < ph_num_ver_virtual_boundaries; ++i)
                ph_virtual_boundary_pos_x_minus1[i] = r.ReadUE();
            ph_num_hor_virtual_boundaries = ue(3);
            for (unsigned i = 0; i < ph_num_hor_virtual_boundaries; ++i)
                ph_virtual_boundary_pos_y_minus1[i] = r.ReadUE();
        }
    }
    if (pps.pps_output_flag_present_flag && !ph_non_ref_pic_flag)
        ph_pic_output_flag = r.ReadBit();
    // Has to come before the calls of entries below, which take their counts from these lists.
    if (pps.pps_rpl_info_in_ph_flag)
        ParseRefPicLists(ref_pic_lists, r, sps, pps);
    // The structures in use; their entry counts decide what follows.
    auto entries = [&](unsigned list) { return ref_pic_lists.InUse(list, sps).num_ref_entries; };

    ph_partition_constraints_override_flag = sps.sps_partition_constraints_override_enabled_flag ? r.ReadBit() : 0;
    if (ph_intra_slice_allowed_flag) {
        if (ph_partition_constraints_override_flag) {
            ph_log2_diff_min_qt_min_cb_intra_slice_luma = ue(c - minCbLog2);
            ph_max_mtt_hierarchy_depth_intra_slice_luma = ue(2 * (ctbLog2 - minCbLog2));
            if (ph_max_mtt_hierarchy_depth_intra_slice_luma != 0) {
                // With a dual tree, luma binary splits start at 64 samples at most, otherwise at
                // the CTB size. For 128-sample CTBs and a minimum luma quadtree leaf of 8 (log2
                // 3), the bound is 6 - 3 = 3 or 7 - 3 = 4.
                ph_log2_diff_max_bt_min_qt_intra_slice_luma =
                    ue((sps.sps_qtbtt_dual_tree_intra_flag ? c : ctbLog2) - minQtIntraY);
                ph_log2_diff_max_tt_min_qt_intra_slice_luma = ue(c - minQtIntraY);
            }
            if (sps.sps_qtbtt_dual_tree_intra_flag) {
                ph_log2_diff_min_qt_min_cb_intra_slice_chroma = ue(c - minCbLog2);
                ph_max_mtt_hierarchy_depth_intra_slice_chroma = ue(2 * (ctbLog2 - minCbLog2));
                if (ph_max_mtt_hierarchy_depth_intra_slice_chroma != 0) {
                    ph_log2_diff_max_bt_min_qt_intra_slice_chroma = ue(c - minQtIntraC);
                    ph_log2_diff_max_tt_min_qt_intra_slice_chroma = ue(c - minQtIntraC);
                }
            }
        } else {
            // The depth feeds the chroma QP offset bound below, so without an override it has to
            // be taken from the SPS.
            ph_max_mtt_hierarchy_depth_intra_slice_luma = sps.sps_max_mtt_hierarchy_depth_intra_slice_luma;
        }
        if (pps.pps_cu_qp_delta_enabled_flag)
            ph_cu_qp_delta_subdiv_intra_slice = static_cast<std::uint8_t>(r.ReadUE());
        if (pps.pps_cu_chroma_qp_offset_list_enabled_flag)
            ph_cu_chroma_qp_offset_subdiv_intra_slice =
                ue(2 * (ctbLog2 - minQtIntraY + ph_max_mtt_hierarchy_depth_intra_slice_luma));
    }
    if (ph_inter_slice_allowed_flag) {
        if (ph_partition_constraints_override_flag) {
            ph_log2_diff_min_qt_min_cb_inter_slice = ue(c - minCbLog2);
            ph_max_mtt_hierarchy_depth_inter_slice = ue(2 * (ctbLog2 - minCbLog2));
            if (ph_max_mtt_hierarchy_depth_inter_slice != 0) {
                ph_log2_diff_max_bt_min_qt_inter_slice = ue(ctbLog2 - minQtInterY);
                ph_log2_diff_max_tt_min_qt_inter_slice = ue(c - minQtInterY);
            }
        } else {
            ph_max_mtt_hierarchy_depth_inter_slice = sps.sps_max_mtt_hierarchy_depth_inter_slice;
        }
        // CTB log2 7, minimum quadtree log2 3 and depth 2 give 2 * (7 - 3 + 2) = 12. The depth is
        // either the one just read or the SPS's, so this line has to stay below that branch.
        const int subdivMax = 2 * (ctbLog2 - minQtInterY + ph_max_mtt_hierarchy_depth_inter_slice);
        if (pps.pps_cu_qp_delta_enabled_flag)
            ph_cu_qp_delta_subdiv_inter_slice = ue(subdivMax);
        if (pps.pps_cu_chroma_qp_offset_list_enabled_flag)
            ph_cu_chroma_qp_offset_subdiv_inter_slice = ue(subdivMax);
        if (sps.sps_temporal_mvp_enabled_flag) {
            ph_temporal_mvp_enabled_flag = r.ReadBit();
            if (ph_temporal_mvp_enabled_flag && pps.pps_rpl_info_in_ph_flag) {
                // With an empty list 1 the collocated picture can only come from list 0, so no
                // flag is sent and 1 is inferred.
                ph_collocated_from_l0_flag = entries(1) > 0 ? r.ReadBit() : 1;
                const unsigned collocatedEntries = entries(ph_collocated_from_l0_flag ? 0 : 1);
                // A single entry leaves no choice, so the index is sent only from two entries up;
                // 3 entries allow 0 to 2.
                if (collocatedEntries > 1)
                    ph_collocated_ref_idx = ue(static_cast<int>(collocatedEntries) - 1);
            }
        }
        if (sps.sps_mmvd_fullpel_only_enabled_flag)
            ph_mmvd_fullpel_only_flag = r.ReadBit();
        // These flags concern bi-prediction, which needs list 1. When the lists are not in this
        // header their sizes are unknown here, so the flags are sent regardless.
        if (!pps.pps_rpl_info_in_ph_flag || entries(1) > 0) {
            ph_mvd_l1_zero_flag = r.ReadBit();
            if (sps.sps_bdof_control_present_in_ph_flag)
                ph_bdof_disabled_flag = r.ReadBit();
            if (sps.sps_dmvr_control_present_in_ph_flag)
                ph_dmvr_disabled_flag = r.ReadBit();
        }
        if (sps.sps_prof_control_present_in_ph_flag)
            ph_prof_disabled_flag = r.ReadBit();
        if ((pps.pps_weighted_pred_flag || pps.pps_weighted_bipred_flag) && pps.pps_wp_info_in_ph_flag)
            ParsePredWeightTable(pred_weight_table, r, sps, pps, entries(0), entries(1));
    }

    // For 10-bit video qpBdOffsetY is 12, so the delta ranges from -38 to 37, and 26 plus the
    // delta from -12 to 63.
    if (pps.pps_qp_delta_info_in_ph_flag)
        ph_qp_delta = static_cast<std::int8_t>(r.ReadSE(-(26 + qpBdOffsetY), 37));
    if (sps.sps_joint_cbcr_enabled_flag)
        ph_joint_cbcr_sign_flag = r.ReadBit();
    if (sps.sps_sao_enabled_flag && pps.pps_sao_info_in_ph_flag) {
        ph_sao_luma_enabled_flag = r.ReadBit();
        if (chroma)
            ph_sao_chroma_enabled_flag = r.ReadBit();
    }
    if (pps.pps_dbf_info_in_ph_flag) {
        ph_deblocking_params_present_flag = r.ReadBit();
        if (ph_deblocking_params_present_flag) {
            // If the PPS already turns deblocking off, no flag is sent; the offsets below still
            // follow as long as the header's own flag is 0.
            if (!pps.pps_deblocking_filter_disabled_flag)
                ph_deblocking_filter_disabled_flag = r.ReadBit();
            if (!ph_deblocking_filter_disabled_flag) {
                ph_luma_beta_offset_div2 = ReadOffsetAtMost12(r);
                ph_luma_tc_offset_div2 = ReadOffsetAtMost12(r);
                if (pps.pps_chroma_tool_offsets_present_flag) {
                    ph_cb_beta_offset_div2 = ReadOffsetAtMost12(r);
                    ph_cb_tc_offset_div2 = ReadOffsetAtMost12(r);
                    ph_cr_beta_offset_div2 = ReadOffsetAtMost12(r);
                    ph_cr_tc_offset_div2 = ReadOffsetAtMost12(r);
                }
            }
        }
    }
    if (pps.pps_picture_header_extension_present_flag) {
        // The extension is stepped over by its length, which counts bytes: 3 skips 24 bits. The
        // length is capped at 256.
        ph_extension_length = static_cast<std::uint16_t>(ReadUEMax(r, 256));
        r.SkipBits(8u * ph_extension_length);  // ph_extension_data_byte
    }
}

bool VVCHdrPicture::ParseBytes(const std::uint8_t* data, std::uint32_t length, const SpsStore& spsStore,
                               const PpsStore& ppsStore)
{
    // ParseBody assigns only the fields that are present, so values of a previously parsed unit
    // would otherwise remain.
    Reset();
    SPL::BitstreamReader reader(true);
    reader.Init(data, length);
    // Units of other NAL types end here, which lets the consumer offer this parser a unit without
    // knowing its type.
    if (!ParseHeader(reader) || nal_unit_type != kNalPh)
        return Invalid();
    return ParseThrowing(reader, [&](SPL::ThrowingBitstreamReader& r) { return PictureHeader::Parse(r, spsStore, ppsStore); });
}

}  // namespace SPL_VVC
