/*
 * Finds out what a unit is by trial: Consume offers it to the slice, SEI, AUD, VPS, SPS and PPS
 * parsers in that order, and the first success becomes the event. Failed attempts still count,
 * since their wish for more data decides between the need-more event and null at the end. The
 * events and headers are members used again by the next call.
 */
#include "spl/hevc/hevc_parser_consumer.h"

namespace SPL_HEVC {

namespace {

std::uint8_t VpsId(const HEVCHdrVPS& h) { return h.vps_video_parameter_set_id; }
std::uint16_t SpsId(const HEVCHdrSPS& h) { return static_cast<std::uint16_t>(h.sps_seq_parameter_set_id); }
std::uint16_t PpsId(const HEVCHdrPPS& h) { return static_cast<std::uint16_t>(h.pps_pic_parameter_set_id); }


}  // namespace

// The parameter set events start without a header because their objects live in the maps;
// TryParameterSet passes the stored one to Deliver.
HEVCParserConsumer::HEVCParserConsumer()
    : m_spsEvent(nullptr),
      m_ppsEvent(nullptr),
      m_seiEvent(&m_sei),
      m_sliceEvent(&m_slice),
      m_audEvent(&m_aud),
      m_vpsEvent(nullptr)
{
}

template <typename H, typename Store, typename Key>
SPL::BaseEvent* HEVCParserConsumer::TryParameterSet(Store& store, SPL::BaseEventParser<H>& event,
                                                    Key (*id)(const H&), std::uint64_t position,
                                                    const std::uint8_t* unit, std::uint64_t size,
                                                    bool& needMore)
{
    // A fresh object gives fields that the unit does not carry their defaults, and a failed parse
    // leaves the store untouched.
    H fresh;
    if (!fresh.ParseBytes(unit, size)) {
        needMore |= fresh.NeedsMoreData();
        return nullptr;
    }
    // Map elements stay where they are when other ids are added, but a later set with the same id
    // overwrites this object in place.
    H& stored = store[id(fresh)];
    stored = fresh;
    return Deliver(event, stored, position, unit, size);
}

SPL::BaseEvent* HEVCParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                            std::uint64_t size)
{
    bool vclOrSeiNeedMore = false;
    if (!m_vps.empty() && !m_sps.empty() && !m_pps.empty()) {
        if (m_slice.ParseBytes(unit, size, m_sps, m_pps))
            return Deliver(m_sliceEvent, m_slice, position, unit, size);
        vclOrSeiNeedMore |= m_slice.NeedsMoreData();
        // The failed slice parse has left the NAL header in m_slice, so the type is taken from
        // there.
        const std::uint8_t type = m_slice.nal_unit_type;
        if (m_slice.start_code_length != 0 && (type == kNalPrefixSei || type == kNalSuffixSei)) {
            m_sei.Reset();
            if (m_sei.ParseUnit(unit, size, m_sps))
                return Deliver(m_seiEvent, m_sei, position, unit, size);
            vclOrSeiNeedMore |= m_sei.NeedsMoreData();
        }
    }
    bool needMore = false;
    if (m_aud.ParseBytes(unit, size))
        return Deliver(m_audEvent, m_aud, position, unit, size);
    needMore |= m_aud.NeedsMoreData();
    if (auto* e = TryParameterSet(m_vps, m_vpsEvent, &VpsId, position, unit, size, needMore))
        return e;
    if (auto* e = TryParameterSet(m_sps, m_spsEvent, &SpsId, position, unit, size, needMore))
        return e;
    if (auto* e = TryParameterSet(m_pps, m_ppsEvent, &PpsId, position, unit, size, needMore))
        return e;
    // A slice or SEI unit cut by the end of the buffer waits for more data
    // first; so does a unit that none of the other kinds could finish.
    return vclOrSeiNeedMore || needMore ? static_cast<SPL::BaseEvent*>(&m_needMoreDataEvent) : nullptr;
}

}  // namespace SPL_HEVC
