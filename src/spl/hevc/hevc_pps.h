/*
 * Holds the fields of one picture parameter set and the map type through which slices find theirs
 * by id. The initial values stand for what a unit leaves out. The body of Parse is in the .cpp, so
 * a reader type other than SPL::BitstreamReader needs its own instantiation there.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "spl/hevc/hevc_nal.h"

namespace SPL_HEVC {

// Picture parameter set, NAL unit type 34, read up to and including
// pps_scaling_list_data_present_flag.
template <class Reader = SPL::BitstreamReader>
class THEVCHdrPPS : public THEVCHdrNU<Reader> {
public:
    static constexpr std::uint32_t kMaxPpsId = 63;
    static constexpr std::uint32_t kMaxSpsId = 15;

    bool Parse(Reader& reader) override;

    std::uint32_t pps_pic_parameter_set_id = 0;
    // Names the sequence parameter set this one builds on; Parse checks only its range, not that
    // such a set is known.
    std::uint32_t pps_seq_parameter_set_id = 0;
    std::uint8_t dependent_slice_segments_enabled_flag = 0;
    std::uint8_t output_flag_present_flag = 0;
    // Three bits, so 0 to 7.
    std::uint8_t num_extra_slice_header_bits = 0;
    std::uint8_t sign_data_hiding_enabled_flag = 0;
    std::uint8_t cabac_init_present_flag = 0;
    std::uint32_t num_ref_idx_l0_default_active_minus1 = 0;
    std::uint32_t num_ref_idx_l1_default_active_minus1 = 0;
    std::int32_t init_qp_minus26 = 0;
    std::uint8_t constrained_intra_pred_flag = 0;
    std::uint8_t transform_skip_enabled_flag = 0;
    std::uint8_t cu_qp_delta_enabled_flag = 0;
    // Read only when cu_qp_delta_enabled_flag is set.
    std::uint32_t diff_cu_qp_delta_depth = 0;
    std::int32_t pps_cb_qp_offset = 0;
    std::int32_t pps_cr_qp_offset = 0;
    std::uint8_t pps_slice_chroma_qp_offsets_present_flag = 0;
    std::uint8_t weighted_pred_flag = 0;
    std::uint8_t weighted_bipred_flag = 0;
    std::uint8_t transquant_bypass_enabled_flag = 0;
    std::uint8_t tiles_enabled_flag = 0;
    std::uint8_t entropy_coding_sync_enabled_flag = 0;
    std::uint32_t num_tile_columns_minus1 = 0;
    std::uint32_t num_tile_rows_minus1 = 0;
    std::uint8_t uniform_spacing_flag = 0;
    // Filled only for non-uniform tiles, with one entry fewer than there are columns.
    std::vector<std::uint32_t> column_width_minus1;
    std::vector<std::uint32_t> row_height_minus1;
    // Starts at 1, the value that holds when the unit has no tiles.
    std::uint8_t loop_filter_across_tiles_enabled_flag = 1;
    std::uint8_t pps_loop_filter_across_slices_enabled_flag = 0;
    std::uint8_t deblocking_filter_control_present_flag = 0;
    std::uint8_t deblocking_filter_override_enabled_flag = 0;
    std::uint8_t pps_deblocking_filter_disabled_flag = 0;
    // Half the real offset: 3 means 6.
    std::int32_t pps_beta_offset_div2 = 0;
    std::int32_t pps_tc_offset_div2 = 0;
    std::uint8_t pps_scaling_list_data_present_flag = 0;
};

// Parameter sets by id, as a consumer keeps them.
template <class Reader = SPL::BitstreamReader>
using THEVCPpsStore = std::map<std::uint16_t, THEVCHdrPPS<Reader>>;

extern template class THEVCHdrPPS<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
