// The program-stream creator of the parser manager: the PES probe, then the
// program-stream processor with the PES consumer.
#include "api/consumers/event_consumer_pes.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/framework/parser_processor.h"
#include "spl/ps/ps_parser.h"

namespace {

using PsProcessor = SPL::ParserProcessor<SPL_PS::PSProgramStreamParser, SPL_PS::PSProgramStreamParserConsumer,
                                         SPL_PS::PSPESStream>;

}  // namespace

bool CParserManager::CreatePES(const uint8_t* data, uint64_t length)
{
    pes_.Reset();
    if (!pes_.Detect(data, length))
        return true;
    // The first packet: its PTS (90 kHz, -1 without one), stream id and
    // sub-stream id.
    const SPL_PS::PSPesPacket& first = pes_.GetPacket();
    info_.pes_value = first.HasValidTimestamps() ? static_cast<int64_t>(first.GetPTS()) : -1;
    info_.pes_stream_id[0] = first.stream_id;
    info_.pes_stream_id[1] = first.sub_stream_id;
    return Build<PsProcessor, CEventConsumerPES>(&pes_);
}
