/*
 * Recognises teletext data fields, splits them into fixed-size units and decodes the address and
 * page bytes on demand. DvbTeletextPacket::Parse checks the field start, then collects units until
 * one fails or fewer than 46 bytes remain, and remembers the first subtitle page header. The raw
 * bytes stay in the units; the Get functions decode them through the codeword table, with 255
 * marking a byte that is no codeword.
 */
#include "spl/dvb/dvb_teletext.h"

#include <cstddef>
#include <cstdint>

#include "spl/dvb/hamming84_table.h"

namespace SPL_DVB {

std::uint8_t DecodeHamming84(std::uint8_t byte)
{
    // The index of the matching codeword is the decoded value, so 0xE3 gives 9.
    for (std::size_t i = 0; i < kHamming84Codewords.size(); ++i)
        if (kHamming84Codewords[i] == byte)
            return static_cast<std::uint8_t>(i);
    return 255;
}

bool IsTeletextDataFieldStart(const std::uint8_t* p)
{
    // Reads p[0] to p[4]. The 0xE4 byte is required only when the unit id p[1] is 2 or 3; ids from
    // 0x80 up pass without it.
    const bool ebu = p[0] >= 0x10 && p[0] <= 0x1F && (p[1] == 2 || p[1] == 3 || p[1] == 0xFF);
    if (!ebu && !(p[0] >= 0x80 && p[1] >= 0x80 && p[1] <= 0xFE))
        return false;
    return p[2] == 0x2C && (p[3] & 0xC0) == 0xC0 && (p[1] >= 0x80 || p[4] == 0xE4);
}

std::uint8_t GetTeletextMagazine(const TeletextDataUnit& unit)
{
    const std::uint8_t v = DecodeHamming84(static_cast<std::uint8_t>(unit.address >> 8));
    return v == 255 ? 255 : static_cast<std::uint8_t>(v & 7);
}

std::uint8_t GetTeletextPacketNumber(const TeletextDataUnit& unit)
{
    const std::uint8_t a = DecodeHamming84(static_cast<std::uint8_t>(unit.address >> 8));
    const std::uint8_t b = DecodeHamming84(static_cast<std::uint8_t>(unit.address & 0xFF));
    // A byte that does not decode makes the number unknown, whichever byte it is.
    if (a == 255 || b == 255)
        return 255;
    // The top bit of the first value is the lowest bit of the number. Address 0xE392 decodes to 9
    // and 2, which gives packet 1 | 4 = 5 in magazine 1.
    return static_cast<std::uint8_t>((a >> 3) | (b << 1));
}

std::uint8_t GetTeletextPageNumber(const TeletextDataUnit& unit)
{
    // Meaningful only for packet 0 units, whose two page bytes ParseTeletextDataUnit has checked.
    // Two bytes of 0x0B decode to 8 each and give 8 + 128 = 136, or 0x88.
    return static_cast<std::uint8_t>(DecodeHamming84(unit.page_units) + 16 * DecodeHamming84(unit.page_tens));
}

bool ParseTeletextDataUnit(TeletextDataUnit* out, const std::uint8_t* u, std::uint64_t available)
{
    if (out == nullptr || u == nullptr || available < 8)
        return false;
    // Filled locally so that a rejected unit leaves out untouched.
    TeletextDataUnit r;
    r.data_unit_id = u[0];
    r.teletext = (u[0] == 2 || u[0] == 3) ? 1 : 0;
    if (u[0] < 0x80 && !r.teletext)
        return false;
    if (u[1] != 0x2C || (u[2] & 0xC0) != 0xC0)
        return false;
    // Units with these ids are accepted without a look at their payload; their address and page
    // fields stay zero.
    if (u[0] >= 0x80) {
        *out = r;
        return true;
    }
    r.line_offset = u[2] & 0x1F;
    if (u[3] != 0xE4)
        return false;
    r.address = static_cast<std::uint16_t>((u[4] << 8) | u[5]);
    if (GetTeletextMagazine(r) == 255 || GetTeletextPacketNumber(r) == 255)
        return false;
    if (GetTeletextPacketNumber(r) == 0) {
        r.page_units = u[6];
        r.page_tens = u[7];
        if (DecodeHamming84(r.page_units) == 255 || DecodeHamming84(r.page_tens) == 255)
            return false;
    }
    *out = r;
    return true;
}

// The units are copied before page_header is set, because its new address is the old index applied
// to this object's own vector.
DvbTeletextPacket& DvbTeletextPacket::operator=(const DvbTeletextPacket& other)
{
    if (this == &other)
        return *this;
    SPL::BaseHeaderSimple::operator=(other);
    data_identifier = other.data_identifier;
    open_end = other.open_end;
    units = other.units;
    // The page header points into this object's own records.
    page_header = other.page_header == nullptr ? nullptr : units.data() + (other.page_header - other.units.data());
    return *this;
}

bool DvbTeletextPacket::Parse(const std::uint8_t* data, std::uint64_t available)
{
    Reset();
    if (data == nullptr || available <= 4) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!IsTeletextDataFieldStart(data)) {
        SetStatusInvalid(true);
        return false;
    }
    if (available < 1 + kTeletextDataUnitSize) {
        SetStatusNeedMoreData();
        return false;
    }
    data_identifier = data[0];
    // An index rather than a pointer, since push_back may move the records.
    std::size_t header_index = SIZE_MAX;
    open_end = 1;
    // The subtraction cannot wrap: at least 47 bytes are present, and at advances only past a
    // whole unit. With 93 bytes, units are read at 1 and 47, then none are left and open_end stays
    // 1.
    for (std::uint64_t at = 1; available - at > kTeletextDataUnitSize - 1; at += kTeletextDataUnitSize) {
        TeletextDataUnit unit;
        if (!ParseTeletextDataUnit(&unit, data + at, kTeletextDataUnitSize)) {
            open_end = 0;
            break;
        }
        units.push_back(unit);
        if (header_index == SIZE_MAX && unit.data_unit_id == 3 && unit.teletext && GetTeletextPacketNumber(unit) == 0)
            header_index = units.size() - 1;
    }
    if (header_index != SIZE_MAX)
        page_header = &units[header_index];
    SetStatusValid();
    return true;
}

// On success the packet holds only the last field parsed. A valid field may have no units, but
// GetSize is then 1, so the loop still advances.
bool DvbTeletextPacket::ParseUntilPageHeader(const std::uint8_t* data, std::uint64_t available)
{
    for (;;) {
        if (!Parse(data, available))
            return false;
        if (page_header != nullptr)
            return true;
        // The bytes left shrink with every step, so the next parse stays
        // inside the caller's buffer.
        const std::uint64_t step = GetSize();
        if (step >= available)
            return false;
        data += step;
        available -= step;
    }
}

}  // namespace SPL_DVB
