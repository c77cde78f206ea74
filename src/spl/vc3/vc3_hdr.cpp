#include "spl/vc3/vc3_hdr.h"

#include "spl/vc3/vc3_compression_ids.h"

namespace SPL_VC3 {

namespace {

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

constexpr std::uint64_t kFrameAlign = 4096;
constexpr std::uint64_t kMinScaledFrameLength = 8192;
constexpr std::uint64_t kScaleDivisor = 16320;

// Frame length of a resolution-independent compression ID, in 64 bits: the
// block count times the factor overflows 32 bits from 4K pictures on.
std::uint64_t ScaledFrameLength(std::uint32_t factor, std::uint16_t width, std::uint16_t height)
{
    const std::uint64_t blocks =
        ((std::uint64_t{height} + 15) / 16) * ((std::uint64_t{width} + 15) / 16);
    std::uint64_t length = blocks * factor / kScaleDivisor;
    const std::uint64_t rest = length % kFrameAlign;
    length -= rest;
    if (rest >= kFrameAlign / 2)
        length += kFrameAlign;
    return length < kMinScaledFrameLength ? kMinScaledFrameLength : length;
}

}  // namespace

void VC3Hdr::Reset()
{
    const std::uint32_t keptSize = header_size;
    const VC3TimeCode keptTimeCode = time_code;
    *this = VC3Hdr();
    header_size = keptSize;
    time_code = keptTimeCode;
}

bool VC3Hdr::IsHeaderPrefix(const std::uint8_t* p)
{
    const std::uint32_t size = ReadU32(p);
    const std::uint8_t version = p[4];
    if ((p[5] & 0xEC) != 0 || (p[6] & 0xCF) != 0x80 || (p[7] & 0xF8) != 0xA0)
        return false;
    if (version == 1 || version == 2)
        return size == kMinHeaderSize;
    return version == 3 && size >= kMinHeaderSize && size <= kMaxHeaderSize;
}

bool VC3Hdr::Parse(const std::uint8_t* data, std::uint64_t length)
{
    Reset();
    if (data == nullptr) {
        SetStatusInvalid(true);
        return false;
    }
    if (length < kMinHeaderSize) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!IsHeaderPrefix(data)) {
        SetStatusInvalid(true);
        return false;
    }

    const std::uint8_t* b = data;
    header_size = ReadU32(b);
    interlace_code = b[5] & 0x03;
    byte6_bit5 = (b[6] >> 5) & 1;
    byte6_bit4 = (b[6] >> 4) & 1;
    byte7_bit2 = (b[7] >> 2) & 1;
    byte7_bit1 = (b[7] >> 1) & 1;
    byte7_bit0 = b[7] & 1;
    height = ReadU16(b + 24);
    width = ReadU16(b + 26);
    aspect_numerator = (std::uint32_t{b[28] & 0x0Cu} << 6) | b[31];
    aspect_denominator = (std::uint32_t{b[28] & 0x03u} << 8) | b[32];
    bytes29_30 = ReadU16(b + 29);
    bit_depth_code = b[33] >> 5;
    byte34_bit2 = (b[34] >> 2) & 1;
    compression_id = ReadU32(b + 40);
    byte44_bit7 = (b[44] >> 7) & 1;
    byte44_bit6 = (b[44] >> 6) & 1;
    colour_code = b[44] & 0x07;
    byte48_bit7 = (b[48] >> 7) & 1;

