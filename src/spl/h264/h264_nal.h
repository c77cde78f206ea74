#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

// NAL unit layer of H.264 Annex B byte streams: the start-code and NAL unit
// header prologue shared by every H.264 header, the small headers that need
// no bit-level syntax, and the byte reader that drops emulation-prevention
// bytes for the byte-oriented SEI syntax.
namespace SPL_H264 {

// NAL unit types the library names.
enum : std::uint8_t {
    kNalSliceNonIdr = 1,
    kNalSliceIdr = 5,
    kNalSei = 6,
    kNalSps = 7,
    kNalPps = 8,
    kNalAud = 9,
    kNalEndOfSeq = 10,
    kNalFiller = 12,
    kNalPrefix = 14,
    kNalSubsetSps = 15,
    kNalSliceExtension = 20,
    kNalDependentAud = 24,
};

// Outcome of reading the start code and the NAL unit header byte.
enum class NalPrologue { Ok, NeedMoreData, Invalid };

struct NalHeaderBytes {
    std::uint8_t start_code_length = 0;  // 3 or 4
    std::uint8_t nal_ref_idc = 0;
    std::uint8_t nal_unit_type = 0;
    std::uint8_t forbidden_zero_bit = 0;
};

// Reads the start code at unit and the NAL unit header byte after it. Needs
// more data when size is below minSize (at least 4) or the unit ends right
// after its start code; invalid without a start code.
NalPrologue ReadNalPrologue(const std::uint8_t* unit, std::uint64_t size, std::uint64_t minSize,
                            NalHeaderBytes& out);

// Splits a NAL unit header byte.
inline NalHeaderBytes SplitNalHeaderByte(std::uint8_t b)
{
    NalHeaderBytes h;
    h.nal_unit_type = b & 0x1F;
    h.nal_ref_idc = (b >> 5) & 0x03;
    h.forbidden_zero_bit = (b >> 7) & 0x01;
    return h;
}

// The invalid outcome of every H.264 header: invalid and skip set.
inline void SetInvalid(SPL::BaseHeaderSimple& header) { header.SetStatusInvalid(true); }

// ReadNalPrologue for a header: true when the unit has a start code and a
// header byte; otherwise the header's status says why.
bool StartNalParse(SPL::BaseHeaderSimple& header, const std::uint8_t* unit, std::uint64_t size,
                   std::uint64_t minSize, NalHeaderBytes& nal);

// Start of a parse from the NAL unit header byte: the byte is split into
// nal; true when it has the expected type, the forbidden bit clear and at
// least one byte after it; otherwise the header's status says why.
bool StartRbspParse(SPL::BaseHeaderSimple& header, const std::uint8_t* nalByte, std::uint64_t size,
                    std::uint32_t expectedType, NalHeaderBytes& nal);

// Start of a parameter set's ParseRbsp: the header becomes `fresh` (its
// start_code_length kept), takes nal_ref_idc and nal_unit_type from the NAL
// unit header byte, and is checked as StartRbspParse does.
template <typename H>
bool BeginParameterSetRbsp(H& header, H fresh, const std::uint8_t* nalByte, std::uint64_t size,
                           std::uint32_t expectedType)
{
    fresh.start_code_length = header.start_code_length;
    header = fresh;
    NalHeaderBytes nal;
    const bool started = StartRbspParse(header, nalByte, size, expectedType, nal);
    header.nal_ref_idc = nal.nal_ref_idc;
    header.nal_unit_type = nal.nal_unit_type;
    return started;
}

// Parse of a parameter set given with its start code: the prologue, the
// type check, then the header's own ParseRbsp from the NAL unit header byte.
template <typename H>
bool ParseWithStartCode(H& header, const std::uint8_t* unit, std::uint64_t size,
                        std::uint32_t expectedType)
{
    header.SPL::BaseHeaderSimple::Reset();
    NalHeaderBytes nal;
    if (!StartNalParse(header, unit, size, 5, nal))
        return false;
    header.start_code_length = nal.start_code_length;
    if (nal.nal_unit_type != expectedType || nal.forbidden_zero_bit) {
        SetInvalid(header);
        return false;
    }
    return header.ParseRbsp(unit + nal.start_code_length, size - nal.start_code_length);
}

// Bare NAL unit header: accepts every type a stream may carry (1 to 15, 19,
// 20) with the forbidden bit clear.
class H264HdrNU : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);

    std::uint8_t start_code_length = 0;
    std::uint8_t nal_ref_idc = 0;
    std::uint8_t nal_unit_type = 0;
};

// Access unit delimiter, NAL unit type 9, or 24 for the delimiter of a
// dependent view. primary_pic_type is not read.
class H264HdrAccessUD : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);

    std::uint8_t start_code_length = 0;
    std::uint8_t nal_unit_type = 0;
};

// End of sequence, NAL unit type 10.
class H264HdrEndOfSeq : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);

    std::uint8_t start_code_length = 0;
};

// Filler data, NAL unit type 12.
class H264HdrFiller : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);

    std::uint8_t start_code_length = 0;
};

// Prefix NAL unit, type 14, in its MVC form.
class H264HdrPrefix : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);

    std::uint8_t start_code_length = 0;
    // 0xFFFF when the prefix carries no MVC extension or was not parsed.
    std::uint16_t view_id = 0;
};

// Byte reader over a NAL unit payload that drops the 03 of every 00 00 03.
class RbspByteReader {
public:
    RbspByteReader() = default;
    RbspByteReader(const std::uint8_t* data, std::uint64_t size) { Init(data, size); }

    void Init(const std::uint8_t* data, std::uint64_t size)
    {
        m_next = data;
        m_left = size;
        m_history = kFreshHistory;
        m_current = 0;
    }

    // Makes the next payload byte current; 0 when none is left.
    void NextByte();
    std::uint8_t Current() const { return m_current; }
    // Bytes left; 0 when the byte just read completed a 00 00 03 pattern.
    std::uint64_t Remaining() const { return m_history == kEscapeSeen ? 0 : m_left; }
    // NextByte n times, stopping early when no byte is left.
    void SkipBytes(std::uint64_t n);
    bool Empty() const { return m_left == 0; }
    // The next byte NextByte would look at.
    const std::uint8_t* Position() const { return m_next; }

private:
    static constexpr std::uint32_t kFreshHistory = 0xFFFFFF00u;
    static constexpr std::uint32_t kEscapeSeen = 0x00000300u;

    const std::uint8_t* m_next = nullptr;
    std::uint64_t m_left = 0;
    std::uint32_t m_history = kFreshHistory;  // last three bytes, shifted left by 8
    std::uint8_t m_current = 0;
};

}  // namespace SPL_H264
