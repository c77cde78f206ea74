/*
 * Turns VC-1 sequence, entry-point and picture headers into access units and reads frame rate and
 * HRD values out of the sequence header. Notify sorts the events; a sequence or picture header
 * closes the pending unit at its own position and only then replaces the kept header, because
 * FillAccessUnit describes the closing picture from picture_ and sequence_. Frames are ignored
 * until sequence_ is valid, from the stream or from InitFromDescriptor.
 */
#include "api/consumers/event_consumer_vc1.h"

#include <algorithm>
#include <iterator>

#include "api/consumers/consumer_events.h"

using namespace SPL_VC1;

namespace {

// Frame-rate numerator and denominator of the FRAMERATENR and FRAMERATEDR
// codes; code 0 reads as 1, codes past the tables are reserved.
constexpr uint64_t kRateNumerators[8] = {1, 24000, 25000, 30000, 50000, 60000, 48000, 72000};
constexpr uint64_t kRateDenominators[3] = {1, 1000, 1001};

}  // namespace

// A set FRAMERATEIND takes the rate from FRAMERATEEXP: 799 means 25 frames per second, so 27000000
// * 32 / 800 = 1080000 ticks.
uint64_t Vc1FrameDuration(const VC1HdrSequenceLayer& s, uint64_t units_per_second)
{
    if (!s.DISPLAY_EXT || !s.FRAMERATE_FLAG)
        return 0;
    // FRAMERATEEXP: (FRAMERATEEXP + 1) / 32 frames per second.
    if (s.FRAMERATEIND)
        return units_per_second * 32 / (uint64_t{s.FRAMERATEEXP} + 1);
    if (s.FRAMERATENR >= std::size(kRateNumerators) || s.FRAMERATEDR >= std::size(kRateDenominators))
        return 0;
    // Codes 1 and 2 mean 24000/1001 frames per second: 27000000 * 1001 / 24000 = 1126125 ticks.
    // Multiplying first loses only the final fraction.
    return units_per_second * kRateDenominators[s.FRAMERATEDR] / kRateNumerators[s.FRAMERATENR];
}

uint64_t Vc1HrdBitRate(const VC1HdrSequenceLayer& s)
{
    if (!s.HRD_PARAM_FLAG)
        return 0;
    // Widened to 64 bits before the shift, as the result can pass 32 bits; HRD_RATE 9 with
    // exponent 3 gives 10 << 9 = 5120 bit/s.
    return (uint64_t{s.HRD_RATE[0]} + 1) << (s.BIT_RATE_EXPONENT + 6u);
}

uint64_t Vc1HrdBufferBits(const VC1HdrSequenceLayer& s)
{
    if (!s.HRD_PARAM_FLAG)
        return 0;
    return (uint64_t{s.HRD_BUFFER[0]} + 1) << (s.BUFFER_SIZE_EXPONENT + 4u);
}

// The two false arguments choose presentation order by picture type and decoding times derived
// from the anchors.
CEventConsumerVC1::CEventConsumerVC1(TimestampRing* timestamps, ChunkRing* chunks)
    : CEventConsumerVideo(timestamps, chunks, false, false)
{
}

void CEventConsumerVC1::StoreSequence(const VC1HdrSequenceLayer& sequence)
{
    sequence_ = sequence;
    // A header without a frame rate leaves the earlier duration in force.
    if (sequence.DISPLAY_EXT && sequence.FRAMERATE_FLAG)
        frame_duration_ = static_cast<double>(Vc1FrameDuration(sequence, 27000000));
}

void CEventConsumerVC1::InitFromDescriptor(const VC1HdrSequenceLayer& sequence)
{
    StoreSequence(sequence);
}

void CEventConsumerVC1::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    if (event == nullptr)
        return;
    const auto position = static_cast<int64_t>(event->GetPosition());
    if (const auto* s = EventHeader<VC1HdrSequenceLayer>(event))
        OnSequenceHeader(*s, position);
    else if (const auto* p = EventHeader<VC1HdrPictureLayer>(event))
        OnFrameHeader(*p, position);
    else if (const auto* e = EventHeader<VC1HdrEntryPoint>(event))
        entry_point_ = *e;  // kept only: entry points start no unit
}

void CEventConsumerVC1::OnSequenceHeader(const VC1HdrSequenceLayer& sequence, int64_t position)
{
    // Bytes in front of the first sequence header belong to no frame.
    if (pending_ == 0 && !picture_.IsValid())
        au_start_ = position;
    EmitAccessUnit(position);
    const uint64_t rate = Vc1HrdBitRate(sequence);
    const uint64_t stored = sequence_.IsValid() ? Vc1HrdBitRate(sequence_) : 0;
    // Signalled only between two known rates, and capped because the rate can exceed 32 bits.
    if (rate != 0 && stored != 0 && rate != stored)
        SignalBitrateChange(static_cast<uint32_t>(std::min<uint64_t>(rate, 0xFFFFFFFFu)));
    StoreSequence(sequence);
    seq_header_start_ = position;
    // 0 marks the end as open; the next frame header sets it, so an entry point in between counts
    // into the length.
    seq_header_end_ = 0;
    seq_header_seen_ = 1;
}

void CEventConsumerVC1::OnFrameHeader(const VC1HdrPictureLayer& picture, int64_t position)
{
    if (!sequence_.IsValid())
        return;
    if (seq_header_end_ == 0)
        seq_header_end_ = position;
    EmitAccessUnit(position);
    picture_ = picture;
    pending_ = 1;
    // Emission reads the old picture_start_ for the closing unit's picture offset, so the new
    // value comes after it.
    picture_start_ = position;
}

bool CEventConsumerVC1::FillAccessUnit(au_struct& record)
{
    if (!picture_.IsValid())
        return true;
    switch (picture_.picture_type) {
    case VC1_PICTURE_I: record.type = 1; break;
    case VC1_PICTURE_P:
    case VC1_PICTURE_SKIPPED: record.type = 2; break;
    case VC1_PICTURE_B:
    case VC1_PICTURE_BI: record.type = 3; break;
    default: break;
    }
    record.top_field_first = 1;
    if (sequence_.IsValid() && sequence_.PULLDOWN) {
        if (sequence_.INTERLACE && !sequence_.PSF) {
            // Interlaced pull-down signals the field order of every frame.
            record.top_field_first = picture_.TFF;
            record.repeat_first_field = picture_.RFF ? 1 : 0;
        } else if (picture_.RPTFRM > 0) {
            record.progressive_frame = 1;
            record.repeat_first_field = picture_.RPTFRM;
        }
    }
    if (sequence_.IsValid() && sequence_.TFCNTRFLAG)
        record.display_index = picture_.TFCNTR;
    return false;
}

double CEventConsumerVC1::GetFrameDuration(const au_struct& record)
{
    const double d = frame_duration_;
    if (record.repeat_first_field == 0)
        return d;
    // At 1080000 ticks per frame, RPTFRM 2 gives 3240000 and a repeated field 1620000.
    if (record.progressive_frame != 0)
        return (record.repeat_first_field + 1.0) * d;
    return 1.5 * d;
}
