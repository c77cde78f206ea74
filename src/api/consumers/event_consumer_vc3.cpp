/*
 * Groups VC-3 frame headers into units, pairing the fields of an interlaced frame by comparing
 * each field code with the first one seen.
 */
#include "api/consumers/event_consumer_vc3.h"

#include "api/consumers/consumer_events.h"

CEventConsumerVC3::CEventConsumerVC3(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, false, false)
{
}

void CEventConsumerVC3::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_VC3::VC3Hdr* header = EventHeader<SPL_VC3::VC3Hdr>(event);
    if (header == nullptr)
        return;
    if (header_.IsValid())
        pending_ = 1;
    else
        au_start_ = static_cast<int64_t>(event->GetPosition());  // bytes before the first frame are no frame's
    const uint32_t field_code = header->interlace_code & 3u;
    if (first_field_code_ == 0xFFFFFFFFu)
        first_field_code_ = field_code;
    // With codes 2, 3, 2 the unit opened by the first 2 is closed by the second; the 3 joins it.
    if (field_code == first_field_code_)
        EmitAccessUnit(static_cast<int64_t>(event->GetPosition()));
    header_ = *header;
}

bool CEventConsumerVC3::FillAccessUnit(au_struct& record)
{
    if (!header_.IsValid())
        return true;
    // Type 1 makes each frame an anchor, so the base reorders nothing.
    record.type = 1;
    return false;
}
