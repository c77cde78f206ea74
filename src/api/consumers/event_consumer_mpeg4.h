// The MPEG-4 Part 2 visual event consumer: an access unit runs from a visual
// object sequence, video object, video object layer, group of VOP or VOP
// header up to the next one that starts a new unit; each unit holds one VOP.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_video.h"
#include "spl/mpeg4/mpeg4_headers.h"

class CEventConsumerMPEG4 : public CEventConsumerVideo {
public:
    CEventConsumerMPEG4(TimestampRing* timestamps, ChunkRing* chunks);

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails without a VOP; I, P and B VOPs give types 1, 2, 3, sprites 0.
    bool FillAccessUnit(au_struct& record) override;

    // The detector's sequence header and layer, taken before parsing.
    void InitFromDescriptor(const SPL_MPEG4::MPEG4HdrVisObjSeqStart& vos,
                            const SPL_MPEG4::MPEG4HdrVidObjLayer& vol);

    const SPL_MPEG4::MPEG4HdrVidObjLayer& GetLayer() const { return vol_; }

    // 27 MHz ticks of one frame at a fixed VOP rate; 0 when unknown.
    static double FixedRateDuration(const SPL_MPEG4::MPEG4HdrVidObjLayer& vol);

private:
    void Open(int64_t position);
    void NoteSequenceHeader(int64_t position);
    void OnLayer(const SPL_MPEG4::MPEG4HdrVidObjLayer& vol, int64_t position);
    void OnPlane(const SPL_MPEG4::MPEG4HdrVidObjPlane& vop, int64_t position);

    SPL_MPEG4::MPEG4HdrVisObjSeqStart vos_;
    SPL_MPEG4::MPEG4HdrVidObjLayer vol_;
    SPL_MPEG4::MPEG4HdrVidObj vo_;
    SPL_MPEG4::MPEG4HdrGOV gov_;
    SPL_MPEG4::MPEG4HdrVidObjPlane vop_;
    int32_t first_vop_time_increment_ = -1;
};
