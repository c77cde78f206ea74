/*
 * Declares the sequence parameter set and the store that other parsers look it up in. Parse checks
 * the NAL unit type and passes on to ParseBody, which fills the public members in stream order.
 * Slice parsing then depends on several of them: PicSizeInCtbsY sizes the segment address, the POC
 * LSB length sizes the picture order count, and the colour plane flag decides whether a plane id
 * follows. The limits below are what ParseBody enforces, so those consumers can use the values
 * without checking them again.
 */
#pragma once

#include <cstdint>
#include <map>

#include "spl/hevc/hevc_nal.h"
#include "spl/hevc/hevc_ptl_hrd.h"

namespace SPL_HEVC {

// Sequence parameter set, NAL unit type 33, read up to and including the
// VUI. Scaling lists, reference picture sets and long-term entries are
// checked and passed over.
template <class Reader = SPL::BitstreamReader>
class THEVCHdrSPS : public THEVCHdrNU<Reader> {
public:
    static constexpr std::uint32_t kMaxSpsId = 15;
    // Allows sample depths of 8 to 14 bits.
    static constexpr std::uint32_t kMaxBitDepthMinus8 = 6;
    // Allows 4 to 16 LSB bits, which bounds the read in the slice header.
    static constexpr std::uint32_t kMaxLog2PocLsbMinus4 = 12;
    static constexpr std::uint32_t kMaxShortTermRefPicSets = 64;
    // CtbLog2SizeY range of the standard (16x16 to 64x64).
    static constexpr std::uint32_t kMinCtbLog2 = 4;
    static constexpr std::uint32_t kMaxCtbLog2 = 6;

    bool Parse(Reader& reader) override;
    // The syntax after the NAL unit header.
    virtual bool ParseBody(Reader& reader);

    // CtbLog2SizeY; 4..6 in every valid SPS.
    std::uint32_t CtbLog2SizeY() const
    {
        // Example: 0 + 3 + 3 = 6, a 64x64 CTB. The value is meaningful only after ParseBody has
        // accepted both terms.
        return log2_min_luma_coding_block_size_minus3 + 3 + log2_diff_max_min_luma_coding_block_size;
    }
    // PicSizeInCtbsY; 0 when the SPS carries no picture size.
    std::uint64_t PicSizeInCtbsY() const;

    std::uint8_t sps_video_parameter_set_id = 0;
    // 0 to 6 when read; the multi-layer form does not carry it.
    std::uint8_t sps_max_sub_layers_minus1 = 0;
    std::uint8_t sps_temporal_id_nesting_flag = 0;
    std::uint32_t sps_seq_parameter_set_id = 0;
    std::uint32_t chroma_format_idc = 0;
    // Present in the stream only when chroma_format_idc is 3 (4:4:4).
    std::uint8_t separate_colour_plane_flag = 0;
    // Coded size before cropping; ParseBody rejects 0 whenever a size is present.
    std::uint32_t pic_width_in_luma_samples = 0;
    std::uint32_t pic_height_in_luma_samples = 0;
    std::uint8_t conformance_window_flag = 0;
    // Offsets count chroma units, not luma samples: in 4:2:0 a bottom offset of 4 crops 8 luma
    // rows, so a coded height of 1088 shows 1080.
    std::uint32_t conf_win_left_offset = 0;
    std::uint32_t conf_win_right_offset = 0;
    std::uint32_t conf_win_top_offset = 0;
    std::uint32_t conf_win_bottom_offset = 0;
    std::uint32_t bit_depth_luma_minus8 = 0;
    std::uint32_t bit_depth_chroma_minus8 = 0;
    std::uint32_t log2_max_pic_order_cnt_lsb_minus4 = 0;
    std::uint8_t sps_sub_layer_ordering_info_present_flag = 0;
    // Ordering values of the highest sub-layer.
    std::uint32_t sps_max_dec_pic_buffering_minus1 = 0;
    std::uint32_t sps_max_num_reorder_pics = 0;
    // 0 means that no latency limit is expressed.
    std::uint32_t sps_max_latency_increase_plus1 = 0;
    std::uint32_t log2_min_luma_coding_block_size_minus3 = 0;
    std::uint32_t log2_diff_max_min_luma_coding_block_size = 0;
    std::uint32_t log2_min_luma_transform_block_size_minus2 = 0;
    std::uint32_t log2_diff_max_min_luma_transform_block_size = 0;
    std::uint8_t vui_parameters_present_flag = 0;

