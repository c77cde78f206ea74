/*
 * Cuts a program stream into units at PES packet starts: each packet header closes the unit
 * described by the header kept before it, then takes its place.
 */
#include "api/consumers/event_consumer_pes.h"

#include "api/consumers/consumer_events.h"
#include "spl/ps/ps_parser.h"

void CEventConsumerPES::Notify(SPL::StreamStateHelper* source)
{
    auto* stream = dynamic_cast<SPL::StreamState<SPL_PS::E_PESStreamState>*>(source);
    if (stream != nullptr && stream->GetState() != SPL_PS::PES_STATE_PACKET)
        return;
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_PS::PSPesPacket* packet = EventHeader<SPL_PS::PSPesPacket>(event);
    if (packet == nullptr)
        return;
    if (header_.IsValid())
        pending_ = 1;
    // FillAccessUnit and TakeTimestamps describe a unit from header_, so it must still hold the
    // closing unit's packet here.
    EmitAccessUnit(static_cast<int64_t>(event->GetPosition()));
    header_ = *packet;
    header_position_ = event->GetPosition();
}

bool CEventConsumerPES::FillAccessUnit(au_struct& record)
{
    // The first unit also holds the pack and system headers in front of
    // the first packet.
    if (header_.IsValid()) {
        const uint64_t lead = header_position_ > static_cast<uint64_t>(au_start_)
                                  ? header_position_ - static_cast<uint64_t>(au_start_)
                                  : 0;
        // With the unit at 0, its packet at 38 and a 14-byte header, the payload offset is 52.
        record.payload_offset = static_cast<uint32_t>(lead + header_.GetHeaderLength());
    }
    return false;
}

bool CEventConsumerPES::TakeTimestamps(int64_t, int64_t& pts, int64_t& duration, int64_t& source_dts,
                                       uint8_t*)
{
    pts = -1;
    source_dts = -1;
    duration = 0;
    if (!header_.HasValidTimestamps())
        return true;
    // PTS units of 90 kHz become 27 MHz ticks: 90000 gives 27000000, one second.
    pts = static_cast<int64_t>(header_.GetPTS()) * 300;
    return false;
}
