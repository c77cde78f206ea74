#pragma once

#include <cstdint>
#include <vector>

#include "common/rational.h"
#include "spl/framework/base_header.h"

namespace SPL_J2K {

// Precision and sub-sampling of one image component, as the SIZ marker
// segment carries them.
struct J2kComponentSize {
    std::uint8_t Ssiz = 0;   // bit 7 signed, bits 6-0 bit depth less 1
    std::uint8_t XRsiz = 0;  // horizontal separation on the reference grid
    std::uint8_t YRsiz = 0;  // vertical separation on the reference grid
};

// The SIZ marker segment of a codestream that begins with SOC and SIZ
// (FF 4F FF 51): image and tile geometry and one entry per component.
class J2kHdrSIZ : public SPL::BaseHeaderSimple {
public:
    static constexpr std::uint16_t kMinLsiz = 41;     // one component
    static constexpr std::uint16_t kMaxLsiz = 49190;  // 16384 components
    static constexpr std::uint16_t kMaxCsiz = 16384;
    // Bytes from SOC to the end of the SIZ segment that a valid parse needs
    // at the least: SOC, SIZ marker and a one-component segment.
    static constexpr std::uint64_t kMinParseLength = 42;

    // data points at SOC; length is the number of bytes available from there.
    // Valid once the whole segment (4 + Lsiz bytes from SOC) is present and
    // sound; need-more-data while it is cut by the end of the data; invalid
    // (with skip) for a wrong marker or a value out of range.
    bool Parse(const std::uint8_t* data, std::uint64_t length);

    // The capabilities values the library accepts.
    static bool IsRsizSupported(std::uint16_t rsiz);

    std::uint16_t Lsiz = 0;
    std::uint16_t Rsiz = 0;
    std::uint32_t Xsiz = 0;
    std::uint32_t Ysiz = 0;
    std::uint32_t XOsiz = 0;
    std::uint32_t YOsiz = 0;
    std::uint32_t XTsiz = 0;
    std::uint32_t YTsiz = 0;
    std::uint32_t XTOsiz = 0;
    std::uint32_t YTOsiz = 0;
    std::uint16_t Csiz = 0;
    // Component 0, repeated here for the readers that need only the first.
    std::uint8_t Ssiz = 0;
    std::uint8_t XRsiz = 0;
    std::uint8_t YRsiz = 0;
    // One entry per component (Csiz entries after a valid parse).
    std::vector<J2kComponentSize> components;
    // 1 when every component has XRsiz = YRsiz = 1.
    std::uint8_t notSubsampled = 0;
};

// Xsiz : Ysiz reduced by their greatest common divisor.
Rational ComputeImageAspectRatio(const J2kHdrSIZ& siz);

}  // namespace SPL_J2K
