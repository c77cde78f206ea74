/*
 * Turns the bits of a picture parameter set into a record and later fits a copy of that record to
 * the SPS it is used with. Parse resets the object and passes the reader to ParseRbsp, which calls
 * ParseSlices when rectangular slices are described one by one. No SPS is consulted while parsing,
 * so some values stay at their defaults. ResolvePPS fills those in on a copy and only then runs
 * CheckAgainstSPS, because the check compares the filled values. The partition layout comes last,
 * for pairs that passed.
 */
#include "spl/vvc/vvc_pps.h"

#include <climits>

#include "spl/vvc/vvc_sps.h"

namespace SPL_VVC {

namespace {

using Reader = SPL::ThrowingBitstreamReader;

// For elements that get no range limit here: the bounds are the whole int32 range.
std::int32_t ReadSEAny(Reader& r)
{
    return r.ReadSE(INT32_MIN, INT32_MAX);
}

// The offsets whose only bound is the upper one.
std::int32_t ReadSEAtMost12(Reader& r)
{
    return r.ReadSE(INT32_MIN, 12);
}

}  // namespace

bool VVCHdrPPS::ParseBytes(const std::uint8_t* data, std::uint32_t length)
{
    return ParseUnitOfType(data, length, kNalPps);
}

bool VVCHdrPPS::Parse(SPL::BitstreamReader& reader)
{
    // Every parse starts from the constructed state; only the NAL unit
    // header and the status stay.
    const VVCHdrNU header = *this;
    *this = VVCHdrPPS();
    // Assigning through the base reference restores just the VVCHdrNU part, so the PPS fields keep
    // the defaults set one line above.
    static_cast<VVCHdrNU&>(*this) = header;

    return ParseThrowing(reader, [this](Reader& r) { return ParseRbsp(r); });
}

// Reads the elements in bitstream order; each condition depends on flags read earlier, so no read
// can be moved. An element that is absent keeps its constructed value, which serves as its
// inferred value. The vectors grow by push_back, so a call without the reset in Parse would append
// to the old lists.
bool VVCHdrPPS::ParseRbsp(Reader& r)
{
    pps_pic_parameter_set_id = ReadU8(r, 6);
    pps_seq_parameter_set_id = ReadU8(r, 4);
    pps_mixed_nalu_types_in_pic_flag = r.ReadBit();
    // The lower limits also guarantee at least one CTU in each direction, so the "InCtbs - 1"
    // bounds further down cannot wrap below zero.
    pps_pic_width_in_luma_samples = ReadUERange(r, 128, 32768);
    pps_pic_height_in_luma_samples = ReadUERange(r, 96, 17280);
    pps_conformance_window_flag = r.ReadBit();
    if (pps_conformance_window_flag) {
        pps_conf_win_left_offset = r.ReadUE();
        pps_conf_win_right_offset = r.ReadUE();
        pps_conf_win_top_offset = r.ReadUE();
        pps_conf_win_bottom_offset = r.ReadUE();
    }
    pps_scaling_window_explicit_signalling_flag = r.ReadBit();
    if (pps_scaling_window_explicit_signalling_flag) {
        pps_scaling_win_left_offset = ReadSEAny(r);
        pps_scaling_win_right_offset = ReadSEAny(r);
        pps_scaling_win_top_offset = ReadSEAny(r);
        pps_scaling_win_bottom_offset = ReadSEAny(r);
    } else {
        // Without an explicit scaling window, the conformance window offsets just read are taken
        // over; they are 0 when that window is absent too.
        pps_scaling_win_left_offset = static_cast<std::int32_t>(pps_conf_win_left_offset);
        pps_scaling_win_right_offset = static_cast<std::int32_t>(pps_conf_win_right_offset);
        pps_scaling_win_top_offset = static_cast<std::int32_t>(pps_conf_win_top_offset);
        pps_scaling_win_bottom_offset = static_cast<std::int32_t>(pps_conf_win_bottom_offset);
    }
    pps_output_flag_present_flag = r.ReadBit();
    pps_no_pic_partition_flag = r.ReadBit();
    pps_subpic_id_mapping_present_flag = r.ReadBit();
    if (pps_subpic_id_mapping_present_flag) {
        // An unpartitioned picture has one sub-picture, so the count stays 0 and the loop below
        // reads a single id.
        if (!pps_no_pic_partition_flag)
            pps_num_subpics_minus1 = ReadUEMax(r, 599);
        pps_subpic_id_len_minus1 = static_cast<std::uint8_t>(ReadUEMax(r, 15));
        // The id length must give every sub-picture a distinct value. With
        // pps_subpic_id_len_minus1 = 1 there are 4 ids, so 4 sub-pictures pass and 5 are refused.
        if ((1u << (pps_subpic_id_len_minus1 + 1)) < pps_num_subpics_minus1 + 1)
            return false;
        // Ids are at most 15 + 1 = 16 bits long, which is what the 16-bit elements can hold.
        for (unsigned i = 0; i <= pps_num_subpics_minus1; ++i)
            pps_subpic_id.push_back(static_cast<std::uint16_t>(r.ReadBits(pps_subpic_id_len_minus1 + 1u)));
    }

    if (pps_no_pic_partition_flag) {
        // One tile and one slice; the CTU size comes from the SPS when the
        // PPS is resolved.
        pps_rect_slice_flag = 1;
        pps_single_slice_per_subpic_flag = 1;
        // Gives the only slice an entry of 0, meaning that its tile is not split further.
        pps_num_exp_slices_in_tile.resize(1);
    } else {
        pps_log2_ctu_size_minus5 = r.ReadBitsMax(2, 2);
        const std::uint32_t ctbSize = 1u << (pps_log2_ctu_size_minus5 + 5);
        // Rounds up, so a partly covered CTU at the right or bottom edge counts. For 1920x1080
        // with 128-sample CTUs this gives 15 columns and 9 rows.
        const std::uint32_t picWidthInCtbs = (pps_pic_width_in_luma_samples + ctbSize - 1) / ctbSize;
        const std::uint32_t picHeightInCtbs = (pps_pic_height_in_luma_samples + ctbSize - 1) / ctbSize;
        pps_num_exp_tile_columns_minus1 = ReadUEMax(r, picWidthInCtbs - 1);
        pps_num_exp_tile_rows_minus1 = ReadUEMax(r, picHeightInCtbs - 1);
        for (unsigned i = 0; i <= pps_num_exp_tile_columns_minus1; ++i)
            pps_tile_column_width_minus1.push_back(ReadUEMax(r, picWidthInCtbs - 1));
        for (unsigned i = 0; i <= pps_num_exp_tile_rows_minus1; ++i)
            pps_tile_row_height_minus1.push_back(ReadUEMax(r, picHeightInCtbs - 1));
        // From here on the tile grid is taken from the split results and not from the signalled
        // lists; sizes that cannot be split over the picture are refused as corrupted.
        std::vector<std::uint32_t> columnWidths, rowHeights;
        if (!SplitSizes(pps_tile_column_width_minus1, pps_tile_column_width_minus1.size(), picWidthInCtbs,
                        columnWidths) ||
            !SplitSizes(pps_tile_row_height_minus1, pps_tile_row_height_minus1.size(), picHeightInCtbs, rowHeights))
            throw Reader::CorruptedData();
        const std::uint64_t numTilesInPic = std::uint64_t(columnWidths.size()) * rowHeights.size();

        // A single tile has no inner tile boundary and can only hold rectangular slices, so
        // neither flag is sent for it.
        if (numTilesInPic >= 2) {
            pps_loop_filter_across_tiles_enabled_flag = r.ReadBit();
            pps_rect_slice_flag = r.ReadBit();
        } else {
            pps_rect_slice_flag = 1;
        }
        pps_single_slice_per_subpic_flag = pps_rect_slice_flag ? r.ReadBit() : 1;
        // This must run before the next condition, which uses the slice count that ParseSlices
        // stores.
        if (pps_rect_slice_flag && !pps_single_slice_per_subpic_flag) {
            if (!ParseSlices(r, static_cast<std::uint32_t>(columnWidths.size()), rowHeights))
                return false;
        }
        // The flag is left out only when the explicit slice description came to a single slice, as
        // there is then no boundary between slices to filter.
        if (!(pps_rect_slice_flag && !pps_single_slice_per_subpic_flag && pps_num_slices_in_pic_minus1 == 0))
            pps_loop_filter_across_slices_enabled_flag = r.ReadBit();
    }

    pps_cabac_init_present_flag = r.ReadBit();
    pps_num_ref_idx_default_active_minus1[0] = static_cast<std::uint8_t>(ReadUEMax(r, 14));
    pps_num_ref_idx_default_active_minus1[1] = static_cast<std::uint8_t>(ReadUEMax(r, 14));
    pps_rpl1_idx_present_flag = r.ReadBit();
    pps_weighted_pred_flag = r.ReadBit();
    pps_weighted_bipred_flag = r.ReadBit();
    pps_ref_wraparound_enabled_flag = r.ReadBit();
    if (pps_ref_wraparound_enabled_flag)
        pps_pic_width_minus_wraparound_offset = r.ReadUE();
    pps_init_qp_minus26 = ReadSEAny(r);
    pps_cu_qp_delta_enabled_flag = r.ReadBit();
    pps_chroma_tool_offsets_present_flag = r.ReadBit();
    if (pps_chroma_tool_offsets_present_flag) {
        pps_cb_qp_offset = ReadSEAny(r);
        pps_cr_qp_offset = ReadSEAny(r);
        pps_joint_cbcr_qp_offset_present_flag = r.ReadBit();
        if (pps_joint_cbcr_qp_offset_present_flag)
            pps_joint_cbcr_qp_offset_value = ReadSEAny(r);
        pps_slice_chroma_qp_offsets_present_flag = r.ReadBit();
        pps_cu_chroma_qp_offset_list_enabled_flag = r.ReadBit();
        if (pps_cu_chroma_qp_offset_list_enabled_flag) {
            // The limit keeps the loop index inside the three offset arrays of
            // kMaxChromaQpOffsetList entries.
            pps_chroma_qp_offset_list_len_minus1 = static_cast<std::uint8_t>(ReadUEMax(r, kMaxChromaQpOffsetList - 1));
            for (unsigned i = 0; i <= pps_chroma_qp_offset_list_len_minus1; ++i) {
                pps_cb_qp_offset_list[i] = ReadSEAtMost12(r);
                pps_cr_qp_offset_list[i] = ReadSEAtMost12(r);
                if (pps_joint_cbcr_qp_offset_present_flag)
                    pps_joint_cbcr_qp_offset_list[i] = ReadSEAtMost12(r);
            }
        }
    }

    pps_deblocking_filter_control_present_flag = r.ReadBit();
    if (pps_deblocking_filter_control_present_flag) {
        pps_deblocking_filter_override_enabled_flag = r.ReadBit();
        pps_deblocking_filter_disabled_flag = r.ReadBit();
        // Moving the deblocking data to the picture header makes sense only if it may be
        // overridden and the picture is partitioned; otherwise the flag stays 0.
        if (!pps_no_pic_partition_flag && pps_deblocking_filter_override_enabled_flag)
            pps_dbf_info_in_ph_flag = r.ReadBit();
        if (!pps_deblocking_filter_disabled_flag) {
            pps_luma_beta_offset_div2 = ReadSEAtMost12(r);
            pps_luma_tc_offset_div2 = ReadSEAtMost12(r);
            if (pps_chroma_tool_offsets_present_flag) {
                pps_cb_beta_offset_div2 = ReadSEAtMost12(r);
                pps_cb_tc_offset_div2 = ReadSEAtMost12(r);
                pps_cr_beta_offset_div2 = ReadSEAtMost12(r);
                pps_cr_tc_offset_div2 = ReadSEAtMost12(r);
            }
        }
    }

    // With a single slice there is no choice to signal, so all the "in_ph" flags of this block
    // stay 0.
    if (!pps_no_pic_partition_flag) {
        pps_rpl_info_in_ph_flag = r.ReadBit();
        pps_sao_info_in_ph_flag = r.ReadBit();
        pps_alf_info_in_ph_flag = r.ReadBit();
        // Weighted prediction data can be in the picture header only if the reference picture
        // lists are there too, so pps_rpl_info_in_ph_flag has to be read first.
        if ((pps_weighted_pred_flag || pps_weighted_bipred_flag) && pps_rpl_info_in_ph_flag)
            pps_wp_info_in_ph_flag = r.ReadBit();
        pps_qp_delta_info_in_ph_flag = r.ReadBit();
    }
    pps_picture_header_extension_present_flag = r.ReadBit();
    pps_slice_header_extension_present_flag = r.ReadBit();
    pps_extension_flag = r.ReadBit();
    // The extension data and rbsp_trailing_bits() are not read.
    return true;
}

// Walks the slices in order while tileIdx tracks the tile where the current one starts. Returns
// false when a slice would start outside the picture and throws when the heights within a tile do
// not fit. Each pass adds one width and one height entry, so both vectors hold i + 1 entries and
// can be indexed by slice.
bool VVCHdrPPS::ParseSlices(Reader& r, std::uint32_t numTileColumns, const std::vector<std::uint32_t>& rowHeights)
{
    const std::uint32_t num = ReadUEMax(r, 599);
    pps_num_slices_in_pic_minus1 = num;
    // The number of slices is num + 1, so the choice is sent from three slices up.
    pps_tile_idx_delta_present_flag = num >= 2 ? r.ReadBit() : 0;
    pps_num_exp_slices_in_tile.resize(num + 1);
    pps_exp_slice_height_in_ctus_minus1.resize(num);
    const auto numTileRows = static_cast<std::uint32_t>(rowHeights.size());
    const std::int64_t numTilesInPic = std::int64_t(numTileColumns) * numTileRows;

    std::int64_t tileIdx = 0;
    // Covers the first num slices; the last one has no elements of its own in the bitstream.
    for (std::uint32_t i = 0; i < num; ++i) {
        pps_slice_width_in_tiles_minus1.push_back(0);
        pps_slice_height_in_tiles_minus1.push_back(0);
        const auto tileX = static_cast<std::uint32_t>(tileIdx % numTileColumns);
        const auto tileY = static_cast<std::uint32_t>(tileIdx / numTileColumns);
        // In the last column or row only one tile is left in that direction, so nothing is sent
        // and the 0 pushed above stands.
        if (tileX != numTileColumns - 1)
            pps_slice_width_in_tiles_minus1[i] = ReadUEMax(r, numTileColumns - 1);
        if (tileY != numTileRows - 1) {
            // Without deltas, slices side by side share one height, so only the first in a tile
            // row sends it. Index i - 1 exists here, because slice 0 starts at tile 0 and has
            // tileX 0.
            if (!pps_tile_idx_delta_present_flag && tileX != 0)
                pps_slice_height_in_tiles_minus1[i] = pps_slice_height_in_tiles_minus1[i - 1];
            else
                pps_slice_height_in_tiles_minus1[i] = ReadUEMax(r, numTileRows - 1);
        }

        // A slice of one tile may split the tile into slices of CTU rows.
        const std::uint32_t rowHeight = rowHeights[tileY];
        if (pps_slice_width_in_tiles_minus1[i] == 0 && pps_slice_height_in_tiles_minus1[i] == 0 && rowHeight >= 2) {
            const std::uint32_t numExp = ReadUEMax(r, rowHeight - 1);
            pps_num_exp_slices_in_tile[i] = numExp;
            if (numExp != 0) {
                auto& heights = pps_exp_slice_height_in_ctus_minus1[i];
                for (std::uint32_t j = 0; j < numExp; ++j)
                    heights.push_back(ReadUEMax(r, rowHeight - 1));
                std::vector<std::uint32_t> sliceHeights;
                if (!SplitSizes(heights, numExp, rowHeight, sliceHeights))
                    throw Reader::CorruptedData();
                // One pass can describe several slices. If a tile at i = 2 splits into 4 slices,
                // extra is 3: the vectors grow by 3 zero entries, i moves to 5, and the next pass
                // starts at slice 6.
                const auto extra = static_cast<std::uint32_t>(sliceHeights.size() - 1);
                pps_slice_width_in_tiles_minus1.resize(pps_slice_width_in_tiles_minus1.size() + extra);
                pps_slice_height_in_tiles_minus1.resize(pps_slice_height_in_tiles_minus1.size() + extra);
                pps_num_exp_slices_in_tile.resize(pps_num_exp_slices_in_tile.size() + extra);
                i += extra;
            }
        }

        // Indices skipped by a split tile get 0, which keeps this vector indexed by slice as well.
        pps_tile_idx_delta_val.resize(i + 1);
        if (pps_tile_idx_delta_present_flag && i < num)
            pps_tile_idx_delta_val[i] =
                r.ReadSE(static_cast<std::int32_t>(1 - numTilesInPic), static_cast<std::int32_t>(numTilesInPic - 1));
        if (i < num) {
            if (pps_tile_idx_delta_present_flag) {
                tileIdx += pps_tile_idx_delta_val[i];
            } else {
                // Steps right past the slice, and on reaching column 0 also skips the tile rows
                // already covered. With 4 columns and slices of 2x2 tiles, the starts are 0, then
                // 2, then 4 + 4 * 1 = 8. After a split, entry i is one of the added zeros, which
                // matches a one-tile step.
                tileIdx += pps_slice_width_in_tiles_minus1[i] + 1;
                if (tileIdx % numTileColumns == 0)
                    tileIdx += std::int64_t(numTileColumns) * pps_slice_height_in_tiles_minus1[i];
            }
            // A slice must start on a tile of the picture, on either side.
            if (tileIdx < 0 || tileIdx >= numTilesInPic)
                return false;
        }
    }
    return true;
}

// Expects the values ResolvePPS has filled in. An unpartitioned PPS straight from Parse has
// pps_log2_ctu_size_minus5 = 0 and would fail the last comparison against an SPS with 128-sample
// CTUs, where the value is 2.
bool VVCHdrPPS::CheckAgainstSPS(const VVCHdrPPS& pps, const VVCHdrSPS& sps)
{
    const bool fullSize = pps.pps_pic_width_in_luma_samples == sps.sps_pic_width_max_in_luma_samples &&
                          pps.pps_pic_height_in_luma_samples == sps.sps_pic_height_max_in_luma_samples;
    if (pps.pps_pic_width_in_luma_samples > sps.sps_pic_width_max_in_luma_samples ||
        pps.pps_pic_height_in_luma_samples > sps.sps_pic_height_max_in_luma_samples)
        return false;
    if (!sps.sps_res_change_in_clvs_allowed_flag && !fullSize)
        return false;
    // A full-size picture takes its conformance window from the SPS, so it must not send one.
    if (pps.pps_conformance_window_flag && fullSize)
        return false;
    if (!sps.sps_ref_pic_resampling_enabled_flag && pps.pps_scaling_window_explicit_signalling_flag)
        return false;
    if (pps.pps_no_pic_partition_flag && (sps.sps_num_subpics_minus1 > 0 || pps.pps_mixed_nalu_types_in_pic_flag))
        return false;
    // The PPS must carry sub-picture ids exactly when the SPS announces explicit ids but does not
    // hold them itself; both a missing and a surplus mapping are refused.
    const bool mappingInPps =
        sps.sps_subpic_id_mapping_explicitly_signalled_flag && !sps.sps_subpic_id_mapping_present_flag;
    if ((pps.pps_subpic_id_mapping_present_flag != 0) != mappingInPps)
        return false;
    if ((sps.sps_subpic_info_present_flag || pps.pps_mixed_nalu_types_in_pic_flag) && pps.pps_rect_slice_flag != 1)
        return false;
    if (pps.pps_joint_cbcr_qp_offset_present_flag &&
        (sps.sps_chroma_format_idc == 0 || !sps.sps_joint_cbcr_enabled_flag))
        return false;
    if ((pps.pps_weighted_pred_flag && !sps.sps_weighted_pred_flag) ||
        (pps.pps_weighted_bipred_flag && !sps.sps_weighted_bipred_flag))
        return false;
    if (sps.sps_chroma_format_idc == 0 && pps.pps_chroma_tool_offsets_present_flag)
        return false;
    if (sps.sps_subpic_info_present_flag && (pps.pps_num_subpics_minus1 != sps.sps_num_subpics_minus1 ||
                                             pps.pps_subpic_id_len_minus1 != sps.sps_subpic_id_len_minus1))
        return false;
    return pps.pps_log2_ctu_size_minus5 == sps.sps_log2_ctu_size_minus5;
}

void ResolvePPS(const VVCHdrPPS& stored, VVCHdrPPS& result, const VVCHdrSPS& sps, bool skipLayout,
                PartitionLayoutCache* cache)
{
    result = stored;
    // Only the offsets are copied. The flag stays 0, since CheckAgainstSPS refuses a full-size PPS
    // that has it set.
    if (!result.pps_conformance_window_flag &&
        result.pps_pic_width_in_luma_samples == sps.sps_pic_width_max_in_luma_samples &&
        result.pps_pic_height_in_luma_samples == sps.sps_pic_height_max_in_luma_samples) {
        result.pps_conf_win_left_offset = sps.sps_conf_win_left_offset;
        result.pps_conf_win_right_offset = sps.sps_conf_win_right_offset;
        result.pps_conf_win_top_offset = sps.sps_conf_win_top_offset;
        result.pps_conf_win_bottom_offset = sps.sps_conf_win_bottom_offset;
    }
    if (!result.pps_subpic_id_mapping_present_flag && sps.sps_subpic_info_present_flag) {
        result.pps_num_subpics_minus1 = sps.sps_num_subpics_minus1;
        result.pps_subpic_id_len_minus1 = sps.sps_subpic_id_len_minus1;
        result.pps_subpic_id = sps.sps_subpic_id;
    }
    if (result.pps_no_pic_partition_flag)
        result.pps_log2_ctu_size_minus5 = sps.sps_log2_ctu_size_minus5;
    // Tested before the layout is derived, so that no layout is derived (or
    // cached) for a pair that is refused.
    if (!VVCHdrPPS::CheckAgainstSPS(result, sps)) {
        // Clears the half-completed copy, so a caller that catches the exception does not hold a
        // PPS that looks usable.
        result = VVCHdrPPS();
        throw SPL::ThrowingBitstreamReader::CorruptedData();
    }
    // A layout already present in the stored PPS came along with the copy above and is not derived
    // again.
    if (!skipLayout && !stored.layout.layout_ready)
        result.layout = cache ? cache->Get(sps, result) : DerivePartitionLayout(sps, result);
}

}  // namespace SPL_VVC
