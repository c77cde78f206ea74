#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

namespace SPL {
class BitstreamReader;
}

namespace SPL_H264 {

// Returns when low <= value <= high; otherwise throws std::out_of_range.
void CheckRange(std::uint32_t value, std::uint32_t low, std::uint32_t high);

// Picture parameter set (NAL unit type 8) up to redundant_pic_cnt_present_flag;
// the range extension that may follow is not read.
class H264HdrPictParSet : public SPL::BaseHeaderSimple {
public:
    H264HdrPictParSet() = default;
    H264HdrPictParSet(const H264HdrPictParSet&) = default;
    H264HdrPictParSet& operator=(const H264HdrPictParSet&) = default;
    ~H264HdrPictParSet() override = default;

    // The unit begins with its start code.
    bool Parse(const std::uint8_t* unit, std::uint64_t size);
    // nal points at the NAL unit header byte (no start code).
    bool ParseRbsp(const std::uint8_t* nal, std::uint64_t size);

    std::uint8_t start_code_length = 0;
    std::uint8_t nal_ref_idc = 0;
    std::uint8_t nal_unit_type = 0;
    std::uint32_t pic_parameter_set_id = 0;
    std::uint32_t seq_parameter_set_id = 0;
    std::uint8_t entropy_coding_mode_flag = 0;
    std::uint8_t bottom_field_pic_order_in_frame_present_flag = 0;
    std::uint32_t num_slice_groups_minus1 = 0;
    std::uint8_t slice_group_map_type = 0;
    std::uint8_t slice_group_change_direction_flag = 0;
    std::uint32_t slice_group_change_rate_minus1 = 0;
    std::uint32_t pic_size_in_map_units_minus1 = 0;
    std::uint32_t num_ref_idx_l0_default_active_minus1 = 0;
    std::uint32_t num_ref_idx_l1_default_active_minus1 = 0;
    std::uint8_t weighted_pred_flag = 0;
    std::uint8_t weighted_bipred_idc = 0;
    std::int32_t pic_init_qp_minus26 = 0;
    std::int32_t pic_init_qs_minus26 = 0;
    std::int32_t chroma_qp_index_offset = 0;
    std::uint8_t deblocking_filter_control_present_flag = 0;
    std::uint8_t constrained_intra_pred_flag = 0;
    std::uint8_t redundant_pic_cnt_present_flag = 0;

private:
    void ParseFields(SPL::BitstreamReader& reader);
};

}  // namespace SPL_H264
