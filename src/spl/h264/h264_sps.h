/*
 * Holds the decoded sequence parameter set, its HRD records and the subset form used for MVC.
 * Fields carry the coded syntax values, so names ending in minus1, minus4 or minus8 need that
 * amount added back before use. Parse or ParseRbsp fills the record, and the status inherited from
 * the base header tells whether it may be relied on. The slice code takes it by const reference to
 * interpret frame numbers and picture order counts.
 */
#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

namespace SPL {
class BitstreamReader;
}

namespace SPL_H264 {

// Hypothetical reference decoder parameters of the VUI (NAL or VCL).
struct H264HrdParameters {
    // Size of the three arrays below, so cpb_cnt_minus1 may be at most 31.
    static constexpr unsigned kMaxSchedules = 32;

    std::uint32_t cpb_cnt_minus1 = 0;
    // Exponents shared by all schedules: the bit rate is (bit_rate_value_minus1 + 1) << (6 +
    // bit_rate_scale), so 15624 with scale 0 is 1000000 bits per second. The buffer size uses 4 in
    // place of 6.
    std::uint32_t bit_rate_scale = 0;
    std::uint32_t cpb_size_scale = 0;
    std::uint32_t bit_rate_value_minus1[kMaxSchedules] = {};
    std::uint32_t cpb_size_value_minus1[kMaxSchedules] = {};
    std::uint8_t cbr_flag[kMaxSchedules] = {};
    std::uint32_t initial_cpb_removal_delay_length_minus1 = 0;
    std::uint32_t cpb_removal_delay_length_minus1 = 0;
    std::uint32_t dpb_output_delay_length_minus1 = 0;
    std::uint32_t time_offset_length = 0;
};

// Sequence parameter set (NAL unit type 7) with its VUI. The record from
// which picture size, cropping, chroma format, bit depth, frame rate, colour
// description and aspect ratio are taken.
class H264HdrSeqParSet : public SPL::BaseHeaderSimple {
public:
    // Longest picture order count cycle the syntax allows.
    static constexpr unsigned kMaxRefFramesInPocCycle = 255;
    // Largest log2_max_frame_num_minus4 and log2_max_pic_order_cnt_lsb_minus4.
    static constexpr unsigned kMaxLog2Minus4 = 12;

    H264HdrSeqParSet() = default;
    H264HdrSeqParSet(const H264HdrSeqParSet&) = default;
    H264HdrSeqParSet& operator=(const H264HdrSeqParSet&) = default;
    ~H264HdrSeqParSet() override = default;

    // The unit begins with its start code.
    bool Parse(const std::uint8_t* unit, std::uint64_t size);
    // nal points at the NAL unit header byte (no start code).
    bool ParseRbsp(const std::uint8_t* nal, std::uint64_t size);

    // 0 when the chroma planes are coded as monochrome pictures.
    std::uint32_t ChromaArrayType() const
    {
        // Format 3 with separate planes gives 0 and without them 3. Code that asks whether chroma
        // elements are present in a slice needs this value, not chroma_format_idc.
        return separate_colour_plane_flag ? 0 : chroma_format_idc;
    }

    // The NAL unit type the parser is told to expect: 7 here, 15 in the subset class. It
    // configures the object and is not read from the stream.
    std::uint32_t expected_nal_unit_type = 7;
    std::uint8_t start_code_length = 0;
    std::uint8_t nal_ref_idc = 0;
    std::uint8_t nal_unit_type = 0;

