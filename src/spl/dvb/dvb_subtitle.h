// DVB subtitle PES data fields: data_identifier 0x20, subtitle_stream_id 0,
// subtitling segments that each begin with the sync byte 0x0F, and the end
// marker 0xFF; with the parser triple that reports each data field.
#pragma once

#include <cstdint>
#include <vector>

#include "spl/framework/base_event.h"
#include "spl/framework/base_header.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL_DVB {

inline bool IsSubtitlingSegmentStart(const std::uint8_t* p)
{
    return p != nullptr && p[0] == 0x0F;
}

class DVBSubtitlingSegment : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* segment, std::uint64_t available);

    std::uint16_t page_id = 0;
    std::uint16_t segment_length = 0;
};

class DVBSubtitleStreamHdr : public SPL::BaseHeaderSimple {
public:
    void Reset() override
    {
        SPL::BaseHeaderSimple::Reset();
        segments.clear();
        data_length = 0;
    }
    bool Parse(const std::uint8_t* data, std::uint64_t available);

    std::vector<DVBSubtitlingSegment> segments;
    std::uint64_t data_length = 0;  // bytes of the whole data field
};

enum E_DVBSubtitleStreamState : std::int32_t {
    DVB_SUBTITLE_STATE_DATA_FIELD = 0,
};

class DVBSubtitleParser : public SPL::BaseParserSimple {
public:
    DVBSubtitleParser() : SPL::BaseParserSimple(3) {}
    bool IsStartCode(const std::uint8_t* p) const override { return p[0] == 0x20 && p[1] == 0x00 && p[2] == 0x0F; }
};

class DVBSubtitleParserConsumer : public SPL::BaseParserConsumer {
public:
    DVBSubtitleParserConsumer() : m_event(&m_header) {}
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit, std::uint64_t available) override
    {
        return ConsumeHeader(m_header, m_event, position, unit, available);
    }

private:
    DVBSubtitleStreamHdr m_header;
    SPL::BaseEventParser<DVBSubtitleStreamHdr> m_event;
};

// Tells listeners about each data field and passes over it.
class DVBSubtitleStream : public SPL::BaseCodecStream<E_DVBSubtitleStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override
    {
        auto* field = dynamic_cast<SPL::BaseEventParser<DVBSubtitleStreamHdr>*>(event);
        if (field == nullptr)
            return false;
        NotifyEvent(DVB_SUBTITLE_STATE_DATA_FIELD, field);
        if (!field->GetHeader()->segments.empty())
            skip->skip = field->GetHeader()->data_length;
        return true;
    }
};

}  // namespace SPL_DVB
