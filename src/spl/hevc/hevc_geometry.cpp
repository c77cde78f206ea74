#include "spl/hevc/hevc_geometry.h"

namespace SPL_HEVC {

CropRect ComputeCropRect(const THEVCHdrSPS<>& sps)
{
    CropRect r;
    r.bottom = sps.pic_height_in_luma_samples;
    r.right = sps.pic_width_in_luma_samples;
    if (!sps.conformance_window_flag)
        return r;
    // Offsets count in chroma samples.
    const std::uint64_t unitX = sps.chroma_format_idc == 1 || sps.chroma_format_idc == 2 ? 2 : 1;
    const std::uint64_t unitY = sps.chroma_format_idc == 1 ? 2 : 1;
    // Products in 64 bits: a huge offset must fail its test, not wrap into it.
    const std::uint64_t w = r.right, h = r.bottom;
    const std::uint64_t left = unitX * sps.conf_win_left_offset < w ? unitX * sps.conf_win_left_offset : 0;
    if (unitX * sps.conf_win_right_offset < w - left)
        r.right = static_cast<std::uint32_t>(w - unitX * sps.conf_win_right_offset);
    const std::uint64_t top = unitY * sps.conf_win_top_offset < h ? unitY * sps.conf_win_top_offset : 0;
    if (unitY * sps.conf_win_bottom_offset < h - top)
        r.bottom = static_cast<std::uint32_t>(h - unitY * sps.conf_win_bottom_offset);
    r.left = static_cast<std::uint32_t>(left);
    r.top = static_cast<std::uint32_t>(top);
    return r;
}

SPL_H264::SampleAspect GetSampleAspectRatio(const THEVCHdrSPS<>& sps)
{
    if (!sps.vui_parameters_present_flag || !sps.aspect_ratio_info_present_flag)
        return {};
    return SPL_H264::SampleAspectFromIdc(sps.aspect_ratio_idc, sps.sar_width, sps.sar_height);
}

std::uint64_t ComputeDisplayAspectRatio(const THEVCHdrSPS<>& sps, bool allow_overscan)
{
    const CropRect rect = ComputeCropRect(sps);
    const bool overscan = allow_overscan && sps.vui_parameters_present_flag && sps.overscan_info_present_flag &&
                          sps.overscan_appropriate_flag;
    return SPL_H264::DisplayAspectFromSampleAspect(rect.right - rect.left, rect.bottom - rect.top,
                                                   GetSampleAspectRatio(sps), overscan ? 44 : 45);
}

}  // namespace SPL_HEVC
