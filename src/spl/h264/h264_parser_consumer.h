#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/h264/h264_nal.h"
#include "spl/h264/h264_pps.h"
#include "spl/h264/h264_sei.h"
#include "spl/h264/h264_slice.h"
#include "spl/h264/h264_sps.h"

namespace SPL_H264 {

// Turns each NAL unit into the event of the header it parses as, trying the
// header kinds in a fixed order, and keeps the parameter sets by id. A bad
// parameter set never replaces a good one.
class H264ParserConsumer : public SPL::BaseParserConsumer {
public:
    H264ParserConsumer();
    ~H264ParserConsumer() override = default;

    // unit begins with its start code.
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t size) override;
    // The same for a NAL unit given without its start code (slices, SPS and
    // PPS only).
    virtual SPL::BaseEvent* ConsumeNal(std::uint64_t position, const std::uint8_t* nal,
                                       std::uint64_t size);

    // Sequence parameter sets and subset sequence parameter sets together.
    SpsMap sps_map;
    PpsMap pps_map;
    H264HdrSeqParSet sps;
    H264HdrPictParSet pps;
    H264HdrSEI sei;
    H264HdrSlice slice;
    H264HdrAccessUD aud;
    H264HdrFiller filler;
    H264HdrPrefix prefix;
    H264HdrSubSetSeqParSet subset_sps;
    H264HdrEndOfSeq end_of_seq;

    SPL::BaseEventParser<H264HdrSeqParSet> sps_event;
    SPL::BaseEventParser<H264HdrPictParSet> pps_event;
    SPL::BaseEventParser<H264HdrSEI> sei_event;
    SPL::BaseEventParser<H264HdrSlice> slice_event;
    SPL::BaseEventParser<H264HdrAccessUD> aud_event;
    SPL::BaseEventParser<H264HdrFiller> filler_event;
    SPL::BaseEventParser<H264HdrPrefix> prefix_event;
    SPL::BaseEventParser<H264HdrSubSetSeqParSet> subset_sps_event;
    SPL::BaseEventParser<H264HdrEndOfSeq> end_of_seq_event;

    // 1 after an SEI or access unit delimiter was returned, 0 after a slice.
    std::uint8_t follows_sei_or_aud = 0;
};

}  // namespace SPL_H264
