#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

namespace SPL_AES {

// The 4-byte header of one MPEG-1, MPEG-2 or MPEG-2.5 audio frame (layers I,
// II and III), with the derived sample rate, bit rate, frame size and frame
// duration.
class AESHdr : public SPL::BaseHeaderSimple {
public:
    AESHdr() = default;
    AESHdr(const AESHdr&) = default;
    AESHdr& operator=(const AESHdr&) = default;
    ~AESHdr() override = default;

    bool Parse(const std::uint8_t* data, std::uint64_t length);
    // True when either header is not valid, or copyright, original_home,
    // layer or version differ (sample rate, bit rate and mode are not compared).
    bool DiffersFrom(const AESHdr& other) const;

    // 1 layer III, 2 layer II, 3 layer I.
    static constexpr std::uint32_t kLayerIII = 1;
    static constexpr std::uint32_t kLayerII = 2;
    static constexpr std::uint32_t kLayerI = 3;
    // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1.
    static constexpr std::uint32_t kMPEG25 = 0;
    static constexpr std::uint32_t kMPEG2 = 2;
    static constexpr std::uint32_t kMPEG1 = 3;

    std::uint32_t version = 0;
    std::uint32_t layer = 0;
    std::uint32_t mode = 0;  // 3: single channel
    std::uint8_t mode_extension = 0;
    std::uint8_t protection_bit = 0;
    std::uint8_t padding_bit = 0;
    std::uint8_t copyright = 0;
    std::uint8_t original_home = 0;
    std::uint8_t emphasis = 0;  // the first of the two emphasis bits
    std::uint8_t bitrate_index = 0;
    std::uint8_t sampling_frequency = 0;
    std::uint32_t bit_rate = 0;        // bit/s
    std::int32_t sample_rate = 0;      // Hz
    std::uint32_t frame_size = 0;      // bytes, padding included
    std::uint64_t frame_duration = 0;  // 100 ns units
};

}  // namespace SPL_AES
