#pragma once

#include <cstdint>

#include "spl/ac3/ac3_hdr.h"
#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL_AC3 {

// Kinds of event an AC-3 stream reports.
enum E_AC3StreamState : std::int32_t {
    AC3_STATE_FRAME = 0,  // a frame header was received
};

// Finds sync words in either byte order (0B 77 and 77 0B).
class AC3Parser : public SPL::BaseParserSimple {
public:
    static constexpr std::uint64_t kStartCodeLength = 4;

    AC3Parser() : BaseParserSimple(kStartCodeLength) {}
    bool IsStartCode(const std::uint8_t* candidate) const override
    {
        return (candidate[0] == 0x0B && candidate[1] == 0x77) ||
               (candidate[0] == 0x77 && candidate[1] == 0x0B);
    }
};

// Parses the header of each frame.
class AC3ParserConsumer : public SPL::BaseParserConsumer {
public:
    AC3ParserConsumer() : m_headerEvent(&m_header) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override
    {
        return ConsumeHeader(m_header, m_headerEvent, position, unit, available);
    }

private:
    AC3Hdr m_header;
    SPL::BaseEventParser<AC3Hdr> m_headerEvent;
};

// Tells listeners about each frame and passes over the whole frame.
class AC3Stream : public SPL::BaseCodecStream<E_AC3StreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        if (auto* frame = dynamic_cast<SPL::BaseEventParser<AC3Hdr>*>(event))
            return HandleFrame(frame, skip);
        return false;
    }

    virtual bool HandleFrame(SPL::BaseEventParser<AC3Hdr>* event, SPL::SkipBlock* skip)
    {
        NotifyEvent(AC3_STATE_FRAME, event);
        skip->skip = event->GetHeader()->frame_size;
        return true;
    }
};

}  // namespace SPL_AC3
