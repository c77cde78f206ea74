#pragma once

#include <cstdint>

#include "spl/framework/throwing_bitstream_reader.h"
#include "spl/vvc/vvc_ref_pic_list_struct.h"

namespace SPL_VVC {

class VVCHdrPPS;
class VVCHdrSPS;

// ref_pic_lists() of a picture header.
struct RefPicLists {
    std::uint8_t rpl_sps_flag[2] = {};
    std::uint8_t rpl_idx[2] = {};
    RefPicListStruct ref_pic_list_struct[2];  // the structures the header carries itself
    std::uint32_t poc_lsb_lt[2][kMaxRefEntries] = {};
    std::uint8_t delta_poc_msb_cycle_present_flag[2][kMaxRefEntries] = {};
    std::uint32_t delta_poc_msb_cycle_lt[2][kMaxRefEntries] = {};

    // The structure list i uses: entry rpl_idx[i] of the SPS's list i, or
    // the header's own. Throws std::out_of_range for an index beyond the
    // SPS list.
    const RefPicListStruct& InUse(unsigned i, const VVCHdrSPS& sps) const;
};

inline constexpr unsigned kMaxWeights = 32;

// pred_weight_table() of a picture header; at most 15 entries are used.
struct PredWeightTable {
    std::uint8_t luma_log2_weight_denom = 0;
    std::int8_t delta_chroma_log2_weight_denom = 0;
    std::uint8_t num_l0_weights = 0;
    std::uint8_t luma_weight_l0_flag[kMaxWeights] = {};
    std::uint8_t chroma_weight_l0_flag[kMaxWeights] = {};
    std::int8_t delta_luma_weight_l0[kMaxWeights] = {};
    std::int8_t luma_offset_l0[kMaxWeights] = {};
    std::int8_t delta_chroma_weight_l0[kMaxWeights][2] = {};
    std::int16_t delta_chroma_offset_l0[kMaxWeights][2] = {};
    std::uint8_t num_l1_weights = 0;
    std::uint8_t luma_weight_l1_flag[kMaxWeights] = {};
    std::uint8_t chroma_weight_l1_flag[kMaxWeights] = {};
    std::int8_t delta_luma_weight_l1[kMaxWeights] = {};
    std::int8_t luma_offset_l1[kMaxWeights] = {};
    std::int8_t delta_chroma_weight_l1[kMaxWeights][2] = {};
    std::int16_t delta_chroma_offset_l1[kMaxWeights][2] = {};

    // Member by member: the padding between the arrays holds no value.
    bool operator==(const PredWeightTable&) const = default;
};

// Both throw the reader's exceptions and CorruptedData for refused values.
// A list-1 index copied from list 0 must lie inside the SPS's list 1.
void ParseRefPicLists(RefPicLists& rpl, SPL::ThrowingBitstreamReader& reader, const VVCHdrSPS& sps,
                      const VVCHdrPPS& pps);
// numEntriesL0/L1: num_ref_entries of the two structures in use.
void ParsePredWeightTable(PredWeightTable& pwt, SPL::ThrowingBitstreamReader& reader, const VVCHdrSPS& sps,
                          const VVCHdrPPS& pps, std::uint8_t numEntriesL0, std::uint8_t numEntriesL1);

}  // namespace SPL_VVC
