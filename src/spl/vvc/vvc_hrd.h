#pragma once

#include <cstdint>

#include "spl/framework/throwing_bitstream_reader.h"

// DPB and HRD syntax structures shared by the VVC sequence and video
// parameter sets. Plain values, copied byte for byte.
namespace SPL_VVC {

inline constexpr unsigned kMaxSubLayers = 7;
inline constexpr unsigned kMaxCpbs = 32;

// dpb_parameters(): the low 8 bits of each value read, by sub-layer.
struct DpbParameters {
    std::uint8_t dpb_max_dec_pic_buffering_minus1[kMaxSubLayers] = {};
    std::uint8_t dpb_max_num_reorder_pics[kMaxSubLayers] = {};
    std::uint8_t dpb_max_latency_increase_plus1[kMaxSubLayers] = {};
};

// general_timing_hrd_parameters().
struct GeneralTimingHrdParameters {
    std::uint32_t num_units_in_tick = 0;
    std::uint32_t time_scale = 0;
    std::uint8_t general_nal_hrd_params_present_flag = 0;
    std::uint8_t general_vcl_hrd_params_present_flag = 0;
    std::uint8_t general_same_pic_timing_in_all_ols_flag = 0;
    std::uint8_t general_du_hrd_params_present_flag = 0;
    std::uint8_t tick_divisor_minus2 = 0;
    std::uint8_t bit_rate_scale = 0;
    std::uint8_t cpb_size_scale = 0;
    std::uint8_t cpb_size_du_scale = 0;
    std::uint8_t hrd_cpb_cnt_minus1 = 0;  // at most 31
};

// sublayer_hrd_parameters(), by CPB.
struct SublayerHrdParameters {
    std::uint32_t bit_rate_value_minus1[kMaxCpbs] = {};
    std::uint32_t cpb_size_value_minus1[kMaxCpbs] = {};
    std::uint32_t cpb_size_du_value_minus1[kMaxCpbs] = {};
    std::uint32_t bit_rate_du_value_minus1[kMaxCpbs] = {};
    std::uint8_t cbr_flag[kMaxCpbs] = {};
};

// ols_timing_hrd_parameters(), by sub-layer.
struct OlsTimingHrdParameters {
    std::uint8_t fixed_pic_rate_general_flag[kMaxSubLayers] = {};
    std::uint8_t fixed_pic_rate_within_cvs_flag[kMaxSubLayers] = {};
    std::uint16_t elemental_duration_in_tc_minus1[kMaxSubLayers] = {};  // low 16 bits
    std::uint8_t low_delay_hrd_flag[kMaxSubLayers] = {};
    SublayerHrdParameters nal_sublayer_hrd_parameters[kMaxSubLayers];
    SublayerHrdParameters vcl_sublayer_hrd_parameters[kMaxSubLayers];
};

// The parses throw the reader's exceptions and catch nothing; the callers
// keep sub-layer arguments at 6 or below. Only the entries the stream
// carries are written.
void ParseDpbParameters(DpbParameters& dpb, SPL::ThrowingBitstreamReader& reader,
                        std::uint8_t maxSubLayersMinus1, std::uint8_t subLayerInfoFlag);
// hrd_cpb_cnt_minus1 above 31 throws CorruptedData.
void ParseGeneralTimingHrdParameters(GeneralTimingHrdParameters& hrd, SPL::ThrowingBitstreamReader& reader);
// Reads nothing when firstSubLayer is above maxSubLayersVal.
void ParseOlsTimingHrdParameters(OlsTimingHrdParameters& ols, SPL::ThrowingBitstreamReader& reader,
                                 const GeneralTimingHrdParameters& general, std::uint8_t firstSubLayer,
                                 std::uint8_t maxSubLayersVal);
void ParseSublayerHrdParameters(SPL::ThrowingBitstreamReader& reader, const GeneralTimingHrdParameters& general,
                                SublayerHrdParameters& sublayer);

}  // namespace SPL_VVC
