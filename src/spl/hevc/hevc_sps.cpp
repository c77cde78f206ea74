/*
 * Parses a sequence parameter set in bitstream order: ParseBody reads the main syntax and hands
 * the optional VUI to ParseVui. Values that later parsing needs are kept in members, while scaling
 * lists and reference picture sets are decoded only as far as needed to find where they end. Each
 * field's position depends on the ones before it, so no read can be dropped or moved. Overruns are
 * reported through NeedMore and bad values through Invalid, which is why the reader's error state
 * is tested before a value is judged.
 */
#include "spl/hevc/hevc_sps.h"

#include <vector>

namespace SPL_HEVC {

namespace {

// scaling_list_data(), read and dropped.
template <class Reader>
void SkipScalingListData(Reader& reader)
{
    for (unsigned sizeId = 0; sizeId < 4; ++sizeId) {
        // For sizeId 3 the step is 3, so only matrices 0 and 3 are coded: 6 + 6 + 6 + 2 = 20 lists
        // in total.
        for (unsigned matrixId = 0; matrixId < 6; matrixId += sizeId == 3 ? 3 : 1) {
            // A 0 flag means the list is taken from another one, so a single delta stands in place
            // of the coefficients.
            if (reader.ReadBit() == 0) {  // scaling_list_pred_mode_flag
                reader.ReadUE();          // scaling_list_pred_matrix_id_delta
                continue;
            }
            const unsigned coefNum = sizeId == 0 ? 16 : 64;
            // Only the 16x16 and 32x32 sizes carry a separate DC value, ahead of their 64
            // coefficients.
            if (sizeId > 1)
                reader.ReadSE();  // scaling_list_dc_coef_minus8
            // The error test ends the loop on an overrun; the function returns nothing, so the
            // caller has to check HasError afterwards.
            for (unsigned i = 0; i < coefNum && !reader.HasError(); ++i)
                reader.ReadSE();  // scaling_list_delta_coef
        }
    }
}

// Delta picture order counts of one short-term reference picture set.
struct RpsDeltas {
    // Capacity of each list; counts are checked against it before an explicit set is stored.
    static constexpr unsigned kMaxPics = 64;

