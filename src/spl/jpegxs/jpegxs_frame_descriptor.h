#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/jpegxs/jpegxs_hdr.h"

namespace SPL_JPEGXS {

// Detects a stream of bare JPEG XS codestreams and keeps the header of the
// first sound one.
class JPEGXSEFrameDescriptor : public SPL::BaseStreamDetector {
public:
    // Base reset, a fresh header and no frame position.
    void Reset() override;

    bool Detect(const std::uint8_t* buffer, std::uint64_t length);

    const JPEGXSHdr& GetHeader() const { return m_header; }
    // The codestream found; before one is found, a point near the buffer end.
    const std::uint8_t* GetFramePosition() const { return m_framePosition; }

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length);

    const std::uint8_t* m_framePosition = nullptr;
    JPEGXSHdr m_header;
};

// Detects a stream of jxes-framed JPEG XS frames and keeps the box and the
// codestream header of the first sound one.
class JPEGXSFrameDescriptor : public SPL::BaseStreamDetector {
public:
    // A jxes box and the smallest codestream header behind it.
    static constexpr std::uint64_t kMinFrameBytes = 52;
    // How far before the buffer end the frame position is set before a
    // frame is found.
    static constexpr std::uint64_t kSearchTail = 65585;

    // Base reset and no frame position.
    void Reset() override;

    bool Detect(const std::uint8_t* buffer, std::uint64_t length);

    const JPEGXSJxesRecord& GetJxes() const { return m_jxes; }
    const JPEGXSHdr& GetHeader() const { return m_header; }
    const std::uint8_t* GetFramePosition() const { return m_framePosition; }

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length);

    const std::uint8_t* m_framePosition = nullptr;
    JPEGXSJxesRecord m_jxes;
    JPEGXSHdr m_header;
};

}  // namespace SPL_JPEGXS
