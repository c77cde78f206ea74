#pragma once

#include <cstdint>

#include "spl/aac/aac_latm.h"
#include "spl/aac/aac_parser.h"
#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL_AAC {

// Finds LOAS sync words (11 bits 0x2B7); a unit start must offer the
// minimum length of a unit header.
class LOASParser : public SPL::BaseParserSimple {
public:
    LOASParser() : BaseParserSimple(LOASAudioSyncStreamHdr::kMinimumLength) {}
    bool IsStartCode(const std::uint8_t* candidate) const override
    {
        return candidate[0] == 0x56 && (candidate[1] & 0xE0) == 0xE0;
    }
};

// Parses each LOAS unit's header; the unit's StreamMuxConfig is kept for the
// units that reuse it.
class LOASParserConsumer : public SPL::BaseParserConsumer {
public:
    LOASParserConsumer() : m_headerEvent(&m_header) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override
    {
        if (m_header.Parse(unit, available, false)) {
            m_headerEvent.Fill(position, unit, available, &m_header);
            return &m_headerEvent;
        }
        return m_header.NeedsMoreData() ? static_cast<SPL::BaseEvent*>(&m_needMoreDataEvent)
                                        : nullptr;
    }

private:
    LOASAudioSyncStreamHdr m_header;
    SPL::BaseEventParser<LOASAudioSyncStreamHdr> m_headerEvent;
};

// Tells listeners about each LOAS unit and passes over the whole unit.
class LOASStream : public SPL::BaseCodecStream<E_AACStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        if (auto* unit = dynamic_cast<SPL::BaseEventParser<LOASAudioSyncStreamHdr>*>(event))
            return HandleUnit(unit, skip);
        return false;
    }

    virtual bool HandleUnit(SPL::BaseEventParser<LOASAudioSyncStreamHdr>* event,
                            SPL::SkipBlock* skip)
    {
        NotifyEvent(AAC_STATE_LOAS_HEADER, event);
        skip->skip = event->GetHeader()->frame_size;
        return true;
    }
};

}  // namespace SPL_AAC
