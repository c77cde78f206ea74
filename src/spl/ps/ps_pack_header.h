#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

// The pack header of an MPEG-2 program stream and the start-code tests of
// the program-stream module.
namespace SPL_PS {

inline constexpr std::uint8_t kPackStartCode = 0xBA;
inline constexpr std::uint8_t kSystemHeaderStartCode = 0xBB;
inline constexpr std::uint8_t kStreamMapId = 0xBC;
inline constexpr std::uint8_t kPrivateStream1Id = 0xBD;
inline constexpr std::uint8_t kPaddingStreamId = 0xBE;
inline constexpr std::uint8_t kPrivateStream2Id = 0xBF;

// p begins with 00 00 01 BA and byte 4 has '01' in its top bits (an MPEG-2
// pack). Reads 5 bytes.
inline bool IsPackHeaderStart(const std::uint8_t* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == kPackStartCode && (p[4] & 0xC0) == 0x40;
}

inline bool IsPrivateStream2(std::uint8_t stream_id)
{
    return stream_id == kPrivateStream2Id;
}

// The byte after a start code (p[4]) names an MPEG video stream.
inline bool IsVideoStreamIdAt4(const std::uint8_t* p)
{
    return p[4] >= 0xE0 && p[4] <= 0xEF;
}

class PSPackHeader : public SPL::BaseHeaderSimple {
public:
    // Valid for an MPEG-2 pack header with every checked marker bit set.
    // Needs 13 bytes; pack_stuffing_length and the stuffing are not read.
    bool Parse(const std::uint8_t* unit, std::uint64_t available);

    std::uint64_t system_clock_reference_base = 0;   // 33 bits
    std::uint16_t system_clock_reference_extension = 0;  // 9 bits
    std::uint32_t program_mux_rate = 0;              // 22 bits, units of 50 bytes/s
};

}  // namespace SPL_PS
