#include "spl/aac/aac_stream_descriptor.h"

#include <algorithm>

#include "spl/aac/aac_loas_parser.h"
#include "spl/aac/aac_parser.h"

namespace SPL_AAC {

namespace {

constexpr int kFollowersToAccept = 5;

}  // namespace

// The shared run search: from the first unit start, parse each following
// unit at the previous one's length; a unit that fails or differs restarts
// the search one byte after the run's first unit.
template <typename Parser, typename Header, typename Lengthof, typename Fixup>
Header AACStreamDescriptor::RunSearch(const std::uint8_t* buffer, std::uint64_t length,
                                      bool strict, Lengthof lengthOf, Fixup fixup)
{
    Reset();
    m_scanPosition = nullptr;
    const std::uint8_t* const end = buffer + length;
    const std::uint8_t* from = buffer;
    for (;;) {
        Parser parser;
        parser.SetBuffer(from, static_cast<std::uint64_t>(end - from));
        const std::uint8_t* u = parser.FindNext();
        if (u == nullptr) {
            m_scanPosition = end - parser.GetRemaining();
            return Header();
        }
        m_scanPosition = u;
        Header first;
        first.Parse(u, static_cast<std::uint64_t>(end - u), true);
        if (first.NeedsMoreData())
            return Header();
        if (!first.IsValid()) {
            from = u + 1;
            continue;
        }
        const int required = strict ? 2 : (u == buffer ? 1 : 2);
        Header previous = first;
        const std::uint8_t* at = u;
        int n = 1;
        bool accepted = false;
        for (;;) {
            const std::uint64_t step = lengthOf(previous);
            Header next = previous;  // a LOAS unit may reuse the config before it
            if (step > static_cast<std::uint64_t>(end - at)) {
                // The unit before ran past the buffer: no next unit yet.
                next.Parse(end, 0, true);
            } else {
                at += step;
                next.Parse(at, static_cast<std::uint64_t>(end - at), true);
            }
            if (next.NeedsMoreData()) {
                if (n < required)
                    return Header();
                accepted = true;
                break;
            }
            if (!next.IsValid())
                break;
            fixup(previous, next);
            if (first.DiffersFrom(next))
                break;
            first.UpdateFromNext(next);
            if (n >= kFollowersToAccept) {
                accepted = true;
                break;
            }
            ++n;
            previous = next;
        }
        if (!accepted) {
            from = u + 1;
            continue;
        }
        const std::uint64_t available = static_cast<std::uint64_t>(end - u);
        SetConfig(u, static_cast<std::int32_t>(std::min<std::uint64_t>(lengthOf(first), available)));
        return first;
    }
}

AACHdr AACStreamDescriptor::ScanADTS(const std::uint8_t* buffer, std::uint64_t length,
                                     bool strict)
{
    return RunSearch<AACParser, AACHdr>(
        buffer, length, strict, [](const AACHdr& h) { return h.aac_frame_length; },
        [](const AACHdr& previous, AACHdr& next) {
            // With channel_configuration 0 the program config element may
            // come in the first frame only: a frame without one keeps the
            // count of the frame before it.
            if (next.channel_configuration == 0 && next.channels == 0)
                next.channels = previous.channels;
        });
}

LOASAudioSyncStreamHdr AACStreamDescriptor::ScanLOAS(const std::uint8_t* buffer,
                                                     std::uint64_t length, bool strict)
{
    return RunSearch<LOASParser, LOASAudioSyncStreamHdr>(
        buffer, length, strict,
        [](const LOASAudioSyncStreamHdr& h) { return h.frame_size; },
        [](const LOASAudioSyncStreamHdr&, LOASAudioSyncStreamHdr&) {});
}

bool AACStreamDescriptor::DetectLOAS(const std::uint8_t* buffer, std::uint64_t length,
                                     bool strict)
{
    m_loas = 0;
    const bool detected = RunGuarded([&] {
        m_loasHeader = ScanLOAS(buffer, length, strict);
        return m_loasHeader.IsValid();
    });
    SetDetected(detected);
    if (!detected)
        return false;
    // The ADTS header's result fields describe the LOAS stream too: the
    // output rate (the SBR rate with explicit signalling), and a duration of
    // the unit's core-rate samples.
    const AACAudioSpecificConfig& asc = m_loasHeader.config.config[m_loasHeader.config.streamID[0][0]];
    m_adts = AACHdr();
    m_adts.channels = asc.channels;
    m_adts.sample_rate = static_cast<std::int32_t>(asc.sample_rate);
    m_adts.aac_frame_length = m_loasHeader.frame_size;
    m_adts.mean_frame_size = m_loasHeader.mean_frame_size;
    m_adts.frame_duration =
        10000000ull * m_loasHeader.SamplesPerUnit() / asc.core_sample_rate;
    m_adts.sbr_present = asc.sbrPresentFlag;
    m_adts.ps_present = asc.psPresentFlag;
    m_loas = 1;
    return true;
}

bool AACStreamDescriptor::DetectADTS(const std::uint8_t* buffer, std::uint64_t length,
                                     bool strict)
{
    const bool detected = RunGuarded([&] {
        m_adts = ScanADTS(buffer, length, strict);
        return m_adts.IsValid();
    });
    SetDetected(detected);
    if (detected) {
        if (m_adts.sbr_present)
            m_adts.sample_rate *= 2;
        if (m_adts.ps_present && m_adts.channels == 1)
            m_adts.channels = 2;
    }
    return detected;
}

}  // namespace SPL_AAC
