/*
 * Reads a picture parameter set in bitstream order, where one wrong width or skipped condition
 * would shift every later field. Values are stored as they come and judged only at the end, first
 * for an overrun and then for their ranges. A false result can therefore leave the object partly
 * overwritten, and its fields should be used only after a valid parse.
 */
#include "spl/hevc/hevc_pps.h"

namespace SPL_HEVC {

namespace {

// Reads count ue(v) values into list; a corrupt count ends at the first
// overrun instead of growing the list past what the unit can hold.
template <class Reader>
void ReadUeList(Reader& reader, std::uint32_t count, std::vector<std::uint32_t>& list)
{
    list.clear();
    for (std::uint32_t i = 0; i < count && !reader.HasError(); ++i) {
        // The value is checked after the read, so one that ran past the end is dropped: a count of
        // 3 with data for two leaves two entries.
        const std::uint32_t v = reader.ReadUE();
        if (!reader.HasError())
            list.push_back(v);
    }
}

}  // namespace

template <class Reader>
bool THEVCHdrPPS<Reader>::Parse(Reader& reader)
{
    if (!this->ParseNalOfType(reader, kNalPps))
        return false;
    auto u8 = [&reader](unsigned n) { return static_cast<std::uint8_t>(reader.ReadBits(n)); };

    // Cleared up front because a unit without tiles, or with uniform spacing, never reaches
    // ReadUeList and would keep the sizes of an earlier parse.
    column_width_minus1.clear();
    row_height_minus1.clear();
    pps_pic_parameter_set_id = reader.ReadUE();
    pps_seq_parameter_set_id = reader.ReadUE();
    dependent_slice_segments_enabled_flag = u8(1);
    output_flag_present_flag = u8(1);
    num_extra_slice_header_bits = u8(3);
    sign_data_hiding_enabled_flag = u8(1);
    cabac_init_present_flag = u8(1);
    num_ref_idx_l0_default_active_minus1 = reader.ReadUE();
    num_ref_idx_l1_default_active_minus1 = reader.ReadUE();
    init_qp_minus26 = reader.ReadSE();
    constrained_intra_pred_flag = u8(1);
    transform_skip_enabled_flag = u8(1);
    cu_qp_delta_enabled_flag = u8(1);
    if (cu_qp_delta_enabled_flag)
        diff_cu_qp_delta_depth = reader.ReadUE();
    pps_cb_qp_offset = reader.ReadSE();
    pps_cr_qp_offset = reader.ReadSE();
    pps_slice_chroma_qp_offsets_present_flag = u8(1);
    weighted_pred_flag = u8(1);
    weighted_bipred_flag = u8(1);
    transquant_bypass_enabled_flag = u8(1);
    tiles_enabled_flag = u8(1);
    entropy_coding_sync_enabled_flag = u8(1);
    if (tiles_enabled_flag) {
        num_tile_columns_minus1 = reader.ReadUE();
        num_tile_rows_minus1 = reader.ReadUE();
        uniform_spacing_flag = u8(1);
        if (!uniform_spacing_flag) {
            // The last column and row have no coded size, as they take what remains: three columns
            // give num_tile_columns_minus1 = 2 and two widths.
            ReadUeList(reader, num_tile_columns_minus1, column_width_minus1);
            ReadUeList(reader, num_tile_rows_minus1, row_height_minus1);
        }
        loop_filter_across_tiles_enabled_flag = u8(1);
    }
    pps_loop_filter_across_slices_enabled_flag = u8(1);
    deblocking_filter_control_present_flag = u8(1);
    if (deblocking_filter_control_present_flag) {
        deblocking_filter_override_enabled_flag = u8(1);
        pps_deblocking_filter_disabled_flag = u8(1);
        if (!pps_deblocking_filter_disabled_flag) {
            pps_beta_offset_div2 = reader.ReadSE();
            pps_tc_offset_div2 = reader.ReadSE();
        }
    }
    pps_scaling_list_data_present_flag = u8(1);
    // Tested before the ranges so that a cut unit asks for more data instead of being called
    // invalid over a value it never fully held.
    if (reader.HasError())
        return this->NeedMore();

    // The id limits also keep the later cast to a 16-bit map key lossless. The bounds on
    // init_qp_minus26 allow a starting QP from 26 - 62 = -36 to 26 + 25 = 51.
    if (pps_pic_parameter_set_id > kMaxPpsId || pps_seq_parameter_set_id > kMaxSpsId ||
        num_ref_idx_l0_default_active_minus1 >= 15 || num_ref_idx_l1_default_active_minus1 >= 15 ||
        init_qp_minus26 < -62 || init_qp_minus26 > 25 || pps_cb_qp_offset < -12 ||
        pps_cb_qp_offset > 12 || pps_cr_qp_offset < -12 || pps_cr_qp_offset > 12)
        return this->Invalid();
    return this->FinishFromReader(reader);
}

template class THEVCHdrPPS<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
