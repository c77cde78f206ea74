/*
 * Looks for one parseable codestream header and then for a second to confirm it. What happens with
 * no second start depends on strict.
 */
#include "spl/j2k/j2k_stream_descriptor.h"

#include "spl/j2k/j2k_parser.h"

namespace SPL_J2K {

bool J2kStreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    return RunGuarded([&] { return RunDetect(buffer, length, strict); });
}

bool J2kStreamDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length,
                                    bool strict)
{
    // Until a header parses, GetFirstCodestream gives the start of the buffer.
    m_first = buffer;
    m_siz.Reset();

    J2kParser parser;
    parser.SetBuffer(buffer, length);
    const std::uint8_t* first = nullptr;
    while (first == nullptr) {
        const std::uint8_t* unit = parser.FindNext();
        if (unit == nullptr)
            return false;
        // A candidate whose SIZ is invalid or cut short is passed over and the search goes on.
        if (m_siz.Parse(unit, parser.GetRemaining()))
            first = unit;
    }
    m_first = first;

    const std::uint8_t* second = parser.FindNext();
    if (second == nullptr) {
        if (strict)
            return false;
        SetDetected(true);
        return true;
    }

    // The distance between the two starts is the size of the first codestream.
    SetConfig(first, static_cast<std::int32_t>(second - first));
    // A separate object, so that m_siz keeps the first header.
    J2kHdrSIZ next;
    // Once a second start is found, it must parse with an equal Lsiz in both modes.
    if (!next.Parse(second, parser.GetRemaining()) || !next.IsValid() || next.Lsiz != m_siz.Lsiz)
        return false;
    SetDetected(true);
    return true;
}

}  // namespace SPL_J2K
