#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "spl/vvc/vvc_hrd.h"
#include "spl/vvc/vvc_nal.h"
#include "spl/vvc/vvc_ptl.h"

namespace SPL_VVC {

// Video parameter set, NAL unit type 14: video_parameter_set_rbsp(). The
// layer dependencies and the output-layer-set layout are derived while the
// parse runs, because they decide what follows; only the syntax elements
// are kept. Like the SPS, a reused object keeps the fields a later parse
// neither reads nor sets; the lists and the map are emptied by every parse.
class VVCHdrVPS : public VVCHdrNU {
public:
    static constexpr unsigned kMaxLayers = 64;

    VVCHdrVPS() = default;
    VVCHdrVPS(const VVCHdrVPS&) = default;
    VVCHdrVPS& operator=(const VVCHdrVPS&) = default;
    ~VVCHdrVPS() override = default;

    bool ParseBytes(const std::uint8_t* data, std::uint32_t length) override;
    bool Parse(SPL::BitstreamReader& reader) override;

    std::uint8_t vps_video_parameter_set_id = 0;
    std::uint8_t vps_max_layers_minus1 = 0;
    std::uint8_t vps_max_sublayers_minus1 = 0;
    std::uint8_t vps_default_ptl_dpb_hrd_max_tid_flag = 0;
    std::uint8_t vps_all_independent_layers_flag = 0;

    std::uint8_t vps_layer_id[kMaxLayers] = {};
    std::uint8_t vps_independent_layer_flag[kMaxLayers] = {};
    std::uint8_t vps_max_tid_ref_present_flag[kMaxLayers] = {};
    std::uint8_t vps_direct_ref_layer_flag[kMaxLayers][kMaxLayers] = {};
    std::uint8_t vps_max_tid_il_ref_pics_plus1[kMaxLayers][kMaxLayers] = {};

    std::uint8_t vps_each_layer_is_an_ols_flag = 0;
    std::uint8_t vps_ols_mode_idc = 0;
    std::uint8_t vps_num_output_layer_sets_minus2 = 0;
    // Output layer flags of OLS i (1 .. vps_num_output_layer_sets_minus2 + 1),
    // one per layer.
    std::map<std::uint16_t, std::vector<std::uint8_t>> vps_ols_output_layer_flag;

    std::uint8_t vps_num_ptls_minus1 = 0;
    std::vector<std::uint8_t> vps_pt_present_flag;
    std::vector<std::uint8_t> vps_ptl_max_tid;
    std::vector<ProfileTierLevel> profile_tier_level;
    std::vector<std::uint8_t> vps_ols_ptl_idx;  // one per OLS

    std::uint16_t vps_num_dpb_params_minus1 = 0;
    std::uint8_t vps_sublayer_dpb_params_present_flag = 0;
    std::vector<std::uint8_t> vps_dpb_max_tid;
    std::vector<DpbParameters> dpb_parameters;

    // One entry per multi-layer OLS; vps_ols_dpb_params_idx only when read.
    std::vector<std::uint32_t> vps_ols_dpb_pic_width;
    std::vector<std::uint32_t> vps_ols_dpb_pic_height;
    std::vector<std::uint8_t> vps_ols_dpb_chroma_format;
    std::vector<std::uint32_t> vps_ols_dpb_bitdepth_minus8;
    std::vector<std::uint16_t> vps_ols_dpb_params_idx;

    std::uint8_t vps_timing_hrd_params_present_flag = 0;
    GeneralTimingHrdParameters general_timing_hrd_parameters;
    std::uint8_t vps_sublayer_cpb_params_present_flag = 0;
    std::uint16_t vps_num_ols_timing_hrd_params_minus1 = 0;
    std::vector<std::uint8_t> vps_hrd_max_tid;
    std::vector<OlsTimingHrdParameters> ols_timing_hrd_parameters;
    std::vector<std::uint16_t> vps_ols_timing_hrd_idx;

    std::uint8_t vps_extension_flag = 0;

private:
    void ParseRbsp(SPL::ThrowingBitstreamReader& reader);
    // NumMultiLayerOlss from the OLS layout and the layer dependencies.
    unsigned CountMultiLayerOlss(unsigned totalNumOlss) const;
    void ClearLists();
};

}  // namespace SPL_VVC
