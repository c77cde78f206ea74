#pragma once

#include <cstdint>

#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"
#include "spl/j2k/jp2_box.h"

namespace SPL_J2K {

// Kinds of box a JP2 stream reports to its listeners.
enum E_JP2StreamState : std::int32_t {
    JP2_STATE_SIGNATURE = 0,
    JP2_STATE_FILE_TYPE = 1,
    JP2_STATE_HEADER = 2,
    JP2_STATE_CODESTREAM = 3,
};

// Walks a JP2 file box by box: every unit begins at the scan position. A box
// whose length field is 0 runs to the end of the data; it is the last unit
// found until Reset.
class JP2Parser : public SPL::BaseParserSimple {
public:
    static constexpr std::uint64_t kStartCodeLength = 8;

    JP2Parser() : BaseParserSimple(kStartCodeLength) {}

    void Reset() override;
    const std::uint8_t* FindNext() override;
    bool IsStartCode(const std::uint8_t* candidate) const override;

    bool IsLastBoxFound() const { return m_lastBox != 0; }

private:
    std::uint8_t m_lastBox = 0;
};

// Parses each box as the first of signature, file type, JP2 header and
// contiguous codestream that matches; any other box (or a known one that is
// broken) comes out as an unrecognized box, which the stream passes over.
class JP2ParserConsumer : public SPL::BaseParserConsumer {
public:
    SPL::BaseEvent* Consume(std::uint64_t position, const std::uint8_t* unit,
                            std::uint64_t available) override;

private:
    SPL::BaseEventParser<JP2Box> m_boxEvent;
    JP2SignatureBox m_signature;
    JP2FileTypeBox m_fileType;
    JP2HeaderBox m_header;
    JP2CodestreamBox m_codestream;
    JP2UnrecognizedBox m_unrecognized;
};

// Tells listeners about the four known boxes and passes over every box by
// its whole length, also when that length runs past the end of the chunk.
class JP2Stream : public SPL::BaseCodecStream<E_JP2StreamState> {
public:
    bool ReceiveEvent(SPL::BaseEvent* event, SPL::SkipBlock* skip) override;
};

}  // namespace SPL_J2K
