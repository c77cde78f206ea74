#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_stream.h"
#include "spl/framework/parser_processor.h"
#include "spl/h264/h264_parser.h"
#include "spl/vvc/vvc_parser_consumer.h"

namespace SPL_VVC {

// Kind of the last unit the stream received.
enum _tagEventVVCStreamState : std::uint32_t {
    VVC_VideoParameterSet = 2,
    VVC_SequenceParameterSet = 3,
    VVC_PictureParameterSet = 4,
    VVC_Sei = 5,
    VVC_AccessUnitDelimiter = 6,
    VVC_PictureHeader = 7,
    VVC_Slice = 8,
};

// Records the kind of each unit, notifies its listeners and passes over the
// unit's start code, so that the scan goes on with the next one.
class VVCStream : public SPL::BaseCodecStream<_tagEventVVCStreamState> {
public:
    ~VVCStream() override = default;

    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;
    // A VVC stream takes no raw payload.
    bool ReceivePayload(std::uint64_t, const std::uint8_t*, std::uint64_t, SPL::SkipBlock*, std::uint8_t) override
    {
        return false;
    }

    virtual bool OnVps(SPL::BaseEventParser<VVCHdrVPS>* event, SPL::SkipBlock* skip);
    virtual bool OnSps(SPL::BaseEventParser<VVCHdrSPS>* event, SPL::SkipBlock* skip);
    virtual bool OnPps(SPL::BaseEventParser<VVCHdrPPS>* event, SPL::SkipBlock* skip);
    virtual bool OnSei(SPL::BaseEventParser<VVCHdrSEI>* event, SPL::SkipBlock* skip);
    virtual bool OnPictureHeader(SPL::BaseEventParser<VVCHdrPicture>* event, SPL::SkipBlock* skip);
    virtual bool OnSlice(SPL::BaseEventParser<VVCHdrSlice>* event, SPL::SkipBlock* skip);
    virtual bool OnAccessUnitDelimiter(SPL::BaseEventParser<VVCHdrAUD>* event, SPL::SkipBlock* skip);

private:
    template <typename H>
    bool Handle(_tagEventVVCStreamState state, SPL::BaseEventParser<H>* event, SPL::SkipBlock* skip);
};

using VVCParserProcessor = SPL::ParserProcessor<SPL_H264::H264Parser, VVCParserConsumer, VVCStream>;

}  // namespace SPL_VVC
