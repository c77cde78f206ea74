// The SMPTE 436M data consumers: each ANC or VBI packet set is one access
// unit, running from the set's first byte to the next set.
#pragma once

#include "api/consumers/event_consumer_binary.h"
#include "spl/anc_436m/anc_436m.h"
#include "spl/vbi_436m/vbi_436m.h"

template <typename Hdr>
class CEventConsumer436M : public CEventConsumerBinary {
public:
    using CEventConsumerBinary::CEventConsumerBinary;

    void Notify(SPL::StreamStateHelper* source) override
    {
        SPL::BaseEvent* event = source == nullptr ? nullptr : source->GetEvent();
        auto* parsed = dynamic_cast<SPL::BaseEventParser<Hdr>*>(event);
        if (parsed == nullptr || parsed->GetHeader() == nullptr)
            return;
        if (header_.IsValid())
            pending_ = 1;
        EmitAccessUnit(static_cast<int64_t>(event->GetPosition()));
        header_ = *parsed->GetHeader();
        // A corrupt set ends the stream: the sets before it are out, and
        // the listeners learn that the rest of the input is lost.
        if (!header_.IsValid())
            PublishStreamError(event->GetPosition(), "packet set");
    }

    // At the end of the input, bytes behind the last set are the start of
    // a set that never completed: the last unit ends with its set, and the
    // cut set is reported instead of being muxed as part of it.
    bool FlushAt(int64_t position) override
    {
        const int64_t set_end = au_start_ + static_cast<int64_t>(header_.packet_set_size);
        if (!header_.IsValid() || position <= set_end)
            return CEventConsumerBinary::FlushAt(position);
        const bool result = CEventConsumerBinary::FlushAt(set_end);
        PublishStreamError(static_cast<uint64_t>(set_end), "truncated packet set");
        return result;
    }

    // Fails before the first valid packet set.
    bool FillAccessUnit(au_struct& record) override
    {
        if (!header_.IsValid())
            return true;
        record.type = 4;
        return false;
    }

private:
    void PublishStreamError(uint64_t position, const char* what)
    {
        error_ = {position, what};
        error_event_.Fill(position, nullptr, 0, &error_);
        NotifyEvent(GPS_StreamError, &error_event_);
    }

    Hdr header_;
    stream_error_t error_{};
    SPL::BaseEventParser<stream_error_t> error_event_;
};

using CEventConsumerANC436M = CEventConsumer436M<SPL_ANC_436M::ANC436MHdr>;
using CEventConsumerVBI436M = CEventConsumer436M<SPL_VBI_436M::VBI436MHdr>;
