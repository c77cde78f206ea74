#pragma once

#include <cstdint>

#include "spl/hevc/hevc_nal.h"
#include "spl/hevc/hevc_pps.h"
#include "spl/hevc/hevc_sps.h"

namespace SPL_HEVC {

// Slice segment header of NAL unit types 0 to 22, read up to
// slice_pic_order_cnt_lsb, against the parameter sets it names.
template <class Reader = SPL::BitstreamReader>
class THEVCHdrSlice : public THEVCHdrNU<Reader> {
public:
    // Longest slice_segment_address a picture can need.
    static constexpr unsigned kMaxAddressBits = 32;

    void Reset() override;

    virtual bool ParseBytes(const std::uint8_t* data, std::uint64_t length,
                            const THEVCSpsStore<Reader>& sps, const THEVCPpsStore<Reader>& pps);
    virtual bool Parse(Reader& reader, const THEVCSpsStore<Reader>& sps,
                       const THEVCPpsStore<Reader>& pps);
    // The NAL unit header of a VCL unit below type 23 and
    // first_slice_segment_in_pic_flag only.
    virtual bool ParseFirstFlag(Reader& reader);

    using THEVCHdrNU<Reader>::ParseBytes;
    using THEVCHdrNU<Reader>::Parse;

    std::uint8_t first_slice_segment_in_pic_flag = 0;
    std::uint8_t no_output_of_prior_pics_flag = 0;
    std::uint32_t slice_pic_parameter_set_id = 0;
    std::uint8_t dependent_slice_segment_flag = 0;
    std::uint32_t slice_segment_address = 0;
    std::uint8_t slice_type = 0;
    std::uint8_t pic_output_flag = 0;
    std::uint8_t colour_plane_id = 0;
    std::uint32_t slice_pic_order_cnt_lsb = 0;
    // slice_type as read, before narrowing; 2 (I slice) after Reset.
    std::uint32_t slice_type_value = 2;
};

// Bits of slice_segment_address for a picture of picSizeInCtbs CTBs,
// Ceil(Log2(picSizeInCtbs)).
unsigned SliceAddressBits(std::uint64_t picSizeInCtbs);

extern template class THEVCHdrSlice<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
