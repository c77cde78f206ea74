/*
 * Splits a JP2 file into boxes and reports the known kinds to listeners. The parser finds where a
 * box starts, the consumer parses it into one of its own box members and returns an event pointing
 * there, and the stream picks the state from that member's class and sets how far to skip. A
 * last-box flag, held until Reset, ends the walk after a box that runs to the end.
 */
#include "spl/j2k/jp2_parser.h"

namespace SPL_J2K {

void JP2Parser::Reset()
{
    BaseParserSimple::Reset();
    m_lastBox = 0;
}

const std::uint8_t* JP2Parser::FindNext()
{
    // The length field is read before the base search, but the flag is stored only after it:
    // IsStartCode must still accept this box and refuse whatever comes next.
    bool lastBox = m_lastBox != 0;
    if (!lastBox && m_length - m_position > kStartCodeLength) {
        const std::uint8_t* p = m_buffer + m_position;
        lastBox = (p[0] | p[1] | p[2] | p[3]) == 0;
    }
    const std::uint8_t* unit = BaseParserSimple::FindNext();
    m_lastBox = lastBox ? 1 : 0;
    return unit;
}

bool JP2Parser::IsStartCode(const std::uint8_t*) const
{
    return m_lastBox == 0;
}

SPL::BaseEvent* JP2ParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                           std::uint64_t available)
{
    // A known box that is cut short returns at once. Otherwise the unrecognized box, which needs
    // only a header, would claim it.
    JP2Box* const known[] = {&m_signature, &m_fileType, &m_header, &m_codestream};
    for (JP2Box* box : known) {
        if (box->Parse(unit, available)) {
            m_boxEvent.Fill(position, unit, available, box);
            return &m_boxEvent;
        }
        if (box->NeedsMoreData())
            return &m_needMoreDataEvent;
    }
    if (m_unrecognized.Parse(unit, available)) {
        m_boxEvent.Fill(position, unit, available, &m_unrecognized);
        return &m_boxEvent;
    }
    if (m_unrecognized.NeedsMoreData())
        return &m_needMoreDataEvent;
    return nullptr;
}

bool JP2Stream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    auto* boxEvent = dynamic_cast<SPL::BaseEventParser<JP2Box>*>(event);
    if (boxEvent == nullptr || boxEvent->GetHeader() == nullptr)
        return false;
    // The class of the box member decides the state, so the event must carry the consumer's own
    // object.
    JP2Box* box = boxEvent->GetHeader();

    if (dynamic_cast<JP2SignatureBox*>(box) != nullptr)
        NotifyEvent(JP2_STATE_SIGNATURE, event);
    else if (dynamic_cast<JP2FileTypeBox*>(box) != nullptr)
        NotifyEvent(JP2_STATE_FILE_TYPE, event);
    else if (dynamic_cast<JP2HeaderBox*>(box) != nullptr)
        NotifyEvent(JP2_STATE_HEADER, event);
    else if (dynamic_cast<JP2CodestreamBox*>(box) != nullptr)
        NotifyEvent(JP2_STATE_CODESTREAM, event);
    else if (dynamic_cast<JP2UnrecognizedBox*>(box) == nullptr)
        return false;
    // Listeners see nothing of other boxes; the whole box is passed over.
    skip->skip = box->GetTotalLength();
    return true;
}

}  // namespace SPL_J2K
