// The DV event consumer: one access unit per DV frame. DVCPRO HD 720-line
// data whose frame events come one per two frames is split into frames.
#pragma once

#include "api/consumers/event_consumer_video.h"
#include "spl/dv/dv_info.h"

class CEventConsumerDV : public CEventConsumerVideo {
public:
    CEventConsumerDV(TimestampRing* timestamps, ChunkRing* chunks);

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails before the first frame information; every frame is an I picture.
    bool FillAccessUnit(au_struct& record) override;
    bool FlushAt(int64_t position) override;

private:
    // Closes the open unit at position, as two frames when the stored frame
    // is 720-line HD and the unit holds two frames or more.
    void CloseFrames(int64_t position);

    SPL_DV::DVInfo info_;
};
