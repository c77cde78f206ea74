#pragma once

#include <cstdint>

#include "spl/dts/dts_hdr.h"
#include "spl/dts/dtshd_frame.h"
#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL_DTS {

enum E_DTSStreamState : std::int32_t {
    DTS_STATE_FRAME = 0,
};
enum E_DTSHDStreamState : std::int32_t {
    DTSHD_STATE_FRAME = 0,
};

// The 14-bit sync takes six bytes, two more than the start-code length: at
// the end of a buffer its first four bytes are a candidate, so that the
// header parse asks for more data instead of the scan passing over it.
inline bool Is14BitCandidate(const std::uint8_t* p, std::uint64_t left)
{
    if (!(p[0] == 0x1F && p[1] == 0xFF && p[2] == 0xE8 && p[3] == 0x00))
        return false;
    return left < 6 || DTSHdr::Is14BitSync(p);
}

// Finds core frames by their sync word, in the 16-bit or 14-bit packing.
class DTSParser : public SPL::BaseParserSimple {
public:
    DTSParser() : SPL::BaseParserSimple(4) {}
    bool IsStartCode(const std::uint8_t* p) const override
    {
        return DTSHdr::Is16BitSync(p) || Is14BitCandidate(p, m_length - static_cast<std::uint64_t>(p - m_buffer));
    }
};

// Finds core frames and extension substreams.
class DTSHDParser : public SPL::BaseParserSimple {
public:
    DTSHDParser() : SPL::BaseParserSimple(4) {}
    bool IsStartCode(const std::uint8_t* p) const override
    {
        return DTSHdr::Is16BitSync(p) || (p[0] == 0x64 && p[1] == 0x58 && p[2] == 0x20 && p[3] == 0x25) ||
               Is14BitCandidate(p, m_length - static_cast<std::uint64_t>(p - m_buffer));
    }
};

class DTSParserConsumer : public SPL::BaseParserConsumer {
public:
    DTSParserConsumer() : m_event(&m_header) {}
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit, std::uint64_t available) override
    {
        return ConsumeHeader(m_header, m_event, position, unit, available);
    }

private:
    DTSHdr m_header;
    SPL::BaseEventParser<DTSHdr> m_event;
};

class DTSHDParserConsumer : public SPL::BaseParserConsumer {
public:
    DTSHDParserConsumer() : m_event(&m_frame) {}
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit, std::uint64_t available) override
    {
        return ConsumeHeader(m_frame, m_event, position, unit, available);
    }

private:
    DTSHDFrame m_frame;
    SPL::BaseEventParser<DTSHDFrame> m_event;
};

// Tells listeners about each core frame and passes over it.
class DTSStream : public SPL::BaseCodecStream<E_DTSStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        auto* frame = dynamic_cast<SPL::BaseEventParser<DTSHdr>*>(event);
        if (frame == nullptr)
            return false;
        NotifyEvent(DTS_STATE_FRAME, frame);
        skip->skip = frame->GetHeader()->GetStreamFrameSize();
        return true;
    }
};

// Tells listeners about each DTS-HD frame and passes over it.
class DTSHDStream : public SPL::BaseCodecStream<E_DTSHDStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        auto* frame = dynamic_cast<SPL::BaseEventParser<DTSHDFrame>*>(event);
        if (frame == nullptr)
            return false;
        NotifyEvent(DTSHD_STATE_FRAME, frame);
        skip->skip = frame->GetHeader()->GetFrameSize();
        return true;
    }
};

}  // namespace SPL_DTS