    std::uint8_t profile_idc = 0;
    std::uint8_t constraint_set0_flag = 0;
    std::uint8_t constraint_set1_flag = 0;
    std::uint8_t constraint_set2_flag = 0;
    std::uint8_t constraint_set3_flag = 0;
    std::uint8_t constraint_set4_flag = 0;
    std::uint8_t constraint_set5_flag = 0;
    std::uint8_t reserved_zero_2bits = 0;
    std::uint8_t level_idc = 0;
    std::uint32_t seq_parameter_set_id = 0;
    // MaxFrameNum is 1 << (value + 4), so 0 gives 16 and the limit 12 gives 65536. frame_num wraps
    // at that number.
    std::uint32_t log2_max_frame_num_minus4 = 0;
    std::uint8_t pic_order_cnt_type = 0;
    std::uint32_t log2_max_pic_order_cnt_lsb_minus4 = 0;
    std::uint8_t delta_pic_order_always_zero_flag = 0;
    std::int32_t offset_for_non_ref_pic = 0;
    std::int32_t offset_for_top_to_bottom_field = 0;
    std::uint32_t num_ref_frames_in_pic_order_cnt_cycle = 0;
    // Only the first num_ref_frames_in_pic_order_cnt_cycle entries are read from the stream.
    std::int32_t offset_for_ref_frame[kMaxRefFramesInPocCycle] = {};
    std::uint32_t max_num_ref_frames = 0;
    std::uint8_t gaps_in_frame_num_value_allowed_flag = 0;
    // Counted in macroblocks of 16 luma samples: 119 means 120 * 16 = 1920.
    std::uint32_t pic_width_in_mbs_minus1 = 0;
    // A map unit is one macroblock row when frame_mbs_only_flag is 1 and two when it is 0. A
    // height of 1088 is therefore coded as 67 in the first case and 33 in the second.
    std::uint32_t pic_height_in_map_units_minus1 = 0;
    std::uint8_t frame_mbs_only_flag = 0;
    std::uint8_t mb_adaptive_frame_field_flag = 0;
    std::uint8_t direct_8x8_inference_flag = 0;
    std::uint8_t frame_cropping_flag = 0;
    // Crop offsets are in units that depend on chroma format and frame_mbs_only_flag, not in luma
    // samples. For 4:2:0 with frame_mbs_only_flag 1 the unit is 2, so a bottom offset of 4 removes
    // 8 rows and turns 1088 into 1080.
    std::uint32_t frame_crop_left_offset = 0;
    std::uint32_t frame_crop_right_offset = 0;
    std::uint32_t frame_crop_top_offset = 0;
    std::uint32_t frame_crop_bottom_offset = 0;
    std::uint8_t vui_parameters_present_flag = 0;
    // Parsing sets 1 when the profile does not code it; the 0 here is only the value before
    // parsing.
    std::uint32_t chroma_format_idc = 0;
    std::uint32_t bit_depth_luma_minus8 = 0;
    std::uint32_t bit_depth_chroma_minus8 = 0;
    std::uint8_t qpprime_y_zero_transform_bypass_flag = 0;
    std::uint8_t separate_colour_plane_flag = 0;
    std::uint8_t seq_scaling_matrix_present_flag = 0;
    // Entries 0 to 5 belong to the 4x4 lists and 6 to 11 to the 8x8 lists, so entry 6 goes with
    // scaling_list_8x8[0].
    std::uint8_t seq_scaling_list_present_flag[12] = {};
    // Raster (matrix) order.
    std::uint16_t scaling_list_4x4[6][16] = {};
    std::uint16_t scaling_list_8x8[6][64] = {};
    // When set, the matching list holds only 8s and the standard's default matrix applies instead.
    std::uint8_t use_default_scaling_matrix_4x4[6] = {};
    std::uint8_t use_default_scaling_matrix_8x8[6] = {};

    // VUI
    std::uint8_t aspect_ratio_info_present_flag = 0;
    std::uint32_t aspect_ratio_idc = 0;
    // Read only when aspect_ratio_idc is 255.
    std::uint32_t sar_width = 0;
    std::uint32_t sar_height = 0;
    std::uint8_t overscan_info_present_flag = 0;
    std::uint8_t overscan_appropriate_flag = 0;
    std::uint8_t video_signal_type_present_flag = 0;
    std::uint32_t video_format = 0;
    std::uint8_t video_full_range_flag = 0;
    std::uint8_t colour_description_present_flag = 0;
    std::uint32_t colour_primaries = 0;
    std::uint32_t transfer_characteristics = 0;
    std::uint32_t matrix_coefficients = 0;
    std::uint8_t chroma_loc_info_present_flag = 0;
    std::uint32_t chroma_sample_loc_type_top_field = 0;
    std::uint32_t chroma_sample_loc_type_bottom_field = 0;
    std::uint8_t timing_info_present_flag = 0;
    std::uint32_t num_units_in_tick = 0;
    // Ticks are counted per field, so the frame rate is time_scale / (2 * num_units_in_tick): 50
    // and 1 give 25 frames per second. Both stay 0 without timing info, so test for 0 before
    // dividing.
    std::uint32_t time_scale = 0;
    std::uint8_t fixed_frame_rate_flag = 0;
    std::uint8_t nal_hrd_parameters_present_flag = 0;
    std::uint8_t vcl_hrd_parameters_present_flag = 0;
    std::uint8_t low_delay_hrd_flag = 0;
    std::uint8_t pic_struct_present_flag = 0;
    std::uint8_t bitstream_restriction_flag = 0;
    std::uint8_t motion_vectors_over_pic_boundaries_flag = 0;
    std::uint32_t max_bytes_per_pic_denom = 0;
    std::uint32_t max_bits_per_mb_denom = 0;
    std::uint32_t log2_max_mv_length_horizontal = 0;
    std::uint32_t log2_max_mv_length_vertical = 0;
    std::uint32_t max_num_reorder_frames = 0;
    std::uint32_t max_dec_frame_buffering = 0;
    H264HrdParameters nal_hrd;
    H264HrdParameters vcl_hrd;

    // MVC: 0 unless read.
    std::uint32_t num_views_minus1 = 0;

protected:
    // Lets a derived class change only the expected NAL unit type while sharing all parsing.
    explicit H264HdrSeqParSet(std::uint32_t expectedType) : expected_nal_unit_type(expectedType) {}

private:
    void ParseScalingLists(SPL::BitstreamReader& reader);
    // false when an HRD record failed; the status then says why.
    bool ParseVui(SPL::BitstreamReader& reader);
    bool ParseHrd(SPL::BitstreamReader& reader, H264HrdParameters& out);
};

// Subset sequence parameter set (NAL unit type 15), the MVC form.
class H264HdrSubSetSeqParSet : public H264HdrSeqParSet {
public:
    H264HdrSubSetSeqParSet() : H264HdrSeqParSet(15) {}
    H264HdrSubSetSeqParSet(const H264HdrSubSetSeqParSet&) = default;
    H264HdrSubSetSeqParSet& operator=(const H264HdrSubSetSeqParSet&) = default;
    ~H264HdrSubSetSeqParSet() override = default;
};

}  // namespace SPL_H264
