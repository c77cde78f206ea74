#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"
#include "spl/framework/bitstream_reader.h"
#include "spl/framework/throwing_bitstream_reader.h"

// NAL unit layer of VVC (H.266) byte streams: the start code and the
// two-byte NAL unit header that every VVC header class reads first.
namespace SPL_VVC {

// NAL unit types the library names.
enum : std::uint8_t {
    kNalTrail = 0,
    kNalStsa = 1,
    kNalRadl = 2,
    kNalRasl = 3,
    kNalIdrWRadl = 7,
    kNalIdrNLp = 8,
    kNalCra = 9,
    kNalGdr = 10,
    kNalLastVcl = 11,  // types 0 to 11 carry slices
    kNalOpi = 12,
    kNalDci = 13,
    kNalVps = 14,
    kNalSps = 15,
    kNalPps = 16,
    kNalPrefixAps = 17,
    kNalSuffixAps = 18,
    kNalPh = 19,
    kNalAud = 20,
    kNalEos = 21,
    kNalEob = 22,
    kNalPrefixSei = 23,
    kNalSuffixSei = 24,
    kNalFd = 25,
};

// Base of every VVC header: the start code in front of the unit and
// nal_unit_header(). The derived classes parse the unit's own syntax behind
// it. Header objects are copied deeply (every list they own is copied), so a
// copy shares nothing with its source.
class VVCHdrNU : public SPL::BaseHeaderSimple {
public:
    VVCHdrNU() = default;
    VVCHdrNU(const VVCHdrNU&) = default;
    VVCHdrNU& operator=(const VVCHdrNU&) = default;
    ~VVCHdrNU() override = default;

    // Reads the start code without consuming it: 00 00 00 01 gives length 4,
    // 00 00 01 length 3. Fewer than 40 bits (start code and NAL unit header)
    // give need-more-data, anything else invalid and skip.
    bool ParseStartCode(SPL::BitstreamReader& reader);
    // Start code and NAL unit header; the reader then stands behind them.
    bool ParseHeader(SPL::BitstreamReader& reader);
    // The syntax behind the NAL unit header; the bare header has none.
    virtual bool Parse(SPL::BitstreamReader& reader);
    // Reset, then the start code and NAL unit header of the unit at data,
    // read without emulation-prevention removal.
    virtual bool ParseBytes(const std::uint8_t* data, std::uint32_t length);

    std::uint8_t start_code_length = 0;  // 3 or 4; 0 until a start code was read
    std::uint8_t nuh_layer_id = 0;
    std::uint8_t nal_unit_type = 0;
    std::uint8_t nuh_temporal_id_plus1 = 0;

protected:
    bool Invalid()
    {
        SetStatusInvalid(true);
        return false;
    }
    bool NeedMore()
    {
        SetStatusNeedMoreData();
        return false;
    }
    // Runs body(throwing reader) over the reader and sets the status from
    // its end: valid when it returns true, invalid and skip when it returns
    // false or a value is refused (CorruptedData), need-more-data when the
    // data end (Underflow). Other exceptions (allocation) pass.
    template <typename Body>
    bool ParseThrowing(SPL::BitstreamReader& reader, Body body)
    {
        SPL::ThrowingBitstreamReader r(&reader);
        try {
            if (!body(r))
                return Invalid();
        } catch (const SPL::ThrowingBitstreamReader::Underflow&) {
            return NeedMore();
        } catch (const SPL::ThrowingBitstreamReader::CorruptedData&) {
            return Invalid();
        }
        SetStatusValid();
        return true;
    }
    // ParseBytes of the parameter sets: Reset, a reader that removes the
    // emulation-prevention bytes, the NAL unit header, which must be of the
    // given type (a unit too short for its header is invalid here), then
    // Parse on the same reader.
    bool ParseUnitOfType(const std::uint8_t* data, std::uint32_t length, std::uint8_t type);
};

// Throwing reads the plain reader does not offer.
// Skips to the next byte boundary of the RBSP.
void ByteAlign(SPL::ThrowingBitstreamReader& reader);
// ue(v) whose value above max throws CorruptedData.
std::uint32_t ReadUEMax(SPL::ThrowingBitstreamReader& reader, std::uint32_t max);
// ue(v) outside [min, max] throws CorruptedData.
std::uint32_t ReadUERange(SPL::ThrowingBitstreamReader& reader, std::uint32_t min, std::uint32_t max);
// A field of at most 8 bits.
inline std::uint8_t ReadU8(SPL::ThrowingBitstreamReader& reader, unsigned bits)
{
    return static_cast<std::uint8_t>(reader.ReadBits(bits));
}

}  // namespace SPL_VVC
