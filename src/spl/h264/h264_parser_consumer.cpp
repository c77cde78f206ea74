/*
 * Offers one NAL unit to the header parsers in a fixed order and returns the event of the first
 * one that accepts it. Slices are tried only once a picture parameter set and some kind of
 * sequence parameter set are stored, so those have to arrive first. Accepted parameter sets go
 * both into a latest-header member and into the id maps, where later slice parses look them up. If
 * nothing accepts the unit, a shortage noted along the way becomes the need-more-data event;
 * otherwise the result is null.
 */
#include "spl/h264/h264_parser_consumer.h"

namespace SPL_H264 {

H264ParserConsumer::H264ParserConsumer()
    : sps_event(&sps),
      pps_event(&pps),
      sei_event(&sei),
      slice_event(&slice),
      aud_event(&aud),
      filler_event(&filler),
      prefix_event(&prefix),
      subset_sps_event(&subset_sps),
      end_of_seq_event(&end_of_seq)
{
}

namespace {

// The returned pointer is to a member of the consumer, so the caller does not own it, and the next
// unit of the same kind fills the same event again.
template <typename H>
SPL::BaseEvent* Deliver(SPL::BaseEventParser<H>& event, H& header, std::uint64_t position,
                        const std::uint8_t* unit, std::uint64_t size)
{
    event.Fill(position, unit, size, &header);
    return &event;
}

std::uint16_t IdOf(const H264HdrSeqParSet& h) { return static_cast<std::uint16_t>(h.seq_parameter_set_id); }
std::uint16_t IdOf(const H264HdrPictParSet& h) { return static_cast<std::uint16_t>(h.pic_parameter_set_id); }

// Parses into a temporary; a valid one replaces the stored header and its
// map entry. needMore collects whether the parse ran out of bytes.
template <typename H, typename Stored, typename Map, typename Event>
SPL::BaseEvent* TryParameterSet(Stored& stored, Map& map, Event& event, std::uint64_t position,
                                const std::uint8_t* unit, std::uint64_t size, bool& needMore)
{
    H candidate;
    if (!candidate.Parse(unit, size)) {
        // Only the temporary was touched, so the stored set and its map entry keep their values.
        needMore |= candidate.NeedsMoreData();
        return nullptr;
    }
    // A repeated id overwrites just its own entry: a second PPS 3 replaces entry 3 and leaves the
    // others.
    stored = candidate;
    map[IdOf(candidate)] = candidate;
    return Deliver(event, stored, position, unit, size);
}

// The same for the headers kept without a map; needMore may be null for the
// kinds whose shortage does not make the unit wait.
template <typename H>
SPL::BaseEvent* TryHeader(H& stored, SPL::BaseEventParser<H>& event, std::uint64_t position,
                          const std::uint8_t* unit, std::uint64_t size, bool* needMore)
{
    H candidate;
    if (!candidate.Parse(unit, size)) {
        if (needMore != nullptr)
            *needMore |= candidate.NeedsMoreData();
        return nullptr;
    }
    stored = candidate;
    return Deliver(event, stored, position, unit, size);
}

}  // namespace

SPL::BaseEvent* H264ParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                            std::uint64_t size)
{
    const bool haveSps = sps.IsValid() || subset_sps.IsValid();
    bool needMore = false;

    if (haveSps && pps.IsValid()) {
        // pps and sps only open this gate. The slice finds the sets it names through the maps, and
        // they may differ from the latest ones.
        if (slice.Parse(unit, size, sps_map, pps_map)) {
            // Must follow Parse, which clears the slice's fields. After a delimiter the first
            // slice gets 1 and the next one 0.
            slice.follows_sei_or_aud = follows_sei_or_aud;
            follows_sei_or_aud = 0;
            return Deliver(slice_event, slice, position, unit, size);
        }
        needMore |= slice.NeedsMoreData();
    }
    if (haveSps) {
        // With only a subset SPS stored, sps is still invalid here; the SEI then parses, but
        // without its buffering period and picture timing.
        if (sei.Parse(unit, size, sps)) {
            follows_sei_or_aud = 1;
            return Deliver(sei_event, sei, position, unit, size);
        }
        needMore |= sei.NeedsMoreData();
    }
    if (aud.Parse(unit, size)) {
        follows_sei_or_aud = 1;
        return Deliver(aud_event, aud, position, unit, size);
    }
    needMore |= aud.NeedsMoreData();
    if (auto* e = TryParameterSet<H264HdrSeqParSet>(sps, sps_map, sps_event, position, unit, size, needMore))
        return e;
    if (auto* e = TryParameterSet<H264HdrSubSetSeqParSet>(subset_sps, sps_map, subset_sps_event, position,
                                                          unit, size, needMore))
        return e;
    if (auto* e = TryParameterSet<H264HdrPictParSet>(pps, pps_map, pps_event, position, unit, size, needMore))
        return e;
    if (auto* e = TryHeader(end_of_seq, end_of_seq_event, position, unit, size, nullptr))
        return e;
    if (auto* e = TryHeader(filler, filler_event, position, unit, size, &needMore))
        return e;
    if (auto* e = TryHeader(prefix, prefix_event, position, unit, size, nullptr))
        return e;
    return needMore ? static_cast<SPL::BaseEvent*>(&m_needMoreDataEvent) : nullptr;
}

SPL::BaseEvent* H264ParserConsumer::ConsumeNal(std::uint64_t position, const std::uint8_t* nal,
                                               std::uint64_t size)
{
    // This path uses the latest sps and pps alone and neither reads nor writes the maps. A
    // shortage is not reported here: the result is then null.
    if (sps.IsValid() && pps.IsValid() && slice.ParseNal(nal, size, sps, pps))
        return Deliver(slice_event, slice, position, nal, size);
    {
        H264HdrSeqParSet candidate;
        if (candidate.ParseRbsp(nal, size)) {
            sps = candidate;
            return Deliver(sps_event, sps, position, nal, size);
        }
    }
    {
        H264HdrPictParSet candidate;
        if (candidate.ParseRbsp(nal, size)) {
            pps = candidate;
            return Deliver(pps_event, pps, position, nal, size);
        }
    }
    return nullptr;
}

}  // namespace SPL_H264
