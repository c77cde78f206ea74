#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/vc3/vc3_hdr.h"

namespace SPL_VC3 {

// Detects a VC-3 stream and keeps the header of its first frame. When the
// buffer holds the start of a second frame, that frame must carry the same
// compression ID, and the first frame's bytes are kept as configuration.
class VC3StreamDescriptor : public SPL::BaseStreamDetector {
public:
    // strict: a second frame must be present.
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    const VC3Hdr& GetHeader() const { return m_header; }
    const std::uint8_t* GetFirstFrame() const { return m_first; }

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    VC3Hdr m_header;
    const std::uint8_t* m_first = nullptr;
};

}  // namespace SPL_VC3
