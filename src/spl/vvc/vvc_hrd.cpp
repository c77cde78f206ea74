/*
 * Reads the VVC buffer and timing parameters in strict stream order, since each field's position
 * depends on the ones before it. The general structure comes first: its flags and CPB count decide
 * which fields the per-sub-layer parse reads, and that parse in turn calls the per-CPB one. A
 * failed read leaves by exception, with the fields read so far already stored.
 */
#include "spl/vvc/vvc_hrd.h"

#include "spl/vvc/vvc_nal.h"

namespace SPL_VVC {

void ParseDpbParameters(DpbParameters& dpb, SPL::ThrowingBitstreamReader& reader,
                        std::uint8_t maxSubLayersMinus1, std::uint8_t subLayerInfoFlag)
{
    // Without sub-layer info only the highest sub-layer is coded. With maxSubLayersMinus1 = 3,
    // flag 0 reads entry 3 alone and flag 1 reads entries 0 to 3; entries not read keep their
    // values.
    for (unsigned i = subLayerInfoFlag ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
        dpb.dpb_max_dec_pic_buffering_minus1[i] = static_cast<std::uint8_t>(reader.ReadUE());
        dpb.dpb_max_num_reorder_pics[i] = static_cast<std::uint8_t>(reader.ReadUE());
        dpb.dpb_max_latency_increase_plus1[i] = static_cast<std::uint8_t>(reader.ReadUE());
    }
}

void ParseGeneralTimingHrdParameters(GeneralTimingHrdParameters& hrd, SPL::ThrowingBitstreamReader& reader)
{
    hrd.num_units_in_tick = reader.ReadBits(32);
    hrd.time_scale = reader.ReadBits(32);
    hrd.general_nal_hrd_params_present_flag = reader.ReadBit();
    hrd.general_vcl_hrd_params_present_flag = reader.ReadBit();
    // With neither HRD kind present the structure ends here. hrd_cpb_cnt_minus1 then keeps its old
    // value, which the sub-layer parse ignores because it tests the same two flags.
    if (!hrd.general_nal_hrd_params_present_flag && !hrd.general_vcl_hrd_params_present_flag)
        return;
    hrd.general_same_pic_timing_in_all_ols_flag = reader.ReadBit();
    hrd.general_du_hrd_params_present_flag = reader.ReadBit();
    if (hrd.general_du_hrd_params_present_flag)
        hrd.tick_divisor_minus2 = static_cast<std::uint8_t>(reader.ReadBits(8));
    hrd.bit_rate_scale = static_cast<std::uint8_t>(reader.ReadBits(4));
    hrd.cpb_size_scale = static_cast<std::uint8_t>(reader.ReadBits(4));
    if (hrd.general_du_hrd_params_present_flag)
        hrd.cpb_size_du_scale = static_cast<std::uint8_t>(reader.ReadBits(4));
    // The limit of 31 keeps the inclusive loop in ParseSublayerHrdParameters within its arrays of
    // 32.
    hrd.hrd_cpb_cnt_minus1 = static_cast<std::uint8_t>(ReadUEMax(reader, kMaxCpbs - 1));
}

void ParseOlsTimingHrdParameters(OlsTimingHrdParameters& ols, SPL::ThrowingBitstreamReader& reader,
                                 const GeneralTimingHrdParameters& general, std::uint8_t firstSubLayer,
                                 std::uint8_t maxSubLayersVal)
{
    const bool anyHrd = general.general_nal_hrd_params_present_flag || general.general_vcl_hrd_params_present_flag;
    for (unsigned i = firstSubLayer; i <= maxSubLayersVal; ++i) {
        ols.fixed_pic_rate_general_flag[i] = reader.ReadBit();
        // A set general flag implies this one, so no bit is in the stream for it; reading one
        // would shift everything behind it.
        ols.fixed_pic_rate_within_cvs_flag[i] = ols.fixed_pic_rate_general_flag[i] ? 1 : reader.ReadBit();
        // The low-delay flag is coded only for a rate that is not fixed and a single CPB;
        // otherwise the entry stays as it was.
        if (ols.fixed_pic_rate_within_cvs_flag[i])
            ols.elemental_duration_in_tc_minus1[i] = static_cast<std::uint16_t>(reader.ReadUE());
        else if (anyHrd && general.hrd_cpb_cnt_minus1 == 0)
            ols.low_delay_hrd_flag[i] = reader.ReadBit();
        // When both kinds are present, the NAL parameters precede the VCL ones.
        if (general.general_nal_hrd_params_present_flag)
            ParseSublayerHrdParameters(reader, general, ols.nal_sublayer_hrd_parameters[i]);
        if (general.general_vcl_hrd_params_present_flag)
            ParseSublayerHrdParameters(reader, general, ols.vcl_sublayer_hrd_parameters[i]);
    }
}

void ParseSublayerHrdParameters(SPL::ThrowingBitstreamReader& reader, const GeneralTimingHrdParameters& general,
                                SublayerHrdParameters& sublayer)
{
    for (unsigned j = 0; j <= general.hrd_cpb_cnt_minus1; ++j) {
        sublayer.bit_rate_value_minus1[j] = reader.ReadUE();
        sublayer.cpb_size_value_minus1[j] = reader.ReadUE();
        // The decoding-unit pair has the size before the bit rate, the reverse of the pair above.
        if (general.general_du_hrd_params_present_flag) {
            sublayer.cpb_size_du_value_minus1[j] = reader.ReadUE();
            sublayer.bit_rate_du_value_minus1[j] = reader.ReadUE();
        }
        sublayer.cbr_flag[j] = reader.ReadBit();
    }
}

}  // namespace SPL_VVC
