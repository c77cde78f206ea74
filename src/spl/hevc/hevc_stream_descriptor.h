#pragma once

#include <cstdint>

#include "spl/framework/base_stream_detector.h"
#include "spl/hevc/hevc_detector_state.h"

namespace SPL_HEVC {

// Detects an HEVC elementary stream in Annex B byte-stream form. The stream
// must repeat its parameter sets, the VPS unchanged, and a whole access unit
// must follow the repetition (or the data end after a unit behind it): a
// stream that carries its parameter sets only once is not detected. The
// stores keep every parameter set and SEI unit met up to the detection
// point, each with a copy of its bytes.
class HEVCStreamDescriptor : public SPL::BaseStreamDetector {
public:
    HEVCStreamDescriptor() = default;
    ~HEVCStreamDescriptor() override { HEVCStreamDescriptor::Reset(); }

    // Forgets the detection and empties the stores.
    void Reset() override;
    // Each run starts from empty stores. mode 0: a last unit that no start
    // code ends is not looked at; otherwise it is. Never throws.
    bool Detect(const std::uint8_t* buffer, std::uint64_t length, int mode);

    // Where a later run would start again: the last VPS that began a search
    // or the last invalid unit, else 100 bytes before the buffer's end.
    const std::uint8_t* GetEndPointer() const { return end_; }

    HEVCVpsEntries vps_store;
    HEVCSpsEntries sps_store;
    HEVCPpsEntries pps_store;
    HEVCSeiEntries sei_list;

private:
    const std::uint8_t* end_ = nullptr;
};

}  // namespace SPL_HEVC
