/*
 * Looks for the first VC-3 frame header in a buffer and uses a second one to confirm it. RunDetect
 * steps through the parser's candidates until a header parses into m_header, then accepts a lone
 * frame only when strict is off. m_first points into the caller's buffer, so it is usable only
 * while that buffer lives.
 */
#include "spl/vc3/vc3_stream_descriptor.h"

#include "spl/vc3/vc3_parser.h"

namespace SPL_VC3 {

bool VC3StreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    return RunGuarded([&] { return RunDetect(buffer, length, strict); });
}

bool VC3StreamDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length,
                                    bool strict)
{
    m_first = buffer;
    VC3Parser parser;
    parser.SetBuffer(buffer, length);

    const std::uint8_t* first = nullptr;
    while (first == nullptr) {
        const std::uint8_t* unit = parser.FindNext();
        if (unit == nullptr)
            return false;
        if (m_header.Parse(unit, parser.GetRemaining()))
            first = unit;
        else if (m_header.NeedsMoreData())
            return false;
        else
            m_first = unit + 1;
    }
    m_first = first;

    const std::uint8_t* second = parser.FindNext();
    if (second == nullptr) {
        if (strict)
            return false;
        SetDetected(true);
        return true;
    }

    SetConfig(first, static_cast<std::int32_t>(second - first));
    // Parsed into a local so that m_header goes on describing the first frame.
    VC3Hdr next;
    if (!next.Parse(second, parser.GetRemaining()) || !next.IsValid() ||
        next.compression_id != m_header.compression_id)
        return false;
    SetDetected(true);
    return true;
}

}  // namespace SPL_VC3
