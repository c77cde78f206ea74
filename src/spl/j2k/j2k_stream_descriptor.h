#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/j2k/j2k_hdr_siz.h"

namespace SPL_J2K {

// Detects a stream of bare JPEG 2000 codestreams and keeps the SIZ segment of
// the first one. The bytes of the first codestream are kept as configuration
// once the start of a second one is in the buffer.
class J2kStreamDescriptor : public SPL::BaseStreamDetector {
public:
    // strict: a second codestream with the same Lsiz must follow.
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    const J2kHdrSIZ& GetSIZ() const { return m_siz; }
    const std::uint8_t* GetFirstCodestream() const { return m_first; }

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    J2kHdrSIZ m_siz;
    const std::uint8_t* m_first = nullptr;
};

}  // namespace SPL_J2K
