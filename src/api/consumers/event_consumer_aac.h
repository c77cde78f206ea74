// The AAC event consumers, ADTS and LOAS/LATM: one access unit per frame or
// LOAS unit, published when the next one starts.
#pragma once

#include "api/consumers/consumer_events.h"
#include "api/consumers/event_consumer_audio.h"
#include "spl/aac/aac_hdr.h"
#include "spl/aac/aac_latm.h"

// The frame rule both AAC transports share: keep the unit's header, publish
// the one before it, time the unit by its core-rate samples.
template <typename Header>
class CEventConsumerAACUnits : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override
    {
        SPL::BaseEvent* event = CurrentEvent(source);
        const Header* unit = EventHeader<Header>(event);
        if (unit == nullptr)
            return;
        if (header_.IsValid())
            pending_ = 1;
        EmitAccessUnit(static_cast<int64_t>(event->GetPosition()));
        header_ = *unit;
        const uint32_t rate = CoreRate(header_);
        if (rate > 0)
            frame_duration_ = Samples(header_) * kTicksPerSecond / rate;
    }
    // Fails before the first header; every unit is of type 4.
    bool FillAccessUnit(au_struct& record) override
    {
        if (!header_.IsValid())
            return true;
        record.type = 4;
        return false;
    }

    const Header& GetHeader() const { return header_; }

protected:
    virtual uint32_t CoreRate(const Header& header) const = 0;
    virtual unsigned Samples(const Header& header) const = 0;

private:
    Header header_;
};

class CEventConsumerAAC : public CEventConsumerAACUnits<SPL_AAC::AACHdr> {
public:
    using CEventConsumerAACUnits::CEventConsumerAACUnits;

    // Core-rate samples of a frame: 1024 per raw data block.
    static unsigned SamplesPerFrame(const SPL_AAC::AACHdr& header)
    {
        return 1024u * (header.number_of_raw_data_blocks_in_frame + 1u);
    }

protected:
    // The running parse does not look for SBR: the header's rate is the
    // core's.
    uint32_t CoreRate(const SPL_AAC::AACHdr& header) const override
    {
        return header.sample_rate > 0 ? static_cast<uint32_t>(header.sample_rate) : 0;
    }
    unsigned Samples(const SPL_AAC::AACHdr& header) const override { return SamplesPerFrame(header); }
};

class CEventConsumerLATM : public CEventConsumerAACUnits<SPL_AAC::LOASAudioSyncStreamHdr> {
public:
    using CEventConsumerAACUnits::CEventConsumerAACUnits;

protected:
    // With explicit SBR signalling the configuration's rate is the SBR
    // output rate; the unit holds 1024 core-rate samples per subframe.
    uint32_t CoreRate(const SPL_AAC::LOASAudioSyncStreamHdr& header) const override
    {
        return header.config.config[header.config.streamID[0][0]].core_sample_rate;
    }
    unsigned Samples(const SPL_AAC::LOASAudioSyncStreamHdr& header) const override
    {
        return header.SamplesPerUnit();
    }
};
