#pragma once

#include <cstdint>

#include "spl/h264/h264_aspect.h"
#include "spl/hevc/hevc_sps.h"

// Picture geometry of an HEVC sequence parameter set: the conformance
// window and the display aspect ratio. Ratios are packed into one 64-bit
// word, numerator in the low and denominator in the high 32 bits.
namespace SPL_HEVC {

// In luma samples; bottom and right exclusive.
using CropRect = SPL_H264::CropRect;

// The picture cropped by the conformance window. An offset that would
// leave nothing of the picture is not applied.
CropRect ComputeCropRect(const THEVCHdrSPS<>& sps);

// The sample aspect the VUI signals (aspect_ratio_idc 1 to 16, or 255 with
// sar_width and sar_height); not present without a VUI, without aspect
// information or for an idc the table does not resolve.
SPL_H264::SampleAspect GetSampleAspectRatio(const THEVCHdrSPS<>& sps);

// Width:height of the cropped picture through the sample aspect, snapped to
// 4:3, 16:9 or 2.21:1 when close to one of them; allow_overscan lets the
// overscan flags select the 44-sample variant of the test. The VUI fields
// count only when the SPS carries a VUI: a header object that parsed an
// earlier SPS still holds that one's values.
std::uint64_t ComputeDisplayAspectRatio(const THEVCHdrSPS<>& sps, bool allow_overscan);

}  // namespace SPL_HEVC
