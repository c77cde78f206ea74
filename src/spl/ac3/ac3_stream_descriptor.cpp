/*
 * Looks for a run of frames that agree in sample rate and byte order, collecting the substreams
 * met on the way in a map keyed by id. From a candidate sync word, detection hops from frame to
 * frame by the declared sizes; if the run breaks, it starts again one byte behind the candidate.
 * When enough frames agree, the lowest id is selected and the totals and channel count are worked
 * out from the map. The map stays until the next detection, so another substream can be selected
 * afterwards.
 */
#include "spl/ac3/ac3_stream_descriptor.h"

#include <algorithm>

#include "spl/ac3/ac3_parser.h"

namespace SPL_AC3 {

namespace {

// The channels an independent substream of this coding mode carries, as
// custom channel map bits (L 0x8000, C 0x4000, R 0x2000, Ls 0x1000, Rs 0x0800).
constexpr std::uint16_t kAcmodChanmap[8] = {0x0000, 0x4000, 0xA000, 0xE000,
                                            0xB000, 0xF000, 0xB800, 0xF800};

// AC-3 frames have no substream id, so they share key 0 with E-AC-3 substream 0.
std::uint8_t KeyOf(const AC3Hdr& h)
{
    return h.IsEAC3() ? h.substreamid : 0;
}

}  // namespace

bool AC3StreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    return RunGuarded([&] { return RunDetect(buffer, length, strict); });
}

bool AC3StreamDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length,
                                    bool strict)
{
    m_firstFrame = nullptr;
    m_substreams.clear();
    m_ac3WithDependents = 0;
    int count = 0;
    const std::uint8_t* from = buffer;
    std::uint64_t left = length;

    while (left > 2) {
        AC3Parser parser;
        parser.SetBuffer(from, left);
        const std::uint8_t* sync = parser.FindNext();
        if (sync == nullptr)
            return false;
        const std::uint8_t* runStart = sync;
        auto restartAfter = [&](const std::uint8_t* p) {
            from = p + 1;
            left = static_cast<std::uint64_t>(buffer + length - from);
        };
        // A run cannot open on a dependent substream, because there would be no independent entry
        // to attach it to.
        if (!m_header.Parse(sync, parser.GetRemaining()) || m_header.IsDependentSubstream()) {
            restartAfter(sync);
            continue;
        }
        if (m_firstFrame == nullptr)
            m_firstFrame = sync;
        std::uint8_t key = KeyOf(m_header);
        std::uint8_t lowest = key;
        std::uint8_t lastIndependent = key;
        AC3SubstreamEntry& first = m_substreams[key];
        first.id = key;
        first.header = m_header;
        const AC3Hdr runFirst = m_header;

        bool accepted = false;
        const std::uint8_t* previous = sync;
        std::uint64_t previousSize = m_header.frame_size;
        for (;;) {
            // Jumping over the frame body keeps byte patterns in the payload from being taken for
            // the next sync word.
            parser.Skip(previousSize);
            const std::uint8_t* next = parser.FindNext();
            if (next == nullptr)
                break;
            // FindNext may pass over stray bytes; the distance reveals them. After a 1536-byte
            // frame the next sync word must lie exactly 1536 bytes on.
            if (strict && static_cast<std::uint64_t>(next - previous) != previousSize)
                break;
            AC3Hdr h;
            if (!h.Parse(next, parser.GetRemaining()) || !h.HasSameRateAndOrder(runFirst))
                break;
            if (!h.IsDependentSubstream()) {
                key = KeyOf(h);
                if (h.IsEAC3())
                    lowest = std::min(lowest, key);
                else
                    lowest = 0;
                lastIndependent = key;
                AC3SubstreamEntry& entry = m_substreams[key];
                entry.id = key;
                // Later frames of the same substream leave the first header in place.
                if (!entry.header.IsValid())
                    entry.header = h;
                // Plain AC-3 must bring the count to six. Otherwise two suffice, counting just the
                // frames of the lowest id: with ids 0, 1, 0, 1, 0 the third frame of id 0 accepts
                // the run.
                if (!h.IsEAC3() && m_ac3WithDependents == 0) {
                    if (++count > 5)
                        accepted = true;
                } else if (key == lowest) {
                    if (++count > 1)
                        accepted = true;
                }
                // Near the end of the buffer the full count may be out of reach, so one counted
                // frame is enough when less than two frames' worth of data remains, under 3072
                // bytes for 1536-byte frames.
                if (!accepted && count > 0 &&
                    parser.GetRemaining() < 2 * std::uint64_t{m_substreams[key].header.frame_size})
                    accepted = true;
            } else {
                // A dependent frame belongs to the independent one most recently seen. If that is
                // AC-3, the flag set here lowers the count needed from six to two.
                AC3SubstreamEntry& entry = m_substreams[lastIndependent];
                AC3Hdr& dependent = entry.dependents[h.substreamid];
                if (!dependent.IsValid())
                    dependent = h;
                if (!entry.header.IsEAC3())
                    m_ac3WithDependents = 1;
            }
            if (accepted)
                break;
            previous = next;
            previousSize = h.frame_size;
        }
        if (accepted) {
            SelectSubstream(lowest);
            const std::uint64_t available = static_cast<std::uint64_t>(buffer + length - m_firstFrame);
            SetConfig(m_firstFrame, static_cast<std::int32_t>(std::min<std::uint64_t>(available, 20)));
            SetDetected(true);
            return true;
        }
        restartAfter(runStart);
    }
    return false;
}

