/*
 * Reads the reference picture lists and the prediction weights of a picture header. For each list
 * ParseRefPicLists selects a structure stored in the SPS or parses one from the header, then goes
 * through InUse to count the long-term entries of the chosen one and read their POC data. List 0
 * has to come first, because list 1 may copy its flag and index. ParsePredWeightTable runs
 * ParseListWeights once per list.
 */
#include "spl/vvc/vvc_ref_pic_lists.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "spl/vvc/vvc_nal.h"
#include "spl/vvc/vvc_partition_layout.h"
#include "spl/vvc/vvc_pps.h"
#include "spl/vvc/vvc_sps.h"

namespace SPL_VVC {

namespace {

using Reader = SPL::ThrowingBitstreamReader;

// The weights and offsets of one list.
struct ListWeights {
    // Non-owning pointers into a PredWeightTable. The callers fill them by position, so swapping
    // two members of the same type, such as the flags, would still compile.
    std::uint8_t* lumaFlag;
    std::uint8_t* chromaFlag;
    std::int8_t* lumaWeight;
    std::int8_t* lumaOffset;
    std::int8_t (*chromaWeight)[2];
    std::int16_t (*chromaOffset)[2];
};

// The three passes follow the stream: all luma flags, all chroma flags, then the values entry by
// entry. Where a flag is 0 the old weight and offset stay in place, so test the flag before using
// them.
void ParseListWeights(Reader& r, const ListWeights& w, unsigned count, bool chroma)
{
    for (unsigned i = 0; i < count; ++i)
        w.lumaFlag[i] = r.ReadBit();
    for (unsigned i = 0; i < count; ++i)
        w.chromaFlag[i] = chroma ? r.ReadBit() : 0;
    // Only the upper bounds are tested.
    for (unsigned i = 0; i < count; ++i) {
        if (w.lumaFlag[i]) {
            w.lumaWeight[i] = static_cast<std::int8_t>(r.ReadSE(INT32_MIN, 127));
            w.lumaOffset[i] = static_cast<std::int8_t>(r.ReadSE(INT32_MIN, 127));
        }
        if (w.chromaFlag[i]) {
            for (unsigned j = 0; j < 2; ++j) {
                w.chromaWeight[i][j] = static_cast<std::int8_t>(r.ReadSE(INT32_MIN, 127));
                // Needs 16 bits: the upper bound of 508 does not fit the 8-bit type of the
                // weights.
                w.chromaOffset[i][j] = static_cast<std::int16_t>(r.ReadSE(INT32_MIN, 508));
            }
        }
    }
}

}  // namespace

const RefPicListStruct& RefPicLists::InUse(unsigned i, const VVCHdrSPS& sps) const
{
    return rpl_sps_flag[i] ? CheckedAt(sps.ref_pic_list_struct[i], rpl_idx[i]) : ref_pic_list_struct[i];
}

void ParseRefPicLists(RefPicLists& rpl, Reader& r, const VVCHdrSPS& sps, const VVCHdrPPS& pps)
{
    for (unsigned i = 0; i < 2; ++i) {
        const unsigned n = sps.sps_num_ref_pic_lists[i];
        const bool copyFromList0 = i == 1 && !pps.pps_rpl1_idx_present_flag;
        // With no structure in the SPS list there is nothing to select, so no flag is read and the
        // header has to carry its own.
        if (n == 0)
            rpl.rpl_sps_flag[i] = 0;
        else
            rpl.rpl_sps_flag[i] = copyFromList0 ? rpl.rpl_sps_flag[0] : r.ReadBit();

        if (!rpl.rpl_sps_flag[i]) {
            ParseRefPicListStruct(rpl.ref_pic_list_struct[i], r, static_cast<std::uint8_t>(i),
                                  static_cast<std::uint8_t>(n), sps);
        } else if (n == 1) {
            rpl.rpl_idx[i] = 0;
        } else if (!copyFromList0) {
            // Enough bits for 0 to n - 1: n = 5 gives log2 of about 2.32, hence 3 bits, and the
            // limit n - 1 refuses the codes 5 to 7.
            const auto bits = static_cast<unsigned>(std::ceil(std::log2(static_cast<double>(n))));
            rpl.rpl_idx[i] = r.ReadBitsMax(bits, static_cast<std::uint8_t>(n - 1));
        } else {
            // The copy is bounded by list 0; it indexes list 1.
            rpl.rpl_idx[1] = rpl.rpl_idx[0];
            // If list 0 has 6 structures and list 1 has 3, a copied index of 4 is valid for list 0
            // but refused here.
            if (rpl.rpl_idx[1] >= n)
                throw Reader::CorruptedData();
        }

        // InUse depends on the flag and index of list i, so both must be settled by now.
        const RefPicListStruct& inUse = rpl.InUse(i, sps);
        unsigned numLtrpEntries = 0;
        // Inter-layer entries keep st_ref_pic_flag at its default 0, so testing that flag alone
        // would count them as long-term.
        for (const RefPicListEntry& e : inUse.entries)
            if (!e.inter_layer_ref_pic_flag && !e.st_ref_pic_flag)
                ++numLtrpEntries;
        for (unsigned j = 0; j < numLtrpEntries; ++j) {
            if (inUse.ltrp_in_header_flag)
                rpl.poc_lsb_lt[i][j] = r.ReadBits(sps.sps_log2_max_pic_order_cnt_lsb_minus4 + 4u);
            rpl.delta_poc_msb_cycle_present_flag[i][j] = r.ReadBit();
            if (rpl.delta_poc_msb_cycle_present_flag[i][j])
                rpl.delta_poc_msb_cycle_lt[i][j] = r.ReadUE();
        }
    }
}

void ParsePredWeightTable(PredWeightTable& pwt, Reader& r, const VVCHdrSPS& sps, const VVCHdrPPS& pps,
                          std::uint8_t numEntriesL0, std::uint8_t numEntriesL1)
{
    const bool chroma = sps.sps_chroma_format_idc != 0;
    pwt.luma_log2_weight_denom = static_cast<std::uint8_t>(ReadUEMax(r, 7));
    // The range keeps the sum of both denominators within 0 to 7: a luma value of 5 allows deltas
    // from -5 to 2.
    if (chroma)
        pwt.delta_chroma_log2_weight_denom =
            static_cast<std::int8_t>(r.ReadSE(-pwt.luma_log2_weight_denom, 7 - pwt.luma_log2_weight_denom));
    if (pps.pps_wp_info_in_ph_flag)
        pwt.num_l0_weights = static_cast<std::uint8_t>(ReadUEMax(r, std::min<unsigned>(numEntriesL0, 15)));
    ParseListWeights(r,
                     {pwt.luma_weight_l0_flag, pwt.chroma_weight_l0_flag, pwt.delta_luma_weight_l0, pwt.luma_offset_l0,
                      pwt.delta_chroma_weight_l0, pwt.delta_chroma_offset_l0},
                     pwt.num_l0_weights, chroma);
    // When no list 1 count is coded it is set to 0, which makes the second ParseListWeights call
    // read nothing.
    if (pps.pps_weighted_bipred_flag && pps.pps_wp_info_in_ph_flag && numEntriesL1 != 0)
        pwt.num_l1_weights = static_cast<std::uint8_t>(ReadUEMax(r, std::min<unsigned>(numEntriesL1, 15)));
    else
        pwt.num_l1_weights = 0;
    ParseListWeights(r,
                     {pwt.luma_weight_l1_flag, pwt.chroma_weight_l1_flag, pwt.delta_luma_weight_l1, pwt.luma_offset_l1,
                      pwt.delta_chroma_weight_l1, pwt.delta_chroma_offset_l1},
                     pwt.num_l1_weights, chroma);
}

}  // namespace SPL_VVC
