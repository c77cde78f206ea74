/*
 * Publishes a DVB subtitle or teletext data field as soon as its event arrives, without waiting
 * for the next field to start.
 */
#include "api/consumers/event_consumer_dvb.h"

#include "api/consumers/consumer_events.h"
#include "spl/dvb/dvb_teletext.h"

void CEventConsumerDVB::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_DVB::DVBSubtitleStreamHdr* field = EventHeader<SPL_DVB::DVBSubtitleStreamHdr>(event);
    if (field == nullptr)
        return;
    // Kept before the emit, since FillAccessUnit tests this copy.
    header_ = *field;
    if (header_.IsValid())
        pending_ = 1;
    // The unit ends behind the field: position 1000 with data_length 200 gives 1200.
    EmitAccessUnit(static_cast<int64_t>(event->GetPosition() + header_.data_length));
}

bool CEventConsumerDVB::FillAccessUnit(au_struct& record)
{
    if (!header_.IsValid())
        return true;
    record.type = 4;
    return false;
}

void CEventConsumerDvbTeletext::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_DVB::DvbTeletextPacket* packet = EventHeader<SPL_DVB::DvbTeletextPacket>(event);
    if (packet == nullptr)
        return;
    pending_ = 1;
    EmitAccessUnit(static_cast<int64_t>(event->GetPosition() + packet->GetSize()));
}
