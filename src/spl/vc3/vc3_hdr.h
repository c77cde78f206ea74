#pragma once

#include <cstdint>

#include "common/rational.h"
#include "spl/framework/base_header.h"

namespace SPL_VC3 {

// Time code of a VC-3 frame header, one value per field of the eight time
// code bytes. Tens digits are kept multiplied by ten.
struct VC3TimeCode {
    std::uint8_t user1High = 0;
    std::uint8_t user1Low = 0;
    std::uint8_t frameUnits = 0;
    std::uint8_t dropFrame = 0;
    std::uint8_t colourFrame = 0;
    std::uint8_t frameTens = 0;
    std::uint8_t user2High = 0;
    std::uint8_t user2Low = 0;
    std::uint8_t secondsUnits = 0;
    std::uint8_t secondsFlag = 0;
    std::uint8_t secondsTens = 0;
    std::uint8_t user3High = 0;
    std::uint8_t user3Low = 0;
    std::uint8_t minutesUnits = 0;
    std::uint8_t minutesTens = 0;
    std::uint8_t user4High = 0;
    std::uint8_t user4Low = 0;
    std::uint8_t hoursUnits = 0;
    std::uint8_t hoursTens = 0;
};

// Header of one VC-3 frame (or field of an interlaced frame): the first 640
// or more bytes, which give the picture geometry, the bit depth and the
// compression ID, and through it the length of the frame.
class VC3Hdr : public SPL::BaseHeaderSimple {
public:
    static constexpr std::uint32_t kMinHeaderSize = 640;
    static constexpr std::uint32_t kMaxHeaderSize = 2416;
    // The prefix test reads this many bytes.
    static constexpr std::uint64_t kPrefixLength = 8;

    // Clears the status and the fields, except the header size and the time
    // code.
    void Reset() override;

    // The header-prefix test on the first eight bytes at p.
    static bool IsHeaderPrefix(const std::uint8_t* p);

    // data points at the first header byte. Need-more-data below 640 bytes;
    // invalid (with skip) when the prefix, a fixed bit, the picture size or
    // the compression ID is wrong.
    bool Parse(const std::uint8_t* data, std::uint64_t length);

    // Bytes of the whole frame: header, 4 bytes and the payload.
    std::uint64_t GetFrameLength() const
    {
        return std::uint64_t{header_size} + 4 + payload_length;
    }

    std::uint32_t header_size = 0;
    std::uint8_t interlace_code = 0;  // bit 1 field coding, bit 0 which field
    std::uint8_t byte6_bit5 = 0;
    std::uint8_t byte6_bit4 = 0;
    std::uint8_t byte7_bit2 = 0;
    std::uint8_t byte7_bit1 = 0;
    std::uint8_t byte7_bit0 = 0;
    std::uint16_t height = 0;  // lines per frame, or per field
    std::uint16_t width = 0;   // samples per line
    std::uint16_t bytes29_30 = 0;
    std::uint8_t bit_depth_code = 0;  // 1 = 8 bits, 2 = 10 bits, 3 = 12 bits
    std::uint8_t byte34_bit2 = 0;
    std::uint32_t aspect_numerator = 0;
    std::uint32_t aspect_denominator = 0;
    std::uint32_t compression_id = 0;
    std::uint8_t byte44_bit7 = 0;
    std::uint8_t byte44_bit6 = 0;
    std::uint8_t colour_code = 0;
    std::uint8_t byte48_bit7 = 0;
    VC3TimeCode time_code;
    // The frame length less the header size and 4.
    std::uint32_t payload_length = 0;
};

// Picture geometry of a parsed header.
std::uint16_t GetFrameWidth(const VC3Hdr& header);
// The height, doubled for a field-coded header whose height is below 1080.
std::uint16_t GetFrameHeight(const VC3Hdr& header);
// Width : height of one sample: the stored aspect when both fields are set,
// else 1:1 for the resolution-independent IDs, else what makes the picture
// 16:9.
Rational ComputeSampleAspectRatio(const VC3Hdr& header);
// Width : height of the picture: 16:9 below compression ID 1270, else the
// frame size scaled by the stored sample aspect when both fields are set.
Rational ComputeDisplayAspectRatio(const VC3Hdr& header);

}  // namespace SPL_VC3
