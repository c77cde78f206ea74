#pragma once

#include <cstdint>

#include "spl/dv/dv_info.h"
#include "spl/framework/base_stream_detector.h"

namespace SPL_DV {

// Detects DV from the first frame of the buffer. It answers through its
// result alone: the detected flag of the base stays clear.
class DVStreamDescriptor : public SPL::BaseStreamDetector {
public:
    // strict has no effect. A buffer that does not yet hold every part of the
    // frame that is examined (the second part of a 1080-line frame) is not
    // detected, so that detection is tried again with more data.
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    DVVideoParams video;
    DVAudioParams audio;
    std::uint8_t tc_present = 0;
    std::uint32_t tc_drop_frame = 0;
    std::uint32_t tc_frame_count = 0;
    std::uint8_t audio_present = 0;
};

}  // namespace SPL_DV
