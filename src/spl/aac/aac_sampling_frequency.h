#pragma once

#include <array>
#include <cstdint>

namespace SPL_AAC {

// Sampling frequency of each samplingFrequencyIndex, ISO/IEC 14496-3
// subclause 1.6.3.4, Table 1.18; indices 13 and 14 are reserved and 15
// escapes to an explicit 24-bit value.
inline constexpr std::array<std::uint32_t, 13> kSamplingFrequency{
    96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350,
};

// The rate of an index, 0 for the reserved indices and the escape.
inline std::uint32_t SamplingFrequencyOf(unsigned index)
{
    return index < kSamplingFrequency.size() ? kSamplingFrequency[index] : 0;
}

}  // namespace SPL_AAC
