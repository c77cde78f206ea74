/*
 * Reads one reference picture list structure, with the SPS fields deciding which bits each entry
 * has. A flag the SPS switches off takes its implied value without a bit being read.
 */
#include "spl/vvc/vvc_ref_pic_list_struct.h"

#include "spl/vvc/vvc_nal.h"
#include "spl/vvc/vvc_sps.h"

namespace SPL_VVC {

void ParseRefPicListStruct(RefPicListStruct& rpl, SPL::ThrowingBitstreamReader& reader, std::uint8_t listIdx,
                           std::uint8_t rplsIdx, const VVCHdrSPS& sps)
{
    rpl.num_ref_entries = static_cast<std::uint8_t>(ReadUEMax(reader, kMaxRefEntries));
    // A structure of a picture header (rplsIdx equal to the SPS count) takes
    // its long-term POC LSBs from the header.
    if (sps.sps_long_term_ref_pics_flag && rplsIdx < sps.sps_num_ref_pic_lists[listIdx] && rpl.num_ref_entries != 0)
        rpl.ltrp_in_header_flag = reader.ReadBit();
    else
        rpl.ltrp_in_header_flag = 1;
    // Starting from default entries keeps old flags out of a reused structure. The long-term write
    // below uses an index no larger than i, so it stays inside the list.
    rpl.entries.assign(rpl.num_ref_entries, RefPicListEntry{});

    const bool weighted = sps.sps_weighted_pred_flag || sps.sps_weighted_bipred_flag;
    unsigned longTerm = 0;
    for (unsigned i = 0; i < rpl.num_ref_entries; ++i) {
        RefPicListEntry& e = rpl.entries[i];
        e.inter_layer_ref_pic_flag = sps.sps_inter_layer_prediction_enabled_flag ? reader.ReadBit() : 0;
        if (e.inter_layer_ref_pic_flag) {
            e.ilrp_idx = static_cast<std::uint8_t>(reader.ReadUE());
            continue;
        }
        e.st_ref_pic_flag = sps.sps_long_term_ref_pics_flag ? reader.ReadBit() : 1;
        if (e.st_ref_pic_flag) {
            e.abs_delta_poc_st = reader.ReadUE();
            // With weighted prediction a coded 0 at i = 1 stays 0 and has no sign bit; without it
            // 0 becomes 1 and a sign follows. The 64-bit sum keeps 0xFFFFFFFF + 1 from wrapping to
            // 0.
            const std::uint64_t absDeltaPocSt = std::uint64_t(e.abs_delta_poc_st) + (weighted && i > 0 ? 0 : 1);
            if (absDeltaPocSt > 0)
                e.strp_entry_sign_flag = reader.ReadBit();
        } else if (!rpl.ltrp_in_header_flag) {
            rpl.entries[longTerm++].rpls_poc_lsb_lt =
                static_cast<std::uint8_t>(reader.ReadBits(sps.sps_log2_max_pic_order_cnt_lsb_minus4 + 4u));
        }
    }
}

}  // namespace SPL_VVC
