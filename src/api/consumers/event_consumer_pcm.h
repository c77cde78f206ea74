// The PCM event consumer. It listens to no parsing stream: the parser
// manager's block cutter and the PCM packer hand it ready blocks of samples,
// each one access unit.
#pragma once

#include <cstdint>

#include "api/consumers/event_consumer_audio.h"
#include "api/input/pcm_block_params.h"

class CEventConsumerPCM : public CEventConsumerAudio {
public:
    using CEventConsumerAudio::CEventConsumerAudio;

    // Not subscribed to a parsing stream: only closes what is open.
    void Notify(SPL::StreamStateHelper* source) override;
    // Keeps size, position and pts; everything else is cleared, type 4,
    // dts = pts. Never fails.
    bool FillAccessUnit(au_struct& record) override;
    // Publishes the bytes from the last block's end up to position as one
    // unit; true (nothing done) when there are none.
    bool FlushAt(int64_t position) override;

    // A block cut by the manager: takes the input time stamps at the block's
    // position, completes a missing pts from the previous block's length and
    // publishes it.
    bool PushBlock(au_struct& record, const pcm_block_params& format);
    // A block the packer has already timed: published as it is.
    bool PublishBlock(au_struct& record, const pcm_block_params& format);

    const pcm_block_params& GetBlockFormat() const { return format_; }

private:
    // pts of a block without an input time stamp, from the running time.
    void CompleteBlockPts(au_struct& record);
    void Publish(au_struct& record, const pcm_block_params& format);

    pcm_block_params format_{};
};
