#pragma once

#include <cstdint>

#include "spl/framework/bitstream_reader.h"

// Syntax structures shared by the HEVC video and sequence parameter sets:
// profile_tier_level and the hypothetical reference decoder parameters.
namespace SPL_HEVC {

// General profile, tier and level of profile_tier_level. The sub-layer
// entries are checked and passed over.
struct HEVCProfileTierLevel {
    std::uint8_t general_profile_space = 0;
    std::uint8_t general_tier_flag = 0;
    std::uint8_t general_profile_idc = 0;
    std::uint32_t general_profile_compatibility_flags = 0;  // flag 0 in the top bit
    std::uint8_t general_progressive_source_flag = 0;
    std::uint8_t general_interlaced_source_flag = 0;
    std::uint8_t general_non_packed_constraint_flag = 0;
    std::uint8_t general_frame_only_constraint_flag = 0;
    std::uint8_t general_max_12bit_constraint_flag = 0;
    std::uint8_t general_max_10bit_constraint_flag = 0;
    std::uint8_t general_max_8bit_constraint_flag = 0;
    std::uint8_t general_max_422chroma_constraint_flag = 0;
    std::uint8_t general_max_420chroma_constraint_flag = 0;
    std::uint8_t general_max_monochrome_constraint_flag = 0;
    std::uint8_t general_intra_constraint_flag = 0;
    std::uint8_t general_one_picture_only_constraint_flag = 0;
    std::uint8_t general_lower_bit_rate_constraint_flag = 0;
    std::uint8_t general_inbld_flag = 0;
    std::uint8_t general_level_idc = 0;
};

// One schedule of sub_layer_hrd_parameters.
struct HEVCHrdSchedule {
    std::uint32_t bit_rate_value_minus1 = 0;
    std::uint32_t cpb_size_value_minus1 = 0;
    std::uint32_t cpb_size_du_value_minus1 = 0;
    std::uint32_t bit_rate_du_value_minus1 = 0;
    std::uint8_t cbr_flag = 0;
};

struct HEVCHrdSubLayer {
    static constexpr unsigned kMaxCpbs = 32;

    std::uint8_t fixed_pic_rate_general_flag = 0;
    std::uint8_t fixed_pic_rate_within_cvs_flag = 0;
    std::uint32_t elemental_duration_in_tc_minus1 = 0;
    std::uint8_t low_delay_hrd_flag = 0;
    std::uint32_t cpb_cnt_minus1 = 0;  // at most 31
    HEVCHrdSchedule nal[kMaxCpbs];
    HEVCHrdSchedule vcl[kMaxCpbs];
};

struct HEVCHrdParameters {
    static constexpr unsigned kMaxSubLayers = 7;

    // The record of a sequence parameter set starts with the delay lengths
    // the standard infers when the HRD carries none.
    static HEVCHrdParameters ForSps()
    {
        HEVCHrdParameters h;
        h.initial_cpb_removal_delay_length_minus1 = 23;
        h.au_cpb_removal_delay_length_minus1 = 23;
        h.dpb_output_delay_length_minus1 = 23;
        return h;
    }

    std::uint8_t nal_hrd_parameters_present_flag = 0;
    std::uint8_t vcl_hrd_parameters_present_flag = 0;
    std::uint8_t sub_pic_hrd_params_present_flag = 0;
    std::uint8_t tick_divisor_minus2 = 0;
    std::uint8_t du_cpb_removal_delay_increment_length_minus1 = 0;
    std::uint8_t sub_pic_cpb_params_in_pic_timing_sei_flag = 0;
    std::uint8_t dpb_output_delay_du_length_minus1 = 0;
    std::uint8_t bit_rate_scale = 0;
    std::uint8_t cpb_size_scale = 0;
    std::uint8_t cpb_size_du_scale = 0;
    std::uint8_t initial_cpb_removal_delay_length_minus1 = 0;
    std::uint8_t au_cpb_removal_delay_length_minus1 = 0;
    std::uint8_t dpb_output_delay_length_minus1 = 0;
    HEVCHrdSubLayer sub_layers[kMaxSubLayers];
};

// profile_tier_level(1, maxSubLayersMinus1). False when a check fails or
// the reader overran.
template <class Reader>
bool ParseProfileTierLevel(Reader& reader, unsigned maxSubLayersMinus1, HEVCProfileTierLevel& out);

// hrd_parameters(commonInfPresent, maxSubLayersMinus1) into out. False when
// the reader overran or a CPB count exceeds the 32 schedules the syntax
// allows.
template <class Reader>
bool ParseHrdParameters(Reader& reader, bool commonInfPresent, unsigned maxSubLayersMinus1,
                        HEVCHrdParameters& out);

extern template bool ParseProfileTierLevel(SPL::BitstreamReader&, unsigned, HEVCProfileTierLevel&);
extern template bool ParseHrdParameters(SPL::BitstreamReader&, bool, unsigned, HEVCHrdParameters&);

}  // namespace SPL_HEVC
