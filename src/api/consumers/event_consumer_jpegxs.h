// The JPEG XS event consumers: jxes frames (one access unit per frame, the
// frame rate from the jxes box) and bare codestreams (one access unit per
// codestream, or per pair of codestreams when the video is interlaced).
// Decoding times equal presentation times.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_video.h"
#include "spl/jpegxs/jpegxs_hdr.h"

// 27 MHz ticks of one frame at the jxes frame-rate word's rate; 0 when the
// word names no rate (numerator or denominator code 0).
double JxesFrameDuration(uint32_t frat);

class CEventConsumerJPEGXS : public CEventConsumerVideo {
public:
    CEventConsumerJPEGXS(TimestampRing* timestamps, ChunkRing* chunks);

    void Notify(SPL::StreamStateHelper* source) override;
    // Every frame is an I picture; never fails.
    bool FillAccessUnit(au_struct& record) override;

private:
    SPL_JPEGXS::JPEGXSFrame frame_;
};

class CEventConsumerJPEGXSE : public CEventConsumerVideo {
public:
    CEventConsumerJPEGXSE(TimestampRing* timestamps, ChunkRing* chunks, bool interlaced);

    void Notify(SPL::StreamStateHelper* source) override;
    // Every unit is an I picture; never fails.
    bool FillAccessUnit(au_struct& record) override;

private:
    SPL_JPEGXS::JPEGXSHdr header_;
    uint8_t interlaced_;
    uint8_t first_field_next_ = 1;
};
