/*
 * Decodes a program stream map into header fields, raw program info bytes and one entry per
 * elementary stream. Parse clears the old contents, then checks start code, length and CRC, in
 * that order, before it stores a field. Two inner length fields then locate the stream loop, whose
 * entries pass their descriptor bytes to ParseDescriptors. A false return can leave fields and
 * entries from the part already read, so only a true return makes them usable.
 */
#include "spl/ps/ps_map.h"

#include <cstring>
#include <utility>

#include "spl/ps/ps_pack_header.h"
#include "spl/ts/crc32_mpeg2.h"

namespace SPL_PS {

namespace {

std::uint32_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

// program_stream_map_length bounds.
constexpr std::int64_t kMinMapLength = 10;
constexpr std::int64_t kMaxMapLength = 1018;

}  // namespace

std::uint32_t PSMap::EntryPSMap::GetSize() const
{
    std::uint32_t bytes = 0;
    // A descriptor without a payload adds nothing, and an entry without descriptors counts as 4
    // bytes.
    for (const SPL::TSDescriptorBase& d : descriptors)
        bytes += d.GetPayload() != nullptr ? d.GetPayload()->GetSize() : 0;
    return bytes + 4;
}

void PSMap::Reset()
{
    entries.clear();
    program_stream_info_length = 0;
    SPL_TS::TSTable::Reset();
}

bool PSMap::Parse(const std::uint8_t* unit, std::uint64_t available)
{
    Reset();
    if (unit == nullptr || available < 6) {
        SetStatusNeedMoreData();
        return false;
    }
    if (unit[0] != 0 || unit[1] != 0 || unit[2] != 1 || unit[3] != kStreamMapId)
        return false;
    const std::int64_t have = static_cast<std::int64_t>(available);
    const std::int64_t mapLength = ReadU16(unit + 4);
    if (mapLength < kMinMapLength || mapLength > kMaxMapLength) {
        SetStatusInvalid(true);
        return false;
    }
    // The length counts from byte 6, so a mapLength of 10 needs 16 bytes. The CRC check reads all
    // of them and must come after this test.
    if (mapLength > have - 6) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!SPL_TS::CheckCrc32Mpeg2(unit, static_cast<std::uint64_t>(mapLength) + 6)) {
        SetStatusInvalid(true);
        return false;
    }
    section_length = static_cast<std::uint16_t>(mapLength);
    current_next_indicator = unit[6] >> 7;
    version_number = unit[6] & 0x1F;
    if ((unit[7] & 1) != 1) {
        SetStatusInvalid(true);
        return false;
    }
    const std::int64_t infoLength = ReadU16(unit + 8);
    // With mapLength at most 1018, infoLength stays at or below 1012, so the copy fits
    // program_stream_info. The 16 is 12 fixed bytes plus 4 for the CRC.
    if (infoLength > mapLength - 6 || have < infoLength + 16) {
        SetStatusInvalid(true);
        return false;
    }
    program_stream_info_length = static_cast<std::uint16_t>(infoLength);
    std::memcpy(program_stream_info, unit + 10, static_cast<std::size_t>(infoLength));

    const std::uint8_t* const loop = unit + 12 + infoLength;
    const std::int64_t esMapLength = ReadU16(unit + 10 + infoLength);
    if (esMapLength > mapLength - infoLength - 8) {
        SetStatusInvalid(true);
        return false;
    }
    elementary_stream_map_length = static_cast<std::uint16_t>(esMapLength);
    std::int64_t c = 0;
    // One to three leftover bytes end the loop unread. With esMapLength 9, an entry with 5
    // descriptor bytes moves c to 9, and 9 >= 13 fails.
    while (esMapLength >= c + 4) {
        const std::uint8_t* e = loop + c;
        const std::int64_t infoBytes = ReadU16(e + 2);
        if (infoBytes > esMapLength - (c + 4) || have < infoLength + 16 + c + 4 + infoBytes) {
            SetStatusInvalid(true);
            return false;
        }
        EntryPSMap entry;
        entry.stream_type = e[0];
        entry.elementary_stream_id = e[1];
        entry.ParseDescriptors(e + 4, static_cast<std::uint64_t>(infoBytes));
        entries.push_back(std::move(entry));
        c += 4 + infoBytes;
    }
    SetStatusValid();
    return true;
}

}  // namespace SPL_PS
