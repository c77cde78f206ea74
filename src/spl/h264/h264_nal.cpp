/*
 * Recognises the start code and NAL unit header byte, then lets each small header accept or reject
 * the unit type. The prologue reports its outcome as an enum, StartNalParse turns that into header
 * status, and SmallHeaderPrologue adds the reset and the type test around it. Each Parse marks its
 * header valid only after these steps succeed. The byte reader at the end is independent of them
 * and filters a payload one byte at a time.
 */
#include "spl/h264/h264_nal.h"

#include "spl/framework/bitstream_reader.h"

namespace SPL_H264 {

NalPrologue ReadNalPrologue(const std::uint8_t* unit, std::uint64_t size, std::uint64_t minSize,
                            NalHeaderBytes& out)
{
    // The fixed limit of 4 holds whatever minSize is, because the start-code test below may look
    // at four bytes.
    if (unit == nullptr || size < minSize || size < 4)
        return NalPrologue::NeedMoreData;
    std::uint8_t startCode;
    if (unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1)
        startCode = 4;
    else if (unit[0] == 0 && unit[1] == 0 && unit[2] == 1)
        startCode = 3;
    else
        return NalPrologue::Invalid;
    out.start_code_length = startCode;
    // Four bytes that are all start code pass the first size test but have no header byte. The
    // start-code length is already in out at this point, so callers can still use it.
    if (size < std::uint64_t(startCode) + 1)
        return NalPrologue::NeedMoreData;
    const NalHeaderBytes split = SplitNalHeaderByte(unit[startCode]);
    out.nal_ref_idc = split.nal_ref_idc;
    out.nal_unit_type = split.nal_unit_type;
    out.forbidden_zero_bit = split.forbidden_zero_bit;
    return NalPrologue::Ok;
}

bool StartNalParse(SPL::BaseHeaderSimple& header, const std::uint8_t* unit, std::uint64_t size,
                   std::uint64_t minSize, NalHeaderBytes& nal)
{
    switch (ReadNalPrologue(unit, size, minSize, nal)) {
    case NalPrologue::NeedMoreData:
        header.SetStatusNeedMoreData();
        return false;
    case NalPrologue::Invalid:
        SetInvalid(header);
        return false;
    case NalPrologue::Ok:
        break;
    }
    return true;
}

bool StartRbspParse(SPL::BaseHeaderSimple& header, const std::uint8_t* nalByte, std::uint64_t size,
                    std::uint32_t expectedType, NalHeaderBytes& nal)
{
    if (nalByte == nullptr || size < 1) {
        header.SetStatusNeedMoreData();
        return false;
    }
    nal = SplitNalHeaderByte(nalByte[0]);
    // The type is judged before the length, so a lone byte of the wrong type is invalid at once
    // instead of asking for more data. nal is filled in either case.
    if (nal.nal_unit_type != expectedType || nal.forbidden_zero_bit) {
        SetInvalid(header);
        return false;
    }
    if (size < 2) {
        header.SetStatusNeedMoreData();
        return false;
    }
    return true;
}

namespace {

// Runs the prologue for one of the small headers; true when the unit is of
// an accepted type, with the status already written otherwise.
template <typename Accept>
bool SmallHeaderPrologue(SPL::BaseHeaderSimple& header, const std::uint8_t* unit,
                         std::uint64_t size, std::uint64_t minSize, Accept accept,
                         NalHeaderBytes& nal)
{
    // The qualified call resets the base part only; fields of the derived header keep their
    // earlier values until its Parse writes them.
    header.SPL::BaseHeaderSimple::Reset();
    if (!StartNalParse(header, unit, size, minSize, nal))
        return false;
    if (!accept(nal)) {
        SetInvalid(header);
        return false;
    }
    return true;
}

}  // namespace

bool H264HdrNU::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    NalHeaderBytes nal;
    const bool ok = SmallHeaderPrologue(
        *this, unit, size, 4,
        [this](const NalHeaderBytes& h) {
            // Stored before the type is judged, so a rejected unit still leaves its type and
            // nal_ref_idc readable in the header.
            nal_ref_idc = h.nal_ref_idc;
            nal_unit_type = h.nal_unit_type;
            if (h.forbidden_zero_bit)
                return false;
            return (h.nal_unit_type >= 1 && h.nal_unit_type <= 15) || h.nal_unit_type == 19 ||
                   h.nal_unit_type == 20;
        },
        nal);
    // The length stays 0 in nal when no start code was found, and the header then keeps its
    // previous value.
    if (nal.start_code_length)
        start_code_length = nal.start_code_length;
    if (ok)
        SetStatusValid();
    return ok;
}

