#pragma once

#include <cstdint>

#include "spl/aac/aac_hdr.h"
#include "spl/framework/base_stream_detector.h"

namespace SPL_AAC {

// Detects AAC in ADTS: a run of frames with one sample rate and channel
// count (six frames, or the frames the buffer holds), whose first header
// describes the stream. The configuration bytes hold the run's first frame.
class AACStreamDescriptor : public SPL::BaseStreamDetector {
public:
    // strict: two frames are needed even at the buffer's start.
    bool DetectADTS(const std::uint8_t* buffer, std::uint64_t length, bool strict);
    // The run search; returns the run's first header, or a header that is
    // not valid.
    AACHdr ScanADTS(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    // The detection result: with SBR the sample rate is the output rate
    // (twice the core rate) and mono with PS counts two channels; the frame
    // duration stays that of the core.
    const AACHdr& GetHeader() const { return m_adts; }
    const std::uint8_t* GetScanPosition() const { return m_scanPosition; }

private:
    AACHdr m_adts;
    const std::uint8_t* m_scanPosition = nullptr;
};

}  // namespace SPL_AAC
