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

template <typename H>
SPL::BaseEvent* Deliver(SPL::BaseEventParser<H>& event, H& header, std::uint64_t position,
                        const std::uint8_t* unit, std::uint64_t size)
{
    event.Fill(position, unit, size, &header);
    return &event;
}

}  // namespace

SPL::BaseEvent* H264ParserConsumer::Consume(std::uint64_t position, const std::uint8_t* unit,
                                            std::uint64_t size)
{
    const bool haveSps = sps.IsValid() || subset_sps.IsValid();
    bool needMore = false;

    if (haveSps && pps.IsValid()) {
        if (slice.Parse(unit, size, sps_map, pps_map)) {
            slice.follows_sei_or_aud = follows_sei_or_aud;
            follows_sei_or_aud = 0;
            return Deliver(slice_event, slice, position, unit, size);
        }
        needMore |= slice.NeedsMoreData();
    }
    if (haveSps) {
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
    {
        H264HdrSeqParSet candidate;
        if (candidate.Parse(unit, size)) {
            sps = candidate;
            sps_map[static_cast<std::uint16_t>(candidate.seq_parameter_set_id)] = candidate;
            return Deliver(sps_event, sps, position, unit, size);
        }
        needMore |= candidate.NeedsMoreData();
    }
    {
        H264HdrSubSetSeqParSet candidate;
        if (candidate.Parse(unit, size)) {
            subset_sps = candidate;
            sps_map[static_cast<std::uint16_t>(candidate.seq_parameter_set_id)] = candidate;
            return Deliver(subset_sps_event, subset_sps, position, unit, size);
        }
        needMore |= candidate.NeedsMoreData();
    }
    {
        H264HdrPictParSet candidate;
        if (candidate.Parse(unit, size)) {
            pps = candidate;
            pps_map[static_cast<std::uint16_t>(candidate.pic_parameter_set_id)] = candidate;
            return Deliver(pps_event, pps, position, unit, size);
        }
        needMore |= candidate.NeedsMoreData();
    }
    {
        H264HdrEndOfSeq candidate;
        if (candidate.Parse(unit, size)) {
            end_of_seq = candidate;
            return Deliver(end_of_seq_event, end_of_seq, position, unit, size);
        }
    }
    {
        H264HdrFiller candidate;
        if (candidate.Parse(unit, size)) {
            filler = candidate;
            return Deliver(filler_event, filler, position, unit, size);
        }
        needMore |= candidate.NeedsMoreData();
    }
    {
        H264HdrPrefix candidate;
        if (candidate.Parse(unit, size)) {
            prefix = candidate;
            return Deliver(prefix_event, prefix, position, unit, size);
        }
    }
    return needMore ? static_cast<SPL::BaseEvent*>(&m_needMoreDataEvent) : nullptr;
}

SPL::BaseEvent* H264ParserConsumer::ConsumeNal(std::uint64_t position, const std::uint8_t* nal,
                                               std::uint64_t size)
{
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
