#include "spl/vc3/vc3_parser.h"

namespace SPL_VC3 {

bool VC3Parser::IsStartCode(const std::uint8_t* candidate) const
{
    return VC3Hdr::IsHeaderPrefix(candidate);
}

SPL::BaseEvent* VC3ParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                           std::uint64_t available)
{
    return ConsumeHeader(m_header, m_headerEvent, position, unit, available);
}

bool VC3Stream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (auto* frame = dynamic_cast<SPL::BaseEventParser<VC3Hdr>*>(event))
        return HandleFrame(frame, skip);
    return false;
}

bool VC3Stream::HandleFrame(SPL::BaseEventParser<VC3Hdr>* event, SPL::SkipBlock* skip)
{
    NotifyEvent(VC3_STATE_FRAME, event);
    skip->skip = event->GetHeader()->GetFrameLength();
    return true;
}

}  // namespace SPL_VC3
