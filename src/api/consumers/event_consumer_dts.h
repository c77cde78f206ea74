// The DTS and DTS-HD event consumers: one access unit per frame, published
// when the next frame starts. Inside a DTS-HD file the stream data lie in a
// window of the input; frames past it publish nothing, and the last unit
// ends where the window ends.
#pragma once

#include <cstdint>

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

class CEventConsumerDTS : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override;
    bool FillAccessUnit(au_struct& record) override;
    bool FlushAt(int64_t position) override;
    void SetDataWindow(uint64_t start, uint64_t size);

    const SPL_DTS::DTSHdr& GetHeader() const { return header_; }

private:
    SPL_DTS::DTSHdr header_;
    CDtsDataWindow window_;
};

class CEventConsumerDTSHD : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    void Notify(SPL::StreamStateHelper* source) override;
    bool FillAccessUnit(au_struct& record) override;
    bool FlushAt(int64_t position) override;
    void SetDataWindow(uint64_t start, uint64_t size);

    const SPL_DTS::DTSHDFrame& GetFrame() const { return frame_; }
    // 27 MHz ticks of a frame: the core's blocks, else the first substream's
    // frame-duration code against its reference clock; 0 when unknown.
    static double FrameTicks(const SPL_DTS::DTSHDFrame& frame);

private:
    SPL_DTS::DTSHDFrame frame_;
    CDtsDataWindow window_;
};
