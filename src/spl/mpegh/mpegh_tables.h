// Tables of MPEG-H 3D audio configurations: sampling frequencies by index,
// frame lengths, loudspeaker counts of the CICP layouts and the mirror
// partners of the CICP loudspeaker indexes.
#pragma once

#include <array>
#include <cstdint>

namespace SPL_MPEGH {

// usacSamplingFrequencyIndex 0..30; 0 marks a reserved index (31 is explicit).
inline constexpr std::array<std::uint32_t, 31> kSamplingFrequencies = {
    96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350, 0, 0, 57600,
    51200, 40000, 38400, 34150, 28800, 25600, 20000, 19200, 17075, 14400, 12800, 9600, 0,     0, 0};

// coreSbrFrameLengthIndex 0..4.
inline constexpr std::array<std::uint16_t, 5> kOutputFrameLengths = {768, 1024, 2048, 2048, 4096};
inline constexpr std::array<std::uint8_t, 5> kSbrRatioIndexes = {0, 0, 2, 3, 1};

// Loudspeakers of CICPspeakerLayoutIdx 1..20 (entry 0 unused); 0 for layout 8.
inline constexpr std::array<std::uint8_t, 21> kCicpLayoutSpeakers = {0,  1, 2,  3,  4,  5,  6,  8,  0,  3, 4,
                                                                     7,  8, 24, 8,  12, 10, 12, 14, 12, 14};

// CICP loudspeaker indexes whose mirror is the next index, and those whose
// mirror is the previous one.
inline constexpr std::array<std::uint8_t, 16> kCicpMirrorUp = {0,  3,  4,  6,  8,  11, 13, 15,
                                                               17, 20, 23, 27, 30, 37, 39, 41};
inline constexpr std::array<std::uint8_t, 16> kCicpMirrorDown = {1,  5,  7,  9,  12, 14, 16, 18,
                                                                 21, 24, 26, 28, 31, 38, 40, 42};
// CICP loudspeaker indexes on the median plane.
inline constexpr std::array<std::uint8_t, 5> kCicpMedianPlane = {2, 10, 19, 22, 29};

}  // namespace SPL_MPEGH
