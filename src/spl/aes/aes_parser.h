#pragma once

#include <cstdint>

#include "spl/aes/aes_hdr.h"
#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL_AES {

// Kinds of event an MPEG audio stream reports.
enum E_AESStreamState : std::int32_t {
    AES_STATE_FRAME = 0,  // a frame header was received
};

// Finds the 11-bit frame sync (FF, then the top three bits of the next byte).
class AESParser : public SPL::BaseParserSimple {
public:
    static constexpr std::uint64_t kStartCodeLength = 2;

    AESParser() : BaseParserSimple(kStartCodeLength, 0xFF) {}
    bool IsStartCode(const std::uint8_t* candidate) const override
    {
        return candidate[0] == 0xFF && (candidate[1] & 0xE0) == 0xE0;
    }
};

// Parses the header of each frame.
class AESParserConsumer : public SPL::BaseParserConsumer {
public:
    AESParserConsumer() : m_headerEvent(&m_header) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override
    {
        return ConsumeHeader(m_header, m_headerEvent, position, unit, available);
    }

private:
    AESHdr m_header;
    SPL::BaseEventParser<AESHdr> m_headerEvent;
};

// Tells listeners about each frame and passes over the whole frame.
class AESStream : public SPL::BaseCodecStream<E_AESStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        if (auto* frame = dynamic_cast<SPL::BaseEventParser<AESHdr>*>(event))
            return HandleFrame(frame, skip);
        return false;
    }

    virtual bool HandleFrame(SPL::BaseEventParser<AESHdr>* event, SPL::SkipBlock* skip)
    {
        NotifyEvent(AES_STATE_FRAME, event);
        skip->skip = event->GetHeader()->frame_size;
        return true;
    }
};

}  // namespace SPL_AES
