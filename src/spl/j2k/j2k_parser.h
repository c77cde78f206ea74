#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/j2k/j2k_hdr_siz.h"

namespace SPL_J2K {

// Kinds of event a codestream stream reports.
enum E_J2kStreamState : std::int32_t {
    J2K_STATE_SIZ = 0,  // a codestream header (SOC + SIZ) was received
};

// Finds codestreams: SOC immediately followed by SIZ (FF 4F FF 51).
class J2kParser : public SPL::BaseParserSimple {
public:
    static constexpr std::uint64_t kStartCodeLength = 4;

    J2kParser() : BaseParserSimple(kStartCodeLength, 0xFF, 0x4F) {}
    bool IsStartCode(const std::uint8_t* candidate) const override;
};

// Parses the SIZ segment of each codestream.
class J2kParserConsumer : public SPL::BaseParserConsumer {
public:
    J2kParserConsumer() : m_sizEvent(&m_siz) {}

    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override;

    const J2kHdrSIZ& GetSIZ() const { return m_siz; }

private:
    J2kHdrSIZ m_siz;
    SPL::BaseEventParser<J2kHdrSIZ> m_sizEvent;
};

// Tells listeners about each codestream header. Only the header is parsed,
// so the scan for the next codestream resumes one byte after this one.
class J2kStream : public SPL::BaseCodecStream<E_J2kStreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;

    virtual bool HandleSIZ(SPL::BaseEventParser<J2kHdrSIZ>* event, SPL::SkipBlock* skip);
};

}  // namespace SPL_J2K
