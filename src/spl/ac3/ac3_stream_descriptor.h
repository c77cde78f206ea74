#pragma once

#include <cstdint>
#include <map>

#include "spl/ac3/ac3_hdr.h"
#include "spl/framework/base_stream_detector.h"

namespace SPL_AC3 {

// The first header of one independent substream and, below it, the first
// header of each dependent substream that followed it.
struct AC3SubstreamEntry {
    AC3Hdr header;
    std::uint8_t id = 0;
    std::map<std::uint8_t, AC3Hdr> dependents;
};

// Detects an AC-3 or E-AC-3 elementary stream and summarises it: the header
// of the lowest independent substream, with the frame size, bit rate and
// channel count of all substreams together.
class AC3StreamDescriptor : public SPL::BaseStreamDetector {
public:
    // strict: consecutive frames must lie exactly one frame size apart.
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict);
    // Reports the substream of this id; false (and nothing changed) when the
    // detection saw no such substream.
    bool SelectSubstream(std::uint8_t id);
    // Sums the substreams' frame sizes and bit rates and counts the channels
    // of the selected substream and its dependents.
    void Summarise();

    const AC3Hdr& GetHeader() const { return m_header; }
    std::uint8_t GetChannels() const { return m_channels; }
    std::uint32_t GetTotalFrameSize() const { return m_totalFrameSize; }
    std::uint32_t GetTotalBitRate() const { return m_totalBitRate; }
    bool HasAC3WithDependents() const { return m_ac3WithDependents != 0; }
    const std::uint8_t* GetFirstFrame() const { return m_firstFrame; }
    const std::map<std::uint8_t, AC3SubstreamEntry>& GetSubstreams() const { return m_substreams; }
    std::uint8_t GetSelectedId() const { return m_selectedId; }

    // Custom channel map locations that stand for a pair of channels (Lc/Rc,
    // Lrs/Rrs, Lsd/Rsd, Lw/Rw, Lvh/Rvh, Lts/Rts: locations 5, 6, 9, 10, 11
    // and 13), as chanmap bits with location 0 the most significant.
    static constexpr std::uint16_t kChanmapPairs = 0x0674;

private:
    bool RunDetect(const std::uint8_t* buffer, std::uint64_t length, bool strict);

    AC3Hdr m_header;
    std::uint8_t m_channels = 0;
    std::uint32_t m_totalFrameSize = 0;
    std::uint8_t m_ac3WithDependents = 0;
    std::uint32_t m_totalBitRate = 0;
    const std::uint8_t* m_firstFrame = nullptr;
    std::map<std::uint8_t, AC3SubstreamEntry> m_substreams;
    std::uint8_t m_selectedId = 0;
};

}  // namespace SPL_AC3
