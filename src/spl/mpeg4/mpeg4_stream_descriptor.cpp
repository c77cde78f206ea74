/*
 * Walks the buffer's start codes in stages: an optional sequence header and the layer, then the
 * end of the configuration bytes, then the first I-VOP, which alone marks the stream detected. The
 * parsed layer stays in a member because each VOP is parsed against it.
 */
#include "spl/mpeg4/mpeg4_stream_descriptor.h"

#include "spl/mpeg4/mpeg4_parser.h"

namespace SPL_MPEG4 {

bool MPEG4StreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length)
{
    return RunGuarded([&] { return RunDetect(buffer, length); });
}

bool MPEG4StreamDescriptor::RunDetect(const std::uint8_t* buffer, std::uint64_t length)
{
    m_vol.Reset();
    m_seq.SPL::BaseHeaderSimple::Reset();
    MPEG4Parser parser;
    parser.SetBuffer(buffer, length);

    const std::uint8_t* configStart = nullptr;
    const std::uint8_t* unit = parser.FindNext();
    for (;;) {
        if (unit == nullptr)
            return false;
        // Once m_seq is valid, later units go straight to the layer parser, so configStart stays
        // on the first sequence header.
        if (!m_seq.IsValid() && m_seq.Parse(unit, parser.GetRemaining())) {
            configStart = unit;
            unit = parser.FindNext();
            continue;
        }
        if (m_vol.Parse(unit, parser.GetRemaining())) {
            if (configStart == nullptr)
                configStart = unit;
            break;
        }
        unit = parser.FindNext();
    }

    unit = parser.FindNext();
    if (unit == nullptr)
        return false;
    SetConfig(configStart, static_cast<std::int32_t>(unit - configStart));

    MPEG4HdrUD ud;
    MPEG4HdrGOV gov;
    MPEG4HdrVidObjPlane vop;
    for (; unit != nullptr; unit = parser.FindNext()) {
        const std::uint64_t size = parser.GetRemaining();
        if (ud.Parse(unit, size) || gov.Parse(unit, size))
            continue;
        // Other VOP types are passed over; running out of units without an I-VOP means no
        // detection.
        if (vop.Parse(unit, size, m_vol) && vop.picture_type == MPEG4HdrVidObjPlane::kTypeI) {
            SetDetected(true);
            return true;
        }
    }
    return false;
}

}  // namespace SPL_MPEG4
