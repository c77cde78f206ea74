// The stage scheme of the consumers whose streams carry a picture's
// parameter sets, SEI and slices as separate NAL units (HEVC, VVC).
//
// Within one access unit the stage codes of successive NAL units never rise:
// a parameter set, SEI or delimiter whose code is higher than the current
// stage belongs to the next access unit, and closes the current one at its
// own position. Unlike H.264, such streams need no records of units to
// come: the NAL unit that opens an access unit says so by its kind.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_video.h"

// Stage codes of the NAL classes (those of the H.264 consumer).
enum NalStage : uint32_t {
    kNalStageSlice = 10,
    kNalStageSei = 20,
    kNalStagePps = 30,
    kNalStageSequence = 60,  // VPS and SPS
    kNalStageDelimiter = 70,
};

class CEventConsumerNalStages : public CEventConsumerVideo {
public:
    // Pictures are ordered by display index (the picture order count) and
    // decoding times accumulate.
    CEventConsumerNalStages(TimestampRing* timestamps, ChunkRing* chunks);
    ~CEventConsumerNalStages() override;

    uint32_t GetPictureOrderCount() const { return poc_; }
    uint32_t GetLastBitRate() const { return last_bit_rate_; }

protected:
    // Closes the current access unit at position and opens the next.
    void OpenAt(int64_t position);
    // Opens at position when the current stage is below `stage`.
    void OpenBelow(uint32_t stage, int64_t position)
    {
        if (stage_ < stage)
            OpenAt(position);
    }
    // The end of the sequence-header range, at the first unit after the
    // VPS and SPS.
    void MarkSeqHeaderEnd(int64_t position)
    {
        if (seq_header_end_ == 0)
            seq_header_end_ = position;
    }

    // The stage steps of each unit kind; the formats add their own around
    // them.
    void OnDelimiterAt(int64_t position);
    void OnVideoParameterSetAt(int64_t position);
    // Before the format reads the SPS: opens the next access unit.
    void OpenForSequenceParameterSet(int64_t position) { OpenBelow(kNalStageSequence, position); }
    // After: the SPS starts the sequence-header range unless a VPS did.
    void NoteSequenceParameterSet(int64_t position);
    void OnPictureParameterSetAt(int64_t position);
    void OnSeiAt(int64_t position);

    // A bit rate from a parameter set; a change is signalled when `signal`.
    void TakeBitRate(uint32_t rate, bool signal);

    // The picture order count of a picture with slice_pic_order_cnt_lsb lsb
    // after one with `previous`, MaxLsb max_lsb (a power of two): the msb
    // follows the wrap of lsb, or is 0 when reset_msb.
    static uint32_t NextPictureOrderCount(uint32_t previous, uint32_t lsb, uint32_t max_lsb, bool reset_msb);

    uint8_t vps_opened_ = 0;  // a VPS started the current sequence-header range
    uint32_t last_bit_rate_ = 0;
    uint32_t poc_ = 0;  // picture order count of the last first slice
};
