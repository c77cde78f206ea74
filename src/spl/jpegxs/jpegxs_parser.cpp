/*
 * Finds JPEG XS units by their start bytes, parses them and reports them to listeners. Bare
 * codestreams and jxes frames have parallel chains: a parser recognises the start, a consumer
 * fills its own header and event, and a stream notifies and then sets how many bytes to skip.
 */
#include "spl/jpegxs/jpegxs_parser.h"

#include <algorithm>

namespace SPL_JPEGXS {

bool JPEGXSEParser::IsStartCode(const std::uint8_t* candidate) const
{
    return candidate[0] == 0xFF && candidate[1] == 0x10 && candidate[2] == 0xFF &&
           candidate[3] == 0x50;
}

// Reads eight bytes, so the candidate must have the full start-code length available.
bool JPEGXSParser::IsStartCode(const std::uint8_t* candidate) const
{
    return candidate[0] == 0x00 && candidate[1] == 0x00 && candidate[2] == 0x00 &&
           candidate[3] == 0x1E && candidate[4] == 'j' && candidate[5] == 'x' &&
           candidate[6] == 'e' && candidate[7] == 's';
}

SPL::BaseEvent* JPEGXSEParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                               std::uint64_t available)
{
    return ConsumeHeader(m_header, m_headerEvent, position, unit, available);
}

SPL::BaseEvent* JPEGXSParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                              std::uint64_t available)
{
    return ConsumeHeader(m_frame, m_frameEvent, position, unit, available);
}

bool JPEGXSEStream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* codestream = dynamic_cast<SPL::BaseEventParser<JPEGXSHdr>*>(event))
        return HandleCodestream(codestream, skip);
    return false;
}

bool JPEGXSEStream::HandleCodestream(SPL::BaseEventParser<JPEGXSHdr>* event,
                                     SPL::SkipBlock* skip)
{
    NotifyEvent(JPEGXSE_STATE_CODESTREAM, event);
    const JPEGXSHdr* header = event->GetHeader();
    // The status is checked because a failed parse can leave Lcod from an earlier codestream. An
    // invalid header counts as 0 and skips 8 bytes, as does a valid one with an Lcod of 5.
    const std::uint64_t length = header->IsValid() ? header->Lcod : 0;
    skip->skip = std::max<std::uint64_t>(length, kJPEGXSStartCodeLength);
    return true;
}

bool JPEGXSStream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* frame = dynamic_cast<SPL::BaseEventParser<JPEGXSFrame>*>(event))
        return HandleFrame(frame, skip);
    return false;
}

bool JPEGXSStream::HandleFrame(SPL::BaseEventParser<JPEGXSFrame>* event, SPL::SkipBlock* skip)
{
    NotifyEvent(JPEGXS_STATE_FRAME, event);
    // The length covers the box and each codestream read, so an interlaced frame is passed over
    // with both fields.
    skip->skip = event->GetHeader()->frame_length;
    return true;
}

}  // namespace SPL_JPEGXS
