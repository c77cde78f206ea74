#pragma once

#include <cstdint>

#include "spl/h264/h264_sps.h"

// Picture geometry of a sequence parameter set: the cropped rectangle and
// the sample and display aspect ratios. Ratios are packed into one 64-bit
// word, numerator in the low and denominator in the high 32 bits.
namespace SPL_H264 {

// In luma samples; bottom and right exclusive.
struct CropRect {
    std::uint32_t top = 0;
    std::uint32_t left = 0;
    std::uint32_t bottom = 0;
    std::uint32_t right = 0;
};

struct SampleAspect {
    std::uint64_t sample_aspect = 0;  // 0 when not present
    std::uint8_t present = 0;
};

CropRect ComputeCropRect(const H264HdrSeqParSet& sps);

// Table value for idc 1 to 16; sar_width:sar_height reduced for idc 255
// (not present when either is 0); not present otherwise.
SampleAspect SampleAspectFromIdc(std::uint8_t aspect_ratio_idc, std::uint32_t sar_width,
                                 std::uint32_t sar_height);

// Present only when the VUI signals an aspect ratio that SampleAspectFromIdc
// resolves.
SampleAspect GetSampleAspectRatio(const H264HdrSeqParSet& sps);

// Width:height of the cropped picture through the sample aspect, snapped to
// 4:3, 16:9 or 2.21:1 when close to one of them. allow_44 lets the overscan
// flags select the 44-sample variant of the ratio test.
std::uint64_t ComputeDisplayAspectRatio(const H264HdrSeqParSet& sps, bool allow_44);

// The display aspect of a picture of w x h samples whose samples have the
// aspect sar, by the rule above: w:h without a sample aspect; otherwise
// q = 10000 x (H x h x 45) / (W x w x k) selects 4:3, 16:9 or 2.21:1, else
// (W x w x k):(H x h x 45) reduced. k is 45, or 44 when the overscan flags
// allow it. 0 when the ratio has a zero member. The H.264 and HEVC picture
// geometry share it.
std::uint64_t DisplayAspectFromSampleAspect(std::uint64_t w, std::uint64_t h, const SampleAspect& sar,
                                            std::uint64_t k);

}  // namespace SPL_H264
