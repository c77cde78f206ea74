#pragma once

#include <cstdint>
#include <map>

#include "spl/framework/base_header.h"
#include "spl/h264/h264_pps.h"
#include "spl/h264/h264_sps.h"

namespace SPL {
class BitstreamReader;
}

namespace SPL_H264 {

using SpsMap = std::map<std::uint16_t, H264HdrSeqParSet>;
using PpsMap = std::map<std::uint16_t, H264HdrPictParSet>;

// Slice header of NAL unit types 1, 5 and (MVC) 20, read up to the
// deblocking filter elements.
class H264HdrSlice : public SPL::BaseHeaderSimple {
public:
    H264HdrSlice() = default;
    H264HdrSlice(const H264HdrSlice&) = default;
    H264HdrSlice& operator=(const H264HdrSlice&) = default;
    ~H264HdrSlice() override = default;

    // The unit begins with its start code; the slice's PPS and SPS are
    // looked up in the maps.
    bool Parse(const std::uint8_t* unit, std::uint64_t size, const SpsMap& spsMap,
               const PpsMap& ppsMap);
    // nal points at the NAL unit header byte; types 1 and 5 only, against
    // the one SPS and PPS given.
    bool ParseNal(const std::uint8_t* nal, std::uint64_t size, const H264HdrSeqParSet& sps,
                  const H264HdrPictParSet& pps);

    bool IsIdr() const
    {
        return nal_unit_type == 5 || (nal_unit_type == 20 && non_idr_flag == 0);
    }

    std::uint8_t start_code_length = 0;
    std::uint8_t nal_ref_idc = 0;
    std::uint8_t nal_unit_type = 0;
    std::uint32_t first_mb_in_slice = 0;
    std::uint8_t slice_type = 0;
    std::uint32_t pic_parameter_set_id = 0;
    std::uint32_t frame_num = 0;
    std::uint8_t field_pic_flag = 0;
    std::uint8_t bottom_field_flag = 0;
    std::uint32_t idr_pic_id = 0;
    std::uint32_t pic_order_cnt_lsb = 0;
    std::int32_t delta_pic_order_cnt_bottom = 0;
    std::int32_t delta_pic_order_cnt_0 = 0;
    std::int32_t delta_pic_order_cnt_1 = 0;
    std::uint32_t redundant_pic_cnt = 0;
    std::uint8_t direct_spatial_mv_pred_flag = 0;
    std::uint8_t num_ref_idx_active_override_flag = 0;
    std::uint32_t num_ref_idx_l0_active_minus1 = 0;
    std::uint32_t num_ref_idx_l1_active_minus1 = 0;
    std::uint8_t ref_pic_list_modification_flag_l0 = 0;
    // Values of the last modification read, truncated to 8 bits.
    std::uint8_t modification_of_pic_nums_idc = 0;
    std::uint8_t abs_diff_pic_num_minus1 = 0;
    std::uint8_t long_term_pic_num = 0;
    std::uint8_t ref_pic_list_modification_flag_l1 = 0;
    std::uint8_t luma_log2_weight_denom = 0;
    std::uint8_t chroma_log2_weight_denom = 0;
    std::uint8_t no_output_of_prior_pics_flag = 0;
    std::uint8_t long_term_reference_flag = 0;
    std::uint8_t adaptive_ref_pic_marking_mode_flag = 0;
    std::uint32_t cabac_init_idc = 0;
    std::int32_t slice_qp_delta = 0;
    std::uint8_t sp_for_switch_flag = 0;
    std::int8_t slice_qs_delta = 0;
    std::uint32_t disable_deblocking_filter_idc = 0;
    std::int32_t slice_alpha_c0_offset_div2 = 0;
    std::int32_t slice_beta_offset_div2 = 0;
    // The reference marking holds memory management operation 5.
    std::uint8_t has_mmco5 = 0;
    std::uint8_t svc_extension_flag = 0;
    std::uint8_t non_idr_flag = 0;
    // Set by the parser consumer: an SEI or access unit delimiter came
    // between the previous slice and this one.
    std::uint8_t follows_sei_or_aud = 0;
    // 0xFFFF unless a type 20 slice carried one.
    std::uint16_t view_id = 0xFFFF;

private:
    // Clears the fields from first_mb_in_slice to view_id.
    void ClearSliceFields();
    // Reads from first_mb_in_slice on. Exactly one of the map pair and the
    // single SPS/PPS pair is given.
    void ParseBody(SPL::BitstreamReader& reader, const SpsMap* spsMap, const PpsMap* ppsMap,
                   const H264HdrSeqParSet* oneSps, const H264HdrPictParSet* onePps);
    bool ReadModifications(SPL::BitstreamReader& reader);
    bool ReadWeightTable(SPL::BitstreamReader& reader, const H264HdrSeqParSet& sps);
    bool ReadRefPicMarking(SPL::BitstreamReader& reader);
};

}  // namespace SPL_H264
