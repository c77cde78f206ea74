#include "spl/vc3/vc3_parser.h"

namespace SPL_VC3 {

bool VC3Parser::IsStartCode(const std::uint8_t* candidate) const
{
    return VC3Hdr::IsHeaderPrefix(candidate);
}

SPL::BaseEvent* VC3ParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                           std::uint64_t available)
{
    if (m_header.Parse(unit, available)) {
        m_headerEvent.Fill(position, unit, available, &m_header);
        return &m_headerEvent;
    }
    if (m_header.NeedsMoreData())
        return &m_needMoreDataEvent;
    return nullptr;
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
