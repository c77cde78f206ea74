// The JPEG 2000 event consumers: bare codestreams (one access unit from each
// SOC + SIZ to the next) and JP2 files (one access unit of exactly each
// contiguous-codestream box's payload).
#pragma once

#include "api/consumers/event_consumer_video.h"
#include "spl/j2k/j2k_hdr_siz.h"
#include "spl/j2k/jp2_box.h"

class CEventConsumerJ2K : public CEventConsumerVideo {
public:
    CEventConsumerJ2K(TimestampRing* timestamps, ChunkRing* chunks);

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails before the first SIZ; every codestream is an I picture.
    bool FillAccessUnit(au_struct& record) override;

private:
    SPL_J2K::J2kHdrSIZ siz_;
};

class CEventConsumerJP2 : public CEventConsumerVideo {
public:
    CEventConsumerJP2(TimestampRing* timestamps, ChunkRing* chunks);

    void Notify(SPL::StreamStateHelper* source) override;
    // Every codestream is an I picture; never fails.
    bool FillAccessUnit(au_struct& record) override;
    // Closes a codestream box that runs to the end of the stream.
    bool FlushAt(int64_t position) override;

private:
    void OnCodestreamBox(const SPL_J2K::JP2CodestreamBox& box, int64_t position);

    SPL_J2K::JP2CodestreamBox box_;
};
