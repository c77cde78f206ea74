// One view of a stereoscopic (MVC) H.264 stream as the view splitter sees
// it: a ring that receives the view's bytes and a place where the view's
// access units are published.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "api/input/au_queue_manager.h"
#include "api/input/ring_buffer.h"
#include "common/au_struct.h"

class IMvcView {
public:
    virtual ~IMvcView() = default;
    virtual CRingBufferBase& Ring() = 0;
    // Sets the view's parsing up once the stream's set-up is known.
    virtual void Detect() = 0;
    // Publishes one access unit of the view (position and size in the view's
    // own byte stream).
    virtual void PublishAccessUnit(const au_struct& unit) = 0;
};

// Makes the manager of a view; null when it cannot be made.
using MvcViewFactory = std::function<std::unique_ptr<IMvcView>(uint16_t view)>;

// The plain view: a ring of 8,388,608 bytes with 256 bytes of head room and
// an access-unit queue of 500 records onto which its units are pushed.
class CMvcViewBuffer : public IMvcView {
public:
    static constexpr uint64_t kRingSize = 8388608;
    static constexpr uint64_t kHeadRoom = 256;
    static constexpr uint32_t kQueueSize = 500;

    CMvcViewBuffer(uint64_t ring_size = kRingSize, uint64_t head_room = kHeadRoom);
    CRingBufferBase& Ring() override { return ring_; }
    void Detect() override {}
    void PublishAccessUnit(const au_struct& unit) override { queue_.Push(unit); }
    CAUQueueManager& Queue() { return queue_; }

private:
    CRingBufferBase ring_;
    CAUQueueManager queue_;
};
