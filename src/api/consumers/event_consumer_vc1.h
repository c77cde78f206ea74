// The VC-1 event consumer: one access unit per frame header, beginning at
// the sequence header (and entry point) in front of it when there is one.
// The frame rate comes from the sequence header's display extension, the
// bit rate from its HRD parameters.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_video.h"
#include "spl/vc1/vc1_headers.h"

// Duration of one frame of the sequence's frame rate, in units of which
// `units_per_second` make a second (27,000,000 for ticks, 10,000,000 for
// 100 ns). 0 when the header signals no frame rate or a reserved code.
uint64_t Vc1FrameDuration(const SPL_VC1::VC1HdrSequenceLayer& sequence, uint64_t units_per_second);

// The peak rate of the first leaky bucket in bit/s, (HRD_RATE[0] + 1) x
// 2^(BIT_RATE_EXPONENT + 6); 0 without HRD parameters. Up to 2^37.
uint64_t Vc1HrdBitRate(const SPL_VC1::VC1HdrSequenceLayer& sequence);

// The buffer of the first leaky bucket in bits, (HRD_BUFFER[0] + 1) x
// 2^(BUFFER_SIZE_EXPONENT + 4); 0 without HRD parameters.
uint64_t Vc1HrdBufferBits(const SPL_VC1::VC1HdrSequenceLayer& sequence);

class CEventConsumerVC1 : public CEventConsumerVideo {
public:
    CEventConsumerVC1(TimestampRing* timestamps, ChunkRing* chunks);

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails before the first frame header.
    bool FillAccessUnit(au_struct& record) override;
    // A repeated frame lasts RPTFRM + 1 frames, a repeated field half a
    // frame more.
    double GetFrameDuration(const au_struct& record) override;
    // The duration of one frame (the base's value).
    using CEventConsumerBase::GetFrameDuration;

    // The detector's sequence header, taken before parsing.
    void InitFromDescriptor(const SPL_VC1::VC1HdrSequenceLayer& sequence);

    const SPL_VC1::VC1HdrSequenceLayer& GetSequence() const { return sequence_; }

private:
    void OnSequenceHeader(const SPL_VC1::VC1HdrSequenceLayer& sequence, int64_t position);
    void OnFrameHeader(const SPL_VC1::VC1HdrPictureLayer& picture, int64_t position);
    void StoreSequence(const SPL_VC1::VC1HdrSequenceLayer& sequence);

    SPL_VC1::VC1HdrSequenceLayer sequence_;
    SPL_VC1::VC1HdrPictureLayer picture_;
    SPL_VC1::VC1HdrEntryPoint entry_point_;
};