    unsigned numNegative = 0;
    unsigned numPositive = 0;
    // s0 holds negative deltas and s1 positive ones, each ordered from the nearest picture
    // outwards. 64 bits leave room for sums of many 32-bit codes, also along a chain of predicted
    // sets.
    std::int64_t s0[kMaxPics] = {};
    std::int64_t s1[kMaxPics] = {};
};

// Lets the free function below tell truncated input from bad values, since it cannot set the
// status of the SPS object; ParseBody translates the result.
enum class RpsResult { Ok, NeedMoreData, Invalid };

// st_ref_pic_set(idx) of an SPS; sets[0..idx-1] are the sets read before.
template <class Reader>
RpsResult ParseShortTermRefPicSet(Reader& reader, unsigned idx, std::vector<RpsDeltas>& sets)
{
    RpsDeltas& out = sets[idx];
    // Set 0 has no predecessor, so its prediction flag is not in the stream; the short circuit
    // keeps that bit from being consumed.
    const bool predicted = idx != 0 && reader.ReadBit() != 0;
    if (!predicted) {
        const std::uint32_t numNegative = reader.ReadUE();
        const std::uint32_t numPositive = reader.ReadUE();
        if (reader.HasError())
            return RpsResult::NeedMoreData;
        // Must come before the loops, which index the fixed arrays with these counts.
        if (numNegative > RpsDeltas::kMaxPics || numPositive > RpsDeltas::kMaxPics)
            return RpsResult::Invalid;
        out.numNegative = numNegative;
        out.numPositive = numPositive;
        std::int64_t poc = 0;
        for (unsigned i = 0; i < numNegative; ++i) {
            // Each code is the distance to the previous entry less one, so codes 0 and 1 give
            // deltas -1 and -3.
            poc -= std::int64_t(reader.ReadUE()) + 1;  // delta_poc_s0_minus1
            out.s0[i] = poc;
            reader.SkipBits(1);  // used_by_curr_pic_s0_flag
        }
        poc = 0;
        for (unsigned i = 0; i < numPositive; ++i) {
            poc += std::int64_t(reader.ReadUE()) + 1;  // delta_poc_s1_minus1
            out.s1[i] = poc;
            reader.SkipBits(1);  // used_by_curr_pic_s1_flag
        }
        return reader.HasError() ? RpsResult::NeedMoreData : RpsResult::Ok;
    }

    // Predicted from the set before it (delta_idx_minus1 exists only in
    // slice headers).
    const RpsDeltas& ref = sets[idx - 1];
    const unsigned numDelta = ref.numNegative + ref.numPositive;
    // At most 63 reference deltas means at most 64 flags below, and at most 64 entries in the new
    // set, counting the one for the reference itself.
    if (numDelta > 63 || ref.numNegative > 64)
        return RpsResult::Invalid;
    const std::uint32_t sign = reader.ReadBit();
    // The magnitude is coded less one, so deltaRps is never 0.
    const std::int64_t absDelta = std::int64_t(reader.ReadUE()) + 1;
    const std::int64_t deltaRps = sign ? -absDelta : absDelta;
    bool useDelta[RpsDeltas::kMaxPics + 1] = {};
    // One pass more than there are deltas: the flags cover the negative entries first, then the
    // positive ones, and index numDelta stands for the reference set's own picture.
    for (unsigned j = 0; j <= numDelta; ++j) {
        const bool used = reader.ReadBit() != 0;
        // The second bit exists only when the first is 0; the short circuit both infers 1 and
        // leaves the stream position right.
        useDelta[j] = used || reader.ReadBit() != 0;
    }
    if (reader.HasError())
        return RpsResult::NeedMoreData;

    // Derivation of the new set's delta POCs from the referenced set's.
    unsigned n = 0;
    // Walking the positives from the far end, then deltaRps, then the negatives keeps s0 ordered
    // nearest first. With s0 = {-1, -3}, s1 = {2}, deltaRps = -3 and every flag set, the new s0 is
    // {-1, -3, -4, -6} and s1 is empty. A sum of 0 would be the current picture and goes into
    // neither list.
    for (unsigned jj = ref.numPositive; jj-- > 0;) {
        const std::int64_t d = ref.s1[jj] + deltaRps;
        if (d < 0 && useDelta[ref.numNegative + jj] && n < RpsDeltas::kMaxPics)
            out.s0[n++] = d;
    }
    if (deltaRps < 0 && useDelta[numDelta] && n < RpsDeltas::kMaxPics)
        out.s0[n++] = deltaRps;
    for (unsigned j = 0; j < ref.numNegative; ++j) {
        const std::int64_t d = ref.s0[j] + deltaRps;
        if (d < 0 && useDelta[j] && n < RpsDeltas::kMaxPics)
            out.s0[n++] = d;
    }
    out.numNegative = n;
    n = 0;
    // Mirror image for the positive side: the same reference with deltaRps = 2 gives s1 = {1, 2,
    // 4} and s0 = {-1}.
    for (unsigned jj = ref.numNegative; jj-- > 0;) {
        const std::int64_t d = ref.s0[jj] + deltaRps;
        if (d > 0 && useDelta[jj] && n < RpsDeltas::kMaxPics)
            out.s1[n++] = d;
    }
    if (deltaRps > 0 && useDelta[numDelta] && n < RpsDeltas::kMaxPics)
        out.s1[n++] = deltaRps;
    for (unsigned j = 0; j < ref.numPositive; ++j) {
        const std::int64_t d = ref.s1[j] + deltaRps;
        if (d > 0 && useDelta[ref.numNegative + j] && n < RpsDeltas::kMaxPics)
            out.s1[n++] = d;
    }
    out.numPositive = n;
    return RpsResult::Ok;
}

}  // namespace

// Rounds both dimensions up to whole CTBs: 1920x1080 with 64x64 CTBs is 30 x 17 = 510. The range
// check also keeps the shift defined, and the 64-bit operands keep the rounding from wrapping at
// large widths.
template <class Reader>
std::uint64_t THEVCHdrSPS<Reader>::PicSizeInCtbsY() const
{
    const std::uint32_t log2 = CtbLog2SizeY();
    if (log2 < kMinCtbLog2 || log2 > kMaxCtbLog2)
        return 0;
    const std::uint64_t ctb = std::uint64_t(1) << log2;
    const std::uint64_t w = (std::uint64_t(pic_width_in_luma_samples) + ctb - 1) / ctb;
    const std::uint64_t h = (std::uint64_t(pic_height_in_luma_samples) + ctb - 1) / ctb;
    return w * h;
}

template <class Reader>
bool THEVCHdrSPS<Reader>::Parse(Reader& reader)
{
    if (!this->ParseNalOfType(reader, kNalSps))
        return false;
    return ParseBody(reader);
}

template <class Reader>
bool THEVCHdrSPS<Reader>::ParseBody(Reader& reader)
{
    auto needMore = [this]() { return this->NeedMore(); };
    auto invalid = [this]() { return this->Invalid(); };

    sps_video_parameter_set_id = static_cast<std::uint8_t>(reader.ReadBits(4));
    const std::uint32_t subLayers = reader.ReadBits(3);
    if (reader.HasError())
        return needMore();
    bool multiLayer = false;
    // In the base layer the value 7 is illegal. In a higher layer it marks the multi-layer form,
    // which leaves out the profile, picture format and sub-layer ordering fields, hence the
    // multiLayer tests further down.
    if (this->nuh_layer_id == 0) {
        if (subLayers >= 7)
            return invalid();
        sps_max_sub_layers_minus1 = static_cast<std::uint8_t>(subLayers);
    } else if (subLayers == 7) {
        multiLayer = true;  // sps_ext_or_max_sub_layers_minus1
    } else {
        sps_max_sub_layers_minus1 = static_cast<std::uint8_t>(subLayers);
    }

    if (!multiLayer) {
        sps_temporal_id_nesting_flag = static_cast<std::uint8_t>(reader.ReadBit());
        if (reader.HasError())
            return needMore();
        // The standard requires the nesting flag to be 1 when there is a single temporal
        // sub-layer.
        if (sps_max_sub_layers_minus1 == 0 && !sps_temporal_id_nesting_flag)
            return invalid();
        if (!ParseProfileTierLevel(reader, sps_max_sub_layers_minus1, profile_tier_level))
            return reader.HasError() ? needMore() : invalid();
    }

    sps_seq_parameter_set_id = reader.ReadUE();
    if (reader.HasError())
        return needMore();
    if (sps_seq_parameter_set_id > kMaxSpsId)
        return invalid();

    if (!multiLayer) {
        chroma_format_idc = reader.ReadUE();
        if (reader.HasError())
            return needMore();
        if (chroma_format_idc > 3)
            return invalid();
        if (chroma_format_idc == 3)
            separate_colour_plane_flag = static_cast<std::uint8_t>(reader.ReadBit());
        pic_width_in_luma_samples = reader.ReadUE();
        pic_height_in_luma_samples = reader.ReadUE();
        // Tested before the zero check, so that a truncated size is reported as missing data and
        // not as a bad SPS.
        if (reader.HasError())
            return needMore();
        if (pic_width_in_luma_samples == 0 || pic_height_in_luma_samples == 0)
            return invalid();
        conformance_window_flag = static_cast<std::uint8_t>(reader.ReadBit());
        if (conformance_window_flag) {
            conf_win_left_offset = reader.ReadUE();
            conf_win_right_offset = reader.ReadUE();
            conf_win_top_offset = reader.ReadUE();
            conf_win_bottom_offset = reader.ReadUE();
        }
        bit_depth_luma_minus8 = reader.ReadUE();
        bit_depth_chroma_minus8 = reader.ReadUE();
        if (reader.HasError())
            return needMore();
        if (bit_depth_luma_minus8 > kMaxBitDepthMinus8 || bit_depth_chroma_minus8 > kMaxBitDepthMinus8)
            return invalid();
    } else if (reader.ReadBit() != 0) {  // update_rep_format_flag
        // The multi-layer form only refers to a picture format by index. The index is dropped, so
        // no width or height is read here.
        reader.SkipBits(8);              // sps_rep_format_idx
    }

    log2_max_pic_order_cnt_lsb_minus4 = reader.ReadUE();
    if (reader.HasError())
        return needMore();
    if (log2_max_pic_order_cnt_lsb_minus4 > kMaxLog2PocLsbMinus4)
        return invalid();

    if (!multiLayer) {
        sps_sub_layer_ordering_info_present_flag = static_cast<std::uint8_t>(reader.ReadBit());
        // Without the flag only the highest sub-layer is coded. With sps_max_sub_layers_minus1 = 2
        // the loop reads entries 0, 1, 2 or just 2; each pass overwrites the last, so the highest
        // one remains either way.
        const unsigned first = sps_sub_layer_ordering_info_present_flag ? 0 : sps_max_sub_layers_minus1;
        for (unsigned i = first; i <= sps_max_sub_layers_minus1; ++i) {
            sps_max_dec_pic_buffering_minus1 = reader.ReadUE();
            sps_max_num_reorder_pics = reader.ReadUE();
            sps_max_latency_increase_plus1 = reader.ReadUE();
        }
    }

    log2_min_luma_coding_block_size_minus3 = reader.ReadUE();
    log2_diff_max_min_luma_coding_block_size = reader.ReadUE();
    log2_min_luma_transform_block_size_minus2 = reader.ReadUE();
    log2_diff_max_min_luma_transform_block_size = reader.ReadUE();
    reader.ReadUE();  // max_transform_hierarchy_depth_inter
    reader.ReadUE();  // max_transform_hierarchy_depth_intra
    if (reader.HasError())
        return needMore();
    // Slice addresses are sized from the CTB size: only the sizes the
    // standard allows give a defined, non-zero CTB count.
    const std::uint64_t ctbLog2 = std::uint64_t(log2_min_luma_coding_block_size_minus3) + 3 +
                                  log2_diff_max_min_luma_coding_block_size;
    // The sum is taken in 64 bits because in 32 bits 0xFFFFFFFE + 3 + 3 would wrap to 4 and pass.
    // CtbLog2SizeY adds in 32 bits and relies on this check.
    if (ctbLog2 < kMinCtbLog2 || ctbLog2 > kMaxCtbLog2)
        return invalid();

    if (reader.ReadBit() != 0) {  // scaling_list_enabled_flag
        // The infer flag is present only in the multi-layer form; the short circuit avoids reading
        // it otherwise.
        const bool infer = multiLayer && reader.ReadBit() != 0;  // sps_infer_scaling_list_flag
        if (infer) {
            reader.SkipBits(6);  // sps_scaling_list_ref_layer_id
        } else if (reader.ReadBit() != 0) {  // sps_scaling_list_data_present_flag
            SkipScalingListData(reader);
            if (reader.HasError())
                return needMore();
        }
    }

    reader.SkipBits(2);           // amp_enabled_flag, sample_adaptive_offset_enabled_flag
    if (reader.ReadBit() != 0) {  // pcm_enabled_flag
        reader.SkipBits(8);       // PCM sample bit depths
        reader.ReadUE();          // log2_min_pcm_luma_coding_block_size_minus3
        reader.ReadUE();          // log2_diff_max_min_pcm_luma_coding_block_size
        reader.SkipBits(1);       // pcm_loop_filter_disabled_flag
    }

    const std::uint32_t numSets = reader.ReadUE();  // num_short_term_ref_pic_sets
    if (reader.HasError())
        return needMore();
    // Bounds the allocation below as well as the loop.
    if (numSets > kMaxShortTermRefPicSets)
        return invalid();
    if (numSets != 0) {
        // Sized once and kept whole, because a predicted set reads its predecessor and the parser
        // holds references into the vector.
        std::vector<RpsDeltas> sets(numSets);
        for (unsigned i = 0; i < numSets; ++i) {
            switch (ParseShortTermRefPicSet(reader, i, sets)) {
            case RpsResult::Ok:
                break;
            case RpsResult::NeedMoreData:
                return needMore();
            case RpsResult::Invalid:
                return invalid();
            }
        }
    }

    if (reader.ReadBit() != 0) {  // long_term_ref_pics_present_flag
        const std::uint32_t count = reader.ReadUE();  // num_long_term_ref_pics_sps
        // Entry width follows the POC LSB length: a field value of 4 gives 8 LSB bits plus one
        // flag, 9 bits per entry.
        const unsigned lsbBits = log2_max_pic_order_cnt_lsb_minus4 + 4;
        // A corrupt count ends at the first overrun.
        for (std::uint32_t i = 0; i < count && !reader.HasError(); ++i)
            reader.SkipBits(lsbBits + 1u);  // lt_ref_pic_poc_lsb_sps, used_by_curr_pic_lt_sps_flag
    }

    reader.SkipBits(2);  // sps_temporal_mvp_enabled_flag, strong_intra_smoothing_enabled_flag
    vui_parameters_present_flag = static_cast<std::uint8_t>(reader.ReadBit());
    // ParseVui has already set the status when it returns false, so it is not set again here.
    if (vui_parameters_present_flag && !ParseVui(reader))
        return false;
    return this->FinishFromReader(reader);
}

template <class Reader>
bool THEVCHdrSPS<Reader>::ParseVui(Reader& reader)
{
    // Lets one condition cover overruns and bad values: the reader's state decides which of the
    // two is reported.
    auto fail = [this, &reader]() { return reader.HasError() ? this->NeedMore() : this->Invalid(); };
    auto u8 = [&reader](unsigned n) { return static_cast<std::uint8_t>(reader.ReadBits(n)); };

    aspect_ratio_info_present_flag = u8(1);
    if (aspect_ratio_info_present_flag) {
        aspect_ratio_idc = u8(8);
        // 255 is the standard's code for an explicit sample aspect ratio; other codes have no
        // width and height in the stream.
        if (aspect_ratio_idc == 255) {
            sar_width = static_cast<std::uint16_t>(reader.ReadBits(16));
            sar_height = static_cast<std::uint16_t>(reader.ReadBits(16));
        }
    }
    overscan_info_present_flag = u8(1);
    if (overscan_info_present_flag)
        overscan_appropriate_flag = u8(1);
    video_signal_type_present_flag = u8(1);
    if (video_signal_type_present_flag) {
        video_format = reader.ReadBits(3);
        video_full_range_flag = u8(1);
        colour_description_present_flag = u8(1);
        if (colour_description_present_flag) {
            colour_primaries = u8(8);
            transfer_characteristics = u8(8);
            matrix_coeffs = u8(8);
        }
    }
    chroma_loc_info_present_flag = u8(1);
    if (chroma_loc_info_present_flag) {
        chroma_sample_loc_type_top_field = reader.ReadUE();
        chroma_sample_loc_type_bottom_field = reader.ReadUE();
        if (reader.HasError() || chroma_sample_loc_type_top_field > 5 ||
            chroma_sample_loc_type_bottom_field > 5)
            return fail();
    }
    neutral_chroma_indication_flag = u8(1);
    field_seq_flag = u8(1);
    frame_field_info_present_flag = u8(1);
    default_display_window_flag = u8(1);
    if (default_display_window_flag) {
        def_disp_win_left_offset = reader.ReadUE();
        def_disp_win_right_offset = reader.ReadUE();
        def_disp_win_top_offset = reader.ReadUE();
        def_disp_win_bottom_offset = reader.ReadUE();
    }
    vui_timing_info_present_flag = u8(1);
    if (vui_timing_info_present_flag) {
        vui_num_units_in_tick = reader.ReadBits(32);
        vui_time_scale = reader.ReadBits(32);
        // Neither value may be 0, so a tick length or picture rate formed from them has a non-zero
        // divisor.
        if (reader.HasError() || vui_num_units_in_tick == 0 || vui_time_scale == 0)
            return fail();
        vui_poc_proportional_to_timing_flag = u8(1);
        if (vui_poc_proportional_to_timing_flag)
            vui_num_ticks_poc_diff_one_minus1 = reader.ReadUE();
        vui_hrd_parameters_present_flag = u8(1);
        if (vui_hrd_parameters_present_flag) {
            // Parsed into a local first, so a failure part way leaves hrd_parameters unchanged.
            HEVCHrdParameters hrd = HEVCHrdParameters::ForSps();
            if (!ParseHrdParameters(reader, true, sps_max_sub_layers_minus1, hrd))
                return fail();
            hrd_parameters = hrd;
        }
    }
    bitstream_restriction_flag = u8(1);
    if (bitstream_restriction_flag) {
        tiles_fixed_structure_flag = u8(1);
        motion_vectors_over_pic_boundaries_flag = u8(1);
        restricted_ref_pic_lists_flag = u8(1);
        min_spatial_segmentation_idc = reader.ReadUE();
        max_bytes_per_pic_denom = reader.ReadUE();
        max_bits_per_min_cu_denom = reader.ReadUE();
        log2_max_mv_length_horizontal = reader.ReadUE();
        log2_max_mv_length_vertical = reader.ReadUE();
        if (reader.HasError() || log2_max_mv_length_horizontal > 15 || log2_max_mv_length_vertical > 15)
            return fail();
    }
    // Catches an overrun in reads that had no check of their own, such as the single flags.
    // Success is left for ParseBody to finish.
    if (reader.HasError())
        return this->NeedMore();
    return true;
}

template class THEVCHdrSPS<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
