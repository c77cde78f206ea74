#include "api/consumers/event_consumer_aac.h"

#include "api/consumers/consumer_events.h"

void CEventConsumerAAC::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_AAC::AACHdr* frame = EventHeader<SPL_AAC::AACHdr>(event);
    if (frame == nullptr)
        return;
    if (header_.IsValid())
        pending_ = 1;
    EmitAccessUnit(static_cast<int64_t>(event->GetPosition()));
    header_ = *frame;
    // The ADTS header's rate is the core's (the running parse does not look
    // for SBR): each raw data block holds 1024 of its samples.
    if (header_.sample_rate > 0)
        frame_duration_ = SamplesPerFrame(header_) * kTicksPerSecond / header_.sample_rate;
}

bool CEventConsumerAAC::FillAccessUnit(au_struct& record)
{
    if (!header_.IsValid())
        return true;
    record.type = 4;
    return false;
}

void CEventConsumerLATM::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const auto* unit = EventHeader<SPL_AAC::LOASAudioSyncStreamHdr>(event);
    if (unit == nullptr)
        return;
    if (header_.IsValid())
        pending_ = 1;
    EmitAccessUnit(static_cast<int64_t>(event->GetPosition()));
    header_ = *unit;
    // With explicit SBR signalling the configuration's rate is the SBR
    // output rate; a unit holds 1024 core-rate samples per subframe.
    const auto& config = header_.config.config[header_.config.streamID[0][0]];
    if (config.core_sample_rate > 0)
        frame_duration_ = header_.SamplesPerUnit() * kTicksPerSecond / config.core_sample_rate;
}

bool CEventConsumerLATM::FillAccessUnit(au_struct& record)
{
    if (!header_.IsValid())
        return true;
    record.type = 4;
    return false;
}
