// The AC-3 / E-AC-3 event consumer: one access unit per AC-3 frame, or per
// E-AC-3 independent substream 0 frame together with the dependent and other
// independent substream frames that follow it. It signals changes of the
// unit bit rate and of the coding configuration.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_audio.h"
#include "spl/ac3/ac3_hdr.h"

class CEventConsumerAC3 : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails before the first frame header; every unit is of type 4.
    bool FillAccessUnit(au_struct& record) override;

    const SPL_AC3::AC3Hdr& GetHeader() const { return header_; }

private:
    SPL_AC3::AC3Hdr header_;
    uint32_t prev_unit_bit_rate = 0;
    uint32_t unit_bit_rate = 0;
    uint32_t eac3_seen = 0;
};
