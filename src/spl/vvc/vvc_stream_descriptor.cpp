/*
 * Decides whether a buffer holds a VVC stream by running two table-driven machines over its units.
 * The detector's handlers store parameter sets and SEI units in the descriptor's records and move
 * the detection state; in state 4 they also feed the collector, which looks for the end of an
 * access unit. The detector holds references to the records, so these must outlive it. Detect
 * builds the configuration from the records once the final state is 5.
 */
#include "spl/vvc/vvc_stream_descriptor.h"

#include <vector>

#include "spl/h264/h264_parser.h"

namespace SPL_VVC {

namespace {

// Each value is a column index into kDetection, so enum and table must change together. Row 0
// sends a kept SPS straight to state 2, which makes the VPS optional, while a PPS met before an
// SPS leaves the state as it was.
enum Column : unsigned {
    kVpsKept = 0,
    kSpsKept = 1,
    kPpsKept = 2,
    kVpsChanged = 3,
    kSpsChanged = 4,
    kPpsChanged = 5,
    kNalUnit = 6,
    kAuComplete = 7,
    kInvalidNal = 8,
    kEnd = 9,
};

// clang-format off
constexpr std::uint32_t kDetection[6][10] = {
    {1, 2, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 1, 1, 2, 1, 1, 1, 0, 0},
    {2, 2, 3, 1, 2, 3, 2, 2, 0, 0},
    {3, 3, 3, 1, 2, 3, 4, 3, 0, 0},
    {4, 4, 4, 1, 2, 3, 4, 5, 0, 5},
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
};

// Columns: slice, closing unit, leading unit.
constexpr std::uint32_t kCollector[4][3] = {
    {1, 0, 0},
    {2, 1, 3},
    {2, 1, 3},
    {1, 0, 0},
};
// clang-format on

}  // namespace

void VVCAUCollector::OnSlice(const VVCHdrNU& header)
{
    if (header.IsValid())
        state_ = kCollector[state_][0];
}

void VVCAUCollector::OnNAL(const VVCHdrNU& header)
{
    if (!header.IsValid())
        return;
    const std::uint8_t t = header.nal_unit_type;
    // Closing units leave collector state 1 as it is, so the access unit stays open for them;
    // another type moves 1 to 3, which counts as complete.
    const bool closing = t == kNalEos || t == kNalEob || t == kNalSuffixSei;
    state_ = kCollector[state_][closing ? 1 : 2];
}

void DetectorStateMachine::AfterStore(const VVCHdrNU& header, bool changed, unsigned changedColumn,
                                      unsigned keptColumn)
{
    // From state 4 a changed VPS, SPS or PPS falls back to state 1, 2 or 3, and the collector is
    // not shown the unit.
    if (changed) {
        state_ = kDetection[state_][changedColumn];
        return;
    }
    if (state_ == 4) {
        collector_.OnNAL(header);
        if (collector_.IsComplete()) {
            state_ = kDetection[state_][kAuComplete];
            return;
        }
    }
    state_ = kDetection[state_][keptColumn];
}

void DetectorStateMachine::OnVPS(const VVCHdrVPS& vps, const std::uint8_t* data, std::uint32_t length)
{
    state_ = kDetection[state_][kNalUnit];
    const bool changed = StoreVPS(vps_, vps.vps_video_parameter_set_id, vps, data, length);
    AfterStore(vps, changed, kVpsChanged, kVpsKept);
}

void DetectorStateMachine::OnSPS(const VVCHdrSPS& sps, const std::uint8_t* data, std::uint32_t length)
{
    state_ = kDetection[state_][kNalUnit];
    const bool changed = StoreSPS(sps_, sps.sps_seq_parameter_set_id, sps, data, length);
    AfterStore(sps, changed, kSpsChanged, kSpsKept);
}

void DetectorStateMachine::OnPPS(const VVCHdrPPS& pps, const std::uint8_t* data, std::uint32_t length)
{
    state_ = kDetection[state_][kNalUnit];
    const bool changed = StorePPS(pps_, pps.pps_pic_parameter_set_id, pps, data, length);
    AfterStore(pps, changed, kPpsChanged, kPpsKept);
}

void DetectorStateMachine::OnSlice(const VVCHdrSlice& slice, const std::uint8_t*, std::uint32_t)
{
    // This step must precede the test for state 4: a slice right behind the PPS moves 3 to 4 and
    // is then counted by the collector. A second slice takes the collector from 1 to 2 and the
    // detection from 4 to 5.
    state_ = kDetection[state_][kNalUnit];
    unsigned column = kNalUnit;
    if (state_ == 4) {
        collector_.OnSlice(slice);
        if (collector_.IsComplete())
            column = kAuComplete;
    }
    state_ = kDetection[state_][column];
}

void DetectorStateMachine::AfterOther(const VVCHdrNU& header)
{
    // There is no first step here as there is for slices, so a unit met in state 3 leads to 4
    // without reaching the collector.
    unsigned column = kNalUnit;
    if (state_ == 4) {
        collector_.OnNAL(header);
        if (collector_.IsComplete())
            column = kAuComplete;
    }
    state_ = kDetection[state_][column];
}

void DetectorStateMachine::OnSEI(const VVCHdrSEI& sei, const std::uint8_t* data, std::uint32_t length)
{
    AfterOther(sei);
    sei_.emplace_back(sei, data, length);
}

void DetectorStateMachine::OnOtherNAL(const VVCHdrNU& nal, const std::uint8_t*, std::uint32_t)
{
    AfterOther(nal);
}

void DetectorStateMachine::OnInvalidNAL(const std::uint8_t*, std::uint32_t)
{
    // Leads back to 0 from every state but 5, which no column leaves.
    state_ = kDetection[state_][kInvalidNal];
}

void DetectorStateMachine::OnEnd()
{
    // Input that ends in state 4 is accepted without a completed access unit; states 0 to 3 end in
    // 0.
    state_ = kDetection[state_][kEnd];
}

void VVCStreamDescriptor::Reset()
{
    vps_records.clear();
    sps_records.clear();
    pps_records.clear();
    sei_records.clear();
}

bool VVCStreamDescriptor::Detect(const std::uint8_t* buffer, std::uint32_t length, bool mode)
{
    const bool detected = RunGuarded([&] {
        Reset();
        DetectorStateMachine machine(vps_records, sps_records, pps_records, sei_records);
        SPL_H264::H264Parser scanner;
        VVCParserNAL parser(&machine, &scanner);
        NUCreator creator;
        parser.Parse(buffer, length, &creator, mode);
        if (machine.GetState() != 5)
            return false;
        // A stream detected without a VPS gets a configuration that begins with its SPS units.
        std::vector<std::uint8_t> config;
        for (const auto& [id, r] : vps_records)
            config.insert(config.end(), r.bytes.begin(), r.bytes.end());
        for (const auto& [id, r] : sps_records)
            config.insert(config.end(), r.bytes.begin(), r.bytes.end());
        for (const auto& [id, r] : pps_records)
            config.insert(config.end(), r.bytes.begin(), r.bytes.end());
        SetConfig(config.data(), static_cast<std::int32_t>(config.size()));
        return true;
    });
    SetDetected(detected);
    return detected;
}

}  // namespace SPL_VVC