    time_code.user1High = b[49] >> 4;
    time_code.user1Low = b[49] & 0x0F;
    time_code.frameUnits = b[50] >> 4;
    time_code.dropFrame = (b[50] >> 3) & 1;
    time_code.colourFrame = (b[50] >> 2) & 1;
    time_code.frameTens = static_cast<std::uint8_t>((b[50] & 0x03) * 10);
    time_code.user2High = b[51] >> 4;
    time_code.user2Low = b[51] & 0x0F;
    time_code.secondsUnits = b[52] >> 4;
    time_code.secondsFlag = (b[52] >> 3) & 1;
    time_code.secondsTens = static_cast<std::uint8_t>((b[52] & 0x07) * 10);
    time_code.user3High = b[53] >> 4;
    time_code.user3Low = b[53] & 0x0F;
    time_code.minutesUnits = b[54] >> 4;
    time_code.minutesTens = static_cast<std::uint8_t>((b[54] & 0x07) * 10);
    time_code.user4High = b[55] >> 4;
    time_code.user4Low = b[55] & 0x0F;
    time_code.hoursUnits = b[56] >> 4;
    time_code.hoursTens = static_cast<std::uint8_t>((b[56] & 0x03) * 10);

    const bool fixedBitsOk = (b[5] & 0xFC) == 0 && (b[6] & 0xC0) == 0x80 && (b[6] & 0x0F) == 0 &&
                             (b[7] & 0xF8) == 0xA0 && (b[28] & 0xF0) == 0 &&
                             (b[33] & 0x1F) == 0x18 && (b[34] & 0xF8) == 0x88 &&
                             (b[34] & 0x03) == 0 && (b[44] & 0x38) == 0 && b[45] == 0 &&
                             b[46] == 0 && b[47] == 0 && (b[48] & 0x7F) == 0;
    // A picture without lines or samples has no frame length and no aspect.
    if (!fixedBitsOk || width == 0 || height == 0) {
        SetStatusInvalid(true);
        return false;
    }

    for (const VC3FixedFrameLength& entry : kVC3FixedFrameLengths) {
        if (entry.compressionId == compression_id) {
            payload_length = entry.frameLength - (kMinHeaderSize + 4);
            SetStatusValid();
            return true;
        }
    }
    for (const VC3ScaledFrameLength& entry : kVC3ScaledFrameLengths) {
        if (entry.compressionId == compression_id) {
            const std::uint64_t frameLength = ScaledFrameLength(entry.blockFactor, width, height);
            payload_length = static_cast<std::uint32_t>(frameLength - header_size - 4);
            SetStatusValid();
            return true;
        }
    }
    SetStatusInvalid(true);
    return false;
}

std::uint16_t GetFrameWidth(const VC3Hdr& header)
{
    return header.width;
}

std::uint16_t GetFrameHeight(const VC3Hdr& header)
{
    if ((header.interlace_code == 2 || header.interlace_code == 3) && header.height < 1080)
        return static_cast<std::uint16_t>(header.height * 2);
    return header.height;
}

}  // namespace SPL_VC3

namespace SPL_VC3 {

namespace {

Rational Reduced(std::int64_t num, std::int64_t den)
{
    const Rational r{static_cast<std::int32_t>(num), static_cast<std::int32_t>(den)};
    return ReduceRational(&r);
}

bool HasStoredAspect(const VC3Hdr& header)
{
    return header.aspect_numerator != 0 && header.aspect_denominator != 0;
}

}  // namespace

Rational ComputeSampleAspectRatio(const VC3Hdr& header)
{
    if (HasStoredAspect(header))
        return Rational{static_cast<std::int32_t>(header.aspect_numerator),
                        static_cast<std::int32_t>(header.aspect_denominator)};
    if (header.compression_id >= kVC3FirstScaledId)
        return Rational{1, 1};
    return Reduced(16 * std::int64_t{GetFrameHeight(header)}, 9 * std::int64_t{header.width});
}

Rational ComputeDisplayAspectRatio(const VC3Hdr& header)
{
    if (header.compression_id < kVC3FirstScaledId)
        return Rational{16, 9};
    const std::int64_t width = header.width;
    const std::int64_t height = GetFrameHeight(header);
    if (HasStoredAspect(header))
        return Reduced(width * header.aspect_numerator, height * header.aspect_denominator);
    return Reduced(width, height);
}

}  // namespace SPL_VC3
