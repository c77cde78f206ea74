#pragma once

#include <cstdint>

#include "spl/aac/aac_latm.h"
#include "spl/aac/aac_parser.h"
#include "spl/framework/base_event.h"
#include "spl/framework/base_parser.h"
#include "spl/framework/base_parser_consumer.h"
#include "spl/framework/base_stream.h"

namespace SPL_AAC {

// Finds LOAS sync words (11 bits 0x2B7); a unit start must offer the
// minimum length of a unit header.
class LOASParser : public SPL::BaseParserSimple {
public:
    LOASParser() : BaseParserSimple(LOASAudioSyncStreamHdr::kMinimumLength) {}
    bool IsStartCode(const std::uint8_t* candidate) const override
    {
        return candidate[0] == 0x56 && (candidate[1] & 0xE0) == 0xE0;
    }
};

// Parses each LOAS unit's header; the unit's StreamMuxConfig is kept for the
// units that reuse it.
class LOASParserConsumer : public AACHeaderConsumer<LOASAudioSyncStreamHdr> {};

// Tells listeners about each LOAS unit and passes over the whole unit.
class LOASStream : public AACUnitStream<LOASAudioSyncStreamHdr, AAC_STATE_LOAS_HEADER,
                                        &LOASAudioSyncStreamHdr::frame_size> {};

}  // namespace SPL_AAC
