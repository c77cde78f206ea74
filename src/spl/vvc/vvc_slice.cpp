/*
 * Reads the opening fields of a slice header, for which the parameter sets must already be in the
 * stores. ParseBytes unwraps a whole unit and hands over to ParseHeader, which runs ParseFields
 * under a guard that turns exceptions into a result. ParseFields works strictly in bitstream
 * order: the picture header selects the SPS and PPS, the PPS gives the partition layout, and the
 * layout fixes the width or presence of the address and tile fields.
 */
#include "spl/vvc/vvc_slice.h"

#include <cmath>
#include <stdexcept>

namespace SPL_VVC {

namespace {

using Reader = SPL::ThrowingBitstreamReader;

// Bits needed for an index below v: 5 gives 3, 8 gives 3 and 1 gives 0. The callers pass values
// above 1, so the logarithm of 0 does not arise.
unsigned CeilLog2(std::uint32_t v)
{
    return static_cast<unsigned>(std::ceil(std::log2(static_cast<double>(v))));
}

}  // namespace

bool VVCHdrSlice::ParseBytes(const std::uint8_t* data, std::uint32_t length, const SpsStore& spsStore,
                             const PpsStore& ppsStore, const PictureHeader* kept, PartitionLayoutCache* cache)
{
    SPL::BitstreamReader reader(true);
    reader.Init(data, length);
    if (!ParseHeader(reader) || nal_unit_type > kNalLastVcl)
        return Invalid();
    return ParseHeader(reader, spsStore, ppsStore, kept, cache);
}

bool VVCHdrSlice::ParseHeader(SPL::BitstreamReader& reader, const SpsStore& spsStore, const PpsStore& ppsStore,
                              const PictureHeader* kept, PartitionLayoutCache* cache)
{
    return ParseThrowing(reader, [&](Reader& r) {
        try {
            return ParseFields(r, spsStore, ppsStore, kept, cache);
        } catch (const std::out_of_range&) {
            return false;
        }
    });
}

bool VVCHdrSlice::ParseFields(Reader& r, const SpsStore& spsStore, const PpsStore& ppsStore,
                              const PictureHeader* kept, PartitionLayoutCache* cache)
{
    sh_picture_header_in_slice_header_flag = r.ReadBit();
    if (sh_picture_header_in_slice_header_flag)
        picture_header.Parse(r, spsStore, ppsStore);
    else if (!kept)
        return false;
    else
        picture_header = *kept;

    // The SPS is found through the PPS that the picture header carries, so a picture header has to
    // be in place first.
    const auto spsIt = spsStore.find(picture_header.pps.pps_seq_parameter_set_id);
    if (spsIt == spsStore.end())
        return false;
    const VVCHdrSPS& sps = spsIt->second;
    // A local resolved copy with the partition layout; the embedded record
    // keeps its own copy.
    VVCHdrPPS pps;
    ResolvePPS(picture_header.pps, pps, sps, false, cache);
    const PartitionLayout& layout = pps.layout;

    // Index 0 stands for the whole picture when the SPS has no sub-picture information.
    std::uint32_t subpicIdx = 0;
    if (sps.sps_subpic_info_present_flag) {
        sh_subpic_id = r.ReadBits(sps.sps_subpic_id_len_minus1 + 1u);
        bool found = false;
        for (std::uint32_t i = 0; i <= sps.sps_num_subpics_minus1 && !found; ++i) {
            // Without explicit mapping the ID is the index itself. With it, a mapping in the PPS
            // takes precedence over the one in the SPS.
            std::uint32_t id = i;
            if (sps.sps_subpic_id_mapping_explicitly_signalled_flag)
                id = pps.pps_subpic_id_mapping_present_flag ? CheckedAt(pps.pps_subpic_id, i)
                                                            : CheckedAt(sps.sps_subpic_id, i);
            if (id == sh_subpic_id) {
                subpicIdx = i;
                found = true;
            }
        }
        if (!found)
            throw Reader::CorruptedData();
    }

    sh_slice_address = 0;
    if (pps.pps_rect_slice_flag) {
        // In rectangular mode the address counts slices within the sub-picture: 5 slices take 3
        // bits, a single slice takes none and keeps address 0.
        const std::uint32_t n = CheckedAt(layout.NumSlicesInSubpic, subpicIdx);
        if (n > 1)
            sh_slice_address = r.ReadBits(CeilLog2(n));
    } else if (layout.NumTilesInPic > 1) {
        sh_slice_address = r.ReadBits(CeilLog2(layout.NumTilesInPic));
    }
    for (std::uint8_t present : sps.sps_extra_sh_bit_present_flag)
        if (present)
            r.SkipBits(1);  // sh_extra_bit
    if (!pps.pps_rect_slice_flag && layout.NumTilesInPic - sh_slice_address > 1)
        sh_num_tiles_in_slice_minus1 = ReadUEMax(r, layout.NumTilesInPic - 1);
    else
        sh_num_tiles_in_slice_minus1 = 0;
    sh_slice_type = picture_header.ph_inter_slice_allowed_flag ? static_cast<std::uint8_t>(ReadUEMax(r, 2)) : 2;
    return true;
}

}  // namespace SPL_VVC
