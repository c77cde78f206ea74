// Listener and toy consumers for the event-consumer tests.
#pragma once

#include <cstdint>
#include <vector>

#include "api/consumers/event_consumer_base.h"
#include "api/consumers/event_consumer_video.h"

// Records every published access unit and every other state it is told about.
struct AuCollector : SPL::BaseNotify {
    std::vector<au_struct> units;
    std::vector<E_GenericParserState> states;
    int stream_infos = 0;
    std::vector<stream_error_t> errors;
    void Notify(SPL::StreamStateHelper* source) override
    {
        if (auto* ev = dynamic_cast<SPL::BaseEventParser<stream_error_t>*>(source->GetEvent()))
            errors.push_back(*ev->GetHeader());
        auto* state = static_cast<SPL::StreamState<E_GenericParserState>*>(source);
        states.push_back(state->GetState());
        if (auto* ev = dynamic_cast<SPL::BaseEventParser<au_struct>*>(source->GetEvent());
            ev != nullptr && state->GetState() == GPS_AccessUnit)
            units.push_back(*ev->GetHeader());
        if (dynamic_cast<SPL::BaseEventParser<init_struct>*>(source->GetEvent()) != nullptr)
            ++stream_infos;
    }
};

inline timestamp_entry Stamp(uint64_t position, int64_t pts, int64_t end = 0)
{
    timestamp_entry e{};
    e.position = position;
    e.pts = pts;
    e.end = end;
    return e;
}

// A picture handed to a toy video consumer.
struct ToyPicture {
    uint8_t type;
    int16_t display_index;
    uint8_t random_access = 0;
};

// A video consumer whose units are given directly: Picture() closes the unit
// that is open and opens the next one at the given position.
class ToyVideoConsumer : public CEventConsumerVideo {
public:
    ToyVideoConsumer(TimestampRing* stamps, bool order_by_display_index, bool accumulate,
                     double frame_duration)
        : CEventConsumerVideo(stamps, nullptr, order_by_display_index, accumulate)
    {
        frame_duration_ = frame_duration;
    }
    void Notify(SPL::StreamStateHelper*) override {}
    bool FillAccessUnit(au_struct& record) override
    {
        record.type = current_.type;
        record.display_index = current_.display_index;
        record.random_access = current_.random_access;
        return false;
    }
    void Picture(int64_t position, const ToyPicture& picture)
    {
        EmitAccessUnit(position);
        current_ = picture;
        pending_ = 1;
    }
    void MarkStreamInfoPublished() { stream_info_published_ = 1; }

private:
    ToyPicture current_{};
};
