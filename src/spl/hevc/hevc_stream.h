#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_stream.h"
#include "spl/framework/parser_processor.h"
#include "spl/h264/h264_parser.h"
#include "spl/hevc/hevc_parser_consumer.h"

namespace SPL_HEVC {

// Kind of the last unit the stream received.
enum _tagEventHEVCStreamState : std::uint32_t {
    HEVC_VideoParameterSet = 0,
    HEVC_SequenceParameterSet = 1,
    HEVC_PictureParameterSet = 2,
    HEVC_Sei = 3,
    HEVC_AccessUnitDelimiter = 4,
    HEVC_Slice = 5,
};

// Records the kind of each unit, notifies its listeners and passes over the
// unit's start code, so that the scan goes on with the next one.
class HEVCStream : public SPL::BaseCodecStream<_tagEventHEVCStreamState> {
public:
    ~HEVCStream() override = default;

    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;
    // An HEVC stream takes no raw payload.
    bool ReceivePayload(std::uint64_t, const std::uint8_t*, std::uint64_t, SPL::SkipBlock*,
                        std::uint8_t) override
    {
        return false;
    }

    virtual bool OnVps(SPL::BaseEventParser<HEVCHdrVPS>* event, SPL::SkipBlock* skip);
    virtual bool OnSps(SPL::BaseEventParser<HEVCHdrSPS>* event, SPL::SkipBlock* skip);
    virtual bool OnPps(SPL::BaseEventParser<HEVCHdrPPS>* event, SPL::SkipBlock* skip);
    virtual bool OnSei(SPL::BaseEventParser<HEVCHdrSEI>* event, SPL::SkipBlock* skip);
    virtual bool OnSlice(SPL::BaseEventParser<HEVCHdrSlice>* event, SPL::SkipBlock* skip);
    virtual bool OnAccessUnitDelimiter(SPL::BaseEventParser<HEVCHdrAUD>* event, SPL::SkipBlock* skip);

private:
    template <typename H>
    bool Handle(_tagEventHEVCStreamState state, SPL::BaseEventParser<H>* event, SPL::SkipBlock* skip);
};

using HEVCParserProcessor = SPL::ParserProcessor<SPL_H264::H264Parser, HEVCParserConsumer, HEVCStream>;

}  // namespace SPL_HEVC
