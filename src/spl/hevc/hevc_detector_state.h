#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "spl/hevc/hevc_detection_tables.h"
#include "spl/hevc/hevc_nal_walk.h"

// The decision of HEVC stream detection: a state machine over the units of
// the walk, fed by an access-unit collector, that keeps the parameter sets
// and SEI units it meets.
namespace SPL_HEVC {

// A stored unit: a copy of its header and of its bytes, start code included.
template <typename H>
struct HEVCStoredUnit {
    H header;
    std::vector<std::uint8_t> bytes;
};

using HEVCVpsEntries = std::map<std::uint8_t, HEVCStoredUnit<HEVCHdrVPS>>;
using HEVCSpsEntries = std::map<std::uint16_t, HEVCStoredUnit<HEVCHdrSPS>>;
using HEVCPpsEntries = std::map<std::uint16_t, HEVCStoredUnit<HEVCHdrPPS>>;
using HEVCSeiEntries = std::list<HEVCStoredUnit<HEVCHdrSEI>>;

// Tells when an access unit is complete: a first slice after the slices of
// a picture, or a non-VCL unit that opens the next access unit.
class HEVCAUCollector {
public:
    // Applies the event; true when the access unit is then complete.
    bool Feed(CollectorEvent event)
    {
        state_ = kCollectorTransitions[state_][event];
        return state_ == 2 || state_ == 3;
    }
    bool FeedSlice(const HEVCHdrSlice& slice)
    {
        return Feed(slice.first_slice_segment_in_pic_flag ? kAuFirstSlice : kAuFurtherSlice);
    }
    bool FeedNonVcl(std::uint8_t nal_unit_type)
    {
        const bool trailing = nal_unit_type == kNalEos || nal_unit_type == kNalEob || nal_unit_type == kNalSuffixSei;
        return Feed(trailing ? kAuTrailingNonVcl : kAuOtherNonVcl);
    }
    std::uint8_t GetState() const { return state_; }

private:
    std::uint8_t state_ = 0;
};

// Detected (state 5) once the parameter sets came a second time with the
// VPS unchanged and a whole access unit followed them, or the data ended
// after such parameter sets and a unit behind them (state 4).
class DetectorStateMachine : public NALConsumer {
public:
    DetectorStateMachine(HEVCVpsEntries& vps, HEVCSpsEntries& sps, HEVCPpsEntries& pps, HEVCSeiEntries& sei)
        : vps_(vps), sps_(sps), pps_(pps), sei_(sei)
    {
    }

    void OnSEI(const HEVCHdrSEI& sei, const std::uint8_t* data, std::uint64_t length) override;
    void OnSlice(const HEVCHdrSlice& slice, const std::uint8_t* data, std::uint64_t length) override;
    void OnPPS(const HEVCHdrPPS& pps, const std::uint8_t* data, std::uint64_t length) override;
    void OnSPS(const HEVCHdrSPS& sps, const std::uint8_t* data, std::uint64_t length) override;
    void OnVPS(const HEVCHdrVPS& vps, const std::uint8_t* data, std::uint64_t length) override;
    void OnOther(const HEVCHdrNU& nal, const std::uint8_t* data, std::uint64_t length) override;
    void OnInvalid(const std::uint8_t* position) override;
    void OnEndOfData() override;
    bool IsDetected() const override { return state_ == kDetectorDetected; }

    std::uint8_t GetState() const { return state_; }
    // The last VPS that the machine met in state 0 or that was new or
    // changed, or the last invalid unit; null when there was none.
    const std::uint8_t* GetNalPosition() const { return nal_position_; }

private:
    void Apply(DetectorEvent event) { state_ = kDetectorTransitions[state_][event]; }
    // A non-VCL unit in state 4 goes to the collector: event 7 when it
    // completes the access unit, else `otherwise` (when given).
    void FeedNonVcl(std::uint8_t nal_unit_type, bool apply_otherwise, DetectorEvent otherwise);
    // The shared steps of the three parameter-set units. True when the unit
    // was new or changed.
    template <typename Entries, typename H>
    bool OnParameterSet(Entries& entries, typename Entries::key_type id, const H& header, const std::uint8_t* data,
                        std::uint64_t length, DetectorEvent same, DetectorEvent changed);

    HEVCVpsEntries& vps_;
    HEVCSpsEntries& sps_;
    HEVCPpsEntries& pps_;
    HEVCSeiEntries& sei_;
    HEVCAUCollector collector_;
    std::uint8_t state_ = 0;
    const std::uint8_t* nal_position_ = nullptr;
};

}  // namespace SPL_HEVC
