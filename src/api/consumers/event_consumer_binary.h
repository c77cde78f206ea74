// Base of the data consumers, and the pass-through consumer: both publish
// access units that others have already cut. Notify does nothing and
// FillAccessUnit succeeds without touching the record (type stays 4).
#pragma once

#include "api/consumers/event_consumer_base.h"

class CEventConsumerBinary : public CEventConsumerBase {
public:
    using CEventConsumerBase::CEventConsumerBase;

    void Notify(SPL::StreamStateHelper*) override {}
    bool FillAccessUnit(au_struct&) override { return false; }

    // Publishes a record cut elsewhere as GPS_AccessUnit. False.
    bool PublishAccessUnit(au_struct& record)
    {
        PublishAccessUnitRecord(record);
        return false;
    }
};

// The consumer of an MVC sub-stream input: what reaches it is published as
// it is. Built without rings.
class CEventConsumerPassThrough : public CEventConsumerBase {
public:
    CEventConsumerPassThrough() = default;

    void Notify(SPL::StreamStateHelper*) override {}
    bool FillAccessUnit(au_struct&) override { return false; }
};
