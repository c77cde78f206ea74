// The DTS and DTS-HD event consumers: one access unit per frame, published
// when the next frame starts. Inside a DTS-HD file the stream data lie in a
// window of the input; frames past it publish nothing, and the last unit
// ends where the window ends.
#pragma once

#include <cstdint>

#include "api/consumers/consumer_events.h"
#include "api/consumers/event_consumer_audio.h"
#include "spl/dts/dts_hdr.h"
#include "spl/dts/dtshd_frame.h"

// The byte range of a DTS-HD file's stream data, shared by both consumers.
class CDtsDataWindow {
public:
    void Set(uint64_t start, uint64_t size)
    {
        set_ = 1;
        start_ = start;
        size_ = size;
    }
    bool IsSet() const { return set_ != 0 && size_ > 0; }
    // True for a frame that lies past the window.
    bool IsPast(int64_t position) const { return IsSet() && static_cast<uint64_t>(position) >= start_ + size_; }
    // Where the last unit ends: the end of the input, or the end of the window.
    int64_t Clamp(int64_t position) const
    {
        if (!IsSet())
            return position;
        const uint64_t end = start_ + size_;
        return static_cast<uint64_t>(position) < end ? position : static_cast<int64_t>(end);
    }
    uint64_t Start() const { return start_; }

private:
    uint8_t set_ = 0;
    uint64_t start_ = 0;
    uint64_t size_ = 0;
};

// One access unit per frame of type Frame (a core header or a DTS-HD
// frame): the frame rule of the audio consumers with the data window.
template <typename Frame>
class CEventConsumerDtsFrames : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override
    {
        SPL::BaseEvent* event = CurrentEvent(source);
        const Frame* frame = EventHeader<Frame>(event);
        if (frame == nullptr)
            return;
        const auto position = static_cast<int64_t>(event->GetPosition());
        if (frame_.IsValid())
            pending_ = 1;
        if (window_.IsPast(position))
            return;
        EmitAccessUnit(position);
        frame_ = *frame;
        frame_duration_ = Ticks(frame_);
    }
    // Fails before the first frame; every unit is of type 4.
    bool FillAccessUnit(au_struct& record) override
    {
        if (!frame_.IsValid())
            return true;
        record.type = 4;
        return false;
    }
    bool FlushAt(int64_t position) override { return CEventConsumerAudio::FlushAt(window_.Clamp(position)); }
    void SetDataWindow(uint64_t start, uint64_t size)
    {
        window_.Set(start, size);
        au_start_ = static_cast<int64_t>(start);
    }

protected:
    // 27 MHz ticks of one frame; 0 when unknown.
    virtual double Ticks(const Frame& frame) const = 0;

    Frame frame_;
    CDtsDataWindow window_;
};

class CEventConsumerDTS final : public CEventConsumerDtsFrames<SPL_DTS::DTSHdr> {
public:
    using CEventConsumerDtsFrames::CEventConsumerDtsFrames;
    const SPL_DTS::DTSHdr& GetHeader() const { return frame_; }
    // (NBLKS + 1) x 32 samples at the core's sample rate.
    static double CoreTicks(const SPL_DTS::DTSHdr& header);

private:
    double Ticks(const SPL_DTS::DTSHdr& frame) const override { return CoreTicks(frame); }
};

class CEventConsumerDTSHD final : public CEventConsumerDtsFrames<SPL_DTS::DTSHDFrame> {
public:
    using CEventConsumerDtsFrames::CEventConsumerDtsFrames;
    const SPL_DTS::DTSHDFrame& GetFrame() const { return frame_; }
    // 27 MHz ticks of a frame: the core's blocks, else the first substream's
    // frame-duration code against its reference clock; 0 when unknown.
    static double FrameTicks(const SPL_DTS::DTSHDFrame& frame);

private:
    double Ticks(const SPL_DTS::DTSHDFrame& frame) const override { return FrameTicks(frame); }
};
