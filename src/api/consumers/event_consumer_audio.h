// Base of the audio event consumers. Audio needs no reordering: each access
// unit is published as soon as the next one starts, with the base class's
// behaviour unchanged.
#pragma once

#include "api/consumers/event_consumer_base.h"

class CEventConsumerAudio : public CEventConsumerBase {
public:
    using CEventConsumerBase::CEventConsumerBase;
};
