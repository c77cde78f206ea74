/*
 * Closes, times and publishes access units for the format-specific consumers. A subclass sets
 * pending_ and calls EmitAccessUnit with the next unit's start; that asks the subclass for its
 * fields, draws on the time stamp and chunk rings, fills a missing pts and notifies listeners. The
 * rings are consumed as units pass, so positions must not go backwards.
 */
#include "api/consumers/event_consumer_base.h"

#include <cmath>
#include <cstring>

int64_t TruncateTicks(double ticks)
{
    // 2^63 as a double; anything at or beyond it (or NaN) has no integer.
    constexpr double kLimit = 9223372036854775808.0;
    // Written as a negated range test because every comparison with NaN is false, which sends NaN
    // to -1 too.
    if (!(ticks > -kLimit && ticks < kLimit))
        return -1;
    return static_cast<int64_t>(ticks);
}

CEventConsumerBase::CEventConsumerBase() = default;

CEventConsumerBase::CEventConsumerBase(TimestampRing* timestamps, ChunkRing* chunks)
    : timestamps_(timestamps), chunks_(chunks)
{
}

CEventConsumerBase::~CEventConsumerBase() = default;

void CEventConsumerBase::PublishAccessUnitRecord(au_struct& record)
{
    // The event refers to the caller's record, a local in EmitAccessUnit, so listeners must copy
    // what they want to keep.
    au_event_.Fill(0, nullptr, 0, &record);
    NotifyEvent(GPS_AccessUnit, &au_event_);
}

void CEventConsumerBase::PassThrough(SPL::StreamStateHelper* source)
{
    if (source != nullptr && source->GetEvent() != nullptr)
        NotifyEvent(GPS_PassThrough, source->GetEvent());
}

void CEventConsumerBase::PublishHeaderChange(SPL::BaseHeader* header, int64_t position)
{
    header_event_.Fill(static_cast<uint64_t>(position), nullptr, 0, header);
    NotifyEvent(GPS_HeaderChange, &header_event_);
}

bool CEventConsumerBase::FlushAt(int64_t position)
{
    if (position == au_start_)
        return true;
    pending_ = 1;
    const bool result = EmitAccessUnit(position);
    // The flushed unit is already out, so the emit triggered by the next parsed frame must not
    // publish again.
    skip_next_emit_ = 1;
    return result;
}

void CEventConsumerBase::SignalBitrateChange(uint32_t rate)
{
    bitrate_record_.bit_rate = rate;
    bitrate_event_.Fill(0, nullptr, 0, &bitrate_record_);
    NotifyEvent(GPS_BitrateChange, &bitrate_event_);
}

bool CEventConsumerBase::CompleteTimestamp(au_struct& record)
{
    if (record.pts >= 0) {
        last_pts_ = static_cast<double>(record.pts);
        return false;
    }
    if (frame_duration_ == 0.0)
        return true;
    // The running pts stays a double so fractions are not lost: at 626938.78 ticks per frame the
    // third unit gets 1253877, not 1253876. Without any earlier stamp, counting starts at 0.
    const double pts = last_pts_ < 0.0 ? 0.0 : last_pts_ + frame_duration_;
    last_pts_ = pts;
    record.pts = TruncateTicks(pts);
    return false;
}

bool CEventConsumerBase::SignalEndOfStream()
{
    au_struct record{};
    if (FillAccessUnit(record))
        return true;
    TakeTimestamps(static_cast<int64_t>(record.position), record.pts, record.duration,
                   record.source_dts, nullptr);
    CompleteTimestamp(record);
    record.dts = record.pts;
    pending_ = 0;
    eos_event_.Fill(0, nullptr, 0, &record);
    NotifyEvent(GPS_EndOfStream, &eos_event_);
    return false;
}

bool CEventConsumerBase::EmitAccessUnit(int64_t end)
{
    if (skip_next_emit_ != 0 || pending_ == 0) {
        skip_next_emit_ = 0;
        return false;
    }
    au_struct record = DefaultAuStruct();
    // On failure au_start_ and pending_ stay as they are and no ring entry is taken, so a later
    // emit covers these bytes as well.
    if (FillAccessUnit(record))
        return true;
    record.position = static_cast<uint64_t>(au_start_);
    record.size = static_cast<int32_t>(static_cast<uint32_t>(end - au_start_));
    record.payload_size = static_cast<uint64_t>(record.size);
    TakeTimestamps(au_start_, record.pts, record.duration, record.source_dts, nullptr);
    TakeSideInfo(static_cast<int64_t>(record.position), record.side_info_flags, record.side_info);
    CompleteTimestamp(record);
    record.dts = record.pts;
    // State moves on before listeners run, so GetAuStart already gives the next unit's start
    // during the notification.
    au_start_ = end;
    pending_ = 0;
    PublishAccessUnitRecord(record);
    return false;
}

bool CEventConsumerBase::TakeTimestamps(int64_t position, int64_t& pts, int64_t& duration,
                                        int64_t& source_dts, uint8_t* marker)
{
    pts = -1;
    source_dts = -1;
    duration = 0;
    if (timestamps_ == nullptr || timestamps_->IsEmpty())
        return true;
    bool taken = false;
    // Takes every stamp at or before the position, and the last pts wins. With entries at 0, 100
    // and 250 and position 200, the first two are popped and 250 waits for a later unit.
    while (const timestamp_entry* entry = timestamps_->Peek(0)) {
        if (static_cast<int64_t>(entry->position) > position)
            break;
        pts = entry->pts;
        if (entry->end > entry->pts)
            duration = entry->end - entry->pts;
        if (entry->has_source_dts != 0)
            source_dts = entry->source_dts;
        if (marker != nullptr && entry->marker != 0)
            *marker = 1;
        timestamps_->Pop();
        taken = true;
    }
    return !taken;
}

bool CEventConsumerBase::TakeSideInfo(int64_t position, uint32_t& flags, uint8_t data[16])
{
    flags = 0;
    if (chunks_ == nullptr || chunks_->IsEmpty())
        return true;
    // Chunks that end at or before the position cannot hold it, so they are dropped.
    while (const chunk_entry* entry = chunks_->Peek(0)) {
        if (static_cast<int64_t>(entry->end) > position)
            break;
        chunks_->Pop();
    }
    const chunk_entry* head = chunks_->Peek(0);
    if (head == nullptr || static_cast<int64_t>(head->start) > position)
        return true;
    flags = head->flags;
    if ((head->flags & kChunkSideDataValid) != 0)
        std::memcpy(data, head->data, sizeof(head->data));
    // Popping gives a chunk's information only to the first unit starting in it: with a chunk 0 to
    // 500, the unit at 0 gets it and one at 200 gets flags 0.
    chunks_->Pop();
    return false;
}

void CEventConsumerBase::PublishStreamInfo(init_struct& info)
{
    ExtraDataRelease release{info};
    info_event_.Fill(0, nullptr, 0, &info);
    SetState(GPS_StreamInfo);
    SetEvent(&info_event_);
    NotifyAll();
    // Reached only when no listener throws.
    stream_info_published_ = 1;
}
