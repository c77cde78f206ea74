#pragma once

#include <cstdint>

#include "spl/dts/dts_hdr.h"
#include "spl/dts/dtshd_frame.h"
#include "spl/framework/base_stream_detector.h"

namespace SPL_DTS {

// Detects a DTS core stream: matching frames (same sample rate and FSIZE);
// strict also wants them exactly one frame apart. The configuration is a
// copy of the last frame examined.
class DTSStreamDescriptor : public SPL::BaseStreamDetector {
public:
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    const DTSHdr& GetHeader() const { return m_header; }
    const std::uint8_t* GetEndPosition() const { return m_end; }

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    DTSHdr m_header;
    const std::uint8_t* m_end = nullptr;
};

// Detects a DTS-HD stream: a core with extension substreams, or substreams
// alone, on the first frame; a core-only stream in strict mode needs five
// frames at exact spacing.
class DTSHDStreamDescriptor : public SPL::BaseStreamDetector {
public:
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    const DTSHDFrame& GetFrame() const { return m_frame; }
    const std::uint8_t* GetEndPosition() const { return m_end; }

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    DTSHDFrame m_frame;
    const std::uint8_t* m_end = nullptr;
};

}  // namespace SPL_DTS
