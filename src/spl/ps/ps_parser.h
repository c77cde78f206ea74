#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/ps/ps_map.h"
#include "spl/ps/ps_pack_header.h"
#include "spl/ps/ps_pes_packet.h"
#include "spl/ps/ps_system_header.h"
#include "spl/ves/ves_parser.h"

// The parser triple of MPEG-2 program streams.
namespace SPL_PS {

// Cuts the bytes at every 00 00 01, as the MPEG video scanner does.
class PSProgramStreamParser : public SPL_VES::VESParser {
};

// Tries, at each cut, a pack header, a PES packet (strict), a system header
// and a stream map, in that order.
class PSProgramStreamParserConsumer : public SPL::BaseParserConsumer {
public:
    PSProgramStreamParserConsumer();

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override;

    PSPackHeader pack_header;
    PSPesPacket pes_packet;
    PSHdrSysPack system_header;
    PSMap stream_map;

private:
    SPL::BaseEventParser<PSPackHeader> m_packEvent;
    SPL::BaseEventParser<PSPesPacket> m_pesEvent;
    SPL::BaseEventParser<PSHdrSysPack> m_systemEvent;
    SPL::BaseEventParser<PSMap> m_mapEvent;
};

// Kinds of event the PES stream reports.
enum E_PESStreamState : std::uint32_t {
    PES_STATE_PACKET = 0,   // a PES packet header (event: the packet's event)
    PES_STATE_PAYLOAD = 1,  // payload bytes of the packet last reported
};

// Reports each PES packet twice, as its header and then as the payload
// bytes the current chunk holds, and follows the rest of the payload
// through the following chunks (the processor's payload tap). Every payload
// byte is reported once, in order.
class PSPESStream : public SPL::BaseCodecStream<E_PESStreamState> {
public:
    static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};

    // Takes PES packet events; any other event is passed over (true).
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;
    // The next chunk of the packet's payload.
    bool ReceivePayload(std::uint64_t position, const std::uint8_t* data, std::uint64_t size,
                        SPL::SkipBlock* skip, std::uint8_t discontinuity) override;
    bool ReceiveUnframed(std::uint64_t, const std::uint8_t*, std::uint64_t) override { return true; }
    void Reset() override
    {
        m_remaining = 0;
        m_endPosition = 0;
    }

    virtual bool HandlePacket(SPL::BaseEventParser<PSPesPacket>* event, SPL::SkipBlock* skip);
    // The bytes of the packet in this event's buffer (the skip) and the
    // payload bytes still to come.
    virtual void ComputePacketSpan(SPL::BaseEventParser<PSPesPacket>* event, std::uint64_t& skip);
    virtual void EmitPacket(SPL::BaseEventParser<PSPesPacket>* event, std::uint64_t skip);

    // Payload bytes of the current packet still to come; kUnknown for an
    // unbounded packet.
    std::uint64_t GetRemaining() const { return m_remaining; }
    // Stream position after the bytes of the current packet handed out.
    std::uint64_t GetEndPosition() const { return m_endPosition; }
    const SPL::BaseEvent& GetPayloadEvent() const { return m_payloadEvent; }

private:
    void SetTap(SPL::SkipBlock* skip, std::uint64_t take) const;

    std::uint64_t m_remaining = 0;
    std::uint64_t m_endPosition = 0;
    SPL::BaseEvent m_payloadEvent;
};

}  // namespace SPL_PS
