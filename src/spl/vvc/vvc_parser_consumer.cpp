/*
 * Offers each NAL unit to the header parsers in a fixed order and returns the event of the first
 * one that accepts it. Slices and SEI units are tried first but need stored parameter sets, so
 * those have to arrive earlier in the stream. Storing an SPS or a PPS also drops the cached
 * partition layouts that were built from its id. With no match, the result is the need-more-data
 * event or null.
 */
#include "spl/vvc/vvc_parser_consumer.h"

#include <algorithm>
#include <limits>

namespace SPL_VVC {

namespace {

std::uint8_t IdOf(const VVCHdrVPS& h) { return h.vps_video_parameter_set_id; }
std::uint8_t IdOf(const VVCHdrSPS& h) { return h.sps_seq_parameter_set_id; }
std::uint8_t IdOf(const VVCHdrPPS& h) { return h.pps_pic_parameter_set_id; }


}  // namespace

VVCParserConsumer::VVCParserConsumer()
    : m_spsEvent(nullptr),
      m_ppsEvent(nullptr),
      m_seiEvent(nullptr),
      m_sliceEvent(nullptr),
      m_audEvent(nullptr),
      m_vpsEvent(nullptr),
      m_pictureEvent(nullptr)
{
}

template <typename H, typename Store>
SPL::BaseEvent* VVCParserConsumer::TryParameterSet(Store& store, SPL::BaseEventParser<H>& event,
                                                   std::uint64_t position, const std::uint8_t* unit,
                                                   std::uint32_t size, bool& needMore)
{
    // Parsing goes into a local header, so a rejected or truncated unit leaves the stored set of
    // the same id untouched.
    H fresh;
    if (!fresh.ParseBytes(unit, size)) {
        needMore |= fresh.NeedsMoreData();
        return nullptr;
    }
    H& stored = store[IdOf(fresh)];
    stored = fresh;
    return Deliver(event, stored, position, unit, size);
}

SPL::BaseEvent* VVCParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit, std::uint64_t size64)
{
    // The parsers take 32-bit lengths; clamping keeps a larger size from wrapping to a small one.
    const auto size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(size64, std::numeric_limits<std::uint32_t>::max()));
    bool vclOrSeiNeedMore = false;
    if (!m_sps.empty() && !m_pps.empty()) {
        const PictureHeader* kept = m_picture ? &static_cast<const PictureHeader&>(*m_picture) : nullptr;
        if (m_slice.ParseBytes(unit, size, m_sps, m_pps, kept, &m_layouts))
            return Deliver(m_sliceEvent, m_slice, position, unit, size);
        vclOrSeiNeedMore |= m_slice.NeedsMoreData();
        if (m_sei.ParseBytes(unit, size))
            return Deliver(m_seiEvent, m_sei, position, unit, size);
        vclOrSeiNeedMore |= m_sei.NeedsMoreData();
    }
    bool needMore = false;
    if (m_aud.ParseBytes(unit, size))
        return Deliver(m_audEvent, m_aud, position, unit, size);
    needMore |= m_aud.NeedsMoreData();
    if (auto* e = TryParameterSet(m_vps, m_vpsEvent, position, unit, size, needMore))
        return e;
    if (auto* e = TryParameterSet(m_sps, m_spsEvent, position, unit, size, needMore)) {
        // The cache compares ids only, so a layout derived from the previous SPS with this id
        // would otherwise still be handed out.
        m_layouts.ForgetSps(m_spsEvent.GetHeader()->sps_seq_parameter_set_id);
        return e;
    }
    if (auto* e = TryParameterSet(m_pps, m_ppsEvent, position, unit, size, needMore)) {
        m_layouts.ForgetPps(m_ppsEvent.GetHeader()->pps_pic_parameter_set_id);
        return e;
    }
    VVCHdrPicture fresh;
    if (fresh.ParseBytes(unit, size, m_sps, m_pps)) {
        if (m_picture)
            *m_picture = fresh;
        else
            m_picture.emplace(fresh);
        return Deliver(m_pictureEvent, *m_picture, position, unit, size);
    }
    // A picture header cut by the end of the buffer waits like the others,
    // so that later slices are not read against a stale one.
    needMore |= fresh.NeedsMoreData();
    // Null means that none of the parsers tried accepted the unit or asked for more bytes.
    return vclOrSeiNeedMore || needMore ? static_cast<SPL::BaseEvent*>(&m_needMoreDataEvent) : nullptr;
}

}  // namespace SPL_VVC
