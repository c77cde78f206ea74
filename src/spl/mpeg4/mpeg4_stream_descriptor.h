#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/mpeg4/mpeg4_headers.h"

namespace SPL_MPEG4 {

// Detects an MPEG-4 Part 2 visual stream: a video object layer (after a
// visual object sequence header, when there is one) followed by an I-VOP.
// Keeps the layer and the sequence header; the configuration bytes run from
// the sequence header (else the layer) to the start code after the layer.
class MPEG4StreamDescriptor : public SPL::BaseStreamDetector {
public:
    bool Detect(const std::uint8_t* buffer, std::uint64_t length);

    const MPEG4HdrVidObjLayer& GetLayer() const { return m_vol; }
    const MPEG4HdrVisObjSeqStart& GetSequenceHeader() const { return m_seq; }

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length);

    MPEG4HdrVidObjLayer m_vol;
    MPEG4HdrVisObjSeqStart m_seq;
};

}  // namespace SPL_MPEG4
