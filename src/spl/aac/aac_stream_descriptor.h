#pragma once

#include <cstdint>

#include "spl/aac/aac_hdr.h"
#include "spl/aac/aac_latm.h"
#include "spl/framework/base_stream_detector.h"

namespace SPL_AAC {

// Detects AAC in ADTS or in LOAS/LATM: a run of units with one sample rate
// and channel count (six units, or the units the buffer holds), whose first
// header describes the stream. The configuration bytes hold the run's first
// unit.
class AACStreamDescriptor : public SPL::BaseStreamDetector {
public:
    // strict: two frames are needed even at the buffer's start.
    bool DetectADTS(const std::uint8_t* buffer, std::uint64_t length, bool strict);
    // The run search; returns the run's first header, or a header that is
    // not valid.
    AACHdr ScanADTS(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    bool DetectLOAS(const std::uint8_t* buffer, std::uint64_t length, bool strict);
    LOASAudioSyncStreamHdr ScanLOAS(const std::uint8_t* buffer, std::uint64_t length,
                                    bool strict);

    // The detection result, for LOAS too: with SBR the sample rate is the output rate
    // (twice the core rate) and mono with PS counts two channels; the frame
    // duration stays that of the core.
    const AACHdr& GetHeader() const { return m_adts; }
    const std::uint8_t* GetScanPosition() const { return m_scanPosition; }
    bool IsLOAS() const { return m_loas != 0; }
    const LOASAudioSyncStreamHdr& GetLOASHeader() const { return m_loasHeader; }

private:
    template <typename Parser, typename Header, typename Lengthof, typename Fixup>
    Header RunSearch(const std::uint8_t* buffer, std::uint64_t length, bool strict,
                     Lengthof lengthOf, Fixup fixup);

    AACHdr m_adts;
    std::uint8_t m_loas = 0;
    LOASAudioSyncStreamHdr m_loasHeader;
    const std::uint8_t* m_scanPosition = nullptr;
};

}  // namespace SPL_AAC
