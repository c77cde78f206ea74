#pragma once

#include <cstdint>
#include <vector>

#include "spl/framework/throwing_bitstream_reader.h"

namespace SPL_VVC {

class VVCHdrSPS;

inline constexpr unsigned kMaxRefEntries = 32;

// One entry of ref_pic_list_struct().
struct RefPicListEntry {
    std::uint8_t inter_layer_ref_pic_flag = 0;
    std::uint8_t st_ref_pic_flag = 0;
    std::uint32_t abs_delta_poc_st = 0;  // as read, not AbsDeltaPocSt
    std::uint8_t strp_entry_sign_flag = 0;
    // Low 8 bits of the j-th long-term value of the structure, kept in entry
    // j (j counts the long-term entries only).
    std::uint8_t rpls_poc_lsb_lt = 0;
    std::uint8_t ilrp_idx = 0;  // low 8 bits
};

// ref_pic_list_struct( listIdx, rplsIdx ).
struct RefPicListStruct {
    std::uint8_t num_ref_entries = 0;  // at most 32
    std::uint8_t ltrp_in_header_flag = 0;
    std::vector<RefPicListEntry> entries;  // num_ref_entries long
};

// Reads the structure against the SPS fields parsed so far. Throws the
// reader's exceptions, and CorruptedData for more than 32 entries.
void ParseRefPicListStruct(RefPicListStruct& rpl, SPL::ThrowingBitstreamReader& reader, std::uint8_t listIdx,
                           std::uint8_t rplsIdx, const VVCHdrSPS& sps);

}  // namespace SPL_VVC
