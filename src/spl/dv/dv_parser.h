#pragma once

#include <cstdint>

#include "spl/dv/dv_info.h"
#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

// The parser triple of DV streams: one event per frame.
namespace SPL_DV {

// Finds frames by the ID of their first header DIF block, 1F 07 00.
class DVParser : public SPL::BaseParserSimple {
public:
    DVParser() : SPL::BaseParserSimple(4, 0x1F, 0x07) {}
    bool IsStartCode(const std::uint8_t* candidate) const override
    {
        return candidate[0] == 0x1F && candidate[1] == 0x07 && candidate[2] == 0x00;
    }
};

enum E_DVStreamState : std::uint32_t {
    DV_Frame = 0,
};

class DVParserConsumer : public SPL::BaseParserConsumer {
public:
    DVParserConsumer() : m_frameEvent(&info) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* frame,
                            std::uint64_t size) override;

    DVInfo info;

private:
    SPL::BaseEventParser<DVInfo> m_frameEvent;
};

// Notifies its listeners of each frame and passes over the frame: its
// frame_size, twice that for a 720p frame, whose unit the muxer splits into
// two access units.
class DVStream : public SPL::BaseCodecStream<E_DVStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;
    virtual bool OnFrame(SPL::BaseEventParser<DVInfo>* event, SPL::SkipBlock* skip);
};

}  // namespace SPL_DV
