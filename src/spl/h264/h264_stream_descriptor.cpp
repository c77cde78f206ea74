#include "spl/h264/h264_stream_descriptor.h"

#include "spl/h264/h264_parser.h"

namespace SPL_H264 {

namespace {

// SEI payload types that describe SVC or MVC layers and belong with the
// parameter sets: scalability information, view scalability information,
// multiview scene information.
bool IsLayerSei(const H264HdrSEI& sei)
{
    return sei.HasPayloadType(24) || sei.HasPayloadType(38) || sei.HasPayloadType(39);
}

}  // namespace

bool H264StreamDescriptor::Detect(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    return RunGuarded([&] { return Run(buffer, length, strict); });
}

bool H264StreamDescriptor::Run(const std::uint8_t* buffer, std::uint64_t length, bool strict)
{
    SetDetected(false);
    sps.Reset();
    subset_sps.Reset();
    slice.Reset();
    sei.Reset();
    pps.SPL::BaseHeaderSimple::Reset();
    end_of_seq.SPL::BaseHeaderSimple::Reset();
    sps_map.clear();
    pps_map.clear();
    if (buffer == nullptr || length == 0)
        return false;

    H264Parser parser;
    parser.SetBuffer(buffer, length);
    H264HdrAccessUD aud;
    // Each unit is parsed from its start code with the bytes after the
    // start code as its size.
    const std::uint8_t* unit = nullptr;
    auto next = [&]() {
        unit = parser.FindNext();
        return unit != nullptr;
    };
    auto size = [&]() { return parser.GetRemaining(); };

    // Up to the SPS; a layer SEI in front of it starts the configuration.
    const std::uint8_t* configStart = nullptr;
    for (;;) {
        if (!next())
            return false;
        if (aud.Parse(unit, size()))
            continue;
        if (sei.Parse(unit, size(), sps)) {
            if (IsLayerSei(sei))
                configStart = unit;
            continue;
        }
        if (sps.Parse(unit, size()))
            break;
        if (subset_sps.Parse(unit, size())) {
            sps = subset_sps;
            break;
        }
    }
    sps_map[static_cast<std::uint16_t>(sps.seq_parameter_set_id)] = sps;
    if (configStart == nullptr)
        configStart = unit;

    // Up to the PPS.
    for (;;) {
        if (!next())
            return false;
        if (!subset_sps.IsValid() && subset_sps.Parse(unit, size()))
            continue;
        if (pps.Parse(unit, size()))
            break;
    }
    pps_map[static_cast<std::uint16_t>(pps.pic_parameter_set_id)] = pps;

    // Further PPS units; the first unit of another kind ends the parameter
    // sets and the configuration bytes.
    H264HdrNU nu;
    for (;;) {
        if (!next())
            return false;
        if (!nu.Parse(unit, size()))
            return false;
        if (nu.nal_unit_type != kNalPps)
            break;
        H264HdrPictParSet more;
        if (more.Parse(unit, size()))
            pps_map[static_cast<std::uint16_t>(more.pic_parameter_set_id)] = more;
    }
    SetConfig(configStart, static_cast<std::int32_t>(unit - configStart));
    if (sei.Parse(unit, size(), sps) && !next())
        return false;

    // The first slice.
    for (;;) {
        if (slice.Parse(unit, size(), sps_map, pps_map)) {
            SetDetected(true);
            return true;
        }
        if (!nu.Parse(unit, size()))
            return false;
        if (!next()) {
            if (strict)
                return false;
            SetDetected(true);
            return true;
        }
    }
}

}  // namespace SPL_H264
