/*
 * Turns each MPEG audio frame header into the close of the frame before it, and derives the new
 * frame's duration from its layer, version and sample rate.
 */
#include "api/consumers/event_consumer_aes.h"

#include "api/consumers/consumer_events.h"

unsigned CEventConsumerAES::SamplesPerFrame(const SPL_AES::AESHdr& header)
{
    if (header.layer == SPL_AES::AESHdr::kLayerI)
        return 384;
    if (header.layer == SPL_AES::AESHdr::kLayerIII && header.version != SPL_AES::AESHdr::kMPEG1)
        return 576;
    return 1152;
}

void CEventConsumerAES::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_AES::AESHdr* frame = EventHeader<SPL_AES::AESHdr>(event);
    if (frame == nullptr)
        return;
    if (header_.IsValid())
        pending_ = 1;
    // Must run before header_ and frame_duration_ are replaced, since the unit being published is
    // the previous frame.
    EmitAccessUnit(static_cast<int64_t>(event->GetPosition()));
    header_ = *frame;
    // 1152 samples at 48000 Hz give 648000 ticks.
    if (header_.sample_rate > 0)
        frame_duration_ = SamplesPerFrame(header_) * kTicksPerSecond / header_.sample_rate;
}

bool CEventConsumerAES::FillAccessUnit(au_struct& record)
{
    if (!header_.IsValid())
        return true;
    record.type = 4;
    return false;
}
