#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"
#include "spl/framework/bitstream_reader.h"

// NAL unit layer of HEVC (H.265) byte streams: the start code and two-byte
// NAL unit header that every HEVC header class reads first.
namespace SPL_HEVC {

// NAL unit types the library names.
enum : std::uint8_t {
    kNalTrailN = 0,
    kNalBlaWLp = 16,
    kNalIdrWRadl = 19,
    kNalIdrNLp = 20,
    kNalCraNut = 21,
    kNalRsvIrap22 = 22,
    kNalRsvIrap23 = 23,
    kNalVps = 32,
    kNalSps = 33,
    kNalPps = 34,
    kNalAud = 35,
    kNalEos = 36,
    kNalEob = 37,
    kNalFiller = 38,
    kNalPrefixSei = 39,
    kNalSuffixSei = 40,
};

// Base of every HEVC header. Parsing runs in two stages: the start code and
// NAL unit header, then (in the derived classes) the unit's own syntax. The
// classes are templates on the bit reader; the library instantiates them
// for SPL::BitstreamReader only.
template <class Reader = SPL::BitstreamReader>
class THEVCHdrNU : public SPL::BaseHeaderSimple {
public:
    THEVCHdrNU() = default;
    THEVCHdrNU(const THEVCHdrNU&) = default;
    THEVCHdrNU& operator=(const THEVCHdrNU&) = default;
    ~THEVCHdrNU() override = default;

    // Clears the status and the four NAL header fields.
    void Reset() override;

    // True when the four bytes at p form a start code: 00 00 00 01, or
    // 00 00 01 followed by any byte. Looks at those four bytes only.
    virtual bool IsStartCode(const std::uint8_t* p) const;
    // Reads the start code; false (with the status set) when there is none
    // or fewer than 40 bits are left.
    virtual bool ParseStartCode(Reader& reader);
    // Parses the unit at data (start code included) with emulation-
    // prevention bytes removed.
    virtual bool ParseBytes(const std::uint8_t* data, std::uint64_t length);
    // Start code and NAL unit header; the derived classes add their syntax.
    virtual bool Parse(Reader& reader);
    virtual bool IsVCL() const { return nal_unit_type < 32; }

    std::uint8_t start_code_length = 0;  // 3 or 4
    std::uint8_t nuh_layer_id = 0;
    std::uint8_t nal_unit_type = 0;
    std::uint8_t nuh_temporal_id_plus1 = 0;

protected:
    // The NAL unit header parse followed by the check of its type; false
    // (with the status set) when it fails or the type differs.
    bool ParseNalOfType(Reader& reader, std::uint8_t type);
    // The end of every parse: valid, or need-more-data when the reader
    // overran.
    bool FinishFromReader(const Reader& reader);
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
};

// Access unit delimiter, NAL unit type 35.
template <class Reader = SPL::BitstreamReader>
class THEVCHdrAUD : public THEVCHdrNU<Reader> {
public:
    void Reset() override;
    bool Parse(Reader& reader) override;

    std::uint8_t pic_type = 0;
};

extern template class THEVCHdrNU<SPL::BitstreamReader>;
extern template class THEVCHdrAUD<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
