// The DVB data consumers: each valid DVB subtitle data field, and each DVB
// teletext data field (data identifier and 46-byte data units), is one
// access unit that ends with it.
#pragma once

#include "api/consumers/event_consumer_base.h"
#include "spl/dvb/dvb_subtitle.h"

class CEventConsumerDVB : public CEventConsumerBase {
public:
    using CEventConsumerBase::CEventConsumerBase;

    void Notify(SPL::StreamStateHelper* source) override;
    // Fails while the kept data field is not valid; every unit is of type 4.
    bool FillAccessUnit(au_struct& record) override;

    const SPL_DVB::DVBSubtitleStreamHdr& GetHeader() const { return header_; }

private:
    SPL_DVB::DVBSubtitleStreamHdr header_;
};

class CEventConsumerDvbTeletext : public CEventConsumerBase {
public:
    using CEventConsumerBase::CEventConsumerBase;

    void Notify(SPL::StreamStateHelper* source) override;
    bool FillAccessUnit(au_struct&) override { return false; }
};
