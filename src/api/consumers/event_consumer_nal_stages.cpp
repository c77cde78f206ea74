/*
 * Holds the stage steps that the NAL-unit consumers share. A unit kind whose code is above the
 * current stage closes the open access unit before the stage is lowered or raised to its own code.
 * Alongside, the code tracks where the sequence headers start and end, remembers the last bit rate
 * and extends picture order counts beyond their coded low bits.
 */
#include "api/consumers/event_consumer_nal_stages.h"

CEventConsumerNalStages::CEventConsumerNalStages(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, true, true)
{
    // Zero lies below every stage code, so the first parameter set, SEI or delimiter opens a unit.
    stage_ = 0;
}

CEventConsumerNalStages::~CEventConsumerNalStages() = default;

void CEventConsumerNalStages::OpenAt(int64_t position)
{
    pending_ = 1;
    EmitAccessUnit(position);
    vps_opened_ = 0;
}

void CEventConsumerNalStages::OnDelimiterAt(int64_t position)
{
    OpenAt(position);
    stage_ = kNalStageDelimiter;
}

void CEventConsumerNalStages::OnVideoParameterSetAt(int64_t position)
{
    OpenBelow(kNalStageSequence, position);
    // Set after OpenBelow, because opening a unit clears the flag. An SPS that follows then keeps
    // the range starting at the VPS.
    vps_opened_ = 1;
    seq_header_start_ = position;
    seq_header_end_ = 0;
    stage_ = kNalStageSequence;
}

void CEventConsumerNalStages::NoteSequenceParameterSet(int64_t position)
{
    seq_header_seen_ = 1;
    if (vps_opened_ == 0) {
        seq_header_start_ = position;
        seq_header_end_ = 0;
    }
    stage_ = kNalStageSequence;
}

void CEventConsumerNalStages::OnPictureParameterSetAt(int64_t position)
{
    MarkSeqHeaderEnd(position);
    OpenBelow(kNalStagePps, position);
    stage_ = kNalStagePps;
}

void CEventConsumerNalStages::OnSeiAt(int64_t position)
{
    MarkSeqHeaderEnd(position);
    OpenBelow(kNalStageSei, position);
    stage_ = kNalStageSei;
}

void CEventConsumerNalStages::TakeBitRate(uint32_t rate, bool signal)
{
    if (rate == last_bit_rate_)
        return;
    if (signal)
        SignalBitrateChange(rate);
    // Stored even when not signalled, so a rate taken silently from a descriptor is the baseline
    // and the same rate in the stream raises no change.
    last_bit_rate_ = rate;
}

uint32_t CEventConsumerNalStages::NextPictureOrderCount(uint32_t previous, uint32_t lsb, uint32_t max_lsb,
                                                       bool reset_msb)
{
    // The count is kept in 32 bits; MaxLsb divides 2^32, so the unsigned
    // remainder is the standard's PicOrderCntVal & (MaxLsb - 1) also for
    // negative counts.
    const uint32_t prev_lsb = previous & (max_lsb - 1);
    const uint32_t prev_msb = previous - prev_lsb;
    uint32_t msb = prev_msb;
    // With max_lsb 256, previous 250 and lsb 4 the low bits wrapped upwards, giving 260. Previous
    // 260 and lsb 250 step back across the wrap, giving 250.
    if (reset_msb)
        msb = 0;
    else if (lsb < prev_lsb && prev_lsb - lsb >= max_lsb / 2)
        msb = prev_msb + max_lsb;
    else if (lsb > prev_lsb && lsb - prev_lsb > max_lsb / 2)
        msb = prev_msb - max_lsb;
    return msb + lsb;
}
