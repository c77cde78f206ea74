#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"

namespace SPL {

// Parses one scanned unit at a time into a header object it owns and answers
// with an event: the filled event of the header kind that parsed valid, the
// need-more-data event, the skip-invalid-packet event (formats that know an
// invalid unit's length) or null.
class BaseParserConsumer {
public:
    BaseParserConsumer() = default;
    BaseParserConsumer(const BaseParserConsumer&) = delete;
    BaseParserConsumer& operator=(const BaseParserConsumer&) = delete;
    virtual ~BaseParserConsumer() = default;

    // position: absolute stream offset of the unit's first byte; unit: that
    // byte (start code included); available: bytes from there to the end of
    // the buffer.
    virtual BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                               std::uint64_t available) = 0;
    virtual void Reset() {}
    virtual void Flush() {}

    NeedMoreDataEvent* GetNeedMoreDataEvent() { return &m_needMoreDataEvent; }
    SkipInvalidPacketEvent* GetSkipInvalidPacketEvent() { return &m_skipInvalidPacketEvent; }

protected:
    // The answer for a unit of one header kind: the filled event when the
    // header parsed valid, the need-more-data event when it ran out of bytes,
    // else null.
    template <typename Header>
    BaseEvent* ConsumeHeader(Header& header, BaseEventParser<Header>& event,
                             std::uint64_t position, const std::uint8_t* unit,
                             std::uint64_t available)
    {
        if (header.Parse(unit, available)) {
            event.Fill(position, unit, available, &header);
            return &event;
        }
        return header.NeedsMoreData() ? static_cast<BaseEvent*>(&m_needMoreDataEvent) : nullptr;
    }

    // Fills the event for a unit whose header parsed valid and returns it.
    template <typename Header>
    static BaseEvent* Deliver(BaseEventParser<Header>& event, Header& header, std::uint64_t position,
                              const std::uint8_t* unit, std::uint64_t available)
    {
        event.Fill(position, unit, available, &header);
        return &event;
    }

    NeedMoreDataEvent m_needMoreDataEvent;
    SkipInvalidPacketEvent m_skipInvalidPacketEvent;
};

}  // namespace SPL
