// The MPEG-H creator of the parser manager. MPEG-H has no detector: the
// MHAS packets of the window run once through a parser triple of their
// own, and the stream is taken when a valid configuration packet is found.
#include "api/consumers/event_consumer_mpegh.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/mpegh/mpegh_parser.h"

namespace {

using MpeghProcessor =
    SPL::ParserProcessor<SPL_MPEGH::MPEGHParser, SPL_MPEGH::MPEGHParserConsumer, SPL_MPEGH::MPEGHStream>;

// Keeps the first valid configuration packet the stream reports.
class MpeghConfigCatcher : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        if (config.IsValid())
            return;
        auto* event = dynamic_cast<SPL::BaseEventParser<SPL_MPEGH::MPEGHAudioStreamPacket>*>(source->GetEvent());
        if (event == nullptr)
            return;
        if (const auto* c = dynamic_cast<const SPL_MPEGH::MPEGHHdr3daConfig*>(event->GetHeader()))
            config = *c;
    }
    SPL_MPEGH::MPEGHHdr3daConfig config;
};

}  // namespace

bool CParserManager::CreateMPEGH(const uint8_t* data, uint64_t length)
{
    MpeghProcessor probe;
    MpeghConfigCatcher catcher;
    probe.GetStream().Subscribe(&catcher);
    probe.Process(0, data, length, 0);
    probe.GetStream().Unsubscribe(&catcher);
    const SPL_MPEGH::MPEGHHdr3daConfig& c = catcher.config;
    if (!c.IsValid())
        return true;
    info_.media_type = MPEGH;
    info_.sample_rate = c.sampling_frequency;
    info_.channels = static_cast<uint16_t>(c.GetSignalCount());
    info_.samples_per_frame = c.output_frame_length;
    info_.frame_duration = static_cast<int64_t>(uint64_t{c.output_frame_length} * 10000000 / c.sampling_frequency);
    info_.frame_duration_valid = 1;
    return Build<MpeghProcessor, CEventConsumerMPEGH>(nullptr);
}
