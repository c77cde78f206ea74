/*
 * Holds the coded fields of the seven kinds of MPEG-4 visual header, each filled by its own Parse,
 * with the status kept in the shared base class. Data passes one way between them: a visual object
 * header can lend its version to a layer, and a layer gives planes the widths and flags needed to
 * read them. Check the result before using the fields, since a failed parse may already have
 * written some of them. Fields hold the numbers as coded, apart from a few derived ones such as
 * the increment length.
 */
#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

namespace SPL_MPEG4 {

// Headers of an MPEG-4 Part 2 visual elementary stream. Each is parsed from
// one unit: the bytes from its start code (00 00 01 xx) to the next start
// code or the end of the data. Fields a parse does not reach keep their
// values.

// Visual object sequence start (B0).
class MPEG4HdrVisObjSeqStart : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* data, std::uint64_t size);

    // The whole byte behind the start code, stored without being interpreted.
    std::uint8_t profile_and_level_indication = 0;
};

// Visual object (B5).
class MPEG4HdrVisObjStart : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* data, std::uint64_t size);

    std::uint8_t is_visual_object_identifier = 0;
    std::uint8_t visual_object_verid = 0;  // 1 when absent
    std::uint8_t visual_object_priority = 0;
    std::uint8_t visual_object_type = 0;
    std::uint8_t video_signal_type = 0;
    std::uint8_t video_format = 0;
    std::uint8_t video_range = 0;
    // When 1, the three 8-bit codes below were read; when 0, they were not touched.
    std::uint8_t colour_description = 0;
    std::uint8_t colour_primaries = 0;
    std::uint8_t transfer_characteristics = 0;
    std::uint8_t matrix_coefficients = 0;
};

// Video object (00 to 1F): no fields.
class MPEG4HdrVidObj : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* data, std::uint64_t size);
};

// Group of VOP (B3).
class MPEG4HdrGOV : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* data, std::uint64_t size);

    // Coded in 5, 6 and 6 bits, so the stored numbers can range up to 31, 63 and 63.
    std::uint8_t time_code_hours = 0;
    std::uint8_t time_code_minutes = 0;
    std::uint8_t time_code_seconds = 0;
    std::uint8_t closed_gov = 0;
    std::uint8_t broken_link = 0;
};

// User data (B2): no fields.
class MPEG4HdrUD : public SPL::BaseHeaderSimple {
public:
    // Tests the start code only. The user bytes behind it are not read or copied, and 4 bytes are
    // enough to succeed.
    bool Parse(const std::uint8_t* data, std::uint64_t size);
};

// Video object layer (20 to 2F).
class MPEG4HdrVidObjLayer : public SPL::BaseHeaderSimple {
public:
    // Sets the default picture size 320 x 240 and leaves everything else,
    // the status included.
    void Reset() override;
    // vo: the visual object header before the layer, or null.
    bool Parse(const std::uint8_t* data, std::uint64_t size, const MPEG4HdrVisObjStart* vo = nullptr);

    // aux_comp_count per video_object_layer_shape_extension 0 to 12.
    static constexpr std::uint8_t kAuxCompCount[13] = {1, 1, 2, 2, 3, 1, 2, 1, 1, 2, 3, 2, 3};
    // Selects the separate layout in Parse and is also the highest type indication that Parse
    // accepts.
    static constexpr std::uint8_t kFineGranularityScalable = 18;

