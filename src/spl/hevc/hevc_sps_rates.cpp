/*
 * Turns the VUI fields of a parsed SPS into a picture duration, a bit rate and a buffer size; the
 * last two both go through NalHrdSchedule, and absent data comes out as 0.
 */
#include "spl/hevc/hevc_sps_rates.h"

#include <algorithm>

namespace SPL_HEVC {

bool HasVuiTiming(const THEVCHdrSPS<>& sps)
{
    return sps.vui_parameters_present_flag && sps.vui_timing_info_present_flag && sps.vui_num_units_in_tick != 0 &&
           sps.vui_time_scale != 0;
}

// For field coding with 27,000,000 units per second, 1001 units in a tick and a time scale of
// 60000, this gives 27,000,000 x 1001 x 2 / 60000 = 900,900.
double VuiPictureDuration(const THEVCHdrSPS<>& sps, double unit_per_second)
{
    if (!HasVuiTiming(sps))
        return 0.0;
    // Multiplied before dividing: 30000/1001 gives 900,900 ticks exactly.
    return unit_per_second * sps.vui_num_units_in_tick * (sps.field_seq_flag ? 2.0 : 1.0) / sps.vui_time_scale;
}

const HEVCHrdSchedule* NalHrdSchedule(const THEVCHdrSPS<>& sps)
{
    if (!sps.vui_parameters_present_flag || !sps.vui_hrd_parameters_present_flag ||
        !sps.hrd_parameters.nal_hrd_parameters_present_flag)
        return nullptr;
    // The clamp keeps the index inside sub_layers whatever value the SPS holds.
    const unsigned layer =
        std::min<unsigned>(sps.sps_max_sub_layers_minus1, HEVCHrdParameters::kMaxSubLayers - 1);
    // Points into sps itself, so the result must not outlive that object.
    return &sps.hrd_parameters.sub_layers[layer].nal[0];
}

// For example, bit_rate_value_minus1 = 15624 with scale 0 gives 15625 x 64 = 1,000,000 bits per
// second.
std::uint64_t NalHrdBitRate(const THEVCHdrSPS<>& sps)
{
    const HEVCHrdSchedule* s = NalHrdSchedule(sps);
    if (s == nullptr)
        return 0;
    // At most 2^32 x 2^21: no overflow in 64 bits.
    return (std::uint64_t{s->bit_rate_value_minus1} + 1) << (6 + (sps.hrd_parameters.bit_rate_scale & 0xF));
}

std::uint64_t NalHrdCpbBytes(const THEVCHdrSPS<>& sps)
{
    const HEVCHrdSchedule* s = NalHrdSchedule(sps);
    if (s == nullptr)
        return 0;
    // Eight bits to a byte take 3 off the exponent 4 + scale: a value of 62499 with scale 0 gives
    // 62500 x 2 = 125,000 bytes.
    return (std::uint64_t{s->cpb_size_value_minus1} + 1) << (1 + (sps.hrd_parameters.cpb_size_scale & 0xF));
}

}  // namespace SPL_HEVC
