/*
 * Derives the picture order count of each slice and decides whether the slice opens a new picture
 * or a new frame. AddSlice is the driver: it runs the method for the SPS's order count type,
 * compares the slice with the one kept from the previous call, and then keeps the new slice. The
 * prev_ members carry frame number and order count history from call to call, so slices must
 * arrive in decoding order.
 */
#include "spl/h264/h264_state_slices.h"

#include <algorithm>

namespace SPL_H264 {

namespace {

// Picture order counts wrap in 32 bits on hostile streams instead of
// overflowing.
std::int32_t Add(std::int32_t a, std::int32_t b)
{
    // Unsigned arithmetic is modulo 2^32, so 2147483647 + 1 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t Sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t Mul(std::uint32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(a * static_cast<std::uint32_t>(b));
}

std::uint64_t MaxFrameNum(const H264HdrSeqParSet& sps)
{
    // Computed in 64 bits with the shift capped at 32, so a large field value cannot shift past
    // the type's width.
    return std::uint64_t(1) << std::min<std::uint32_t>(sps.log2_max_frame_num_minus4 + 4, 32);
}

}  // namespace

// Type 0 codes only the low bits of the count; the high part is rebuilt by comparing them with
// those of the last reference picture.
void H264StateSlices::PocType0(const H264HdrSlice& slice, const H264HdrSeqParSet& sps)
{
    const std::int64_t maxLsb = std::int64_t(1)
                                << std::min<std::uint32_t>(sps.log2_max_pic_order_cnt_lsb_minus4 + 4, 32);
    // An IDR slice starts counting afresh, so the history must be cleared before the comparison
    // below.
    if (slice.IsIdr()) {
        prev_pic_order_cnt_lsb = 0;
        prev_pic_order_cnt_msb = 0;
    }
    const std::int64_t lsb = slice.pic_order_cnt_lsb;
    const std::int64_t prevLsb = prev_pic_order_cnt_lsb;
    // A jump of half the range or more is taken as a wrap. With maxLsb 16 and previous low bits
    // 14, a value of 2 raises the high part by 16 and the count is 18. From there a value of 14
    // lies 12 above 2, so the high part drops back to 0 and the count is 14.
    if (lsb < prevLsb && prevLsb - lsb >= maxLsb / 2)
        pic_order_cnt_msb = static_cast<std::int32_t>(prev_pic_order_cnt_msb + maxLsb);
    else if (lsb > prevLsb && lsb - prevLsb > maxLsb / 2)
        pic_order_cnt_msb = static_cast<std::int32_t>(prev_pic_order_cnt_msb - maxLsb);
    else
        pic_order_cnt_msb = prev_pic_order_cnt_msb;

    const std::int32_t count = Add(pic_order_cnt_msb, static_cast<std::int32_t>(slice.pic_order_cnt_lsb));
    if (!slice.field_pic_flag) {
        top_field_order_cnt = count;
        bottom_field_order_cnt = Add(top_field_order_cnt, slice.delta_pic_order_cnt_bottom);
        pic_order_cnt = std::min(top_field_order_cnt, bottom_field_order_cnt);
    } else if (!slice.bottom_field_flag) {
        top_field_order_cnt = count;
        pic_order_cnt = top_field_order_cnt;
    } else {
        // A field updates only its own count; the other one keeps the value of the earlier field.
        bottom_field_order_cnt = count;
        pic_order_cnt = bottom_field_order_cnt;
    }
    prev_frame_num = slice.frame_num;
    // Only reference pictures become the base for the next slice, so losing or dropping a
    // non-reference picture does not disturb later counts.
    if (slice.nal_ref_idc != 0) {
        prev_pic_order_cnt_lsb = slice.pic_order_cnt_lsb;
        prev_pic_order_cnt_msb = pic_order_cnt_msb;
    }
}

// Type 1 predicts the count from the frame number and a repeating cycle of offsets in the SPS; the
// slice codes only corrections to it.
void H264StateSlices::PocType1(const H264HdrSlice& slice, const H264HdrSeqParSet& sps)
{
    const std::uint32_t cycle =
        std::min<std::uint32_t>(sps.num_ref_frames_in_pic_order_cnt_cycle,
                                H264HdrSeqParSet::kMaxRefFramesInPocCycle);
    // Each time frame_num falls below the previous one it has wrapped, and MaxFrameNum is added to
    // the offset. With MaxFrameNum 16, going from 15 to 0 makes the offset 16 and the absolute
    // number 16.
    if (slice.IsIdr())
        frame_num_offset = 0;
    else
        frame_num_offset = prev_frame_num_offset +
                           static_cast<std::uint32_t>(slice.frame_num < prev_frame_num ? MaxFrameNum(sps) : 0);
    abs_frame_num = cycle != 0 ? frame_num_offset + slice.frame_num : 0;
    if (slice.nal_ref_idc == 0 && abs_frame_num > 0)
        --abs_frame_num;

    expected_delta_per_poc_cycle = 0;
    for (std::uint32_t i = 0; i < cycle; ++i)
        expected_delta_per_poc_cycle = Add(expected_delta_per_poc_cycle, sps.offset_for_ref_frame[i]);
    // A cycle of 0 forces abs_frame_num to 0 above, so the divisions here never see a zero
    // divisor.
    if (abs_frame_num > 0) {
        // With offsets 2 and 4 the cycle sum is 6. Absolute number 5 gives two full cycles and
        // position 0, so the expected count is 2 * 6 + 2 = 14.
        poc_cycle_cnt = (abs_frame_num - 1) / cycle;
        frame_num_in_poc_cycle = (abs_frame_num - 1) % cycle;
        expected_poc = Mul(poc_cycle_cnt, expected_delta_per_poc_cycle);
        for (std::uint32_t i = 0; i <= frame_num_in_poc_cycle; ++i)
            expected_poc = Add(expected_poc, sps.offset_for_ref_frame[i]);
    } else {
        expected_poc = 0;
    }
    if (slice.nal_ref_idc == 0)
        expected_poc = Add(expected_poc, sps.offset_for_non_ref_pic);

    if (!slice.field_pic_flag) {
        top_field_order_cnt = Add(expected_poc, slice.delta_pic_order_cnt_0);
        bottom_field_order_cnt = Add(Add(top_field_order_cnt, sps.offset_for_top_to_bottom_field),
                                     slice.delta_pic_order_cnt_1);
        pic_order_cnt = std::min(top_field_order_cnt, bottom_field_order_cnt);
    } else if (slice.bottom_field_flag) {
        // A field slice codes only the first delta, so the bottom field uses delta_pic_order_cnt_0
        // too.
        bottom_field_order_cnt =
            Add(Add(expected_poc, sps.offset_for_top_to_bottom_field), slice.delta_pic_order_cnt_0);
        pic_order_cnt = bottom_field_order_cnt;
    } else {
        top_field_order_cnt = Add(expected_poc, slice.delta_pic_order_cnt_0);
        pic_order_cnt = top_field_order_cnt;
    }
    prev_frame_num = slice.frame_num;
    prev_frame_num_offset = frame_num_offset;
}

// Type 2 codes nothing for the count: output order follows decoding order, taken from the frame
// number.
void H264StateSlices::PocType2(const H264HdrSlice& slice, const H264HdrSeqParSet& sps)
{
    if (slice.IsIdr()) {
        frame_num_offset = 0;
        top_field_order_cnt = bottom_field_order_cnt = pic_order_cnt = 0;
    } else {
        frame_num_offset = prev_frame_num_offset +
                           static_cast<std::uint32_t>(slice.frame_num < prev_frame_num ? MaxFrameNum(sps) : 0);
        abs_frame_num = frame_num_offset + slice.frame_num;
        // Reference pictures get even counts and non-reference ones the odd count just below:
        // absolute number 3 gives 6 or 5.
        const std::int32_t temp =
            Sub(static_cast<std::int32_t>(2 * abs_frame_num), slice.nal_ref_idc == 0 ? 1 : 0);
        if (!slice.field_pic_flag) {
            top_field_order_cnt = bottom_field_order_cnt = temp;
        } else if (slice.bottom_field_flag) {
            bottom_field_order_cnt = temp;
        } else {
            top_field_order_cnt = temp;
        }
        pic_order_cnt = temp;
    }
    if (slice.nal_ref_idc != 0)
        prev_frame_num = slice.frame_num;
    prev_frame_num_offset = frame_num_offset;
}

// Tells whether the slice continues the picture of the kept slice, by looking for a header
// difference that marks a boundary. An invalid kept slice, as before the first one, counts as a
// new picture.
bool H264StateSlices::SamePicture(const H264HdrSlice& slice, const H264HdrSeqParSet& sps) const
{
    const H264HdrSlice& kept = kept_slice;
    if (!kept.IsValid() || !slice.IsValid() || !sps.IsValid() || slice.follows_sei_or_aud)
        return false;
    // Consecutive IDR pictures can both have frame_num 0; idr_pic_id separates them.
    if (slice.IsIdr() && (!kept.IsIdr() || kept.idr_pic_id != slice.idr_pic_id))
        return false;
    if (kept.pic_parameter_set_id != slice.pic_parameter_set_id || kept.frame_num != slice.frame_num ||
        kept.field_pic_flag != slice.field_pic_flag)
        return false;
    if (slice.field_pic_flag && kept.bottom_field_flag != slice.bottom_field_flag)
        return false;
    // Two nonzero values may differ within a picture, so 3 and 2 pass, while 1 and 0 mark a
    // boundary.
    if (kept.nal_ref_idc != slice.nal_ref_idc && (kept.nal_ref_idc == 0 || slice.nal_ref_idc == 0))
        return false;
    if (sps.pic_order_cnt_type == 0) {
        if (kept.delta_pic_order_cnt_bottom != slice.delta_pic_order_cnt_bottom)
            return false;
        if (!slice.field_pic_flag && kept.pic_order_cnt_lsb != slice.pic_order_cnt_lsb)
            return false;
    } else if (sps.pic_order_cnt_type == 1) {
        if (kept.delta_pic_order_cnt_0 != slice.delta_pic_order_cnt_0 ||
            kept.delta_pic_order_cnt_1 != slice.delta_pic_order_cnt_1)
            return false;
    }
    return true;
}

void H264StateSlices::AddSlice(const H264HdrSlice& slice, const H264HdrSeqParSet& sps)
{
    // Returns before touching any state, so the result flags still describe the previous slice.
    if (!sps.IsValid())
        return;
    // Must run before the comparison below, since poc is taken from the pic_order_cnt computed
    // here.
    switch (sps.pic_order_cnt_type) {
    case 0:
        PocType0(slice, sps);
        break;
    case 1:
        PocType1(slice, sps);
        break;
    case 2:
        PocType2(slice, sps);
        break;
    default:
        break;
    }

    new_frame = 0;
    new_picture = 0;
    if (!SamePicture(slice, sps)) {
        // poc changes only when a picture starts. The cast keeps the bits, so a count of -2 is
        // stored as 4294967294.
        poc = static_cast<std::uint32_t>(pic_order_cnt);
        new_picture = 1;
        if (!slice.field_pic_flag) {
            new_frame = 1;
        } else {
            // The second field of a frame is a new picture but not a new frame. A top field with
            // frame_num 5 opens a frame, a bottom field with 5 joins it, and a further field with
            // 5 opens another because both parities have been seen. An IDR first field followed by
            // a non-IDR field still forms one frame; the reverse order does not.
            const bool idrAfterNonIdr = slice.IsIdr() && kept_slice.IsValid() && !kept_slice.IsIdr();
            if (slice.frame_num != last_picture_frame_num || idrAfterNonIdr ||
                (top_field_seen && bottom_field_seen)) {
                new_frame = 1;
                top_field_seen = 0;
                bottom_field_seen = 0;
            }
            if (slice.bottom_field_flag)
                bottom_field_seen = 1;
            else
                top_field_seen = 1;
        }
        last_picture_frame_num = slice.frame_num;
    }
    // Replaced on every call that gets here, so the next slice is compared with its direct
    // predecessor, not with the first slice of the picture.
    kept_slice = slice;
}

}  // namespace SPL_H264
