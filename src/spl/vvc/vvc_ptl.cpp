/*
 * Reads the profile, tier and level block and the general constraint flags nested in it.
 * ParseProfileTierLevel calls ParseGeneralConstraintsInfo midway, at a fixed place in the bit
 * order, and both realign the reader to a byte boundary. The constraint record is cleared on each
 * read, while the outer record keeps old values for absent elements.
 */
#include "spl/vvc/vvc_ptl.h"

#include "spl/vvc/vvc_gci_fields.h"
#include "spl/vvc/vvc_nal.h"

namespace SPL_VVC {

void ParseGeneralConstraintsInfo(SPL::ThrowingBitstreamReader& reader, GeneralConstraintsInfo& gci)
{
    gci = GeneralConstraintsInfo{};
    gci.gci_present_flag = reader.ReadBit();
    if (gci.gci_present_flag) {
        // The table order is the bit order, so reordering its entries would shift every later
        // field.
        for (const GciField& f : kGciFields)
            gci.*f.member = static_cast<std::uint8_t>(reader.ReadBits(f.bits));
        unsigned used = 0;
        // More than 5 additional bits means six known flags come first and the rest is skipped: 8
        // bits give 6 flags and 2 skipped, 4 bits are all skipped.
        if (gci.gci_num_additional_bits > 5) {
            for (auto member : kGciAdditionalFlags)
                gci.*member = reader.ReadBit();
            used = 6;
        }
        if (gci.gci_num_additional_bits > used)
            reader.SkipBits(gci.gci_num_additional_bits - used);
    }
    ByteAlign(reader);  // gci_alignment_zero_bit
}

void ParseProfileTierLevel(ProfileTierLevel& ptl, SPL::ThrowingBitstreamReader& reader,
                           bool profileTierPresentFlag, std::uint8_t maxNumSubLayersMinus1)
{
    const unsigned m = maxNumSubLayersMinus1;
    if (profileTierPresentFlag) {
        ptl.general_profile_idc = static_cast<std::uint8_t>(reader.ReadBits(7));
        ptl.general_tier_flag = reader.ReadBit();
    }
    ptl.general_level_idc = static_cast<std::uint8_t>(reader.ReadBits(8));
    ptl.ptl_frame_only_constraint_flag = reader.ReadBit();
    ptl.ptl_multilayer_enabled_flag = reader.ReadBit();
    if (profileTierPresentFlag)
        ParseGeneralConstraintsInfo(reader, ptl.general_constraints_info);

    // Both sub-layer loops run from the highest sub-layer down.
    ptl.ptl_sublayer_level_present_flag.resize(m);
    // Testing before decrementing visits m - 1 down to 0 and does nothing for m = 0, without
    // unsigned wraparound.
    for (unsigned i = m; i-- > 0;)
        ptl.ptl_sublayer_level_present_flag[i] = reader.ReadBit();
    ByteAlign(reader);  // ptl_reserved_zero_bit
    if (m > 0) {
        ptl.sublayer_level_idc.resize(m);
        for (unsigned i = m; i-- > 0;)
            if (ptl.ptl_sublayer_level_present_flag[i])
                ptl.sublayer_level_idc[i] = static_cast<std::uint8_t>(reader.ReadBits(8));
    }

    if (profileTierPresentFlag) {
        ptl.ptl_num_sub_profiles = static_cast<std::uint8_t>(reader.ReadBits(8));
        // Sub-profiles are appended, so the reservation counts the entries already present.
        ptl.general_sub_profile_idc.reserve(ptl.general_sub_profile_idc.size() + ptl.ptl_num_sub_profiles);
        for (unsigned i = 0; i < ptl.ptl_num_sub_profiles; ++i)
            ptl.general_sub_profile_idc.push_back(reader.ReadBits(32));
    }
}

}  // namespace SPL_VVC
