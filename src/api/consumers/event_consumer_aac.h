// The AAC event consumers, ADTS and LOAS/LATM: one access unit per frame or
// LOAS unit, published when the next one starts.
#pragma once

#include "api/consumers/event_consumer_audio.h"
#include "spl/aac/aac_hdr.h"
#include "spl/aac/aac_latm.h"

class CEventConsumerAAC : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails before the first frame header; every unit is of type 4.
    bool FillAccessUnit(au_struct& record) override;

    const SPL_AAC::AACHdr& GetHeader() const { return header_; }
    // Core-rate samples of a frame: 1024 per raw data block.
    static unsigned SamplesPerFrame(const SPL_AAC::AACHdr& header)
    {
        return 1024u * (header.number_of_raw_data_blocks_in_frame + 1u);
    }

private:
    SPL_AAC::AACHdr header_;
};

class CEventConsumerLATM : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override;
    bool FillAccessUnit(au_struct& record) override;

    const SPL_AAC::LOASAudioSyncStreamHdr& GetHeader() const { return header_; }

private:
    SPL_AAC::LOASAudioSyncStreamHdr header_;
};
