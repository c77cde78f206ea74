#include "spl/hevc/hevc_detector_state.h"

#include <algorithm>

namespace SPL_HEVC {

namespace {

// Stores the unit under its id; true when it is new or its bytes differ
// from the stored unit's.
template <typename Entries, typename H>
bool Store(Entries& entries, typename Entries::key_type id, const H& header, const std::uint8_t* data,
           std::uint64_t length)
{
    auto it = entries.find(id);
    if (it != entries.end() && it->second.bytes.size() == length &&
        std::equal(it->second.bytes.begin(), it->second.bytes.end(), data))
        return false;
    auto& entry = entries[id];
    entry.header = header;
    entry.bytes.assign(data, data + length);
    return true;
}

}  // namespace

void DetectorStateMachine::FeedNonVcl(std::uint8_t nal_unit_type, bool apply_otherwise, DetectorEvent otherwise)
{
    if (collector_.FeedNonVcl(nal_unit_type))
        Apply(kDetAccessUnitComplete);
    else if (apply_otherwise)
        Apply(otherwise);
}

template <typename Entries, typename H>
bool DetectorStateMachine::OnParameterSet(Entries& entries, typename Entries::key_type id, const H& header,
                                          const std::uint8_t* data, std::uint64_t length, DetectorEvent same,
                                          DetectorEvent changed)
{
    Apply(kDetNalUnit);
    if (Store(entries, id, header, data, length)) {
        Apply(changed);
        return true;
    }
    if (state_ == 4)
        FeedNonVcl(header.nal_unit_type, false, same);
    else
        Apply(same);
    return false;
}

void DetectorStateMachine::OnVPS(const HEVCHdrVPS& vps, const std::uint8_t* data, std::uint64_t length)
{
    // The VPS's position is kept when the machine stands in state 0 after
    // the unit event, or when the VPS is new or changed: where a later run
    // would begin its search.
    const bool from_start = kDetectorTransitions[state_][kDetNalUnit] == 0;
    const bool changed =
        OnParameterSet(vps_, vps.vps_video_parameter_set_id, vps, data, length, kDetVpsSame, kDetVpsChanged);
    if (from_start || changed)
        nal_position_ = data;
}

void DetectorStateMachine::OnSPS(const HEVCHdrSPS& sps, const std::uint8_t* data, std::uint64_t length)
{
    OnParameterSet(sps_, static_cast<std::uint16_t>(sps.sps_seq_parameter_set_id), sps, data, length, kDetSpsSame,
                   kDetSpsChanged);
}

void DetectorStateMachine::OnPPS(const HEVCHdrPPS& pps, const std::uint8_t* data, std::uint64_t length)
{
    OnParameterSet(pps_, static_cast<std::uint16_t>(pps.pps_pic_parameter_set_id), pps, data, length, kDetPpsSame,
                   kDetPpsChanged);
}

void DetectorStateMachine::OnSlice(const HEVCHdrSlice& slice, const std::uint8_t*, std::uint64_t)
{
    Apply(kDetNalUnit);
    if (state_ == 4)
        Apply(collector_.FeedSlice(slice) ? kDetAccessUnitComplete : kDetNalUnit);
}

void DetectorStateMachine::OnSEI(const HEVCHdrSEI& sei, const std::uint8_t* data, std::uint64_t length)
{
    if (state_ == 4)
        FeedNonVcl(sei.nal_unit_type, true, kDetNalUnit);
    else
        Apply(kDetNalUnit);
    sei_.push_back({sei, std::vector<std::uint8_t>(data, data + length)});
}

void DetectorStateMachine::OnOther(const HEVCHdrNU& nal, const std::uint8_t*, std::uint64_t)
{
    if (state_ == 4)
        FeedNonVcl(nal.nal_unit_type, true, kDetNalUnit);
    else
        Apply(kDetNalUnit);
}

void DetectorStateMachine::OnInvalid(const std::uint8_t* position)
{
    nal_position_ = position;
    Apply(kDetInvalidUnit);
}

void DetectorStateMachine::OnEndOfData()
{
    Apply(kDetEndOfData);
}

}  // namespace SPL_HEVC
