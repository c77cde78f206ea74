#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/framework/parser_processor.h"
#include "spl/h264/h264_parser.h"
#include "spl/h264/h264_parser_consumer.h"

namespace SPL_H264 {

// Kind of the last unit the stream received.
enum E_H264StreamState : std::uint32_t {
    H264_SequenceParameterSet = 0,  // also the subset sequence parameter set
    H264_PictureParameterSet = 1,
    H264_Sei = 2,
    H264_Slice = 3,
    H264_AccessUnitDelimiter = 4,
    H264_Filler = 5,
    H264_Prefix = 6,
    H264_EndOfSequence = 7,
};

// Records the kind of each unit, notifies its listeners and passes over the
// unit's start code (enough to keep it from being found again).
class H264Stream : public SPL::BaseCodecStream<E_H264StreamState> {
public:
    ~H264Stream() override = default;

    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;

    virtual bool OnSubsetSps(SPL::BaseEventParser<H264HdrSubSetSeqParSet>* event, SPL::SkipBlock* skip);
    virtual bool OnSps(SPL::BaseEventParser<H264HdrSeqParSet>* event, SPL::SkipBlock* skip);
    virtual bool OnPps(SPL::BaseEventParser<H264HdrPictParSet>* event, SPL::SkipBlock* skip);
    virtual bool OnSei(SPL::BaseEventParser<H264HdrSEI>* event, SPL::SkipBlock* skip);
    virtual bool OnSlice(SPL::BaseEventParser<H264HdrSlice>* event, SPL::SkipBlock* skip);
    virtual bool OnAccessUnitDelimiter(SPL::BaseEventParser<H264HdrAccessUD>* event, SPL::SkipBlock* skip);
    virtual bool OnFiller(SPL::BaseEventParser<H264HdrFiller>* event, SPL::SkipBlock* skip);
    virtual bool OnPrefix(SPL::BaseEventParser<H264HdrPrefix>* event, SPL::SkipBlock* skip);
    virtual bool OnEndOfSequence(SPL::BaseEventParser<H264HdrEndOfSeq>* event, SPL::SkipBlock* skip);

private:
    template <typename H>
    bool Handle(E_H264StreamState state, SPL::BaseEventParser<H>* event, SPL::SkipBlock* skip);
};

using H264ParserProcessor = SPL::ParserProcessor<H264Parser, H264ParserConsumer, H264Stream>;

}  // namespace SPL_H264
