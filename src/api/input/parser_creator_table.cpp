// The creator table of the parser managers.
//
// Rows stand in the order of the base probe chain: its video half, then its
// audio half; rows that only declared detection or another manager reaches
// follow. A new format adds its row at its place in the chain:
//   {ParserFormat::X, &CParserManager::CreateX, ProbeHalf::Video or Audio
//    (None when only declared), entry finder or nullptr, {declared types}},
// where the entry finder is given to start-code formats (their declared
// detection searches from the scan offset, and the finder tells where the
// format's first header begins, see NextScanOffset).
//
// Every format the library parses has its row.
#include <cstring>
#include <iterator>

#include "api/input/parser_manager.h"
#include "spl/dvb/dvb_teletext.h"

namespace {

// The first "00 00 01 xx" at or after from whose xx the predicate accepts;
// length when there is none.
template <bool (*Accept)(uint8_t)>
uint64_t FindStartCode(const uint8_t* data, uint64_t from, uint64_t length)
{
    for (uint64_t i = from; i + 3 < length; ++i) {
        if (data[i + 2] > 1) {
            i += 2;  // no start code can end at i + 2
            continue;
        }
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && Accept(data[i + 3]))
            return i;
    }
    return length;
}

// MPEG-1/2 video: the sequence header.
bool IsSequenceHeader(uint8_t code)
{
    return code == 0xB3;
}

// MPEG-4 Part 2 visual: the visual object sequence header or a video object
// layer.
bool IsMpeg4Configuration(uint8_t code)
{
    return code == 0xB0 || (code >= 0x20 && code <= 0x2F);
}

// VC-1: the sequence header.
bool IsVc1SequenceHeader(uint8_t code)
{
    return code == 0x0F;
}

// H.264: an SPS or subset SPS NAL unit.
bool IsH264Sps(uint8_t header)
{
    const uint8_t type = header & 0x1F;
    return (header & 0x80) == 0 && (type == 7 || type == 15);
}

// HEVC: a VPS NAL unit (its first header byte, the layer id's top bit
// either way).
bool IsHevcVps(uint8_t header)
{
    return (header >> 1) == 32;
}

// jxes-framed JPEG XS: the box type "jxes" behind its 4-byte length.
uint64_t FindJxesBox(const uint8_t* data, uint64_t from, uint64_t length)
{
    static constexpr uint8_t kType[] = {'j', 'x', 'e', 's'};
    for (uint64_t i = from + 4; i + sizeof kType <= length; ++i)
        if (std::memcmp(data + i, kType, sizeof kType) == 0)
            return i - 4;
    return length;
}

// DVB teletext: the first data-field start.
uint64_t FindTeletextField(const uint8_t* data, uint64_t from, uint64_t length)
{
    for (uint64_t i = from; i + 5 <= length; ++i)
        if (SPL_DVB::IsTeletextDataFieldStart(data + i))
            return i;
    return length;
}

// DVB subtitles: data_identifier 0x20, subtitle_stream_id 0, a segment's sync.
uint64_t FindSubtitleField(const uint8_t* data, uint64_t from, uint64_t length)
{
    for (uint64_t i = from; i + 3 <= length; ++i)
        if (data[i] == 0x20 && data[i + 1] == 0x00 && data[i + 2] == 0x0F)
            return i;
    return length;
}

}  // namespace

using Half = CParserManager::ProbeHalf;

const CParserManager::CreatorRow CParserManager::kCreators[] = {
    // The base probe chain, video half.
    {ParserFormat::DV, &CParserManager::CreateDV, Half::Video, nullptr, {DV, 0}},
    {ParserFormat::MpegVideo, &CParserManager::CreateMpegVideo, Half::Video, FindStartCode<IsSequenceHeader>,
     {MPEG1V, MPEG2V}},
    {ParserFormat::H264, &CParserManager::CreateH264, Half::Video, FindStartCode<IsH264Sps>, {H264, 0}},
    {ParserFormat::HEVC, &CParserManager::CreateHEVC, Half::Video, FindStartCode<IsHevcVps>, {HEVC, 0}},
    {ParserFormat::VC1, &CParserManager::CreateVC1, Half::Video, FindStartCode<IsVc1SequenceHeader>, {VC1, 0}},
    {ParserFormat::MPEG4, &CParserManager::CreateMPEG4, Half::Video, FindStartCode<IsMpeg4Configuration>,
     {MPEG4V, 0}},
    {ParserFormat::JP2, &CParserManager::CreateJP2, Half::Video, nullptr, {J2K, 0}},
    {ParserFormat::J2K, &CParserManager::CreateJ2K, Half::Video, nullptr, {J2K, 0}},
    {ParserFormat::JpegXsJxes, &CParserManager::CreateJpegXsJxes, Half::Video, FindJxesBox, {JPEGXS_JXES, 0}},
    {ParserFormat::VC3, &CParserManager::CreateVC3, Half::Video, nullptr, {VC3, 0}},
    {ParserFormat::VVC, &CParserManager::CreateVVC, Half::Video, nullptr, {VVC, 0}},
    // The base probe chain, audio half.
    {ParserFormat::AC3, &CParserManager::CreateAC3, Half::Audio, nullptr, {AC3, AC3_DDPlus}},
    {ParserFormat::AacAdts, &CParserManager::CreateAacAdts, Half::Audio, nullptr, {AAC_Generic, AAC_ADTS}},
    {ParserFormat::AacLatm, &CParserManager::CreateAacLatm, Half::Audio, nullptr, {AAC_LATM, 0}},
    {ParserFormat::MpegAudio, &CParserManager::CreateMpegAudio, Half::Audio, nullptr, {MPEG1A, MPEG2A}},
    {ParserFormat::DTS, &CParserManager::CreateDTS, Half::Audio, nullptr, {DTS, 0}},
    {ParserFormat::DTSHD, &CParserManager::CreateDTSHD, Half::Audio, nullptr, {DTS, 0}},
    // Declared detection only.
    {ParserFormat::JpegXs, &CParserManager::CreateJpegXs, Half::None, nullptr, {JPEGXS, 0}},
    {ParserFormat::MPEGH, &CParserManager::CreateMPEGH, Half::None, nullptr, {MPEGH, 0}},
    {ParserFormat::DvbTeletext, &CParserManager::CreateDvbTeletext, Half::None, FindTeletextField, {DVB_Teletext, 0}},
    {ParserFormat::DvbSubtitles, &CParserManager::CreateDvbSubtitles, Half::None, FindSubtitleField,
     {DVB_Subtitles, 0}},
    // The data manager's formats.
    {ParserFormat::Anc, &CParserManager::CreateAnc, Half::None, nullptr, {ANC_Data, 0}},
    {ParserFormat::Vbi, &CParserManager::CreateVbi, Half::None, nullptr, {VBI_Data, 0}},
    // The program-stream container path of the base detection.
    {ParserFormat::PES, &CParserManager::CreatePES, Half::None, nullptr, {0, 0}},
};

const size_t CParserManager::kCreatorCount = std::size(CParserManager::kCreators);
static_assert(std::size(CParserManager::kCreators) <= CParserManager::kMaxCreatorRows,
              "raise kMaxCreatorRows with the table");
