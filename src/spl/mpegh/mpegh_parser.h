// The MHAS parser triple: every byte position is a packet candidate, the
// consumer parses the packet of its type, and the stream tells listeners
// about each packet and passes over it.
#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/mpegh/mhas_packet.h"
#include "spl/mpegh/mpegh_config.h"

namespace SPL_MPEGH {

enum E_MPEGHStreamState : std::int32_t {
    MPEGH_STATE_PACKET = 0,
};

class MPEGHParser : public SPL::BaseParserSimple {
public:
    MPEGHParser() : SPL::BaseParserSimple(2) {}
    bool IsStartCode(const std::uint8_t*) const override { return true; }
};

class MPEGHParserConsumer : public SPL::BaseParserConsumer {
public:
    MPEGHParserConsumer() : m_frame(&m_config), m_event(&m_packet) {}
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit, std::uint64_t available) override;
    // The member that parses packets of the type.
    MPEGHAudioStreamPacket* GetPacketHeader(std::uint32_t type);

private:
    MPEGHAudioStreamPacket m_packet;
    MPEGHHdr3daConfig m_config;
    MPEGH3daFrame m_frame;
    MPEGHSync m_sync;
    SPL::BaseEventParser<MPEGHAudioStreamPacket> m_event;
};

inline MPEGHAudioStreamPacket* MPEGHParserConsumer::GetPacketHeader(std::uint32_t type)
{
    switch (type) {
    case PACTYP_MPEGH3DACFG:
        return &m_config;
    case PACTYP_MPEGH3DAFRAME:
        return &m_frame;
    case PACTYP_SYNC:
        return &m_sync;
    default:
        return &m_packet;
    }
}

inline SPL::BaseEvent* MPEGHParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                                    std::uint64_t available)
{
    std::uint32_t type = 0;
    try {
        type = PeekPacketType(unit, available);
    } catch (const SPL::ThrowingBitstreamReader::Underflow&) {
        return &m_needMoreDataEvent;
    }
    MPEGHAudioStreamPacket* h = GetPacketHeader(type);
    if (h->Parse(unit, available)) {
        m_event.Fill(position, unit, available, h);
        return &m_event;
    }
    if (h->NeedsMoreData())
        return &m_needMoreDataEvent;
    m_skipInvalidPacketEvent.Set(position, unit, available, 0, 0);
    m_skipInvalidPacketEvent.SetPacketLength(static_cast<std::int32_t>(h->total_size));
    return &m_skipInvalidPacketEvent;
}

// Tells listeners about each packet and passes over the whole packet.
class MPEGHStream : public SPL::BaseCodecStream<E_MPEGHStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        auto* packet = dynamic_cast<SPL::BaseEventParser<MPEGHAudioStreamPacket>*>(event);
        if (packet == nullptr)
            return false;
        NotifyEvent(MPEGH_STATE_PACKET, packet);
        skip->skip = packet->GetHeader()->total_size;
        return true;
    }
};

}  // namespace SPL_MPEGH
