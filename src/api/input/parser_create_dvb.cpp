// The DVB teletext and DVB subtitle creators of the parser manager. Both
// search the window for the first data field of their kind; teletext also
// needs the header of a subtitle page, whose magazine (1..8) and page
// number the set-up keeps.
#include "api/consumers/event_consumer_dvb.h"
#include "api/input/parser_manager.h"
#include "api/input/parser_manager_build.h"
#include "spl/dvb/dvb_subtitle.h"
#include "spl/dvb/dvb_teletext.h"

namespace {

using TeletextProcessor =
    SPL::ParserProcessor<SPL_DVB::DvbTeletextParser, SPL_DVB::DvbTeletextParserConsumer, SPL_DVB::DvbTeletextStream>;
using DvbProcessor =
    SPL::ParserProcessor<SPL_DVB::DVBSubtitleParser, SPL_DVB::DVBSubtitleParserConsumer, SPL_DVB::DVBSubtitleStream>;

}  // namespace

bool CParserManager::CreateDvbTeletext(const uint8_t* data, uint64_t length)
{
    SPL_DVB::DvbTeletextParser scan;
    scan.SetBuffer(data, length);
    SPL_DVB::DvbTeletextPacket packet;
    for (const uint8_t* p = scan.FindNext(); p != nullptr; p = scan.FindNext()) {
        if (!packet.ParseUntilPageHeader(p, length - static_cast<uint64_t>(p - data)))
            continue;
        const uint8_t magazine = SPL_DVB::GetTeletextMagazine(*packet.page_header);
        info_.media_type = DVB_Teletext;
        info_.teletext[0] = magazine == 0 ? 8 : magazine;
        info_.teletext[1] = SPL_DVB::GetTeletextPageNumber(*packet.page_header);
        return Build<TeletextProcessor, CEventConsumerDvbTeletext>(nullptr);
    }
    return true;
}

bool CParserManager::CreateDvbSubtitles(const uint8_t* data, uint64_t length)
{
    SPL_DVB::DVBSubtitleParser scan;
    scan.SetBuffer(data, length);
    SPL_DVB::DVBSubtitleStreamHdr field;
    for (const uint8_t* p = scan.FindNext(); p != nullptr; p = scan.FindNext()) {
        if (!field.Parse(p, length - static_cast<uint64_t>(p - data)))
            continue;
        info_.media_type = DVB_Subtitles;
        return Build<DvbProcessor, CEventConsumerDVB>(nullptr);
    }
    return true;
}