    // VUI
    std::uint8_t aspect_ratio_info_present_flag = 0;
    std::uint8_t aspect_ratio_idc = 0;
    // Read only when aspect_ratio_idc is 255.
    std::uint16_t sar_width = 0;
    std::uint16_t sar_height = 0;
    std::uint8_t overscan_info_present_flag = 0;
    std::uint8_t overscan_appropriate_flag = 0;
    std::uint8_t video_signal_type_present_flag = 0;
    std::uint32_t video_format = 0;
    std::uint8_t video_full_range_flag = 0;
    std::uint8_t colour_description_present_flag = 0;
    // 2 is the standard's "unspecified" for all three colour codes, so it holds when no colour
    // description is sent.
    std::uint8_t colour_primaries = 2;
    std::uint8_t transfer_characteristics = 2;
    std::uint8_t matrix_coeffs = 2;
    std::uint8_t chroma_loc_info_present_flag = 0;
    std::uint32_t chroma_sample_loc_type_top_field = 0;
    std::uint32_t chroma_sample_loc_type_bottom_field = 0;
    std::uint8_t neutral_chroma_indication_flag = 0;
    std::uint8_t field_seq_flag = 0;
    std::uint8_t frame_field_info_present_flag = 0;
    std::uint8_t default_display_window_flag = 0;
    std::uint32_t def_disp_win_left_offset = 0;
    std::uint32_t def_disp_win_right_offset = 0;
    std::uint32_t def_disp_win_top_offset = 0;
    std::uint32_t def_disp_win_bottom_offset = 0;
    std::uint8_t vui_timing_info_present_flag = 0;
    // Tick length is vui_num_units_in_tick / vui_time_scale seconds: 1001 / 24000 is about 41.7
    // ms.
    std::uint32_t vui_num_units_in_tick = 0;
    std::uint32_t vui_time_scale = 0;
    std::uint8_t vui_poc_proportional_to_timing_flag = 0;
    std::uint32_t vui_num_ticks_poc_diff_one_minus1 = 0;
    std::uint8_t vui_hrd_parameters_present_flag = 0;
    std::uint8_t bitstream_restriction_flag = 0;
    std::uint8_t tiles_fixed_structure_flag = 0;
    std::uint8_t motion_vectors_over_pic_boundaries_flag = 0;
    std::uint8_t restricted_ref_pic_lists_flag = 0;
    std::uint32_t min_spatial_segmentation_idc = 0;
    std::uint32_t max_bytes_per_pic_denom = 0;
    std::uint32_t max_bits_per_min_cu_denom = 0;
    // 15 is both the largest value ParseVui accepts and what the standard infers when the
    // restriction fields are absent.
    std::uint32_t log2_max_mv_length_horizontal = 15;
    std::uint32_t log2_max_mv_length_vertical = 15;

    HEVCProfileTierLevel profile_tier_level;
    // Replaced only after a complete HRD parse.
    HEVCHrdParameters hrd_parameters = HEVCHrdParameters::ForSps();

private:
    // False (with the status set) when a check fails or the reader overran.
    bool ParseVui(Reader& reader);
};

// Parameter sets by id, as a consumer keeps them.
template <class Reader = SPL::BitstreamReader>
using THEVCSpsStore = std::map<std::uint16_t, THEVCHdrSPS<Reader>>;

// The member templates are defined in the .cpp, so another Reader type needs its own explicit
// instantiation there to link.
extern template class THEVCHdrSPS<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
