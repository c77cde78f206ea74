#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_relation.h"
#include "spl/framework/stream_state.h"

namespace SPL {

class BaseEventConsumer;

// The processor's skip block, handed to a stream with every event. A stream
// writes into `skip` how many bytes, counted from the event's first byte, the
// processor is to pass over. A stream that wants the raw bytes of the
// following chunks also sets `payloadTapEnable` (the payload bytes it still
// expects) and `payloadTap` (itself); only the program-stream PES stream does.
struct SkipBlock {
    std::uint64_t skip = 0;
    std::uint64_t payloadTapEnable = 0;
    BaseEventConsumer* payloadTap = nullptr;
};

// Base of every format's stream class.
class BaseStream : public BaseRelation {
public:
    ~BaseStream() override = default;

    // Hooks no stream replaces: a query that answers 0, a notice that does
    // nothing, and the target of the processor's ForwardToStream.
    virtual std::uint64_t QueryStream() { return 0; }
    virtual void FlushStream() {}
    virtual void ForwardedCall(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t) {}
};

// The interface through which the processor hands a stream its input.
class BaseEventConsumer {
public:
    virtual ~BaseEventConsumer() = default;

    // Handles one event; writes the bytes to pass over into skip->skip.
    // Returns false for an event of a kind the stream does not know (then it
    // notifies nobody and leaves the skip block alone).
    virtual bool ReceiveEvent(BaseEvent* event, SkipBlock* skip) = 0;
    // Raw chunk hook (the payload tap); codec streams answer true.
    virtual bool ReceivePayload(std::uint64_t position, const std::uint8_t* data,
                                std::uint64_t length, SkipBlock* skip,
                                std::uint8_t discontinuity) = 0;
    // Bytes of a chunk in which no unit was handed over.
    virtual bool ReceiveUnframed(std::uint64_t position, const std::uint8_t* data,
                                 std::uint64_t length)
    {
        (void)position;
        (void)data;
        (void)length;
        return true;
    }
    virtual void Reset() = 0;
};

// Convenience base for a format's stream: the three bases in the order every
// format stream has them, with the payload and reset hooks of a codec stream.
// E is the format's state enumeration.
template <typename E>
class BaseCodecStream : public BaseStream, public BaseEventConsumer, public StreamState<E> {
public:
    ~BaseCodecStream() override = default;

    bool ReceivePayload(std::uint64_t, const std::uint8_t*, std::uint64_t, SkipBlock*,
                        std::uint8_t) override
    {
        return true;
    }
    void Reset() override {}
};

}  // namespace SPL
