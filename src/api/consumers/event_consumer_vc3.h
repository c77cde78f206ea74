// The VC-3 event consumer: one access unit per frame. The two coded fields
// of an interlaced frame form one unit: a frame header whose field code
// (interlace flag, field number) equals the first frame's starts a new unit.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_video.h"
#include "spl/vc3/vc3_hdr.h"

class CEventConsumerVC3 : public CEventConsumerVideo {
public:
    CEventConsumerVC3(TimestampRing* timestamps, ChunkRing* chunks);

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails before the first frame header; every frame is an I picture.
    bool FillAccessUnit(au_struct& record) override;

private:
    SPL_VC3::VC3Hdr header_;
    uint32_t first_field_code_ = 0xFFFFFFFFu;
};
