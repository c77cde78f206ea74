/*
 * Turns JPEG XS events into access units that are closed by their own event, since the frame
 * length or the codestream header's Lcod tells where the data ends. Nothing has to wait for the
 * next header. For interlaced bare codestreams a toggle pairs the fields: the first sets the start
 * of the unit and the second closes it.
 */
#include "api/consumers/event_consumer_jpegxs.h"

#include "api/consumers/consumer_events.h"

namespace {

// Denominator code of a 1.001 rate in the jxes frame-rate word.
constexpr uint32_t kDenominator1001 = 2;

}  // namespace

double JxesFrameDuration(uint32_t frat)
{
    const uint32_t numerator = frat & 0xFFFFu;
    // The rate sits in the low 16 bits and the denominator code in bits 24 to 29; the other bits
    // are ignored. Codes other than 0 and 2 count as a whole rate, so 0x01000019 is 25 frames per
    // second, or 1,080,000 ticks.
    const uint32_t denominator_code = (frat >> 24) & 0x3Fu;
    if (numerator == 0 || denominator_code == 0)
        return 0.0;
    // numerator / 1.001 frames per second, kept as the exact ratio
    // 1001 / (1000 x numerator) seconds so that 60/1.001 gives 450,450 ticks.
    if (denominator_code == kDenominator1001)
        return kTicksPerSecond * 1001.0 / (1000.0 * numerator);
    return kTicksPerSecond / numerator;
}

CEventConsumerJPEGXS::CEventConsumerJPEGXS(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, false, false)
{
    dts_equals_pts_ = 1;
}

void CEventConsumerJPEGXS::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_JPEGXS::JPEGXSFrame* frame = EventHeader<SPL_JPEGXS::JPEGXSFrame>(event);
    if (frame == nullptr)
        return;
    pending_ = 1;
    // The end is the frame's own last byte, not the start of the next frame.
    EmitAccessUnit(static_cast<int64_t>(event->GetPosition() + frame->frame_length));
    pending_ = 0;
    frame_ = *frame;
    frame_duration_ = JxesFrameDuration(frame->jxes.frat);
}

bool CEventConsumerJPEGXS::FillAccessUnit(au_struct& record)
{
    record.type = 1;
    return false;
}

CEventConsumerJPEGXSE::CEventConsumerJPEGXSE(TimestampRing* timestamps, ChunkRing* chunks, bool interlaced)
    : CEventConsumerVideo(timestamps, chunks, false, false), interlaced_(interlaced ? 1 : 0)
{
    dts_equals_pts_ = 1;
}

void CEventConsumerJPEGXSE::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_JPEGXS::JPEGXSHdr* header = EventHeader<SPL_JPEGXS::JPEGXSHdr>(event);
    if (header == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    pending_ = 1;
    // Moving the start to the codestream keeps bytes in front of it out of the unit. A second
    // field must not move it, or the first field would be lost.
    if (interlaced_ == 0 || first_field_next_ != 0)
        au_start_ = position;
    if (interlaced_ == 0 || first_field_next_ == 0) {
        // With interlaced codestreams of 1000 bytes at 0 and 1000, the first event sets the start
        // to 0 and the second closes the unit at 2000. An invalid header gives no length, so the
        // unit then ends where that header begins.
        EmitAccessUnit(header->IsValid() ? position + static_cast<int64_t>(header->Lcod) : position);
        pending_ = 0;
    }
    first_field_next_ = first_field_next_ != 0 ? 0 : 1;
    header_ = *header;
}

bool CEventConsumerJPEGXSE::FillAccessUnit(au_struct& record)
{
    record.type = 1;
    return false;
}
