/*
 * Reads JPEG XS codestream headers and the jxes box in front of them from a bit reader. ParseBody
 * does the codestream work and lets reader exceptions through; Parse wraps it for a lone
 * codestream and turns them into a status. The frame parse reads the box, then one header or, for
 * interlaced content, two, with a single status for the whole. Fields are stored as they are read,
 * so they are meaningful only when the status is valid.
 */
#include "spl/jpegxs/jpegxs_hdr.h"

#include <utility>

#include "spl/framework/bitstream_reader.h"

namespace SPL_JPEGXS {

using Reader = SPL::ThrowingBitstreamReader;

namespace {

// Counts the length field itself: 2 bytes for it, 4 for Lcod, 12 for the six 16-bit fields, 4 for
// the byte fields and 4 for the packed ones. ParseBody reads exactly these 26, which puts the
// reader on the next marker.
constexpr std::uint32_t kPihLength = 26;
// ParseBody rejects a header with another value in any of these three fields.
constexpr std::uint8_t kNg = 4;
constexpr std::uint8_t kSs = 8;
constexpr std::uint8_t kBr = 4;

// bits must not exceed the width of T, or the cast drops the high bits.
template <typename T>
T Read(Reader& reader, unsigned bits)
{
    return static_cast<T>(reader.ReadBits(bits));
}

}  // namespace

JPEGXSHdr::JPEGXSHdr(JPEGXSHdr&& other) noexcept
{
    *this = std::move(other);
}

JPEGXSHdr& JPEGXSHdr::operator=(JPEGXSHdr&& other) noexcept
{
    if (this != &other) {
        // The bytes are moved out first so that the copy below does not duplicate them. The cast
        // selects the copy assignment; without it this operator would call itself. The other
        // header keeps its fields and status.
        std::vector<std::uint8_t> bytes = std::move(other.component_table);
        other.component_table.clear();
        *this = static_cast<const JPEGXSHdr&>(other);  // fields and status
        component_table = std::move(bytes);
    }
    return *this;
}

void JPEGXSHdr::Reset()
{
    BaseHeaderSimple::Reset();
    component_table.clear();
}

void JPEGXSHdr::Clear()
{
    // The vector is set aside while a fresh header overwrites this one, then put back empty with
    // its capacity intact.
    std::vector<std::uint8_t> storage = std::move(component_table);
    storage.clear();
    *this = JPEGXSHdr();
    component_table = std::move(storage);
}

bool JPEGXSHdr::Parse(const std::uint8_t* data, std::uint64_t length)
{
    Reset();
    SPL::BitstreamReader bits(false);
    // Null data counts as zero bytes, so the first read runs out and the result is need more data.
    bits.Init(data, data == nullptr ? 0 : length);
    Reader reader(&bits);
    try {
        return ParseBody(reader);
    } catch (const Reader::Underflow&) {
        SetStatusNeedMoreData();
    } catch (const Reader::CorruptedData&) {
        SetStatusInvalid(true);
    }
    return false;
}

// Sets valid or invalid itself, but on an exception leaves the status as reset, so the caller that
// catches it must record the outcome.
bool JPEGXSHdr::ParseBody(Reader& reader)
{
    // Every parse starts with an empty component table, so that the bytes
    // kept are those of this codestream alone.
    BaseHeaderSimple::Reset();
    component_table.clear();

    if (Read<std::uint16_t>(reader, 16) != kMarkerSOC ||
        Read<std::uint16_t>(reader, 16) != kMarkerCAP) {
        SetStatusInvalid(true);
        return false;
    }
    const std::uint32_t Lcap = reader.ReadBits(16);
    // The length includes its own two bytes. A smaller value would make the unsigned bit count
    // below wrap; a length of 4 skips 4 * 8 - 16 = 16 bits.
    if (Lcap < 2) {
        SetStatusInvalid(true);
        return false;
    }
    reader.SkipBits(std::uint64_t{Lcap} * 8 - 16);

    if (Read<std::uint16_t>(reader, 16) != kMarkerPIH) {
        SetStatusInvalid(true);
        return false;
    }
    const std::uint32_t Lpih = reader.ReadBits(16);
    Lcod = reader.ReadBits(32);
    Ppih = Read<std::uint16_t>(reader, 16);
    Plev = Read<std::uint16_t>(reader, 16);
    Wf = Read<std::uint16_t>(reader, 16);
    Hf = Read<std::uint16_t>(reader, 16);
    Cw = Read<std::uint16_t>(reader, 16);
    Hsl = Read<std::uint16_t>(reader, 16);
    Nc = Read<std::uint8_t>(reader, 8);
    Ng = Read<std::uint8_t>(reader, 8);
    Ss = Read<std::uint8_t>(reader, 8);
    Bw = Read<std::uint8_t>(reader, 8);
    Fq = Read<std::uint8_t>(reader, 4);
    Br = Read<std::uint8_t>(reader, 4);
    Fslc = Read<std::uint8_t>(reader, 1);
    Ppoc = Read<std::uint8_t>(reader, 3);
    Cpih = Read<std::uint8_t>(reader, 4);
    Nlx = Read<std::uint8_t>(reader, 4);
    Nly = Read<std::uint8_t>(reader, 4);
    Lh = Read<std::uint8_t>(reader, 1);
    Rl = Read<std::uint8_t>(reader, 1);
    Qpih = Read<std::uint8_t>(reader, 2);
    Fs = Read<std::uint8_t>(reader, 2);
    Rm = Read<std::uint8_t>(reader, 2);
    // Checked only after the whole picture header is read, so a header cut short asks for more
    // data even if a field already read is wrong.
    if (Lpih != kPihLength || Ng != kNg || Ss != kSs || Br != kBr ||
        (Fq != 0 && Fq != 6 && Fq != 8)) {
        SetStatusInvalid(true);
        return false;
    }

    // Marker segments up to the component table.
    for (;;) {
        // The loop ends at the component table, at a marker outside FF13 to FF19 or a length below
        // 2, or by an underflow. A segment FF14 of length 6 is passed over by skipping 32 bits.
        const std::uint32_t marker = reader.ReadBits(16);
        const std::uint32_t segmentLength = reader.ReadBits(16);
        const std::uint32_t low = marker & 0xFF;
        if (segmentLength < 2 || (marker >> 8) != 0xFF || low < 0x13 || low > 0x19) {
            SetStatusInvalid(true);
            return false;
        }
        if (marker == kMarkerCDT) {
            const std::uint32_t count = segmentLength - 2;
            // The 16-bit segment length limits this to 65533 bytes. A length of 8 gives 6 bytes,
            // the entries of three components.
            component_table.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i)
                component_table.push_back(Read<std::uint8_t>(reader, 8));
            SetStatusValid();
            return true;
        }
        reader.SkipBits(std::uint64_t{segmentLength} * 8 - 16);
    }
}

