/*
 * Holds the fields of a parsed video parameter set and a map type that keeps such sets by id.
 * Parse fills the members from a bit reader; the two lists are emptied for each new VPS, while the
 * scalar members are simply overwritten as they are read. The template is instantiated once, in
 * the source file.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "spl/hevc/hevc_nal.h"
#include "spl/hevc/hevc_ptl_hrd.h"

namespace SPL_HEVC {

// Ordering values of one sub-layer (sps_/vps_ max_dec_pic_buffering_minus1,
// max_num_reorder_pics, max_latency_increase_plus1).
struct HEVCSubLayerOrdering {
    // Stored as coded: 4 stands for a buffer of five pictures.
    std::uint32_t max_dec_pic_buffering_minus1 = 0;
    std::uint32_t max_num_reorder_pics = 0;
    // Stored as coded: 0 means that no latency limit is given.
    std::uint32_t max_latency_increase_plus1 = 0;
};

// Video parameter set, NAL unit type 32, read up to vps_extension_flag.
template <class Reader = SPL::BitstreamReader>
class THEVCHdrVPS : public THEVCHdrNU<Reader> {
public:
    // Compared with the coded value less 1, so up to 1024 layer sets pass.
    static constexpr std::uint32_t kMaxLayerSets = 1024;
    static constexpr std::uint32_t kMaxHrdParameters = 1024;

    bool Parse(Reader& reader) override;

    std::uint8_t vps_video_parameter_set_id = 0;
    std::uint8_t vps_max_layers_minus1 = 0;
    std::uint8_t vps_max_sub_layers_minus1 = 0;
    std::uint8_t vps_temporal_id_nesting_flag = 0;
    std::uint8_t vps_sub_layer_ordering_info_present_flag = 0;
    std::uint8_t vps_max_layer_id = 0;
    std::uint32_t vps_num_layer_sets_minus1 = 0;
    // The timing members below, down to vps_num_hrd_parameters, are written only when this flag is
    // 1. A reused object may still hold those of an earlier unit, so test the flag before reading
    // them.
    std::uint8_t vps_timing_info_present_flag = 0;
    std::uint32_t vps_num_units_in_tick = 0;
    std::uint32_t vps_time_scale = 0;
    std::uint8_t vps_poc_proportional_to_timing_flag = 0;
    std::uint32_t vps_num_ticks_poc_diff_one_minus1 = 0;
    std::uint32_t vps_num_hrd_parameters = 0;
    std::uint8_t vps_extension_flag = 0;
    HEVCProfileTierLevel profile_tier_level;
    std::vector<HEVCSubLayerOrdering> sub_layer_ordering;
    // Emptied for each VPS, so its size is reliable even without timing info.
    std::vector<HEVCHrdParameters> hrd_parameters;
};

// Parameter sets by id, as a consumer keeps them.
template <class Reader = SPL::BitstreamReader>
using THEVCVpsStore = std::map<std::uint8_t, THEVCHdrVPS<Reader>>;

extern template class THEVCHdrVPS<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
