/*
 * Connects the search for SOC + SIZ, the parsing of the header and its delivery to listeners: the
 * parser recognises the four bytes, the consumer turns them into an event, and the stream passes
 * that event on.
 */
#include "spl/j2k/j2k_parser.h"

namespace SPL_J2K {

// The caller must provide four readable bytes.
bool J2kParser::IsStartCode(const std::uint8_t* candidate) const
{
    return candidate[0] == 0xFF && candidate[1] == 0x4F && candidate[2] == 0xFF &&
           candidate[3] == 0x51;
}

SPL::BaseEvent* J2kParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                           std::uint64_t available)
{
    // The one header and event pair is reused for each codestream, so a listener that needs the
    // values later must copy them.
    return ConsumeHeader(m_siz, m_sizEvent, position, unit, available);
}

bool J2kStream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* siz = dynamic_cast<SPL::BaseEventParser<J2kHdrSIZ>*>(event))
        return HandleSIZ(siz, skip);
    return false;
}

bool J2kStream::HandleSIZ(SPL::BaseEventParser<J2kHdrSIZ>* event, SPL::SkipBlock* skip)
{
    NotifyEvent(J2K_STATE_SIZ, event);
    skip->skip = 1;
    return true;
}

}  // namespace SPL_J2K
