#include "spl/aac/aac_stream_descriptor.h"

#include <algorithm>

#include "spl/aac/aac_parser.h"

namespace SPL_AAC {

namespace {

constexpr int kFollowersToAccept = 5;

}  // namespace

AACHdr AACStreamDescriptor::ScanADTS(const std::uint8_t* buffer, std::uint64_t length,
                                     bool strict)
{
    Reset();
    m_scanPosition = nullptr;
    const std::uint8_t* const end = buffer + length;
    const std::uint8_t* from = buffer;
    for (;;) {
        AACParser parser;
        parser.SetBuffer(from, static_cast<std::uint64_t>(end - from));
        const std::uint8_t* u = parser.FindNext();
        if (u == nullptr) {
            m_scanPosition = end - parser.GetRemaining();
            return AACHdr();
        }
        m_scanPosition = u;
        AACHdr first;
        first.Parse(u, static_cast<std::uint64_t>(end - u), true);
        if (first.NeedsMoreData())
            return AACHdr();
        if (!first.IsValid()) {
            from = u + 1;
            continue;
        }
        const int required = strict ? 2 : (u == buffer ? 1 : 2);
        AACHdr previous = first;
        const std::uint8_t* at = u;
        int n = 1;
        bool accepted = false;
        bool restart = false;
        for (;;) {
            at += previous.aac_frame_length;
            AACHdr next;
            next.Parse(at, static_cast<std::uint64_t>(end - at), true);
            if (next.NeedsMoreData()) {
                if (n < required)
                    return AACHdr();
                accepted = true;
                break;
            }
            if (!next.IsValid()) {
                restart = true;
                break;
            }
            // With channel_configuration 0 the program config element may come
            // in the first frame only: a frame without one keeps the count of
            // the frame before it.
            if (next.channel_configuration == 0 && next.channels == 0)
                next.channels = previous.channels;
            if (first.DiffersFrom(next)) {
                restart = true;
                break;
            }
            first.UpdateFromNext(next);
            if (n >= kFollowersToAccept) {
                accepted = true;
                break;
            }
            ++n;
            previous = next;
        }
        if (restart) {
            from = u + 1;
            continue;
        }
        if (accepted) {
            const std::uint64_t available = static_cast<std::uint64_t>(end - u);
            SetConfig(u, static_cast<std::int32_t>(
                             std::min<std::uint64_t>(first.aac_frame_length, available)));
            return first;
        }
    }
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
