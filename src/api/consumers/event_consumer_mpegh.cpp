/*
 * Follows MHAS packets and closes an access unit at the end of each frame packet once a valid
 * configuration is known. Sync and configuration packets only set flags, which the next frame
 * packet uses and then clears. The configuration also supplies the frame duration.
 */
#include "api/consumers/event_consumer_mpegh.h"

#include "api/consumers/consumer_events.h"
#include "spl/mpegh/mhas_packet.h"

void CEventConsumerMPEGH::Notify(SPL::StreamStateHelper* source)
{
    SPL::BaseEvent* event = CurrentEvent(source);
    const SPL_MPEGH::MPEGHAudioStreamPacket* packet = EventHeader<SPL_MPEGH::MPEGHAudioStreamPacket>(event);
    if (packet == nullptr)
        return;
    switch (packet->MHASPacketType) {
    case SPL_MPEGH::PACTYP_SYNC:
        sync_seen = 1;
        break;
    case SPL_MPEGH::PACTYP_MPEGH3DACFG: {
        const auto* config = dynamic_cast<const SPL_MPEGH::MPEGHHdr3daConfig*>(packet);
        if (config == nullptr)
            break;
        // A repeated identical configuration still counts towards random access but does not raise
        // a header change.
        if (!config_.IsEqual(*config)) {
            config_changed = 1;
            config_ = *config;
        }
        config_seen = 1;
        break;
    }
    case SPL_MPEGH::PACTYP_MPEGH3DAFRAME: {
        const auto* frame = dynamic_cast<const SPL_MPEGH::MPEGH3daFrame*>(packet);
        if (frame != nullptr && config_.IsValid()) {
            // Set before the emit, because FillAccessUnit copies it into the record.
            random_access_next = (sync_seen && config_seen && frame->usacIndependencyFlag) ? 1 : 0;
            pending_ = 1;
            // 1024 samples at 48,000 Hz last 576,000 ticks.
            frame_duration_ = static_cast<double>(config_.output_frame_length) * kTicksPerSecond /
                              static_cast<double>(config_.sampling_frequency);
            // Saved before the emit, so that the header change is published with the start of the
            // unit that carries it.
            const int64_t unit_start = au_start_;
            EmitAccessUnit(static_cast<int64_t>(event->GetPosition() + packet->total_size));
            pending_ = 0;
            if (config_changed)
                PublishHeaderChange(&config_, unit_start);
        }
        // Cleared even when the frame gave no unit, so packets seen before one frame never count
        // for a later one.
        sync_seen = 0;
        config_seen = 0;
        config_changed = 0;
        break;
    }
    default:
        break;
    }
}

bool CEventConsumerMPEGH::FillAccessUnit(au_struct& record)
{
    if (!config_.IsValid())
        return true;
    record.type = 4;
    record.random_access = random_access_next;
    return false;
}
