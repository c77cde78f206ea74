#pragma once

// Hand-built DVB PES data fields: subtitle data fields (EN 300 743) and
// teletext data fields of 46-byte data units (EN 300 472) whose address and
// page bytes are Hamming 8/4 codewords as they stand in the PES data.

#include <cstdint>
#include <vector>

namespace spl_test {

// Hamming 8/4 codewords of the values 0..15, in PES bit order.
inline constexpr std::uint8_t kHam[16] = {0xA8, 0x40, 0x92, 0x7A, 0x26, 0xCE, 0x1C, 0xF4,
                                          0x0B, 0xE3, 0x31, 0xD9, 0x85, 0x6D, 0xBF, 0x57};

// A subtitling segment: sync, type, page, length, then `length` bytes.
inline std::vector<std::uint8_t> DvbSegment(std::uint8_t type, std::uint16_t page, std::uint16_t length)
{
    std::vector<std::uint8_t> s = {0x0F, type, std::uint8_t(page >> 8), std::uint8_t(page), std::uint8_t(length >> 8),
                                   std::uint8_t(length)};
    s.resize(6 + length, 0x11);
    return s;
}

// data_identifier 0x20, subtitle_stream_id 0, the segments, end marker.
inline std::vector<std::uint8_t> DvbSubtitleField(const std::vector<std::vector<std::uint8_t>>& segments)
{
    std::vector<std::uint8_t> f = {0x20, 0x00};
    for (const auto& s : segments)
        f.insert(f.end(), s.begin(), s.end());
    f.push_back(0xFF);
    return f;
}

// One teletext data unit of 46 bytes with the address bytes for the
// magazine (1..8) and packet number, and for packet 0 the page number.
inline std::vector<std::uint8_t> TeletextUnit(std::uint8_t id, unsigned magazine, unsigned packet, unsigned page = 0)
{
    std::vector<std::uint8_t> u = {id, 0x2C, 0xE7, 0xE4, kHam[(magazine & 7) | ((packet & 1) << 3)],
                                   kHam[(packet >> 1) & 15]};
    if (packet == 0) {
        u.push_back(kHam[page & 15]);
        u.push_back(kHam[(page >> 4) & 15]);
    }
    u.resize(46, 0x20);
    return u;
}

// data_identifier 0x10 and the units.
inline std::vector<std::uint8_t> TeletextField(const std::vector<std::vector<std::uint8_t>>& units)
{
    std::vector<std::uint8_t> f = {0x10};
    for (const auto& u : units)
        f.insert(f.end(), u.begin(), u.end());
    return f;
}

}  // namespace spl_test
