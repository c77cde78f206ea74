#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

namespace SPL_PS {

// 00 00 01 followed by a PES stream id (0xBC to 0xFE). Reads 4 bytes.
inline bool IsPesStart(const std::uint8_t* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] >= 0xBC && p[3] <= 0xFE;
}

// The header of one PES packet: stream id, length, the two flag bytes, the
// header data length and the PTS/DTS bytes as they stand, and for private
// streams the sub-stream id.
class PSPesPacket : public SPL::BaseHeaderSimple {
public:
    void Reset() override;
    // unit: from the packet start code on; available: the bytes from there.
    // strict: the flag byte must begin with '10' (MPEG-2 syntax).
    bool Parse(const std::uint8_t* unit, std::uint64_t available, bool strict);

    // The 33-bit PTS (90 kHz) from the kept bytes 9 to 13.
    std::uint64_t GetPTS() const;
    // PTS_DTS_flags '10' or '11' with their marker bits set.
    bool HasValidTimestamps() const;
    // Bytes in front of the payload: 6 for the padding stream and private
    // stream 2, else 9 + PES_header_data_length.
    std::uint32_t GetHeaderLength() const;
    // PES_packet_length + 6; 0 for an unbounded packet (length 0).
    std::uint64_t GetPacketSize() const;
    std::uint8_t GetPtsDtsFlags() const { return flags[1] >> 6; }

    std::uint8_t flags[2] = {};             // packet bytes 6 and 7
    std::uint8_t PES_header_data_length = 0;
    std::uint8_t timestamps[10] = {};       // packet bytes 9 to 18
    std::uint8_t stream_id = 0;
    std::uint16_t PES_packet_length = 0;
    std::uint8_t sub_stream_id = 0;
};

}  // namespace SPL_PS
