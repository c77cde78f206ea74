// Reading the parsed header out of a parsing-library event.
#pragma once

#include "spl/framework/base_event.h"
#include "spl/framework/stream_state.h"

// The header of type T that the event carries, or null when the event is of
// another kind.
template <typename T>
T* EventHeader(SPL::BaseEvent* event)
{
    auto* parsed = dynamic_cast<SPL::BaseEventParser<T>*>(event);
    return parsed == nullptr ? nullptr : parsed->GetHeader();
}

// The source's current event, or null.
inline SPL::BaseEvent* CurrentEvent(SPL::StreamStateHelper* source)
{
    return source == nullptr ? nullptr : source->GetEvent();
}
