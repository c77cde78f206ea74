#include "api/consumers/event_consumer_dts.h"

#include "api/consumers/consumer_events.h"

namespace {

double CoreTicks(const SPL_DTS::DTSHdr& h)
{
    return h.sample_rate == 0 ? 0.0 : (h.NBLKS + 1) * 32.0 * kTicksPerSecond / h.sample_rate;
}

}  // namespace

void CEventConsumerDTS::SetDataWindow(uint64_t start, uint64_t size)
{
    window_.Set(start, size);
    au_start_ = static_cast<int64_t>(start);
}

void CEventConsumerDTS::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_DTS::DTSHdr* frame = EventHeader<SPL_DTS::DTSHdr>(event);
    if (frame == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    if (header_.IsValid())
        pending_ = 1;
    if (window_.IsPast(position))
        return;
    EmitAccessUnit(position);
    header_ = *frame;
    frame_duration_ = CoreTicks(header_);
}

bool CEventConsumerDTS::FillAccessUnit(au_struct& record)
{
    if (!header_.IsValid())
        return true;
    record.type = 4;
    return false;
}

bool CEventConsumerDTS::FlushAt(int64_t position)
{
    return CEventConsumerAudio::FlushAt(window_.Clamp(position));
}

double CEventConsumerDTSHD::FrameTicks(const SPL_DTS::DTSHDFrame& frame)
{
    if (frame.core.IsValid())
        return CoreTicks(frame.core);
    const SPL_DTS::DTSHDSubStreamHeader& s = frame.GetFirstSubStream();
    if (!s.IsValid() || !s.bStaticFieldsPresent || s.reference_clock == 0)
        return 0.0;
    return (s.nuExSSFrameDurationCode + 1) * 512.0 * kTicksPerSecond / s.reference_clock;
}

void CEventConsumerDTSHD::SetDataWindow(uint64_t start, uint64_t size)
{
    window_.Set(start, size);
    au_start_ = static_cast<int64_t>(start);
}

void CEventConsumerDTSHD::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_DTS::DTSHDFrame* frame = EventHeader<SPL_DTS::DTSHDFrame>(event);
    if (frame == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    if (frame_.IsValid())
        pending_ = 1;
    if (window_.IsPast(position))
        return;
    EmitAccessUnit(position);
    frame_ = *frame;
    frame_duration_ = FrameTicks(frame_);
}

bool CEventConsumerDTSHD::FillAccessUnit(au_struct& record)
{
    if (!frame_.IsValid())
        return true;
    record.type = 4;
    return false;
}

bool CEventConsumerDTSHD::FlushAt(int64_t position)
{
    return CEventConsumerAudio::FlushAt(window_.Clamp(position));
}
