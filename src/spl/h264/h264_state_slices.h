#pragma once

#include <cstdint>

#include "spl/h264/h264_slice.h"
#include "spl/h264/h264_sps.h"

namespace SPL_H264 {

// Per-stream slice state: decides for each slice whether it starts a new
// picture and a new frame (first-slice rules, field pairing) and computes
// the picture order count.
class H264StateSlices {
public:
    H264StateSlices() { kept_slice.Reset(); }
    virtual ~H264StateSlices() = default;

    // Processes one slice with the SPS it refers to; does nothing at all
    // when the SPS is not valid.
    void AddSlice(const H264HdrSlice& slice, const H264HdrSeqParSet& sps);
    // Forgets the kept slice so that the next slice starts a new picture.
    void ResetSlice() { kept_slice.Reset(); }

    bool IsNewPicture() const { return new_picture != 0; }
    bool IsNewFrame() const { return new_frame != 0; }
    std::uint32_t GetPOC() const { return poc; }

    std::uint32_t last_picture_frame_num = 0xFFFFFFFFu;
    H264HdrSlice kept_slice;
    std::uint32_t poc = 0;
    std::uint8_t new_frame = 1;
    std::uint8_t new_picture = 1;
    std::uint8_t top_field_seen = 0;
    std::uint8_t bottom_field_seen = 0;
    // POC type 0
    std::int32_t pic_order_cnt_msb = 0;
    std::uint32_t prev_pic_order_cnt_lsb = 0;
    std::int32_t prev_pic_order_cnt_msb = 0;
    std::uint32_t prev_frame_num = 0;
    std::int32_t bottom_field_order_cnt = 0;
    std::int32_t top_field_order_cnt = 0;
    std::int32_t pic_order_cnt = 0;
    // POC types 1 and 2
    std::uint32_t abs_frame_num = 0;
    std::uint32_t frame_num_offset = 0;
    std::int32_t expected_delta_per_poc_cycle = 0;
    std::uint32_t poc_cycle_cnt = 0;
    std::uint32_t frame_num_in_poc_cycle = 0;
    std::int32_t expected_poc = 0;
    std::uint32_t prev_frame_num_offset = 0;

private:
    void PocType0(const H264HdrSlice& slice, const H264HdrSeqParSet& sps);
    void PocType1(const H264HdrSlice& slice, const H264HdrSeqParSet& sps);
    void PocType2(const H264HdrSlice& slice, const H264HdrSeqParSet& sps);
    bool SamePicture(const H264HdrSlice& slice, const H264HdrSeqParSet& sps) const;
};

}  // namespace SPL_H264
