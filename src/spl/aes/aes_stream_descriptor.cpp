#include "spl/aes/aes_stream_descriptor.h"

#include "spl/aes/aes_parser.h"

namespace SPL_AES {

namespace {

constexpr int kStrictMatches = 5;  // matching frames beyond which a run is accepted

}  // namespace

bool AESStreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    return RunGuarded([&] { return RunDetect(buffer, length, strict); });
}

bool AESStreamDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length,
                                    bool strict)
{
    m_firstFrame = nullptr;
    m_endPosition = length > 100 ? buffer + length - 100 : nullptr;
    m_header.SPL::BaseHeaderSimple::Reset();

    AESParser parser;
    parser.SetBuffer(buffer, length);
    AESHdr h;
    const std::uint8_t* sync = nullptr;
    for (;;) {
        sync = parser.FindNext();
        if (sync == nullptr)
            return false;
        if (h.Parse(sync, parser.GetRemaining()))
            break;
    }
    if (!m_header.IsValid())
        m_header = h;
    if (m_endPosition == nullptr)
        m_endPosition = sync;
    if (m_firstFrame == nullptr)
        m_firstFrame = sync;
    if (!strict && sync != buffer)
        return false;

    int count = 0;
    const std::uint8_t* previous = sync;
    for (;;) {
        if (parser.GetRemaining() < h.frame_size && m_header.IsValid()) {
            if (strict) {
                m_endPosition = m_firstFrame;
                return false;
            }
            break;
        }
        parser.Skip(h.frame_size);
        const std::uint8_t* next = parser.FindNext();
        if (next == nullptr) {
            m_endPosition = buffer;
            if (strict || count < 1)
                return false;
            break;
        }
        if (strict && static_cast<std::uint64_t>(next - previous) != h.frame_size)
            return false;
        AESHdr h2;
        if (h2.Parse(next, parser.GetRemaining())) {
            if (!h.DiffersFrom(h2)) {
                if (++count > kStrictMatches)
                    break;
            } else {
                m_header = h2;
            }
            h = h2;
            previous = next;
        } else if (strict) {
            return false;
        }
    }
    SetConfig(m_firstFrame, 4);
    SetDetected(true);
    return true;
}

}  // namespace SPL_AES
