/*
 * Decodes the header of a PES packet and answers questions about its timestamps and extent. Parse
 * fills the raw fields first and decides on the status afterwards, so a false return can leave
 * some of them set. The getters work from those kept fields alone and need no access to the packet
 * bytes.
 */
#include "spl/ps/ps_pes_packet.h"

#include <cstring>

#include "spl/ps/ps_pack_header.h"

namespace SPL_PS {

void PSPesPacket::Reset()
{
    std::memset(flags, 0, sizeof flags);
    PES_header_data_length = 0;
    std::memset(timestamps, 0, sizeof timestamps);
    stream_id = 0;
    PES_packet_length = 0;
    sub_stream_id = 0;
    SPL::BaseHeaderSimple::Reset();
}

bool PSPesPacket::Parse(const std::uint8_t* unit, std::uint64_t available, bool strict)
{
    Reset();
    if (unit == nullptr || available < 9) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!IsPesStart(unit)) {
        SetStatusInvalid(true);
        return false;
    }
    stream_id = unit[3];
    PES_packet_length = static_cast<std::uint16_t>(unit[4] << 8 | unit[5]);
    flags[0] = unit[6];
    flags[1] = unit[7];
    PES_header_data_length = unit[8];
    // In private stream 2 and padding packets the payload starts at byte 6, so the flags and
    // header length just stored are payload bytes. The timestamps stay zero, which makes
    // HasValidTimestamps false whatever those flags say.
    if (stream_id == kPrivateStream2Id) {
        sub_stream_id = unit[6];
        SetStatusValid();
        return true;
    }
    if (stream_id == kPaddingStreamId) {
        SetStatusValid();
        return true;
    }
    if (strict && (unit[6] & 0xC0) != 0x80) {
        SetStatusInvalid(true);
        return false;
    }
    const std::uint64_t headerLength = 9 + static_cast<std::uint64_t>(PES_header_data_length);
    if (stream_id == kPrivateStream1Id) {
        if (available > headerLength) {
            sub_stream_id = unit[headerLength];
        } else if (PES_packet_length == 0 || PES_packet_length + 6u > headerLength) {
            // The sub-stream id is the first payload byte: a packet that has
            // one is not complete before it.
            SetStatusNeedMoreData();
            return false;
        }
    }
    const std::uint8_t ptsDts = GetPtsDtsFlags();
    if (ptsDts == 2 || ptsDts == 3) {
        const std::uint64_t need = ptsDts == 2 ? 14 : 19;
        if (available < need) {
            SetStatusNeedMoreData();
            return false;
        }
        std::memcpy(timestamps, unit + 9, need - 9);
    }
    if (available < headerLength) {
        SetStatusNeedMoreData();
        return false;
    }
    SetStatusValid();
    return true;
}

std::uint64_t PSPesPacket::GetPTS() const
{
    const std::uint8_t* b = timestamps;
    // Drops the prefix and marker bits: bytes 21 00 05 BF 21 (hex) give 65536 + 24448 + 16 =
    // 90000, one second. Flags and markers are not looked at, and a packet without timestamps
    // yields 0.
    return (static_cast<std::uint64_t>(b[0] >> 1) & 7) << 30 | static_cast<std::uint64_t>(b[1]) << 22 |
           static_cast<std::uint64_t>(b[2] >> 1) << 15 | static_cast<std::uint64_t>(b[3]) << 7 |
           static_cast<std::uint64_t>(b[4] >> 1);
}

bool PSPesPacket::HasValidTimestamps() const
{
    const std::uint8_t* b = timestamps;
    switch (GetPtsDtsFlags()) {
    case 2:
        return (b[0] & 0xF0) == 0x20 && (b[0] & 1) && (b[2] & 1) && (b[4] & 1);
    case 3:
        return (b[0] & 1) && (b[2] & 1) && (b[4] & 1) && (b[5] & 1) && (b[7] & 1) && (b[9] & 1);
    default:
        return false;
    }
}

std::uint32_t PSPesPacket::GetHeaderLength() const
{
    if (stream_id == kPaddingStreamId || stream_id == kPrivateStream2Id)
        return 6;
    return 9 + static_cast<std::uint32_t>(PES_header_data_length);
}

std::uint64_t PSPesPacket::GetPacketSize() const
{
    // A bounded packet has at least 7 bytes, so 0 is free to mean unbounded.
    return PES_packet_length == 0 ? 0 : static_cast<std::uint64_t>(PES_packet_length) + 6;
}

}  // namespace SPL_PS
