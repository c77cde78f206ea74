/*
 * Turns the size and aspect code of an MPEG-1/2 sequence header into packed display and sample
 * aspects. SizeOf joins the size bits first, and a zero width or height ends the work with 0. With
 * a valid extension the code is read as a display aspect, without one as a sample aspect, and the
 * other ratio is derived through the picture size. Display aspects derived from a sample aspect
 * pass through Snap, which falls back to Reduced when no standard ratio is near.
 */
#include "spl/ves/ves_aspect.h"

#include "common/rational.h"
#include "spl/ves/ves_tables.h"

namespace SPL_VES {

namespace {

// num:den divided by their greatest common divisor; a pair whose divisor is 0
// (both members 0) is returned as it is.
std::uint64_t Reduced(std::uint32_t num, std::uint32_t den)
{
    const Rational r{static_cast<std::int32_t>(num), static_cast<std::int32_t>(den)};
    const auto g = static_cast<std::uint32_t>(RationalGcd(&r));
    return g ? PackRational(num / g, den / g) : PackRational(num, den);
}

struct PictureSize {
    std::uint32_t width;
    std::uint32_t height;
};

PictureSize SizeOf(const VESSeqHdr& seq_hdr, const VESSeqExt& seq_ext)
{
    PictureSize s{seq_hdr.horizontal_size_value, seq_hdr.vertical_size_value};
    if (seq_ext.IsValid()) {
        // The extension holds bits 12 and 13 of each size, above the 12 bits of the header. A
        // width of 7680 arrives as 3584 with extension 1: 3584 | 4096.
        s.width |= static_cast<std::uint32_t>(seq_ext.horizontal_size_extension) << 12;
        s.height |= static_cast<std::uint32_t>(seq_ext.vertical_size_extension) << 12;
    }
    return s;
}

// Display aspect of a width x height picture of num:den samples, with the
// width counted in k parts of 45.
std::uint64_t Snap(std::uint32_t num, std::uint32_t den, std::uint32_t width,
                   std::uint32_t height, std::uint32_t k)
{
    if (num == 0 || den == 0 || width == 0 || height == 0)
        return 0;
    // Height over width times 10000, so the bands below reach 49 either side of 7500, 5625 and
    // 4525. For 720 x 576 samples of 16:15 with k 45 it is 15 * 576 / (16 * 720) * 10000 = 7500,
    // hence 4:3.
    const double ratio = static_cast<double>(den) * (45.0 * height) / num * 10000.0 /
                         (static_cast<double>(k) * width);
    if (ratio < 2147483647.0) {
        const auto r = static_cast<std::int64_t>(ratio);
        if (r >= 7451 && r <= 7549)
            return PackRational(4, 3);
        if (r >= 5576 && r <= 5674)
            return PackRational(16, 9);
        if (r >= 4476 && r <= 4574)
            return PackRational(221, 100);
    }
    return Reduced(num * k * width, den * 45u * height);
}

// Sample aspect (width:height) of an MPEG-1 pel_aspect_ratio code: the
// inverse of the table's height-over-width value.
AspectEntry Mpeg1SampleAspect(std::uint8_t code)
{
    const AspectEntry pel = kPelAspectByCode[code & 0x0F];
    return {pel.den, pel.num};
}

}  // namespace

std::uint64_t ComputeDisplayAspectFromSAR(std::uint64_t sample_aspect, std::uint32_t width,
                                          std::uint32_t height, bool allow_44)
{
    // With 44 a 720-sample line counts as 704 samples, 720 * 44 / 45.
    return Snap(PackedNum(sample_aspect), PackedDen(sample_aspect), width, height,
                allow_44 ? 44u : 45u);
}

std::uint64_t ComputeDisplayAspectRatio(const VESSeqHdr& seq_hdr, const VESSeqExt& seq_ext)
{
    const PictureSize size = SizeOf(seq_hdr, seq_ext);
    if (size.width == 0 || size.height == 0)
        return 0;
    const std::uint8_t code = seq_hdr.aspect_ratio_information & 0x0F;
    if (seq_ext.IsValid()) {
        if (code != 1) {
            const AspectEntry dar = kDisplayAspectByCode[code];
            return PackRational(dar.num, dar.den);
        }
        // Code 1 means square samples, so the size is the aspect: 1920 x 1080 gives 16:9.
        return Reduced(size.width, size.height);
    }
    const AspectEntry sar = Mpeg1SampleAspect(code);
    return Snap(sar.num, sar.den, size.width, size.height, 45);
}

std::uint64_t ComputeSampleAspectRatio(const VESSeqHdr& seq_hdr, const VESSeqExt& seq_ext)
{
    const PictureSize size = SizeOf(seq_hdr, seq_ext);
    if (size.width == 0 || size.height == 0)
        return 0;
    const std::uint8_t code = seq_hdr.aspect_ratio_information & 0x0F;
    if (!seq_ext.IsValid()) {
        const AspectEntry sar = Mpeg1SampleAspect(code);
        return Reduced(sar.num, sar.den);
    }
    if (code == 1)
        return PackRational(1, 1);
    const AspectEntry dar = kDisplayAspectByCode[code];
    // Display aspect times height over width: 4:3 at 720 x 576 gives 2304:2160, which reduces to
    // 16:15.
    return Reduced(dar.num * size.height, dar.den * size.width);
}

}  // namespace SPL_VES
