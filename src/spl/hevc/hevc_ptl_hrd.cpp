/*
 * Reads two bit-exact structures that sit in the middle of larger parameter sets, so each function
 * must leave the reader right behind its structure for the caller to go on. Fields that are not
 * kept are skipped by their exact width for that reason. After a false return the reader stands
 * somewhere inside the structure and out is partly filled, so neither should be used further. The
 * HRD part also relies on values already in out when the common part is absent.
 */
#include "spl/hevc/hevc_ptl_hrd.h"

namespace SPL_HEVC {

namespace {

constexpr unsigned kMaxSubLayerEntries = 8;

template <class Reader>
std::uint8_t Bits8(Reader& reader, unsigned n)
{
    return static_cast<std::uint8_t>(reader.ReadBits(n));
}

}  // namespace

template <class Reader>
bool ParseProfileTierLevel(Reader& reader, unsigned maxSubLayersMinus1, HEVCProfileTierLevel& out)
{
    out.general_profile_space = Bits8(reader, 2);
    out.general_tier_flag = Bits8(reader, 1);
    out.general_profile_idc = Bits8(reader, 5);
    // A non-zero profile space ends the parse here, with the remaining fields unread.
    if (out.general_profile_space != 0)
        return false;
    out.general_profile_compatibility_flags = reader.ReadBits(32);
    out.general_progressive_source_flag = Bits8(reader, 1);
    out.general_interlaced_source_flag = Bits8(reader, 1);
    out.general_non_packed_constraint_flag = Bits8(reader, 1);
    out.general_frame_only_constraint_flag = Bits8(reader, 1);

    const unsigned idc = out.general_profile_idc;
    // Both branches take 43 bits: nine flags and 34 skipped bits here, or all 43 skipped below.
    // Keeping the sums equal is what puts the level byte in the right place.
    if (idc >= 4 && idc <= 7) {
        out.general_max_12bit_constraint_flag = Bits8(reader, 1);
        out.general_max_10bit_constraint_flag = Bits8(reader, 1);
        out.general_max_8bit_constraint_flag = Bits8(reader, 1);
        out.general_max_422chroma_constraint_flag = Bits8(reader, 1);
        out.general_max_420chroma_constraint_flag = Bits8(reader, 1);
        out.general_max_monochrome_constraint_flag = Bits8(reader, 1);
        out.general_intra_constraint_flag = Bits8(reader, 1);
        out.general_one_picture_only_constraint_flag = Bits8(reader, 1);
        out.general_lower_bit_rate_constraint_flag = Bits8(reader, 1);
        reader.SkipBits(34);
    } else {
        reader.SkipBits(43);
    }
    if (idc >= 1 && idc <= 5)
        out.general_inbld_flag = Bits8(reader, 1);
    else
        reader.SkipBits(1);
    out.general_level_idc = Bits8(reader, 8);

    bool profilePresent[kMaxSubLayerEntries] = {};
    bool levelPresent[kMaxSubLayerEntries] = {};
    const unsigned subLayers = maxSubLayersMinus1 < kMaxSubLayerEntries ? maxSubLayersMinus1 : 7;
    // All the presence flags come before the first sub-layer entry, so they must be collected
    // before the second loop can use them. With two sub-layers, 4 flag bits and 2 * (8 - 2) = 12
    // filler bits make 16.
    for (unsigned i = 0; i < subLayers; ++i) {
        profilePresent[i] = reader.ReadBit() != 0;
        levelPresent[i] = reader.ReadBit() != 0;
    }
    // reserved_zero_2bits fill the entries up to eight, and exist only when
    // there is more than one sub-layer.
    if (subLayers > 0)
        reader.SkipBits(2u * (kMaxSubLayerEntries - subLayers));

    for (unsigned i = 0; i < subLayers; ++i) {
        if (profilePresent[i]) {
            const unsigned space = reader.ReadBits(2);
            reader.SkipBits(1);  // sub_layer_tier_flag
            const unsigned subIdc = reader.ReadBits(5);
            // Flag 0 is the top bit, so flag n sits at bit 31 - n. A subIdc of 1 needs bit 30:
            // flags of 0x60000000 pass, while 0x20000000 fails for lack of flag 1.
            const std::uint32_t flags = reader.ReadBits(32);
            if (reader.HasError())
                return false;
            if (space != 0)
                return false;
            // No flag above flag 3, and the flag of its own profile set
            // (which therefore no profile above 3 passes).
            if ((flags & 0x0FFFFFFFu) != 0 || ((flags >> (31 - subIdc)) & 1u) == 0)
                return false;
            // The rest of the profile part, 4 source and constraint flags plus 43 and 1 bits, has
            // the same length for each profile.
            reader.SkipBits(48);
        }
        if (levelPresent[i])
            reader.SkipBits(8);  // sub_layer_level_idc
    }
    return !reader.HasError();
}

namespace {

// The table must hold count entries; the caller ensures this by rejecting counts above kMaxCpbs.
// An overrun ends the loop quietly and is reported by the caller's own HasError checks.
template <class Reader>
void ParseSchedules(Reader& reader, HEVCHrdSchedule* table, unsigned count, bool subPic)
{
    for (unsigned i = 0; i < count && !reader.HasError(); ++i) {
        HEVCHrdSchedule& s = table[i];
        s.bit_rate_value_minus1 = reader.ReadUE();
        s.cpb_size_value_minus1 = reader.ReadUE();
        if (subPic) {
            s.cpb_size_du_value_minus1 = reader.ReadUE();
            s.bit_rate_du_value_minus1 = reader.ReadUE();
        }
        s.cbr_flag = static_cast<std::uint8_t>(reader.ReadBit());
    }
}

}  // namespace

template <class Reader>
bool ParseHrdParameters(Reader& reader, bool commonInfPresent, unsigned maxSubLayersMinus1,
                        HEVCHrdParameters& out)
{
    // Without the common part, the present flags and subPic below come from what out already
    // holds, so the caller must pass a record with the right values in it.
    if (commonInfPresent) {
        out.nal_hrd_parameters_present_flag = Bits8(reader, 1);
        out.vcl_hrd_parameters_present_flag = Bits8(reader, 1);
        if (out.nal_hrd_parameters_present_flag || out.vcl_hrd_parameters_present_flag) {
            out.sub_pic_hrd_params_present_flag = Bits8(reader, 1);
            if (out.sub_pic_hrd_params_present_flag) {
                out.tick_divisor_minus2 = Bits8(reader, 8);
                out.du_cpb_removal_delay_increment_length_minus1 = Bits8(reader, 5);
                out.sub_pic_cpb_params_in_pic_timing_sei_flag = Bits8(reader, 1);
                out.dpb_output_delay_du_length_minus1 = Bits8(reader, 5);
            }
            out.bit_rate_scale = Bits8(reader, 4);
            out.cpb_size_scale = Bits8(reader, 4);
            if (out.sub_pic_hrd_params_present_flag)
                out.cpb_size_du_scale = Bits8(reader, 4);
            out.initial_cpb_removal_delay_length_minus1 = Bits8(reader, 5);
            out.au_cpb_removal_delay_length_minus1 = Bits8(reader, 5);
            out.dpb_output_delay_length_minus1 = Bits8(reader, 5);
        }
    }
    // last is an index, not a count: a maxSubLayersMinus1 of 2 fills three entries, and larger
    // values are capped at index 6, the end of sub_layers.
    const unsigned last = maxSubLayersMinus1 < HEVCHrdParameters::kMaxSubLayers
                              ? maxSubLayersMinus1
                              : HEVCHrdParameters::kMaxSubLayers - 1;
    const bool subPic = out.sub_pic_hrd_params_present_flag != 0;
    for (unsigned i = 0; i <= last; ++i) {
        HEVCHrdSubLayer& s = out.sub_layers[i];
        s.fixed_pic_rate_general_flag = Bits8(reader, 1);
        // A rate fixed in general is also fixed within the sequence, so the bitstream carries no
        // second flag and reading one would shift all that follows.
        if (s.fixed_pic_rate_general_flag)
            s.fixed_pic_rate_within_cvs_flag = 1;
        else
            s.fixed_pic_rate_within_cvs_flag = Bits8(reader, 1);
        if (s.fixed_pic_rate_within_cvs_flag)
            s.elemental_duration_in_tc_minus1 = reader.ReadUE();
        else
            s.low_delay_hrd_flag = Bits8(reader, 1);
        // With low delay the count is not coded and keeps its initial 0, which means one schedule.
        if (!s.low_delay_hrd_flag)
            s.cpb_cnt_minus1 = reader.ReadUE();
        if (reader.HasError())
            return false;
        // The schedule tables hold the 32 CPBs the syntax allows.
        if (s.cpb_cnt_minus1 >= HEVCHrdSubLayer::kMaxCpbs)
            return false;
        if (out.nal_hrd_parameters_present_flag)
            ParseSchedules(reader, s.nal, s.cpb_cnt_minus1 + 1, subPic);
        if (out.vcl_hrd_parameters_present_flag)
            ParseSchedules(reader, s.vcl, s.cpb_cnt_minus1 + 1, subPic);
    }
    return !reader.HasError();
}

template bool ParseProfileTierLevel(SPL::BitstreamReader&, unsigned, HEVCProfileTierLevel&);
template bool ParseHrdParameters(SPL::BitstreamReader&, bool, unsigned, HEVCHrdParameters&);

}  // namespace SPL_HEVC
