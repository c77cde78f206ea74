#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/vvc/vvc_nal_parser.h"

namespace SPL_VVC {

// Watches units for the end of an access unit: a second slice, or a leading
// unit after slices. End of sequence, end of bitstream and suffix SEI close
// the current access unit instead.
class VVCAUCollector {
public:
    virtual ~VVCAUCollector() = default;
    void OnSlice(const VVCHdrNU& header);
    void OnNAL(const VVCHdrNU& header);
    bool IsComplete() const { return state_ >= 2; }
    std::uint32_t GetState() const { return state_; }

private:
    std::uint32_t state_ = 0;
};

// The detection states: 0 waits for parameter sets, 1 has a VPS, 2 an SPS,
// 3 a PPS after the SPS, 4 has seen a unit behind a complete set, 5 is
// detected. Stores every parameter set and SEI unit in the descriptor's
// records.
class DetectorStateMachine : public NALConsumer {
public:
    DetectorStateMachine(VPSRecordMap& vps, SPSRecordMap& sps, PPSRecordMap& pps, SEIRecordList& sei)
        : vps_(vps), sps_(sps), pps_(pps), sei_(sei)
    {
    }

    void OnSEI(const VVCHdrSEI& sei, const std::uint8_t* data, std::uint32_t length) override;
    void OnSlice(const VVCHdrSlice& slice, const std::uint8_t* data, std::uint32_t length) override;
    void OnPPS(const VVCHdrPPS& pps, const std::uint8_t* data, std::uint32_t length) override;
    void OnSPS(const VVCHdrSPS& sps, const std::uint8_t* data, std::uint32_t length) override;
    void OnVPS(const VVCHdrVPS& vps, const std::uint8_t* data, std::uint32_t length) override;
    void OnOtherNAL(const VVCHdrNU& nal, const std::uint8_t* data, std::uint32_t length) override;
    void OnInvalidNAL(const std::uint8_t* data, std::uint32_t length) override;
    void OnEnd() override;
    bool IsFinished() override { return state_ == 5; }

    std::uint32_t GetState() const { return state_; }

private:
    // A parameter set's handler once stored: changed column, else the kept
    // column, or the access-unit end in state 4 when the collector says so.
    void AfterStore(const VVCHdrNU& header, bool changed, unsigned changedColumn, unsigned keptColumn);
    // A unit that is not a parameter set or slice: the collector in state 4.
    void AfterOther(const VVCHdrNU& header);

    VPSRecordMap& vps_;
    SPSRecordMap& sps_;
    PPSRecordMap& pps_;
    SEIRecordList& sei_;
    VVCAUCollector collector_;
    std::uint32_t state_ = 0;
};

// Detects a VVC elementary stream in Annex B byte-stream form and keeps the
// parameter sets and SEI units it met, each with a copy of its bytes. On
// detection the configuration is the VPS units, then the SPS units, then
// the PPS units, each group by ascending id, start codes included.
class VVCStreamDescriptor : public SPL::BaseStreamDetector {
public:
    VVCStreamDescriptor() = default;
    ~VVCStreamDescriptor() override { VVCStreamDescriptor::Reset(); }

    // Empties the records; the detection and configuration stay until the
    // next Detect.
    void Reset() override;
    // mode true: the last unit of the buffer is looked at too. Never throws.
    bool Detect(const std::uint8_t* buffer, std::uint32_t length, bool mode);

    VPSRecordMap vps_records;
    SPSRecordMap sps_records;
    PPSRecordMap pps_records;
    SEIRecordList sei_records;
};

}  // namespace SPL_VVC
