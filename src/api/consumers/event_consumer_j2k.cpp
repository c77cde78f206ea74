/*
 * Cuts JPEG 2000 input into access units in two ways. A bare codestream has no length to go by
 * here, so each SIZ event closes the unit before it and the last one stays open until a flush. A
 * JP2 codestream box states its length, so its record is built and queued as soon as the box is
 * seen, unless the box runs to the end of the stream.
 */
#include "api/consumers/event_consumer_j2k.h"

#include "api/consumers/consumer_events.h"

namespace {

constexpr uint32_t kStageSiz = 80;

}  // namespace

CEventConsumerJ2K::CEventConsumerJ2K(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, false, false)
{
}

void CEventConsumerJ2K::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_J2K::J2kHdrSIZ* siz = EventHeader<SPL_J2K::J2kHdrSIZ>(event);
    if (siz == nullptr)
        return;
    // A valid siz_ means an earlier codestream is open and this SIZ ends it. On the first SIZ
    // nothing is open, so only the start moves.
    if (siz_.IsValid())
        pending_ = 1;
    else
        au_start_ = static_cast<int64_t>(event->GetPosition());  // bytes before the first codestream are no frame's
    EmitAccessUnit(static_cast<int64_t>(event->GetPosition()));
    // Stored after the emit, so that siz_ still describes the closing codestream while its unit is
    // filled.
    siz_ = *siz;
    stage_ = kStageSiz;
}

bool CEventConsumerJ2K::FillAccessUnit(au_struct& record)
{
    if (!siz_.IsValid())
        return true;
    record.type = 1;
    return false;
}

CEventConsumerJP2::CEventConsumerJP2(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, false, false)
{
}

void CEventConsumerJP2::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    // Events carry the base box type; the cast yields null for boxes of other kinds and for a
    // missing header, and both are skipped.
    const auto* box = dynamic_cast<const SPL_J2K::JP2CodestreamBox*>(EventHeader<SPL_J2K::JP2Box>(event));
    if (box == nullptr || !box->IsValid() || !box->GetSIZ().IsValid())
        return;
    OnCodestreamBox(*box, static_cast<int64_t>(event->GetPosition()));
}

void CEventConsumerJP2::OnCodestreamBox(const SPL_J2K::JP2CodestreamBox& box, int64_t position)
{
    box_ = box;
    // The unit excludes the box header: a box at 100 with an 8-byte header and 5000 bytes of
    // content gives a unit from 108 to 5108.
    const int64_t payload = position + box.GetHeaderLength();
    if (box.ExtendsToEnd()) {
        // The codestream runs to the end of the stream; FlushAt closes it.
        au_start_ = payload;
        return;
    }
    au_struct record{};
    record.type = 1;
    record.size = static_cast<int32_t>(static_cast<uint32_t>(box.GetContentLength()));
    record.payload_size = static_cast<uint64_t>(record.size);
    record.position = static_cast<uint64_t>(payload);
    record.end_of_sequence = end_of_sequence_;
    TakeTimestamps(payload, record.pts, record.duration, record.source_dts, &record.marker);
    TakeSideInfo(payload, record.side_info_flags, record.side_info);
    const int64_t end = payload + static_cast<int64_t>(box.GetContentLength());
    au_start_ = end;
    QueuePicture(record, end);
}

bool CEventConsumerJP2::FillAccessUnit(au_struct& record)
{
    record.type = 1;
    return false;
}

bool CEventConsumerJP2::FlushAt(int64_t position)
{
    // Passing au_start_ makes the range empty, so bytes behind the last sized box do not become a
    // picture.
    return CEventConsumerVideo::FlushAt(box_.IsValid() && box_.ExtendsToEnd() ? position : au_start_);
}
