/*
 * Scans an elementary video stream unit by unit and decides whether a decodable start exists.
 * Control runs from Detect into Run, where a parser cuts the units and the member headers try them
 * in turn; a failed attempt resumes at the unit after the one that broke it. The headers that
 * matched stay in the members for the caller.
 */
#include "spl/ves/ves_stream_detector.h"

#include "spl/ves/ves_parser.h"

namespace SPL_VES {

bool VESStreamDetector::Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    try {
        return Run(buffer, length, strict);
    } catch (...) {
        // Only the configuration copy allocates; without memory the run fails.
        SetDetected(false);
        return false;
    }
}

bool VESStreamDetector::Run(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    // The qualified calls bypass virtual dispatch, so only the base part of each header is reset.
    seq_hdr.BaseHeaderSimple::Reset();
    seq_ext.BaseHeaderSimple::Reset();
    seq_display_ext.BaseHeaderSimple::Reset();
    if (buffer == nullptr || length == 0)
        return false;

    VESParser parser;
    parser.SetBuffer(buffer, length);
    VESGop gop;
    VESHdrUserData user_data;
    VESSeqHdr other_seq_hdr;
    VESSeqExt other_seq_ext;

    const std::uint8_t* unit = nullptr;
    auto next = [&]() {
        unit = parser.FindNext();
        return unit != nullptr;
    };
    auto available = [&]() { return parser.GetBytesFromUnit(); };
    // Call this only after next() has succeeded: the bytes kept end just before the current unit.
    // With a sequence header at offset 0, its extension at 12 and the next unit at 22, 22 bytes
    // are kept.
    auto keepConfigUpTo = [&](const std::uint8_t* start) {
        SetConfig(start, static_cast<std::int32_t>(unit - start));
    };

    for (;;) {
        // A sequence header starts the search.
        do {
            if (!next())
                return false;
        } while (!seq_hdr.Parse(unit, available(), strict));
        const std::uint8_t* const sequence_start = unit;

        if (!next())
            return false;
        if (seq_ext.Parse(unit, available(), strict)) {
            if (!next())
                return false;
            keepConfigUpTo(sequence_start);
        }

        // Sequence-level units up to the first picture.
        for (;;) {
            const std::uint64_t n = available();
            // Repeated sequence headers and extensions go into scratch objects, so the first ones
            // stay in the members.
            if (other_seq_hdr.Parse(unit, n, strict) || other_seq_ext.Parse(unit, n, strict) ||
                gop.Parse(unit, n, strict) || user_data.Parse(unit, n)) {
                if (!next())
                    return false;
                continue;
            }
            if (!seq_display_ext.IsValid() && seq_display_ext.Parse(unit, n, true)) {
                if (!next())
                    return false;
                keepConfigUpTo(sequence_start);
                continue;
            }
            break;
        }

        if (picture.Parse(unit, available()) &&
            (picture.picture_kind == 1 || picture.picture_kind == 2))
            break;
        // Not a picture, or a B or D picture that cannot start decoding: look
        // for the next sequence header.
    }

    // Set before the search below, because running out of units there, as with MPEG-1, must not
    // undo the detection.
    SetDetected(true);
    while (next()) {
        if (picture_coding_ext.Parse(unit, available()))
            break;
    }
    return true;
}

}  // namespace SPL_VES
