#pragma once

#include <cstdint>

#include "spl/aac/aac_hdr.h"
#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL_AAC {

// Kinds of event an AAC stream reports.
enum E_AACStreamState : std::int32_t {
    AAC_STATE_ADTS_HEADER = 0,  // an ADTS frame header was received
    AAC_STATE_LOAS_HEADER = 1,  // a LOAS unit header was received
};

// Finds ADTS sync words (12 bits 0xFFF); a unit start must offer a whole
// fixed and variable header.
class AACParser : public SPL::BaseParserSimple {
public:
    AACParser() : BaseParserSimple(AACHdr::kHeaderLength) {}
    bool IsStartCode(const std::uint8_t* candidate) const override
    {
        return candidate[0] == 0xFF && (candidate[1] & 0xF0) == 0xF0;
    }
};

// Parses the header of each unit (ADTS frame or LOAS unit) into the one
// header object it owns; the ADTS raw data block is not walked.
template <typename Header>
class AACHeaderConsumer : public SPL::BaseParserConsumer {
public:
    AACHeaderConsumer() : m_headerEvent(&m_header) {}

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
    Header m_header;
    SPL::BaseEventParser<Header> m_headerEvent;
};

class AACParserConsumer : public AACHeaderConsumer<AACHdr> {};

// Tells listeners about each unit with the stream's state and passes over
// the unit's length.
template <typename Header, E_AACStreamState State, std::uint16_t Header::*Length>
class AACUnitStream : public SPL::BaseCodecStream<E_AACStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        if (auto* unit = dynamic_cast<SPL::BaseEventParser<Header>*>(event))
            return HandleUnit(unit, skip);
        return false;
    }

    virtual bool HandleUnit(SPL::BaseEventParser<Header>* event, SPL::SkipBlock* skip)
    {
        NotifyEvent(State, event);
        skip->skip = event->GetHeader()->*Length;
        return true;
    }
};

// Tells listeners about each ADTS frame and passes over the whole frame.
class AACStream
    : public AACUnitStream<AACHdr, AAC_STATE_ADTS_HEADER, &AACHdr::aac_frame_length> {};

}  // namespace SPL_AAC
