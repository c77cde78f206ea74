// The listener of one input's event consumer: registers the stream when the
// set-up record arrives and pushes every access unit onto the input's
// access-unit queue.
#pragma once

#include <cstdint>
#include <deque>

#include "common/au_struct.h"
#include "spl/framework/stream_state.h"

struct init_struct;
struct mux_input;

namespace MUX_MXF {

class CEventSubscriber : public SPL::BaseNotify {
public:
    explicit CEventSubscriber(mux_input* input) : input_(input) {}

    void Notify(SPL::StreamStateHelper* source) override;

    // Moves the units that found the queue full into it, in order, as far as
    // it has room. True when none is left waiting.
    bool PushPending();
    size_t GetPendingCount() const { return pending_.size(); }

private:
    void OnAccessUnit(const au_struct& unit);
    void OnStreamInfo(const init_struct& record);
    // Registers an AVC-Intra stream whose class its first unit tells.
    void RegisterAvcIntraFromUnit(const au_struct& unit);

    mux_input* input_;
    // Units that arrived while the queue was full and not every input was
    // set up yet: the queue drains only after that, so they wait here
    // instead of blocking the thread that also serves the other inputs.
    std::deque<au_struct> pending_;
};

}  // namespace MUX_MXF
