/*
 * Publishes ready PCM blocks as access units and gives untimed blocks a pts from a running clock.
 * The clock advances by the length of the previous block, so the pts must be completed before the
 * new length is stored. au_start_ follows the end of the last published block, and a flush turns
 * the bytes beyond it into a final unit.
 */
#include "api/consumers/event_consumer_pcm.h"

void CEventConsumerPCM::Notify(SPL::StreamStateHelper*)
{
    EmitAccessUnit(au_start_);
}

bool CEventConsumerPCM::FillAccessUnit(au_struct& record)
{
    const int64_t size = record.size;
    const uint64_t position = record.position;
    const int64_t pts = record.pts;
    // Clears whatever the caller or TakeTimestamps left in the other fields; dts is copied from
    // pts, so pts must be final by now.
    record = au_struct{};
    record.size = size;
    record.position = position;
    record.pts = pts;
    record.payload_size = static_cast<uint64_t>(size);
    record.type = 4;
    record.dts = pts;
    return false;
}

void CEventConsumerPCM::CompleteBlockPts(au_struct& record)
{
    if (record.pts >= 0) {
        last_pts_ = static_cast<double>(record.pts);
        return;
    }
    // A negative last_pts_ means no block has been timed yet, and the clock starts at 0. It runs
    // in double because lengths can be fractional: 1000 samples at 44,100 Hz last about 612,244.9
    // ticks, and truncating the clock itself would add up to drift.
    last_pts_ = last_pts_ < 0.0 ? 0.0 : last_pts_ + frame_duration_;
    record.pts = TruncateTicks(last_pts_);
}

void CEventConsumerPCM::Publish(au_struct& record, const pcm_block_params& format)
{
    PublishAccessUnitRecord(record);
    format_ = format;
    au_start_ = static_cast<int64_t>(record.position + record.payload_size);
}

bool CEventConsumerPCM::PushBlock(au_struct& record, const pcm_block_params& format)
{
    TakeTimestamps(static_cast<int64_t>(record.position), record.pts, record.duration,
                   record.source_dts, nullptr);
    // The extra bytes belong to the unit but hold no samples, so they do not count towards its
    // duration.
    const int64_t payload = record.size - static_cast<int64_t>(format.extra_bytes);
    const int64_t samples =
        format.bytes_per_sample_frame == 0 || payload <= 0 ? 0 : payload / format.bytes_per_sample_frame;
    CompleteBlockPts(record);
    // The length of this block times the next one.
    frame_duration_ = format.audio.samples_per_sec == 0
                          ? 0.0
                          : static_cast<double>(samples) * kTicksPerSecond / format.audio.samples_per_sec;
    FillAccessUnit(record);
    Publish(record, format);
    return false;
}

bool CEventConsumerPCM::PublishBlock(au_struct& record, const pcm_block_params& format)
{
    // The running clock is left alone here: last_pts_ and frame_duration_ change only for blocks
    // that go through PushBlock or FlushAt.
    FillAccessUnit(record);
    Publish(record, format);
    return false;
}

bool CEventConsumerPCM::FlushAt(int64_t position)
{
    if (position <= au_start_)
        return true;
    au_struct record = DefaultAuStruct();
    record.valid = 1;
    record.position = static_cast<uint64_t>(au_start_);
    record.size = position - au_start_;
    record.payload_size = static_cast<uint64_t>(record.size);
    pending_ = 1;
    TakeTimestamps(au_start_, record.pts, record.duration, record.source_dts, nullptr);
    CompleteBlockPts(record);
    record.dts = record.pts;
    PublishAccessUnitRecord(record);
    // The start now equals position, so a second flush at the same place finds nothing and returns
    // true.
    au_start_ += record.size;
    return false;
}
