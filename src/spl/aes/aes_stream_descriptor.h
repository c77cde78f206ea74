#pragma once

#include <cstdint>

#include "spl/aes/aes_hdr.h"
#include "spl/framework/base_stream_detector.h"

namespace SPL_AES {

// Decides whether a buffer holds MPEG-1, MPEG-2 or MPEG-2.5 audio frames and
// keeps the stream's header. Strict: seven frames at exact spacing (the first
// and six that match it). Not strict: the stream must start at the buffer's
// first byte; junk between frames is passed over, and the buffer running out
// after a frame is enough.
class AESStreamDescriptor : public SPL::BaseStreamDetector {
public:
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    const AESHdr& GetHeader() const { return m_header; }
    const std::uint8_t* GetFirstFrame() const { return m_firstFrame; }
    const std::uint8_t* GetEndPosition() const { return m_endPosition; }

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    AESHdr m_header;
    const std::uint8_t* m_firstFrame = nullptr;
    const std::uint8_t* m_endPosition = nullptr;
};

}  // namespace SPL_AES
