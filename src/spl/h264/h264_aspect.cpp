/*
 * Turns the size, cropping and aspect fields of a sequence parameter set into a luma rectangle and
 * packed ratios. The display aspect joins two paths: the cropped width and height, and the sample
 * aspect taken from the table or from the explicit pair. Both feed one function that either snaps
 * to a common ratio or reduces the exact one. Nothing is stored between calls, and a packed 0
 * stands for no ratio throughout.
 */
#include "spl/h264/h264_aspect.h"

#include <numeric>

#include "common/rational.h"
#include "spl/h264/h264_tables.h"

namespace SPL_H264 {

namespace {

std::uint64_t Pack(std::uint32_t num, std::uint32_t den)
{
    return std::uint64_t(num) | (std::uint64_t(den) << 32);
}

// Reduces a ratio of two 64-bit products; when the reduced members still do
// not fit 32 bits, both are scaled down together (the ratio is then close,
// not exact).
std::uint64_t ReduceWide(std::uint64_t num, std::uint64_t den)
{
    if (num == 0 || den == 0)
        return 0;
    const std::uint64_t g = std::gcd(num, den);
    num /= g;
    den /= g;
    // Halving both members keeps their proportion but drops low bits, so a small member can reach
    // 0: 2^32:1 becomes 2^31:0. That is why zero is tested again after the loop.
    while (num > 0xFFFFFFFFu || den > 0xFFFFFFFFu) {
        num >>= 1;
        den >>= 1;
    }
    if (num == 0 || den == 0)
        return 0;
    return Pack(static_cast<std::uint32_t>(num), static_cast<std::uint32_t>(den));
}

}  // namespace

CropRect ComputeCropRect(const H264HdrSeqParSet& sps)
{
    const std::uint64_t width = (std::uint64_t(sps.pic_width_in_mbs_minus1) + 1) * 16;
    // A map unit row is 16 luma lines in frame-only streams and 32 otherwise, so 68 rows give 1088
    // lines in the first case and 34 rows give the same in the second.
    const std::uint64_t height =
        (std::uint64_t(sps.pic_height_in_map_units_minus1) + 1) * (sps.frame_mbs_only_flag ? 16 : 32);
    CropRect r;
    r.bottom = static_cast<std::uint32_t>(height);
    r.right = static_cast<std::uint32_t>(width);
    if (!sps.frame_cropping_flag)
        return r;

    // Crop offsets count chroma-sized steps. Separately coded planes and out-of-range formats are
    // handled like monochrome, with a horizontal step of one sample.
    std::uint32_t chromaArrayType = sps.chroma_format_idc > 3 ? 0 : sps.chroma_format_idc;
    if (chromaArrayType == 3 && sps.separate_colour_plane_flag)
        chromaArrayType = 0;
    // For 4:2:0 frame-only video unitY is 2, so a bottom offset of 4 trims 1088 lines to 1080;
    // with field coding allowed unitY is 4 and an offset of 2 does the same.
    const std::uint64_t f = 2 - (sps.frame_mbs_only_flag ? 1 : 0);
    std::uint64_t unitX = 1, unitY = f;
    if (chromaArrayType == 1) {
        unitX = 2;
        unitY = 2 * f;
    } else if (chromaArrayType == 2) {
        unitX = 2;
    }
    // Products in 64 bits: a huge offset must fail its test, not wrap into it.
    const std::uint64_t w = r.right, h = r.bottom;
    // Each edge is tested on its own, and an offset that would use up the remaining size is
    // ignored while the other edges still apply. Right and bottom are measured against what left
    // and top leave, so the rectangle cannot become empty or inverted when w and h are non-zero.
    std::uint64_t left = 0, top = 0;
    if (unitX * sps.frame_crop_left_offset < w)
        left = unitX * sps.frame_crop_left_offset;
    if (unitX * sps.frame_crop_right_offset < w - left)
        r.right = static_cast<std::uint32_t>(w - unitX * sps.frame_crop_right_offset);
    if (unitY * sps.frame_crop_top_offset < h)
        top = unitY * sps.frame_crop_top_offset;
    if (unitY * sps.frame_crop_bottom_offset < h - top)
        r.bottom = static_cast<std::uint32_t>(h - unitY * sps.frame_crop_bottom_offset);
    r.left = static_cast<std::uint32_t>(left);
    r.top = static_cast<std::uint32_t>(top);
    return r;
}

SampleAspect SampleAspectFromIdc(std::uint8_t aspect_ratio_idc, std::uint32_t sar_width,
                                 std::uint32_t sar_height)
{
    SampleAspect out;
    if (aspect_ratio_idc >= 1 && aspect_ratio_idc <= 16) {
        const AspectEntry& e = kSampleAspectTable[aspect_ratio_idc];
        out.sample_aspect = Pack(e.width, e.height);
        out.present = 1;
    } else if (aspect_ratio_idc == 255 && sar_width != 0 && sar_height != 0) {
        // Either member 0 is the standard's "unspecified": no ratio.
        const Rational r{static_cast<std::int32_t>(sar_width), static_cast<std::int32_t>(sar_height)};
        const auto g = static_cast<std::uint32_t>(RationalGcd(&r));
        out.sample_aspect = Pack(sar_width / g, sar_height / g);
        out.present = 1;
    }
    return out;
}

SampleAspect GetSampleAspectRatio(const H264HdrSeqParSet& sps)
{
    if (!sps.aspect_ratio_info_present_flag)
        return {};
    return SampleAspectFromIdc(static_cast<std::uint8_t>(sps.aspect_ratio_idc), sps.sar_width,
                               sps.sar_height);
}

std::uint64_t ComputeDisplayAspectRatio(const H264HdrSeqParSet& sps, bool allow_44)
{
    const CropRect rect = ComputeCropRect(sps);
    // The smaller k narrows the computed width. For 720x576 with 12:11 samples, 44 gives a test
    // value of exactly 7500 and selects 4:3, while 45 gives about 7333 and ends as 15:11.
    const std::uint64_t k =
        (allow_44 && sps.overscan_info_present_flag && sps.overscan_appropriate_flag) ? 44 : 45;
    return DisplayAspectFromSampleAspect(rect.right - rect.left, rect.bottom - rect.top, GetSampleAspectRatio(sps),
                                         k);
}

std::uint64_t DisplayAspectFromSampleAspect(std::uint64_t w, std::uint64_t h, const SampleAspect& sar,
                                            std::uint64_t k)
{
    if (w == 0 || h == 0)
        return 0;
    // Without a sample aspect there is no snapping: 720x576 simply reduces to 5:4.
    if (!sar.present)
        return ReduceWide(w, h);

    // Products in 64 bits: 16-bit sample aspects, 32-bit sizes and k fit.
    const std::uint64_t num = sar.sample_aspect & 0xFFFFFFFFu;
    const std::uint64_t den = sar.sample_aspect >> 32;
    const std::uint64_t wide = num * k * w;
    const std::uint64_t high = den * 45 * h;
    if (wide == 0 || high == 0)
        return 0;
    // The test value is height over width times 10000, so 4:3 sits at 7500, 16:9 at 5625 and
    // 2.21:1 near 4525. Each window reaches about 50 to either side, and the windows do not
    // overlap.
    const double ratio = static_cast<double>(high) * 10000.0 / static_cast<double>(wide);
    if (ratio >= 7451 && ratio < 7550)
        return Pack(4, 3);
    if (ratio >= 5576 && ratio < 5675)
        return Pack(16, 9);
    if (ratio >= 4476 && ratio < 4575)
        return Pack(221, 100);
    return ReduceWide(wide, high);
}

}  // namespace SPL_H264
