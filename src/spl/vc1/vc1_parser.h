#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/vc1/vc1_headers.h"

// The parser consumer and stream of VC-1 elementary streams with start
// codes. The units are cut by the MPEG video scanner (SPL_VES::VESParser):
// ParserProcessor<SPL_VES::VESParser, VC1ParserConsumer, VC1Stream>.
namespace SPL_VC1 {

// Kind of the stream's current event.
enum E_VC1StreamState : std::uint32_t {
    VC1_EntryPoint = 0,
    VC1_FrameHeader = 1,
    VC1_SequenceHeader = 2,
};

// Parses each unit into the header of its kind. Entry points and frames are
// read against the kept sequence header, so before the first sequence
// header they give no event. A sequence header replaces the kept one only
// when it parses.
class VC1ParserConsumer : public SPL::BaseParserConsumer {
public:
    VC1ParserConsumer();

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t size) override;

    const VC1HdrSequenceLayer& GetSequence() const { return sequence_; }

private:
    VC1HdrSequenceLayer sequence_;
    VC1HdrEntryPoint entry_point_;
    VC1HdrPictureLayer picture_;
    SPL::BaseEventParser<VC1HdrSequenceLayer> sequence_event_;
    SPL::BaseEventParser<VC1HdrEntryPoint> entry_point_event_;
    SPL::BaseEventParser<VC1HdrPictureLayer> picture_event_;
};

// Records the kind of each unit, notifies its listeners and passes over the
// first byte of the unit.
class VC1Stream : public SPL::BaseCodecStream<E_VC1StreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;

    virtual bool OnEntryPoint(SPL::BaseEventParser<VC1HdrEntryPoint>* event, SPL::SkipBlock* skip);
    virtual bool OnFrameHeader(SPL::BaseEventParser<VC1HdrPictureLayer>* event, SPL::SkipBlock* skip);
    virtual bool OnSequenceHeader(SPL::BaseEventParser<VC1HdrSequenceLayer>* event,
                                  SPL::SkipBlock* skip);

private:
    bool Deliver(E_VC1StreamState state, SPL::BaseEvent* event, SPL::SkipBlock* skip);
};

}  // namespace SPL_VC1
