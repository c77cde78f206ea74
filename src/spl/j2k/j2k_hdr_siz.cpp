/*
 * Parses and checks the SIZ segment at the head of a JPEG 2000 codestream. Parse goes from the
 * cheapest test to the dearest: markers, segment length, completeness of the data, then the values
 * themselves. Each exit sets the status that tells the caller whether to wait for more data or to
 * move on. Members are filled along the way, so they count only when the status is valid.
 */
#include "spl/j2k/j2k_hdr_siz.h"

#include <algorithm>

#include "spl/framework/bitstream_reader.h"

namespace SPL_J2K {

namespace {

// Fixed part of the SIZ segment after Lsiz: Rsiz, eight 32-bit sizes and
// offsets, and Csiz.
constexpr std::uint32_t kSizFixedBytes = 38;

// Reads four bytes, so the caller must have checked the length first.
bool IsSocSiz(const std::uint8_t* p)
{
    return p[0] == 0xFF && p[1] == 0x4F && p[2] == 0xFF && p[3] == 0x51;
}

}  // namespace

// Splits the value into its high byte and two low nibbles, each range of the high byte having its
// own limits. For example 0x0306 passes and 0x0305 does not.
bool J2kHdrSIZ::IsRsizSupported(std::uint16_t rsiz)
{
    const unsigned high = rsiz >> 8;
    const unsigned mid = (rsiz >> 4) & 0x0F;
    const unsigned low = rsiz & 0x0F;
    if (high == 0)
        return mid == 0 && low <= 7;
    if (high == 1 || high == 2)
        return mid == 0 && low <= 11;
    if (high == 3)
        return mid == 0 && (low == 6 || low == 7);
    if (high <= 9)
        return mid <= 9 && low <= 11;
    // What is left passes only with a top nibble of 8 and some lower bit set: 0x8001 is accepted,
    // 0x8000 is not.
    return (rsiz & 0xF000) == 0x8000 && (rsiz & 0x0FFF) != 0;
}

bool J2kHdrSIZ::Parse(const std::uint8_t* data, std::uint64_t length)
{
    // Clears only the base part; the members keep the values of an earlier parse until they are
    // read again.
    BaseHeaderSimple::Reset();
    if (data == nullptr) {
        SetStatusInvalid(true);
        return false;
    }
    if (length < kMinParseLength) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!IsSocSiz(data)) {
        SetStatusInvalid(true);
        return false;
    }

    SPL::BitstreamReader reader(false);
    reader.Init(data, length);
    // Steps over the SOC and SIZ markers, which were compared above.
    reader.SkipBits(32);

    Lsiz = static_cast<std::uint16_t>(reader.ReadBits(16));
    if (Lsiz < kMinLsiz || Lsiz > kMaxLsiz) {
        SetStatusInvalid(true);
        return false;
    }
    // The segment must be complete before any of its values is taken: a
    // segment cut by the end of a chunk is parsed again with more data.
    if (length < 4u + Lsiz) {
        SetStatusNeedMoreData();
        return false;
    }

    Rsiz = static_cast<std::uint16_t>(reader.ReadBits(16));
    if (!IsRsizSupported(Rsiz)) {
        SetStatusInvalid(true);
        return false;
    }

    Xsiz = reader.ReadBits(32);
    Ysiz = reader.ReadBits(32);
    XOsiz = reader.ReadBits(32);
    YOsiz = reader.ReadBits(32);
    XTsiz = reader.ReadBits(32);
    YTsiz = reader.ReadBits(32);
    XTOsiz = reader.ReadBits(32);
    YTOsiz = reader.ReadBits(32);
    // Zero sizes would leave an empty image or tile grid.
    if (Xsiz == 0 || Ysiz == 0 || XTsiz == 0 || YTsiz == 0) {
        SetStatusInvalid(true);
        return false;
    }

    // One component needs 38 + 3 = 41 bytes and 16384 need 38 + 49152 = 49190, the two limits of
    // Lsiz. A segment longer than its components need is accepted.
    Csiz = static_cast<std::uint16_t>(reader.ReadBits(16));
    // Every component's three bytes must lie inside the segment.
    if (Csiz < 1 || Csiz > kMaxCsiz || kSizFixedBytes + 3u * Csiz > Lsiz) {
        SetStatusInvalid(true);
        return false;
    }

    Ssiz = static_cast<std::uint8_t>(reader.ReadBits(8));
    XRsiz = static_cast<std::uint8_t>(reader.ReadBits(8));
    YRsiz = static_cast<std::uint8_t>(reader.ReadBits(8));
    // A zero separation is refused for component 0 only; the loop below stores the others as they
    // come.
    if (XRsiz == 0 || YRsiz == 0) {
        SetStatusInvalid(true);
        return false;
    }

    components.resize(Csiz);
    // Csiz is at least 1 here, so entry 0 exists.
    components[0] = J2kComponentSize{Ssiz, XRsiz, YRsiz};
    std::uint8_t maxX = XRsiz;
    std::uint8_t maxY = YRsiz;
    for (std::uint16_t i = 1; i < Csiz; ++i) {
        J2kComponentSize& c = components[i];
        c.Ssiz = static_cast<std::uint8_t>(reader.ReadBits(8));
        c.XRsiz = static_cast<std::uint8_t>(reader.ReadBits(8));
        c.YRsiz = static_cast<std::uint8_t>(reader.ReadBits(8));
        maxX = std::max(maxX, c.XRsiz);
        maxY = std::max(maxY, c.YRsiz);
    }
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }

    // Separations are unsigned, so a maximum of 1 in both directions shows that no component is
    // sub-sampled.
    notSubsampled = (maxX == 1 && maxY == 1) ? 1 : 0;
    SetStatusValid();
    return true;
}

// For example, 1920 x 1080 has the divisor 120 and gives 16 : 9.
Rational ComputeImageAspectRatio(const J2kHdrSIZ& siz)
{
    const Rational image{static_cast<std::int32_t>(siz.Xsiz), static_cast<std::int32_t>(siz.Ysiz)};
    return ReduceRational(&image);
}

}  // namespace SPL_J2K
