// MPEG-H audio stream (MHAS) packets: the packet header every packet has,
// the sync packet and the frame packet (read as far as its random-access
// test needs).
#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"
#include "spl/framework/throwing_bitstream_reader.h"

namespace SPL_MPEGH {

class MPEGHHdr3daConfig;

inline constexpr std::uint32_t PACTYP_MPEGH3DACFG = 1;
inline constexpr std::uint32_t PACTYP_MPEGH3DAFRAME = 2;
inline constexpr std::uint32_t PACTYP_SYNC = 6;
inline constexpr std::uint32_t ID_USAC_EXT = 3;
inline constexpr std::uint32_t ID_EXT_ELE_AUDIOPREROLL = 3;

// escapedValue(a, b, c): a bits; all ones adds b bits; those all ones adds c bits.
std::uint64_t ReadEscapedValue(SPL::ThrowingBitstreamReader& reader, unsigned a, unsigned b, unsigned c);
// n bits; CorruptedData below min or above max.
std::uint8_t ReadBitsInRange(SPL::ThrowingBitstreamReader& reader, unsigned n, std::uint8_t min, std::uint8_t max);
// The MHASPacketType at the unit's start; throws Underflow when cut.
std::uint32_t PeekPacketType(const std::uint8_t* unit, std::uint64_t available);

class MPEGHAudioStreamPacket : public SPL::BaseHeaderSimple {
public:
    void Reset() override { SPL::BaseHeaderSimple::Reset(); }
    // Reads the packet header and the payload. Valid and true when the whole
    // packet lies in the available bytes; need-more-data when it does not;
    // invalid with skip for a payload that breaks its syntax.
    bool Parse(const std::uint8_t* unit, std::uint64_t available);
    virtual void ParsePayload(SPL::ThrowingBitstreamReader& reader) { (void)reader; }

    std::uint32_t MHASPacketType = 0;
    std::uint64_t MHASPacketLabel = 0;
    std::uint32_t MHASPacketLength = 0;
    std::uint32_t total_size = 0;  // header bytes + MHASPacketLength
};

class MPEGHSync : public MPEGHAudioStreamPacket {
public:
    // One byte, 0xA5.
    void ParsePayload(SPL::ThrowingBitstreamReader& reader) override;
};

class MPEGH3daFrame : public MPEGHAudioStreamPacket {
public:
    explicit MPEGH3daFrame(const MPEGHHdr3daConfig* config = nullptr) : config(config) {}
    void Reset() override;
    void ParsePayload(SPL::ThrowingBitstreamReader& reader) override;

    const MPEGHHdr3daConfig* config;  // not owned
    std::uint8_t usacIndependencyFlag = 0;
    std::uint32_t first_element_type = 0;
    std::uint8_t usacExtElementPresent = 0;
    std::uint8_t usacExtElementUseDefaultLength = 0;
    std::uint8_t random_access = 0;
};

}  // namespace SPL_MPEGH
