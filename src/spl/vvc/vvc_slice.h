#pragma once

#include <cstdint>

#include "spl/vvc/vvc_picture_header.h"

namespace SPL_VVC {

// The start of a slice header (VCL NAL unit types 0 to 11): the picture
// header (carried in the slice or the kept one), the slice's sub-picture,
// address and tile count, and its type. The parse stops after sh_slice_type.
class VVCHdrSlice : public VVCHdrNU {
public:
    // The unit at data, start code first. kept: the last valid picture
    // header, or null. cache: layouts of stored pairs, or null to derive the
    // layout for this slice.
    bool ParseBytes(const std::uint8_t* data, std::uint32_t length, const SpsStore& spsStore,
                    const PpsStore& ppsStore, const PictureHeader* kept, PartitionLayoutCache* cache = nullptr);
    // The slice header behind the NAL unit header. No exception leaves it.
    bool ParseHeader(SPL::BitstreamReader& reader, const SpsStore& spsStore, const PpsStore& ppsStore,
                     const PictureHeader* kept, PartitionLayoutCache* cache = nullptr);
    using VVCHdrNU::ParseBytes;
    using VVCHdrNU::ParseHeader;

    std::uint8_t sh_picture_header_in_slice_header_flag = 0;
    PictureHeader picture_header;
    std::uint32_t sh_subpic_id = 0;  // kept when the SPS has no sub-picture information
    std::uint32_t sh_slice_address = 0;
    std::uint32_t sh_num_tiles_in_slice_minus1 = 0;
    std::uint8_t sh_slice_type = 0;  // 0 B, 1 P, 2 I

private:
    bool ParseFields(SPL::ThrowingBitstreamReader& reader, const SpsStore& spsStore, const PpsStore& ppsStore,
                     const PictureHeader* kept, PartitionLayoutCache* cache);
};

}  // namespace SPL_VVC
