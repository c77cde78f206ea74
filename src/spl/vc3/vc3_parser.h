#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/vc3/vc3_hdr.h"

namespace SPL_VC3 {

// Kinds of event a VC-3 stream reports.
enum E_VC3StreamState : std::int32_t {
    VC3_STATE_FRAME = 0,  // a frame header was received
};

// Finds frame headers by their eight-byte prefix.
class VC3Parser : public SPL::BaseParserSimple {
public:
    static constexpr std::uint64_t kStartCodeLength = VC3Hdr::kPrefixLength;

    VC3Parser() : BaseParserSimple(kStartCodeLength, 0x00, 0x00, static_cast<int>(VC3Hdr::kMaxHeaderSize >> 8)) {}
    bool IsStartCode(const std::uint8_t* candidate) const override;
};

// Parses the header of each frame.
class VC3ParserConsumer : public SPL::BaseParserConsumer {
public:
    VC3ParserConsumer() : m_headerEvent(&m_header) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override;

private:
    VC3Hdr m_header;
    SPL::BaseEventParser<VC3Hdr> m_headerEvent;
};

// Tells listeners about each frame and passes over the whole frame.
class VC3Stream : public SPL::BaseCodecStream<E_VC3StreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;

    virtual bool HandleFrame(SPL::BaseEventParser<VC3Hdr>* event, SPL::SkipBlock* skip);
};

}  // namespace SPL_VC3
