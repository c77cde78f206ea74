#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/vc1/vc1_headers.h"

namespace SPL_VC1 {

// Detects a VC-1 elementary stream with start codes: a sequence header, an
// entry-point header after it, then a frame header of any picture type. On
// success the kept headers describe the stream and the configuration bytes
// run from the sequence header's start code up to the start code after the
// entry point.
class VC1StreamDescriptor : public SPL::BaseStreamDetector {
public:
    bool Detect(const std::uint8_t* buffer, std::uint64_t length);

    VC1HdrSequenceLayer sequence;
    VC1HdrEntryPoint entry_point;
    VC1HdrPictureLayer picture;

private:
    bool Run(const std::uint8_t* buffer, std::uint64_t length);
};

}  // namespace SPL_VC1