    std::uint8_t random_accessible_vol = 0;
    std::uint8_t video_object_type_indication = 0;
    std::uint8_t is_object_layer_identifier = 0;
    // For types other than 18 this is the layer's own number, else that of the visual object
    // passed in, else 1. A value other than 1 brings in further fields, such as quarter_sample.
    std::uint8_t video_object_layer_verid = 0;
    std::uint8_t video_object_layer_priority = 0;
    std::uint8_t aspect_ratio_info = 0;
    std::uint8_t par_width = 0;
    std::uint8_t par_height = 0;
    std::uint8_t vol_control_parameters = 0;
    std::uint8_t chroma_format = 0;
    std::uint8_t low_delay = 0;
    std::uint8_t vbv_parameters = 0;
    // Shape 0 has its size in the layer, shape 2 has no texture fields and shape 3 adds auxiliary
    // components. The plane parse branches on it as well.
    std::uint8_t video_object_layer_shape = 0;
    // Ticks per second, from 1 to 65535 after a valid parse, because 0 is refused.
    std::uint16_t vop_time_increment_resolution = 0;
    std::uint8_t fixed_vop_rate = 0;
    // Bits in each plane's vop_time_increment, from 1 to 16 after a valid parse: resolution 25
    // gives 5, resolution 65535 gives 16.
    std::uint32_t vop_time_increment_length = 0;
    // Ticks from one plane to the next, read only when fixed_vop_rate is 1. With resolution 25, a
    // value of 1 means 1/25 second. Type 18 sets it to 0.
    std::uint32_t fixed_vop_time_increment = 0;
    // Zero until the first Reset or Parse. After that the size is 320 x 240 unless the layer codes
    // one, so the default alone does not show that a size was coded.
    std::uint32_t video_object_layer_width = 0;
    std::uint32_t video_object_layer_height = 0;
    std::uint8_t interlaced = 0;
    std::uint8_t obmc_disable = 0;
    // Value 1 brings the sprite size, position and warping fields, value 2 only the warping ones.
    // Planes use it to decide on their rounding bit and their own size.
    std::uint8_t sprite_enable = 0;
    std::uint8_t sadct_disable = 0;
    std::uint8_t not_8_bit = 0;
    std::uint8_t quant_precision = 0;
    std::uint8_t bits_per_pixel = 0;
    std::uint8_t no_gray_quant_update = 0;
    std::uint8_t composition_method = 0;
    std::uint8_t linear_composition = 0;
    std::uint8_t quant_type = 0;
    std::uint8_t quarter_sample = 0;
    std::uint8_t complexity_estimation_disable = 0;
    std::uint8_t resync_marker_disable = 0;
    std::uint8_t data_partitioned = 0;
    std::uint8_t reversible_vlc = 0;
    std::uint8_t newpred_enable = 0;
    std::uint8_t scalability = 0;
    std::uint8_t fgs_layer_type = 0;
    std::uint8_t fgs_priority = 0;
    std::uint8_t fgs_ref_layer_id = 0;
    std::uint8_t fgs_weighting_enable = 0;
    std::uint8_t fgs_weighting_matrix_present = 0;
    std::uint8_t fgst_weighting_enable = 0;
    std::uint8_t fgst_weighting_matrix_present = 0;
    std::uint8_t fgs_end_flag = 0;
    // The rate, buffer size and occupancy stay split as coded and are not joined here. The first
    // piece is the high part: a buffer size of 10 and 3, with 3 low bits, stands for 10 * 8 + 3 =
    // 83.
    std::uint16_t first_half_bit_rate = 0;
    std::uint16_t latter_half_bit_rate = 0;
    std::uint16_t first_half_vbv_buffer_size = 0;
    std::uint8_t latter_half_vbv_buffer_size = 0;
    std::uint16_t first_half_vbv_occupancy = 0;
    std::uint16_t latter_half_vbv_occupancy = 0;
    std::uint8_t video_object_layer_shape_extension = 0;
    std::uint16_t sprite_width = 0;
    std::uint16_t sprite_height = 0;
    std::uint16_t sprite_left_coordinate = 0;
    std::uint16_t sprite_top_coordinate = 0;
    std::uint8_t no_of_sprite_warping_points = 0;
    std::uint8_t sprite_warping_accuracy = 0;
    std::uint8_t sprite_brightness_change = 0;
    std::uint8_t low_latency_sprite_enable = 0;
    std::uint8_t load_intra_quant_mat = 0;
    std::uint8_t load_nonintra_quant_mat = 0;
    std::uint8_t requested_upstream_message_type = 0;
    std::uint8_t newpred_segment_type = 0;
    std::uint8_t reduced_resolution_vop_enable = 0;
    std::uint8_t estimation_method = 0;
    std::uint8_t shape_complexity_estimation_disable = 0;
    std::uint8_t opaque = 0;
    std::uint8_t transparent = 0;
    std::uint8_t intra_cae = 0;
    std::uint8_t inter_cae = 0;
    std::uint8_t no_update = 0;
    std::uint8_t upsampling = 0;
    std::uint8_t texture_complexity_estimation_set_1_disable = 0;
    std::uint8_t intra_blocks = 0;
    std::uint8_t inter_blocks = 0;
    std::uint8_t inter4v_blocks = 0;
    std::uint8_t not_coded_blocks = 0;
    std::uint8_t texture_complexity_estimation_set_2_disable = 0;
    std::uint8_t dct_coefs = 0;
    std::uint8_t dct_lines = 0;
    std::uint8_t vlc_symbols = 0;
    std::uint8_t vlc_bits = 0;
    std::uint8_t motion_compensation_complexity_disable = 0;
    std::uint8_t apm = 0;
    std::uint8_t npm = 0;
    std::uint8_t interpolate_motion_comp_q = 0;
    std::uint8_t forw_back_motion_comp_q = 0;
    std::uint8_t halfpel2 = 0;
    std::uint8_t halfpel4 = 0;
    std::uint8_t version2_complexity_estimation_disable = 0;
    std::uint8_t sadct = 0;
    std::uint8_t quarterpel = 0;
    std::uint8_t hierarchy_type = 0;
    std::uint8_t ref_layer_id = 0;
    std::uint8_t ref_layer_sampling_direc = 0;
    std::uint8_t hor_sampling_factor_n = 0;
    std::uint8_t hor_sampling_factor_m = 0;
    std::uint8_t vert_sampling_factor_n = 0;
    std::uint8_t vert_sampling_factor_m = 0;
    std::uint8_t enhancement_type = 0;
    std::uint8_t use_ref_shape = 0;
    std::uint8_t use_ref_texture = 0;
    // Filled on two paths, both with scalability set: shape 2, or shape 1 with hierarchy_type 0.
    std::uint8_t shape_hor_sampling_factor_n = 0;
    std::uint8_t shape_hor_sampling_factor_m = 0;
    std::uint8_t shape_vert_sampling_factor_n = 0;
    std::uint8_t shape_vert_sampling_factor_m = 0;
};

