// The MPEG-H event consumer: follows the packets of an MPEG-H audio stream
// (MHAS). Each frame packet closes an access unit that ends with it; a
// frame that comes with a sync packet, a configuration and its independency
// flag set is a random-access point. A changed configuration is published
// as a header change.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_audio.h"
#include "spl/mpegh/mpegh_config.h"

class CEventConsumerMPEGH : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails before the first valid configuration; every unit is of type 4.
    bool FillAccessUnit(au_struct& record) override;

    const SPL_MPEGH::MPEGHHdr3daConfig& GetConfig() const { return config_; }

private:
    SPL_MPEGH::MPEGHHdr3daConfig config_;
    uint8_t sync_seen = 0;
    uint8_t config_seen = 0;
    uint8_t random_access_next = 0;
    uint8_t config_changed = 0;
};
