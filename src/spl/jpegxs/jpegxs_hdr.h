#pragma once

#include <cstdint>
#include <vector>

#include "spl/framework/base_header.h"
#include "spl/framework/throwing_bitstream_reader.h"

namespace SPL_JPEGXS {

// The start of a JPEG XS codestream: SOC, CAP, the picture header (PIH) and
// the marker segments up to the component table (CDT), whose payload is kept.
class JPEGXSHdr : public SPL::BaseHeaderSimple {
public:
    static constexpr std::uint16_t kMarkerSOC = 0xFF10;
    static constexpr std::uint16_t kMarkerCAP = 0xFF50;
    static constexpr std::uint16_t kMarkerPIH = 0xFF12;
    static constexpr std::uint16_t kMarkerCDT = 0xFF13;

    JPEGXSHdr() = default;
    JPEGXSHdr(const JPEGXSHdr&) = default;
    JPEGXSHdr& operator=(const JPEGXSHdr&) = default;
    // Takes over the other header's component-table bytes, leaving it empty.
    JPEGXSHdr(JPEGXSHdr&& other) noexcept;
    JPEGXSHdr& operator=(JPEGXSHdr&& other) noexcept;
    ~JPEGXSHdr() override = default;

    // Clears the status and the component-table bytes; keeps the other fields.
    void Reset() override;
    // Makes this a fresh header: every field and the status cleared, no
    // component-table bytes (their storage is kept for the next parse).
    void Clear();

    // data points at SOC. Catches the reader's exceptions: running out of
    // data is need-more-data, a value out of range invalid (with skip).
    bool Parse(const std::uint8_t* data, std::uint64_t length);
    // Reads the header from the reader's position; lets the reader's
    // exceptions pass to the caller.
    bool ParseBody(SPL::ThrowingBitstreamReader& reader);

    std::uint32_t Lcod = 0;  // codestream length in bytes
    std::uint16_t Ppih = 0;  // profile
    std::uint16_t Plev = 0;  // level (high byte) and sublevel (low byte)
    std::uint16_t Wf = 0;    // width
    std::uint16_t Hf = 0;    // height
    std::uint16_t Cw = 0;    // column width
    std::uint16_t Hsl = 0;   // slice height
    std::uint8_t Nc = 0;
    std::uint8_t Ng = 0;
    std::uint8_t Ss = 0;
    std::uint8_t Bw = 0;
    std::uint8_t Fq = 0;
    std::uint8_t Br = 0;
    std::uint8_t Fslc = 0;
    std::uint8_t Ppoc = 0;
    std::uint8_t Cpih = 0;  // colour transform, 0 when none
    std::uint8_t Nlx = 0;
    std::uint8_t Nly = 0;
    std::uint8_t Lh = 0;
    std::uint8_t Rl = 0;
    std::uint8_t Qpih = 0;
    std::uint8_t Fs = 0;
    std::uint8_t Rm = 0;
    // Payload of the CDT marker segment: two bytes per component.
    std::vector<std::uint8_t> component_table;
};

// The 30-byte "jxes" box that frames each JPEG XS frame.
struct JPEGXSJxesRecord {
    static constexpr std::uint32_t kBoxLength = 30;
    static constexpr std::uint32_t kBoxType = 0x6A786573;  // "jxes"
    // frat values from here on mark interlaced content.
    static constexpr std::uint32_t kInterlacedFrat = 0x40000000;

    std::uint32_t brat = 0;  // bit rate
    // Bits 31-30 interlace mode, 29-24 frame-rate denominator code (1 = 1,
    // 2 = 1.001), 23-16 zero, 15-0 frame-rate numerator.
    std::uint32_t frat = 0;
    std::uint16_t schar = 0;  // sample characteristics
    std::uint16_t Ppih = 0;
    std::uint16_t Plev = 0;
    std::uint8_t colour_primaries = 0;
    std::uint8_t transfer_characteristics = 0;
    std::uint8_t matrix_coefficients = 0;
    std::uint8_t video_full_range_flag = 0;
    std::uint32_t tcod = 0;  // time code
};

// Reads a jxes box; throws CorruptedData for a wrong length, type or frame
// rate word and Underflow when the data ends inside it.
void ParseJxesBox(JPEGXSJxesRecord& record, SPL::ThrowingBitstreamReader& reader);

// One jxes frame: the box and the codestream behind it, plus the second
// field's codestream of an interlaced frame.
class JPEGXSFrame : public SPL::BaseHeaderSimple {
public:
    // Clears the status, the record and the frame length; both headers
    // become fresh ones.
    void Reset() override;

    bool Parse(const std::uint8_t* data, std::uint64_t length);

    bool IsInterlaced() const { return jxes.frat >= JPEGXSJxesRecord::kInterlacedFrat; }

    JPEGXSJxesRecord jxes;
    JPEGXSHdr first;
    JPEGXSHdr second;
    // 30 plus the Lcod of each codestream read.
    std::uint64_t frame_length = 0;
};

}  // namespace SPL_JPEGXS
