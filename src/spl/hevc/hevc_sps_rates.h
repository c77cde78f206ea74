#pragma once

#include <cstdint>

#include "spl/hevc/hevc_sps.h"

// Rates a sequence parameter set signals in its VUI: the picture timing and
// the first schedule of the NAL hypothetical reference decoder. Every value
// comes from the VUI only when the SPS carries one: a header object that
// parsed an earlier SPS still holds that one's VUI fields.
namespace SPL_HEVC {

// The VUI timing: present, with both members non-zero.
bool HasVuiTiming(const THEVCHdrSPS<>& sps);

// The picture duration of the VUI timing in units of 1/unit_per_second
// seconds: unit_per_second x vui_num_units_in_tick x (field_seq_flag + 1) /
// vui_time_scale (a tick counts one picture, a field when the stream codes
// fields). 0 without timing.
double VuiPictureDuration(const THEVCHdrSPS<>& sps, double unit_per_second);

// CPB 0 of the NAL HRD of sub-layer sps_max_sub_layers_minus1; null when the
// SPS has no VUI, no HRD or no NAL HRD.
const HEVCHrdSchedule* NalHrdSchedule(const THEVCHdrSPS<>& sps);

// (bit_rate_value_minus1 + 1) x 2^(6 + bit_rate_scale) of that schedule in
// bits per second; 0 without it.
std::uint64_t NalHrdBitRate(const THEVCHdrSPS<>& sps);

// (cpb_size_value_minus1 + 1) x 2^(4 + cpb_size_scale) bits of that
// schedule, in bytes; 0 without it.
std::uint64_t NalHrdCpbBytes(const THEVCHdrSPS<>& sps);

// A bit rate where a u32 carries it: saturated to 0xFFFFFFFF.
inline std::uint32_t SaturateU32(std::uint64_t value)
{
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

}  // namespace SPL_HEVC