// Video object plane (B6), parsed against the layer before it.
class MPEG4HdrVidObjPlane : public SPL::BaseHeaderSimple {
public:
    // Refuses a layer that is not valid. The layer is only read during the call and no reference
    // to it is kept.
    virtual bool Parse(const std::uint8_t* data, std::uint64_t size, const MPEG4HdrVidObjLayer& vol);
    // Reads only the coding type.
    virtual bool ParseCodingType(const std::uint8_t* data, std::uint64_t size);

    // These equal the two-bit codes in the stream, so vop_coding_type can be compared with them
    // directly.
    static constexpr std::uint8_t kTypeI = 0;
    static constexpr std::uint8_t kTypeP = 1;
    static constexpr std::uint8_t kTypeB = 2;
    static constexpr std::uint8_t kTypeS = 3;

    std::uint8_t vop_coding_type = 0;
    // Set together with vop_coding_type and to the same value, in both parse methods.
    std::uint32_t picture_type = 0;
    std::uint32_t vop_time_increment = 0;
    std::uint32_t modulo_time_base = 0;  // the number of 1 bits
    std::uint8_t vop_coded = 0;
    std::int8_t vop_rounding_type = 0;  // -1 when absent
    std::int8_t intra_dc_vlc_thr = 0;   // -1 when absent
    std::uint16_t vop_id = 0;
    std::uint8_t vop_id_for_prediction_indication = 0;
    std::uint16_t vop_id_for_prediction = 0;
    std::uint8_t vop_reduced_resolution = 0;
    // Not read for layers of shape 0, whose size stands in the layer header.
    std::uint16_t vop_width = 0;
    std::uint16_t vop_height = 0;
    std::uint16_t vop_horizontal_motion_comp_spatial_ref = 0;
    std::uint16_t vop_vertical_motion_comp_spatial_ref = 0;
    std::uint8_t background_composition = 0;
    std::uint8_t change_conv_ratio_disable = 0;
    std::uint8_t vop_constant_alpha = 0;
    std::uint8_t vop_constant_alpha_value = 0;
    std::uint8_t top_field_first = 0;
    std::uint8_t alternate_vertical_scan_flag = 0;
};

}  // namespace SPL_MPEG4
