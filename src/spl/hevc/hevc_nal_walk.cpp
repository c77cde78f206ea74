/*
 * Cuts a buffer into units by looking one start code ahead, then parses a unit first for its bare
 * header and, for the kinds Dispatch knows, again in full. The creator hands back references to
 * headers it reuses, so Dispatch copies valid parameter sets into its maps before the consumer
 * sees them. Run does not clear those maps, so slices and SEI units can use sets from an earlier
 * buffer.
 */
#include "spl/hevc/hevc_nal_walk.h"

namespace SPL_HEVC {

const HEVCHdrNU& NUCreator::NalHeader(const std::uint8_t* data, std::uint64_t length)
{
    nal_.ParseBytes(data, length);
    return nal_;
}

const HEVCHdrVPS& NUCreator::VPS(const std::uint8_t* data, std::uint64_t length)
{
    vps_.ParseBytes(data, length);
    return vps_;
}

const HEVCHdrSPS& NUCreator::SPS(const std::uint8_t* data, std::uint64_t length)
{
    sps_.ParseBytes(data, length);
    return sps_;
}

const HEVCHdrPPS& NUCreator::PPS(const std::uint8_t* data, std::uint64_t length)
{
    pps_.ParseBytes(data, length);
    return pps_;
}

const HEVCHdrSEI& NUCreator::SEI(const std::uint8_t* data, std::uint64_t length, const THEVCSpsStore<>& sps)
{
    // ParseUnit appends to payload_types, so without this the list would still hold the messages
    // of the previous SEI unit.
    sei_.Reset();
    sei_.ParseUnit(data, length, sps);
    return sei_;
}

const HEVCHdrSlice& NUCreator::Slice(const std::uint8_t* data, std::uint64_t length, const THEVCPpsStore<>& pps,
                                     const THEVCSpsStore<>& sps)
{
    // ParseBytes takes the stores in the opposite order to this method's own parameters.
    slice_.ParseBytes(data, length, sps, pps);
    return slice_;
}

// With start codes at offsets 0, 30 and 75 of a 100-byte buffer, the sizes are 30, 45 and, unless
// mode is 0, 25. OnEndOfData follows a stop on detection or a held-back last unit too, but not an
// empty buffer or one without a start code.
void HEVCParserNAL::Run(const std::uint8_t* buffer, std::uint64_t length, NUCreator& creator, int mode)
{
    if (buffer == nullptr || length == 0)
        return;
    scanner_.SetBuffer(buffer, length);
    const std::uint8_t* unit = scanner_.FindNext();
    if (unit == nullptr)
        return;
    while (unit != nullptr) {
        const std::uint8_t* next = scanner_.FindNext();
        std::uint64_t size;
        if (next != nullptr)
            size = static_cast<std::uint64_t>(next - unit);
        else if (mode == 0)
            break;
        else
            size = static_cast<std::uint64_t>(buffer + length - unit);
        // Set before Dispatch so that GetCurrentNal already names this unit inside the consumer's
        // callbacks.
        current_ = unit;
        Dispatch(unit, size, creator);
        if (consumer_.IsDetected())
            break;
        unit = next;
    }
    consumer_.OnEndOfData();
}

void HEVCParserNAL::Dispatch(const std::uint8_t* unit, std::uint64_t size, NUCreator& creator)
{
    const HEVCHdrNU& nal = creator.NalHeader(unit, size);
    if (!nal.IsValid()) {
        consumer_.OnInvalid(unit);
        return;
    }
    const std::uint8_t type = nal.nal_unit_type;
    if (type == kNalVps) {
        const HEVCHdrVPS& vps = creator.VPS(unit, size);
        // An invalid set leaves the stored one of its id in place.
        if (!vps.IsValid())
            return consumer_.OnInvalid(unit);
        vps_[vps.vps_video_parameter_set_id] = vps;
        consumer_.OnVPS(vps, unit, size);
    } else if (type == kNalSps) {
        const HEVCHdrSPS& sps = creator.SPS(unit, size);
        if (!sps.IsValid())
            return consumer_.OnInvalid(unit);
        sps_[static_cast<std::uint16_t>(sps.sps_seq_parameter_set_id)] = sps;
        consumer_.OnSPS(sps, unit, size);
    } else if (type == kNalPps) {
        const HEVCHdrPPS& pps = creator.PPS(unit, size);
        if (!pps.IsValid())
            return consumer_.OnInvalid(unit);
        pps_[static_cast<std::uint16_t>(pps.pps_pic_parameter_set_id)] = pps;
        consumer_.OnPPS(pps, unit, size);
    } else if (type <= kNalCraNut) {
        const HEVCHdrSlice& slice = creator.Slice(unit, size, pps_, sps_);
        if (!slice.IsValid())
            return consumer_.OnInvalid(unit);
        consumer_.OnSlice(slice, unit, size);
    } else if (type == kNalPrefixSei || type == kNalSuffixSei) {
        const HEVCHdrSEI& sei = creator.SEI(unit, size, sps_);
        if (!sei.IsValid())
            return consumer_.OnInvalid(unit);
        consumer_.OnSEI(sei, unit, size);
    } else {
        consumer_.OnOther(nal, unit, size);
    }
}

}  // namespace SPL_HEVC
