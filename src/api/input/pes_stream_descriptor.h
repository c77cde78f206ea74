// The PES stream probe of the parser manager's program-stream path and its
// start-code scanner.
#pragma once

#include <cstdint>

#include "spl/framework/base_parser.h"
#include "spl/framework/base_stream_detector.h"
#include "spl/ps/ps_pes_packet.h"

// Candidates 00 00 01 xx with xx from 0xBC to 0xFF: the four bytes read as
// a little-endian word lie in [0xBC010000, 0xFF010000]. The packet parse
// checks the prefix itself.
class PESParser : public SPL::BaseParserSimple {
public:
    PESParser() : SPL::BaseParserSimple(4) {}
    bool IsStartCode(const std::uint8_t* candidate) const override
    {
        const uint32_t word = static_cast<uint32_t>(candidate[0]) | static_cast<uint32_t>(candidate[1]) << 8 |
                              static_cast<uint32_t>(candidate[2]) << 16 |
                              static_cast<uint32_t>(candidate[3]) << 24;
        return word >= 0xBC010000u && word <= 0xFF010000u;
    }
};

// Detects a stream of MPEG-2 PES packets: the first candidate whose packet
// header parses in strict mode. The packet stays in the probe.
class PESStreamDescriptor : public SPL::BaseStreamDetector {
public:
    bool Detect(const uint8_t* buffer, uint64_t length);
    void Reset() override
    {
        packet_.Reset();
        SPL::BaseStreamDetector::Reset();
    }

    const SPL_PS::PSPesPacket& GetPacket() const { return packet_; }

private:
    SPL_PS::PSPesPacket packet_;
};
