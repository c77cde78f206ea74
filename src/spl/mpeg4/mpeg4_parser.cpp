/*
 * Offers each unit to the header parsers one after another and passes the event of the one that
 * accepts it to the listeners. The accepted start codes do not overlap, so at most one parser
 * takes a unit. Returned events are members that a later unit of the same kind fills again, so use
 * them before the next Consume.
 */
#include "spl/mpeg4/mpeg4_parser.h"

namespace SPL_MPEG4 {

MPEG4ParserConsumer::MPEG4ParserConsumer() = default;

SPL::BaseEvent* MPEG4ParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                             std::uint64_t available)
{
    if (m_ud.Parse(unit, available)) {
        m_udEvent.Fill(position, unit, available, &m_ud);
        return &m_udEvent;
    }
    if (m_gov.Parse(unit, available)) {
        m_govEvent.Fill(position, unit, available, &m_gov);
        return &m_govEvent;
    }
    if (m_vo.Parse(unit, available)) {
        m_voEvent.Fill(position, unit, available, &m_vo);
        return &m_voEvent;
    }
    // Parsed into a new object so that a failed attempt cannot damage the kept layer, and no field
    // of the previous layer carries over. The copy comes before Fill because the event is given
    // the kept layer, not this local.
    MPEG4HdrVidObjLayer fresh;
    if (fresh.Parse(unit, available)) {
        m_vol = fresh;
        m_volEvent.Fill(position, unit, available, &m_vol);
        return &m_volEvent;
    }
    // Without a layer m_vop is not parsed, so its status below would be a stale one and must not
    // count.
    const bool layerKnown = m_vol.IsValid();
    if (layerKnown && m_vop.Parse(unit, available, m_vol)) {
        m_vopEvent.Fill(position, unit, available, &m_vop);
        return &m_vopEvent;
    }
    if (m_visObj.Parse(unit, available)) {
        m_visObjEvent.Fill(position, unit, available, &m_visObj);
        return &m_visObjEvent;
    }
    if (m_seq.Parse(unit, available)) {
        m_seqEvent.Fill(position, unit, available, &m_seq);
        return &m_seqEvent;
    }
    // The size tests run before the start code tests, so a unit under 7 bytes that nothing
    // accepted asks for more data whatever its code.
    if (m_ud.NeedsMoreData() || m_gov.NeedsMoreData() || m_vo.NeedsMoreData() || fresh.NeedsMoreData() ||
        (layerKnown && m_vop.NeedsMoreData()) || m_visObj.NeedsMoreData() || m_seq.NeedsMoreData())
        return &m_needMoreDataEvent;
    return nullptr;
}

bool MPEG4Stream::Handle(E_MPEG4StreamState state, SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    NotifyEvent(state, event);
    skip->skip = 1;
    return true;
}

bool MPEG4Stream::ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip)
{
    if (dynamic_cast<SPL::BaseEventParser<MPEG4HdrUD>*>(event))
        return Handle(MPEG4_UserData, event, skip);
    if (dynamic_cast<SPL::BaseEventParser<MPEG4HdrGOV>*>(event))
        return Handle(MPEG4_GOV, event, skip);
    if (dynamic_cast<SPL::BaseEventParser<MPEG4HdrVidObj>*>(event))
        return Handle(MPEG4_VideoObject, event, skip);
    if (dynamic_cast<SPL::BaseEventParser<MPEG4HdrVidObjLayer>*>(event))
        return Handle(MPEG4_VideoObjectLayer, event, skip);
    if (dynamic_cast<SPL::BaseEventParser<MPEG4HdrVidObjPlane>*>(event))
        return Handle(MPEG4_VideoObjectPlane, event, skip);
    if (dynamic_cast<SPL::BaseEventParser<MPEG4HdrVisObjStart>*>(event))
        return Handle(MPEG4_VisualObject, event, skip);
    if (dynamic_cast<SPL::BaseEventParser<MPEG4HdrVisObjSeqStart>*>(event))
        return Handle(MPEG4_VisualObjectSequence, event, skip);
    return false;
}

}  // namespace SPL_MPEG4
