/*
 * Searches a buffer for the first JPEG XS frame whose header parses, either as a bare codestream
 * or behind a jxes box. Each search resets its state, asks a parser for candidates and tries the
 * header at each one, going on after a broken candidate. The frame position is first set near the
 * buffer end and moves to the frame once one is found.
 */
#include "spl/jpegxs/jpegxs_frame_descriptor.h"

#include "spl/framework/bitstream_reader.h"
#include "spl/jpegxs/jpegxs_parser.h"

namespace SPL_JPEGXS {

namespace {

// Bytes before the buffer end where a bare-codestream search leaves its
// frame position until it finds a codestream.
constexpr std::uint64_t kBareSearchTail = 22;

}  // namespace

void JPEGXSEFrameDescriptor::Reset()
{
    BaseStreamDetector::Reset();
    // Clear is used because the header's own Reset would keep the field values of an earlier
    // search.
    m_header.Clear();
    m_framePosition = nullptr;
}

bool JPEGXSEFrameDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length)
{
    return RunGuarded([&] { return RunDetect(buffer, length); });
}

bool JPEGXSEFrameDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length)
{
    Reset();
    if (buffer == nullptr)
        return false;
    // With 100 bytes the position starts at offset 78; with 9 to 22 bytes it is the buffer start,
    // and with fewer it stays null.
    if (length > kJPEGXSStartCodeLength)
        m_framePosition = length > kBareSearchTail ? buffer + length - kBareSearchTail : buffer;

    JPEGXSEParser parser;
    parser.SetBuffer(buffer, length);
    while (!IsDetected() && !m_header.NeedsMoreData()) {
        const std::uint8_t* unit = parser.FindNext();
        if (unit == nullptr)
            return false;
        // The position moves before the parse, so a header cut by the buffer end leaves it at that
        // codestream's start.
        m_framePosition = unit;
        if (m_header.Parse(unit, static_cast<std::uint64_t>(buffer + length - unit)))
            SetDetected(true);
        else if (m_header.NeedsMoreData())
            return false;
    }
    return IsDetected();
}

void JPEGXSFrameDescriptor::Reset()
{
    BaseStreamDetector::Reset();
    m_framePosition = nullptr;
}

bool JPEGXSFrameDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length)
{
    return RunGuarded([&] { return RunDetect(buffer, length); });
}

bool JPEGXSFrameDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length)
{
    Reset();
    if (buffer == nullptr)
        return false;
    // A buffer of 70000 bytes puts the position at offset 4415; one of 65585 bytes or fewer leaves
    // it null until a frame is found.
    if (length > kSearchTail)
        m_framePosition = buffer + length - kSearchTail;

    const std::uint8_t* const end = buffer + length;
    const std::uint8_t* window = buffer;
    JPEGXSParser parser;
    while (static_cast<std::uint64_t>(end - window) >= kMinFrameBytes) {
        parser.SetBuffer(window, static_cast<std::uint64_t>(end - window));
        const std::uint8_t* unit = parser.FindNext();
        if (unit == nullptr)
            return false;
        bool found = false;
        // Underflow and corrupted data both only reject this candidate, and the search goes on.
        // The box and header then hold partly read values, so they count only after detection.
        try {
            SPL::BitstreamReader bits(false);
            bits.Init(unit, static_cast<std::uint64_t>(end - unit));
            SPL::ThrowingBitstreamReader reader(&bits);
            ParseJxesBox(m_jxes, reader);
            found = m_header.ParseBody(reader);
        } catch (const SPL::ThrowingBitstreamReader::Underflow&) {
        } catch (const SPL::ThrowingBitstreamReader::CorruptedData&) {
        }
        if (found) {
            m_framePosition = unit;
            SetDetected(true);
            return true;
        }
        // Moving on by a single byte keeps a real box that starts inside a false one from being
        // missed.
        window = unit + 1;
    }
    return false;
}

}  // namespace SPL_JPEGXS
