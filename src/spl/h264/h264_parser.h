#pragma once

#include <cstdint>

#include "spl/framework/base_parser.h"

namespace SPL_H264 {

// Start-code scanner of Annex B byte streams; the HEVC and VVC support cut
// their NAL units with it as well. A candidate is 00 00 00 01, or 00 00 01
// followed by any byte.
class H264Parser : public SPL::BaseParserSimple {
public:
    static constexpr std::uint64_t kStartCodeLength = 4;

    H264Parser() : SPL::BaseParserSimple(kStartCodeLength, 0x00, 0x00, 0x01) {}
    ~H264Parser() override = default;

    bool IsStartCode(const std::uint8_t* p) const override
    {
        return p[0] == 0 && p[1] == 0 && (p[2] == 1 || (p[2] == 0 && p[3] == 1));
    }
};

}  // namespace SPL_H264
