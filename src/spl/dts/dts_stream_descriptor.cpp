#include "spl/dts/dts_stream_descriptor.h"

#include "spl/dts/dts_parser.h"

namespace SPL_DTS {

namespace {

const std::uint8_t* InitialEnd(const std::uint8_t* buffer, std::uint64_t length)
{
    return length > 100 ? buffer + length - 100 : buffer;
}

// The configuration: up to size bytes from p, never past the buffer's end.
std::int32_t ClampedConfigLength(const std::uint8_t* p, std::uint64_t size, const std::uint8_t* buffer,
                                 std::uint64_t length)
{
    const std::uint64_t left = static_cast<std::uint64_t>(buffer + length - p);
    return static_cast<std::int32_t>(size < left ? size : left);
}

}  // namespace

bool DTSStreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    return RunGuarded([&] { return RunDetect(buffer, length, strict); });
}

bool DTSStreamDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    m_end = InitialEnd(buffer, length);
    DTSParser parser;
    parser.SetBuffer(buffer, length);
    const std::uint8_t* sync = nullptr;
    for (;;) {
        sync = parser.FindNext();
        if (sync == nullptr)
            return false;
        if (m_header.Parse(sync, parser.GetRemaining()))
            break;
    }
    if (length < 5 * m_header.GetStreamFrameSize())
        m_end = sync;
    parser.Skip(m_header.GetStreamFrameSize());
    const std::uint8_t* next = parser.FindNext();
    if (next == nullptr)
        return false;
    int count = 0;
    const std::uint8_t* previous = sync;
    for (;;) {
        m_end = next;
        const std::uint64_t size = m_header.GetStreamFrameSize();
        if (strict && static_cast<std::uint64_t>(next - previous) != size) {
            const std::uint64_t expected = static_cast<std::uint64_t>(previous - buffer) + size;
            if (expected + 4 > length || !DTSHdr::Is16BitSync(buffer + expected))
                return false;
        }
        DTSHdr h;
        if (!h.Parse(next, parser.GetRemaining()))
            return false;
        if (!m_header.DiffersFrom(h)) {
            ++count;
            if (count > 5 || parser.GetRemaining() < 2 * h.GetStreamFrameSize())
                break;
        } else if (strict) {
            return false;
        }
        m_header = h;
        parser.Skip(h.GetStreamFrameSize());
        const std::uint8_t* after = parser.FindNext();
        if (after == nullptr)
            return false;
        previous = next;
        next = after;
    }
    // The last frame may be cut by the end of the buffer: copy what is there.
    SetConfig(m_end, ClampedConfigLength(m_end, m_header.GetStreamFrameSize(), buffer, length));
    SetDetected(true);
    return true;
}

bool DTSHDStreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    return RunGuarded([&] { return RunDetect(buffer, length, strict); });
}

bool DTSHDStreamDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    m_end = InitialEnd(buffer, length);
    DTSHDParser parser;
    parser.SetBuffer(buffer, length);
    DTSHDFrame f;
    const std::uint8_t* u = parser.FindNext();
    if (u == nullptr)
        return false;
    for (;;) {
        m_end = u;
        const std::uint64_t left = static_cast<std::uint64_t>(buffer + length - u);
        if (f.Parse(u, left)) {
            if (!f.core.IsValid() || f.GetFirstSubStream().IsValid() || !strict)
                break;
            // Strict, core only: five frames at exact spacing.
            const std::uint64_t size = f.GetFrameSize();
            DTSHDFrame g;
            for (std::uint64_t n = 1;; ++n) {
                parser.Skip(size);
                const std::uint8_t* v = parser.FindNext();
                if (v == nullptr)
                    return false;
                if (static_cast<std::uint64_t>(v - u) != n * size)
                    return false;
                if (!g.Parse(v, static_cast<std::uint64_t>(buffer + length - v))) {
                    if (!g.NeedsMoreData())
                        m_end = v;
                    return false;
                }
                if (n == 4)
                    break;
            }
            break;
        }
        if (f.NeedsMoreData())
            return false;
        u = parser.FindNext();
        if (u == nullptr)
            return false;
    }
    SetConfig(u, ClampedConfigLength(u, f.GetFrameSize(), buffer, length));
    m_frame = f;
    SetDetected(true);
    return true;
}

}  // namespace SPL_DTS
