/*
 * Reads a video parameter set field by field in bitstream order. Parse checks each group of values
 * once it is read: a reader that ran out of data leads to NeedMore, a value out of range to
 * Invalid. The profile and HRD parts are left to shared helpers that advance the same reader, so
 * no read may be added, dropped or moved without shifting everything behind it.
 */
#include "spl/hevc/hevc_vps.h"

namespace SPL_HEVC {

template <class Reader>
bool THEVCHdrVPS<Reader>::Parse(Reader& reader)
{
    if (!this->ParseNalOfType(reader, kNalVps))
        return false;
    // The lists describe this unit only.
    sub_layer_ordering.clear();
    hrd_parameters.clear();

    vps_video_parameter_set_id = static_cast<std::uint8_t>(reader.ReadBits(4));
    const std::uint32_t baseLayerInternal = reader.ReadBit();
    reader.SkipBits(1);  // vps_base_layer_available_flag
    vps_max_layers_minus1 = static_cast<std::uint8_t>(reader.ReadBits(6));
    vps_max_sub_layers_minus1 = static_cast<std::uint8_t>(reader.ReadBits(3));
    vps_temporal_id_nesting_flag = static_cast<std::uint8_t>(reader.ReadBit());
    const std::uint32_t reserved = reader.ReadBits(16);
    // The error check comes before the range checks: values read past the end mean nothing, and a
    // unit that is merely cut short would otherwise be reported as invalid.
    if (reader.HasError())
        return this->NeedMore();
    if (!baseLayerInternal && vps_max_layers_minus1 != 0)
        return this->Invalid();
    // A 3-bit field, so this rejects just the value 7 and leaves at most seven sub-layers.
    if (vps_max_sub_layers_minus1 >= 7)
        return this->Invalid();
    // With a single sub-layer the standard requires the nesting flag to be 1.
    if (vps_max_sub_layers_minus1 == 0 && !vps_temporal_id_nesting_flag)
        return this->Invalid();
    if (reserved != 0xFFFFu)
        return this->Invalid();

    // The helper fails for cut data as well as for bad values; the reader's error state tells the
    // two apart.
    if (!ParseProfileTierLevel(reader, vps_max_sub_layers_minus1, profile_tier_level))
        return reader.HasError() ? this->NeedMore() : this->Invalid();

    vps_sub_layer_ordering_info_present_flag = static_cast<std::uint8_t>(reader.ReadBit());
    // Without the flag one set of values is sent, for the highest sub-layer. With
    // vps_max_sub_layers_minus1 = 2 the list gets three entries when the flag is 1 and one when it
    // is 0, so its index is then not the sub-layer number.
    const unsigned first = vps_sub_layer_ordering_info_present_flag ? 0 : vps_max_sub_layers_minus1;
    for (unsigned i = first; i <= vps_max_sub_layers_minus1; ++i) {
        HEVCSubLayerOrdering o;
        o.max_dec_pic_buffering_minus1 = reader.ReadUE();
        o.max_num_reorder_pics = reader.ReadUE();
        o.max_latency_increase_plus1 = reader.ReadUE();
        sub_layer_ordering.push_back(o);
    }
    vps_max_layer_id = static_cast<std::uint8_t>(reader.ReadBits(6));
    vps_num_layer_sets_minus1 = reader.ReadUE();
    if (reader.HasError())
        return this->NeedMore();
    // Checked before the skip below, which it bounds to 1023 x 64 = 65,472 bits.
    if (vps_num_layer_sets_minus1 >= kMaxLayerSets)
        return this->Invalid();
    // layer_id_included_flag of every layer set after the first
    reader.SkipBits(std::uint64_t(vps_num_layer_sets_minus1) * (vps_max_layer_id + 1u));

    vps_timing_info_present_flag = static_cast<std::uint8_t>(reader.ReadBit());
    if (vps_timing_info_present_flag) {
        vps_num_units_in_tick = reader.ReadBits(32);
        vps_time_scale = reader.ReadBits(32);
        vps_poc_proportional_to_timing_flag = static_cast<std::uint8_t>(reader.ReadBit());
        if (vps_poc_proportional_to_timing_flag)
            vps_num_ticks_poc_diff_one_minus1 = reader.ReadUE();
        vps_num_hrd_parameters = reader.ReadUE();
        if (reader.HasError())
            return this->NeedMore();
        // Bounds the loop and the growth of hrd_parameters before either starts.
        if (vps_num_hrd_parameters > kMaxHrdParameters)
            return this->Invalid();
        for (std::uint32_t i = 0; i < vps_num_hrd_parameters; ++i) {
            reader.ReadUE();  // hrd_layer_set_idx
            // The first structure carries no cprms_present_flag, so the short circuit must keep
            // ReadBit from running for i = 0; a bit taken there would misalign the rest.
            const bool common = i == 0 || reader.ReadBit() != 0;  // cprms_present_flag
            HEVCHrdParameters hrd;
            if (!ParseHrdParameters(reader, common, vps_max_sub_layers_minus1, hrd))
                return reader.HasError() ? this->NeedMore() : this->Invalid();
            hrd_parameters.push_back(hrd);
        }
    }
    vps_extension_flag = static_cast<std::uint8_t>(reader.ReadBit());
    return this->FinishFromReader(reader);
}

// The body of Parse is visible only here, so another Reader type needs its own instantiation line.
template class THEVCHdrVPS<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
