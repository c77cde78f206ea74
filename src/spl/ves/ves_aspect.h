#pragma once

#include <cstdint>

#include "spl/ves/ves_headers.h"

// Aspect ratios of MPEG-1/2 video. Rationals are packed into 64 bits with the
// numerator in the low and the denominator in the high 32 bits; sample
// aspects are width:height of one sample, display aspects width:height of the
// picture.
namespace SPL_VES {

inline constexpr std::uint64_t PackRational(std::uint32_t num, std::uint32_t den)
{
    return static_cast<std::uint64_t>(num) | (static_cast<std::uint64_t>(den) << 32);
}
inline constexpr std::uint32_t PackedNum(std::uint64_t packed)
{
    return static_cast<std::uint32_t>(packed);
}
inline constexpr std::uint32_t PackedDen(std::uint64_t packed)
{
    return static_cast<std::uint32_t>(packed >> 32);
}

// Display aspect of the stream; it is MPEG-2 when seq_ext parsed valid. A
// header without a picture size gives 0:0.
std::uint64_t ComputeDisplayAspectRatio(const VESSeqHdr& seq_hdr, const VESSeqExt& seq_ext);

// Sample aspect (width:height) of the stream; 0:0 without a picture size.
std::uint64_t ComputeSampleAspectRatio(const VESSeqHdr& seq_hdr, const VESSeqExt& seq_ext);

// Display aspect of a picture of width x height samples of the given sample
// aspect, snapped to 4:3, 16:9 or 221:100 when it lies close to one of them.
// allow_44 measures the width in 44 parts of 45 (a 704-sample active line).
std::uint64_t ComputeDisplayAspectFromSAR(std::uint64_t sample_aspect, std::uint32_t width,
                                          std::uint32_t height, bool allow_44);

}  // namespace SPL_VES
