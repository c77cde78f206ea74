// The AAC creators of the parser manager: ADTS and LOAS/LATM.
#include "api/consumers/event_consumer_aac.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/aac/aac_loas_parser.h"
#include "spl/aac/aac_parser.h"

namespace {

using AdtsProcessor = SPL::ParserProcessor<SPL_AAC::AACParser, SPL_AAC::AACParserConsumer, SPL_AAC::AACStream>;
using LoasProcessor = SPL::ParserProcessor<SPL_AAC::LOASParser, SPL_AAC::LOASParserConsumer, SPL_AAC::LOASStream>;

// Bit rate when the stream gives no mean frame size (variable rate).
constexpr uint32_t kUnknownAacBitRate = 256000;

}  // namespace

void CParserManager::FillAacInfo(uint32_t type)
{
    const SPL_AAC::AACHdr& h = aac_.GetHeader();
    info_.media_type = type;
    info_.sample_rate = static_cast<uint32_t>(h.sample_rate);
    info_.channels = h.channels;
    info_.frame_duration = static_cast<int64_t>(h.frame_duration);
    info_.frame_duration_valid = 1;
    // Mean frame bytes over the frame's duration (that of the core, so SBR
    // does not double the rate).
    uint64_t bitRate = kUnknownAacBitRate;
    if (h.mean_frame_size != 0 && h.frame_duration != 0)
        bitRate = uint64_t{h.mean_frame_size} * 8 * 10000000 / h.frame_duration;
    info_.bit_rate = static_cast<uint32_t>(bitRate);
    info_.byte_rate = info_.bit_rate / 8;
    info_.byte_rate_valid = 1;
}

bool CParserManager::CreateAacAdts(const uint8_t* data, uint64_t length)
{
    aac_.Reset();
    if (!aac_.DetectADTS(data, length, strict_ != 0))
        return true;
    FillAacInfo(AAC_ADTS);
    return Build<AdtsProcessor, CEventConsumerAAC>(&aac_);
}

bool CParserManager::CreateAacLatm(const uint8_t* data, uint64_t length)
{
    aac_.Reset();
    if (!aac_.DetectLOAS(data, length, strict_ != 0))
        return true;
    FillAacInfo(AAC_LATM);
    return Build<LoasProcessor, CEventConsumerLATM>(&aac_);
}