void ParseJxesBox(JPEGXSJxesRecord& record, Reader& reader)
{
    if (reader.ReadBits(32) != JPEGXSJxesRecord::kBoxLength ||
        reader.ReadBits(32) != JPEGXSJxesRecord::kBoxType)
        throw Reader::CorruptedData();

    record.brat = reader.ReadBits(32);
    record.frat = reader.ReadBits(32);
    // For example, 0x4200001E splits into interlace mode 1, denominator code 2 and numerator 30, a
    // rate of 30 / 1.001. Mode 3, a zero numerator and set bits in 23-16 are rejected.
    const std::uint32_t interlaceMode = record.frat >> 30;
    const std::uint32_t denominatorCode = (record.frat >> 24) & 0x3F;
    if (interlaceMode > 2 || (denominatorCode != 1 && denominatorCode != 2) ||
        (record.frat & 0x00FF0000) != 0 || (record.frat & 0xFFFF) == 0)
        throw Reader::CorruptedData();

    record.schar = Read<std::uint16_t>(reader, 16);
    record.Ppih = Read<std::uint16_t>(reader, 16);
    record.Plev = Read<std::uint16_t>(reader, 16);
    record.colour_primaries = Read<std::uint8_t>(reader, 8);
    record.transfer_characteristics = Read<std::uint8_t>(reader, 8);
    record.matrix_coefficients = Read<std::uint8_t>(reader, 8);
    record.video_full_range_flag = Read<std::uint8_t>(reader, 1);
    // Fills up the byte begun by the flag, so that the time code starts on a byte boundary and the
    // box comes to 30 bytes.
    reader.SkipBits(7);
    record.tcod = reader.ReadBits(32);
}

void JPEGXSFrame::Reset()
{
    BaseHeaderSimple::Reset();
    jxes = JPEGXSJxesRecord();
    first.Clear();
    second.Clear();
    frame_length = 0;
}

bool JPEGXSFrame::Parse(const std::uint8_t* data, std::uint64_t length)
{
    Reset();
    if (data == nullptr)
        length = 0;
    try {
        SPL::BitstreamReader bits(false);
        bits.Init(data, length);
        Reader reader(&bits);
        ParseJxesBox(jxes, reader);
        if (!first.ParseBody(reader)) {
            SetStatusInvalid(true);
            return false;
        }
        // Lcod, not the point where the header parse stopped, tells where the second field starts.
        // With an Lcod of 1000 in both fields it starts at offset 1030 and the frame ends at 2030.
        frame_length = std::uint64_t{JPEGXSJxesRecord::kBoxLength} + first.Lcod;

        if (IsInterlaced()) {
            // Also keeps the subtraction below from wrapping when the first codestream runs past
            // the data.
            if (length <= frame_length) {
                SetStatusNeedMoreData();
                return false;
            }
            SPL::BitstreamReader secondBits(false);
            secondBits.Init(data + frame_length, length - frame_length);
            Reader secondReader(&secondBits);
            if (!second.ParseBody(secondReader)) {
                SetStatusInvalid(true);
                return false;
            }
            frame_length += second.Lcod;
        }
    } catch (const Reader::Underflow&) {
        SetStatusNeedMoreData();
        return false;
    } catch (const Reader::CorruptedData&) {
        SetStatusInvalid(true);
        return false;
    }
    // Valid means that the headers were read; the last codestream's body may still reach past the
    // data.
    SetStatusValid();
    return true;
}

}  // namespace SPL_JPEGXS
