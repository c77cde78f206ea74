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
    Hdr header_;
};

using CEventConsumerANC436M = CEventConsumer436M<SPL_ANC_436M::ANC436MHdr>;
using CEventConsumerVBI436M = CEventConsumer436M<SPL_VBI_436M::VBI436MHdr>;