bool H264HdrAccessUD::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    NalHeaderBytes nal;
    const bool ok = SmallHeaderPrologue(
        *this, unit, size, 5,
        [](const NalHeaderBytes& h) {
            return h.nal_unit_type == kNalAud || h.nal_unit_type == kNalDependentAud;
        },
        nal);
    if (ok) {
        start_code_length = nal.start_code_length;
        nal_unit_type = nal.nal_unit_type;
        SetStatusValid();
    }
    return ok;
}

namespace {

// Headers that keep only their start-code length.
template <typename H>
bool ParseStartCodeOnly(H& header, const std::uint8_t* unit, std::uint64_t size, std::uint8_t type)
{
    NalHeaderBytes nal;
    // The minimum of 5 asks for a byte beyond the header byte when the start code is three bytes
    // long. The length is stored only on success.
    const bool ok = SmallHeaderPrologue(
        header, unit, size, 5, [type](const NalHeaderBytes& h) { return h.nal_unit_type == type; }, nal);
    if (ok) {
        header.start_code_length = nal.start_code_length;
        header.SetStatusValid();
    }
    return ok;
}

}  // namespace

bool H264HdrEndOfSeq::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    return ParseStartCodeOnly(*this, unit, size, kNalEndOfSeq);
}

bool H264HdrFiller::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    return ParseStartCodeOnly(*this, unit, size, kNalFiller);
}

bool H264HdrPrefix::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    NalHeaderBytes nal;
    // Eight bytes leave at least three after the longest start code and the header byte, enough
    // for the 18 bits read below.
    if (!SmallHeaderPrologue(
            *this, unit, size, 8, [](const NalHeaderBytes& h) { return h.nal_unit_type == kNalPrefix; },
            nal))
        return false;
    start_code_length = nal.start_code_length;
    // Set before the extension flag is tested, so a prefix in the other form is left with this
    // marker. A real view_id has 10 bits, at most 1023, and cannot equal it.
    view_id = 0xFFFF;
    SPL::BitstreamReader reader(true);
    reader.Init(unit + nal.start_code_length + 1, size - nal.start_code_length - 1);
    if (reader.ReadBit() != 0) {  // svc_extension_flag: only the MVC form is read
        SetInvalid(*this);
        return false;
    }
    reader.SkipBits(7);  // non_idr_flag, priority_id
    view_id = static_cast<std::uint16_t>(reader.ReadBits(10));
    SetStatusValid();
    return true;
}

void RbspByteReader::NextByte()
{
    for (;;) {
        // At the end of the data the current byte reads as 0, which a caller can tell from a real
        // zero only by checking what is left beforehand.
        if (m_left == 0) {
            m_current = 0;
            return;
        }
        const std::uint8_t b = *m_next++;
        --m_left;
        // The shift pushes the oldest byte out of the word. From the fresh value, bytes 00 00 03
        // give FFFF0000, FF000000 and then 00000300, which is the pattern tested below.
        m_history = (m_history | b) << 8;
        m_current = b;
        if (m_history != kEscapeSeen)
            return;
        // 00 00 03: the 03 is dropped and counts as a non-zero byte.
        m_history = kFreshHistory;
    }
}

void RbspByteReader::SkipBytes(std::uint64_t n)
{
    // Dropped bytes do not count towards n, and the test on m_left keeps a huge n from looping
    // past the end of the data.
    for (std::uint64_t i = 0; i < n && m_left != 0; ++i)
        NextByte();
}

}  // namespace SPL_H264