bool AC3StreamDescriptor::SelectSubstream(std::uint8_t id)
{
    // Summarise looks the id up with at(), which throws for an unknown key, so the id is tested
    // before it is stored.
    if (m_substreams.find(id) == m_substreams.end())
        return false;
    m_selectedId = id;
    Summarise();
    return true;
}

void AC3StreamDescriptor::Summarise()
{
    std::uint64_t frameSize = 0;
    std::uint64_t bitRate = 0;
    for (const auto& [id, entry] : m_substreams) {
        frameSize += entry.header.frame_size;
        bitRate += entry.header.bit_rate;
        for (const auto& [depId, dependent] : entry.dependents) {
            frameSize += dependent.frame_size;
            bitRate += dependent.bit_rate;
        }
    }
    // The sums are kept in 64 bits and clamped, so an excessive total saturates instead of
    // wrapping.
    m_totalFrameSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(frameSize, 0xFFFFFFFFu));
    m_totalBitRate = static_cast<std::uint32_t>(std::min<std::uint64_t>(bitRate, 0xFFFFFFFFu));

    const AC3SubstreamEntry& selected = m_substreams.at(m_selectedId);
    m_header = selected.header;
    // The reported header carries the rate of all substreams together; the map entry keeps its
    // own.
    m_header.bit_rate = m_totalBitRate;
    m_channels = m_header.channels;
    if (selected.dependents.empty())
        return;
    std::uint16_t mask = 0;
    for (const auto& [depId, dependent] : selected.dependents)
        mask |= dependent.chanmap;
    // Locations the independent substream already carries are removed, since a dependent one may
    // replace them and they must not be counted twice.
    mask &= static_cast<std::uint16_t>(~kAcmodChanmap[selected.header.acmod & 7]);
    unsigned added = 0;
    // With acmod 7 and LFE the count starts at 6. A dependent map of 0x1A00 leaves 0x0200 after
    // masking, which is a pair location, so the result is 8.
    for (unsigned bit = 0; bit < 16; ++bit) {
        const std::uint16_t b = static_cast<std::uint16_t>(1u << bit);
        if (mask & b)
            added += (kChanmapPairs & b) ? 2 : 1;
    }
    m_channels = static_cast<std::uint8_t>(m_channels + added);
}

}  // namespace SPL_AC3
