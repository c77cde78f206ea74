/*
 * Groups AC-3 and E-AC-3 frames into access units and tracks each unit's total bit rate. A frame
 * that starts a unit marks the previous one pending, and the base class then publishes it using
 * the header and duration still stored from before. Other substream frames leave nothing pending,
 * so the open unit grows.
 */
#include "api/consumers/event_consumer_ac3.h"

#include "api/consumers/consumer_events.h"

void CEventConsumerAC3::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_AC3::AC3Hdr* frame = EventHeader<SPL_AC3::AC3Hdr>(event);
    if (frame == nullptr)
        return;
    const int64_t position = static_cast<int64_t>(event->GetPosition());
    // Only a plain AC-3 frame or an independent substream 0 frame starts a
    // unit; the other substreams join it.
    const bool starts_unit = !frame->IsEAC3() || (!frame->IsDependentSubstream() && frame->substreamid == 0);
    if (frame->IsEAC3()) {
        // The first E-AC-3 frame has no unit before it to close, hence the test of eac3_seen.
        if (frame->IsValid() && starts_unit && eac3_seen != 0)
            pending_ = 1;
        eac3_seen = 1;
    } else if (header_.IsValid()) {
        pending_ = 1;
    }
    const int64_t unit_start = au_start_;
    EmitAccessUnit(position);

    const bool changed = !header_.HasSameFormat(*frame);
    header_ = *frame;
    // Converts 100 ns units to 27 MHz ticks: 320000 (32 ms) gives 864000.
    frame_duration_ = static_cast<double>(header_.frame_duration) * 27.0 / 10.0;

    if (header_.IsValid()) {
        // Evaluated before the shift below, so it compares the totals of two finished units.
        const bool signal = starts_unit && prev_unit_bit_rate != 0 && unit_bit_rate != 0 &&
                            prev_unit_bit_rate != unit_bit_rate;
        if (starts_unit) {
            prev_unit_bit_rate = unit_bit_rate;
            unit_bit_rate = header_.bit_rate;
        } else if (unit_bit_rate != 0) {
            unit_bit_rate += header_.bit_rate;
        }
        if (signal)
            SignalBitrateChange(unit_bit_rate);
    }
    if (changed)
        PublishHeaderChange(&header_, unit_start);
}

bool CEventConsumerAC3::FillAccessUnit(au_struct& record)
{
    if (!header_.IsValid())
        return true;
    record.type = 4;
    return false;
}
