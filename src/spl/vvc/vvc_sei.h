#pragma once

#include <cstdint>
#include <vector>

#include "spl/vvc/vvc_hrd.h"
#include "spl/vvc/vvc_nal.h"

namespace SPL_VVC {

// buffering_period() of Annex D.
struct BufferingPeriod {
    std::uint8_t bp_nal_hrd_params_present_flag = 0;
    std::uint8_t bp_vcl_hrd_params_present_flag = 0;
    std::uint8_t bp_cpb_initial_removal_delay_length_minus1 = 0;
    std::uint8_t bp_cpb_removal_delay_length_minus1 = 0;
    std::uint8_t bp_dpb_output_delay_length_minus1 = 0;
    std::uint8_t bp_du_hrd_params_present_flag = 0;
    std::uint8_t bp_du_cpb_removal_delay_increment_length_minus1 = 0;
    std::uint8_t bp_dpb_output_delay_du_length_minus1 = 0;
    std::uint8_t bp_du_cpb_params_in_pic_timing_sei_flag = 0;
    std::uint8_t bp_du_dpb_params_in_pic_timing_sei_flag = 0;
    std::uint8_t bp_concatenation_flag = 0;
    std::uint8_t bp_additional_concatenation_info_present_flag = 0;
    std::uint32_t bp_max_initial_removal_delay_for_concatenation = 0;
    std::uint32_t bp_cpb_removal_delay_delta_minus1 = 0;
    std::uint8_t bp_max_sublayers_minus1 = 0;  // at most 6
    std::uint8_t bp_cpb_removal_delay_deltas_present_flag = 0;
    std::uint8_t bp_num_cpb_removal_delay_deltas_minus1 = 0;
    std::uint8_t bp_cpb_removal_delay_delta_val[16] = {};  // low 8 bits
    std::uint8_t bp_cpb_cnt_minus1 = 0;
    std::uint8_t bp_sublayer_initial_cpb_removal_delay_present_flag = 0;
    std::uint32_t bp_nal_initial_cpb_removal_delay[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t bp_nal_initial_cpb_removal_offset[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t bp_nal_initial_alt_cpb_removal_delay[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t bp_nal_initial_alt_cpb_removal_offset[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t bp_vcl_initial_cpb_removal_delay[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t bp_vcl_initial_cpb_removal_offset[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t bp_vcl_initial_alt_cpb_removal_delay[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t bp_vcl_initial_alt_cpb_removal_offset[kMaxSubLayers][kMaxCpbs] = {};
    std::uint8_t bp_sublayer_dpb_output_offsets_present_flag = 0;
    std::uint32_t bp_dpb_output_tid_offset[kMaxSubLayers] = {};
    std::uint8_t bp_alt_cpb_params_present_flag = 0;
    std::uint8_t bp_use_alt_cpb_params_flag = 0;
};

// pic_timing() of Annex D; the decoding-unit fields hold the first unit.
struct PicTiming {
    std::uint32_t pt_cpb_removal_delay_minus1[kMaxSubLayers] = {};
    std::uint8_t pt_sublayer_delays_present_flag[kMaxSubLayers] = {};
    std::uint8_t pt_cpb_removal_delay_delta_enabled_flag[kMaxSubLayers] = {};
    std::uint8_t pt_cpb_removal_delay_delta_idx[kMaxSubLayers] = {};
    std::uint32_t pt_dpb_output_delay = 0;
    std::uint8_t pt_cpb_alt_timing_info_present_flag = 0;
    std::uint32_t pt_nal_cpb_alt_initial_removal_delay_delta[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t pt_nal_cpb_alt_initial_removal_offset_delta[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t pt_nal_cpb_delay_offset[kMaxSubLayers] = {};
    std::uint32_t pt_nal_dpb_delay_offset[kMaxSubLayers] = {};
    std::uint32_t pt_vcl_cpb_alt_initial_removal_delay_delta[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t pt_vcl_cpb_alt_initial_removal_offset_delta[kMaxSubLayers][kMaxCpbs] = {};
    std::uint32_t pt_vcl_cpb_delay_offset[kMaxSubLayers] = {};
    std::uint32_t pt_vcl_dpb_delay_offset[kMaxSubLayers] = {};
    std::uint32_t pt_dpb_output_du_delay = 0;
    std::uint32_t pt_num_decoding_units_minus1 = 0;
    std::uint8_t pt_du_common_cpb_removal_delay_flag = 0;
    std::uint32_t pt_du_common_cpb_removal_delay_increment_minus1[kMaxSubLayers] = {};
    std::uint32_t pt_num_nalus_in_du_minus1 = 0;
    std::uint32_t pt_du_cpb_removal_delay_increment_minus1[kMaxSubLayers] = {};
    std::uint8_t pt_delay_for_concatenation_ensured_flag = 0;
    std::uint8_t pt_display_elemental_periods_minus1 = 0;
};

// SEI NAL unit (prefix 23, suffix 24): the message loop, with the buffering
// period and picture timing payloads read and every other payload skipped.
// A picture timing message is read only once a buffering period was parsed
// into the same object (in this unit or an earlier one).
class VVCHdrSEI : public VVCHdrNU {
public:
    VVCHdrSEI() = default;
    // Carries only the 64-bit list and the valid status byte over: the
    // callers copy an SEI header for its validity alone.
    VVCHdrSEI(const VVCHdrSEI& other);
    VVCHdrSEI& operator=(const VVCHdrSEI&) = delete;
    ~VVCHdrSEI() override;

    // Empties both lists and clears the status; the records and
    // has_buffering_period stay.
    void Reset() override;
    bool Parse(SPL::BitstreamReader& reader) override;
    bool ParseBytes(const std::uint8_t* data, std::uint32_t length) override;

    std::vector<std::uint64_t> values;  // filled by no parse
    std::vector<std::uint32_t> payload_types;
    std::uint64_t last_payload_size = 0;
    BufferingPeriod buffering_period;
    std::uint8_t has_buffering_period = 0;
    PicTiming pic_timing;
};

// Both throw Underflow when the data end and CorruptedData for a refused
// value. bp_max_sublayers_minus1 above 6 is refused (the tables hold 7
// sub-layers).
void ParseBufferingPeriod(BufferingPeriod& bp, SPL::ThrowingBitstreamReader& reader);
void ParsePicTiming(PicTiming& pt, SPL::ThrowingBitstreamReader& reader, const BufferingPeriod& bp);

}  // namespace SPL_VVC
