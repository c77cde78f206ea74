#pragma once

#include <cstdint>

namespace SPL_VC3 {

// Compression IDs whose frames have a fixed length in bytes.
struct VC3FixedFrameLength {
    std::uint32_t compressionId;
    std::uint32_t frameLength;
};

inline constexpr VC3FixedFrameLength kVC3FixedFrameLengths[] = {
    {1235, 917504}, {1238, 917504}, {1237, 606208}, {1241, 458752}, {1243, 458752},
    {1250, 458752}, {1251, 458752}, {1242, 303104}, {1244, 303104}, {1252, 303104},
    {1253, 188416}, {1256, 1835008}, {1258, 212992}, {1259, 417792}, {1260, 417792},
};

// Compression IDs whose frame length follows from the picture size: the
// bytes per 16x16 block, scaled by 16320.
struct VC3ScaledFrameLength {
    std::uint32_t compressionId;
    std::uint32_t blockFactor;
};

inline constexpr VC3ScaledFrameLength kVC3ScaledFrameLengths[] = {
    {1270, 3670016}, {1271, 1835008}, {1272, 1835008}, {1273, 1212416}, {1274, 376832},
};

// First compression ID of the resolution-independent family.
inline constexpr std::uint32_t kVC3FirstScaledId = 1270;

}  // namespace SPL_VC3
