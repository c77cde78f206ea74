/*
 * Publishes DV frames as access units: a frame event closes the frame before it, and FlushAt
 * closes the last one at the end of the input.
 */
#include "api/consumers/event_consumer_dv.h"

#include "api/consumers/consumer_events.h"

namespace {

constexpr uint32_t kDvcproHd720 = 4;

}  // namespace

CEventConsumerDV::CEventConsumerDV(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, false, false)
{
}

void CEventConsumerDV::CloseFrames(int64_t position)
{
    const auto frame_size = static_cast<int64_t>(info_.video.frame_size);
    // With frame_size 100, au_start_ 0 and position 200, the first unit ends at 100 here and the
    // caller's own emit at 200 closes the second.
    if (info_.IsValid() && info_.video.format_kind == kDvcproHd720 && frame_size > 0 &&
        position - au_start_ >= 2 * frame_size) {
        EmitAccessUnit(position - frame_size);
        pending_ = 1;
    }
}

void CEventConsumerDV::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_DV::DVInfo* info = EventHeader<SPL_DV::DVInfo>(event);
    if (info == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    if (info_.IsValid())
        pending_ = 1;
    CloseFrames(position);
    EmitAccessUnit(position);
    // Replaced last, because CloseFrames tests the format of the frame being closed, not of the
    // one that starts here.
    info_ = *info;
}

bool CEventConsumerDV::FillAccessUnit(au_struct& record)
{
    if (!info_.IsValid())
        return true;
    record.type = 1;
    return false;
}

bool CEventConsumerDV::FlushAt(int64_t position)
{
    if (position == au_start_)
        return true;
    pending_ = 1;
    CloseFrames(position);
    return CEventConsumerVideo::FlushAt(position);
}
