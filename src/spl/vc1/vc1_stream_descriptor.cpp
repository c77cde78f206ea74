#include "spl/vc1/vc1_stream_descriptor.h"

#include "spl/ves/ves_parser.h"

namespace SPL_VC1 {

bool VC1StreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length)
{
    return RunGuarded([&] { return Run(buffer, length); });
}

bool VC1StreamDescriptor::Run(const std::uint8_t* buffer, std::uint64_t length)
{
    sequence.BaseHeaderSimple::Reset();
    entry_point.BaseHeaderSimple::Reset();
    picture = VC1HdrPictureLayer();
    if (buffer == nullptr || length == 0)
        return false;

    SPL_VES::VESParser parser;
    parser.SetBuffer(buffer, length);
    const std::uint8_t* unit = nullptr;
    auto next = [&]() {
        unit = parser.FindNext();
        return unit != nullptr;
    };

    // Each candidate is parsed into a fresh header, so that fields an
    // earlier, failed parse reached do not outlive it.
    do {
        if (!next())
            return false;
        VC1HdrSequenceLayer candidate;
        if (candidate.Parse(unit, parser.GetBytesFromUnit())) {
            sequence = candidate;
            break;
        }
    } while (true);
    const std::uint8_t* const sequence_start = unit;

    do {
        if (!next())
            return false;
    } while (!entry_point.Parse(unit, parser.GetBytesFromUnit(), sequence));

    if (!next())
        return false;
    SetConfig(sequence_start, static_cast<std::int32_t>(unit - sequence_start));

    do {
        if (picture.Parse(unit, parser.GetBytesFromUnit(), sequence)) {
            SetDetected(true);
            return true;
        }
    } while (next());
    return false;
}

}  // namespace SPL_VC1
