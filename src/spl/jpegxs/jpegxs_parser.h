#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/jpegxs/jpegxs_hdr.h"

namespace SPL_JPEGXS {

// Kinds of event the two JPEG XS streams report.
enum E_JPEGXSEStreamState : std::int32_t {
    JPEGXSE_STATE_CODESTREAM = 0,  // a bare codestream header was received
};
enum E_JPEGXSStreamState : std::int32_t {
    JPEGXS_STATE_FRAME = 0,  // a jxes frame was received
};

// Both scanners test eight bytes at a candidate.
inline constexpr std::uint64_t kJPEGXSStartCodeLength = 8;

// Finds bare codestreams: SOC followed by CAP (FF 10 FF 50).
class JPEGXSEParser : public SPL::BaseParserSimple {
public:
    JPEGXSEParser() : BaseParserSimple(kJPEGXSStartCodeLength, 0xFF, 0x10) {}
    bool IsStartCode(const std::uint8_t* candidate) const override;
};

// Finds jxes frames: a box of length 30 and type "jxes".
class JPEGXSParser : public SPL::BaseParserSimple {
public:
    JPEGXSParser() : BaseParserSimple(kJPEGXSStartCodeLength, 0x00, 0x00, 0x00) {}
    bool IsStartCode(const std::uint8_t* candidate) const override;
};

// Parses the header of each bare codestream.
class JPEGXSEParserConsumer : public SPL::BaseParserConsumer {
public:
    JPEGXSEParserConsumer() : m_headerEvent(&m_header) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override;

private:
    JPEGXSHdr m_header;
    SPL::BaseEventParser<JPEGXSHdr> m_headerEvent;
};

// Parses each jxes frame with its one or two codestream headers.
class JPEGXSParserConsumer : public SPL::BaseParserConsumer {
public:
    JPEGXSParserConsumer() : m_frameEvent(&m_frame) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override;

private:
    JPEGXSFrame m_frame;
    SPL::BaseEventParser<JPEGXSFrame> m_frameEvent;
};

// Tells listeners about each bare codestream and passes over it by Lcod, at
// least the start-code length so that one codestream is never reported twice.
class JPEGXSEStream : public SPL::BaseCodecStream<E_JPEGXSEStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;
    bool ReceivePayload(std::uint64_t, const std::uint8_t*, std::uint64_t, SPL::SkipBlock*,
                        std::uint8_t) override
    {
        return false;
    }

    virtual bool HandleCodestream(SPL::BaseEventParser<JPEGXSHdr>* event, SPL::SkipBlock* skip);
};

// Tells listeners about each jxes frame and passes over the whole frame.
class JPEGXSStream : public SPL::BaseCodecStream<E_JPEGXSStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;
    bool ReceivePayload(std::uint64_t, const std::uint8_t*, std::uint64_t, SPL::SkipBlock*,
                        std::uint8_t) override
    {
        return false;
    }

    virtual bool HandleFrame(SPL::BaseEventParser<JPEGXSFrame>* event, SPL::SkipBlock* skip);
};

}  // namespace SPL_JPEGXS
