// The MPEG-1/2 audio (layers I to III) event consumer: one access unit per
// frame, published when the next frame starts.
#pragma once

#include "api/consumers/event_consumer_audio.h"
#include "spl/aes/aes_hdr.h"

class CEventConsumerAES : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails before the first frame header; every unit is of type 4.
    bool FillAccessUnit(au_struct& record) override;

    const SPL_AES::AESHdr& GetHeader() const { return header_; }
    // Samples of one frame: 384 for layer I, 576 for layer III of MPEG-2 and
    // MPEG-2.5, 1152 otherwise.
    static unsigned SamplesPerFrame(const SPL_AES::AESHdr& header);

private:
    SPL_AES::AESHdr header_;
};
