/*
 * Reads the start of a slice segment header, from the NAL unit header to the picture order count
 * LSBs. The PPS id in the header selects a PPS from one store, that PPS names an SPS in the other,
 * and the two decide which later fields exist and how wide they are. Both sets must therefore be
 * stored before a slice is handed to Parse.
 */
#include "spl/hevc/hevc_slice.h"

namespace SPL_HEVC {

// Finds the smallest exponent whose power of two reaches the CTB count: 510 CTBs (1920x1080 with
// 64x64 CTBs) give 9, as 256 < 510 <= 512, while 1 and 0 both give 0. The limit of 64 keeps the
// shift defined.
unsigned SliceAddressBits(std::uint64_t picSizeInCtbs)
{
    unsigned bits = 0;
    while (bits < 64 && (std::uint64_t(1) << bits) < picSizeInCtbs)
        ++bits;
    return bits;
}

template <class Reader>
void THEVCHdrSlice<Reader>::Reset()
{
    THEVCHdrNU<Reader>::Reset();
    first_slice_segment_in_pic_flag = 0;
    no_output_of_prior_pics_flag = 0;
    slice_pic_parameter_set_id = 0;
    dependent_slice_segment_flag = 0;
    slice_segment_address = 0;
    slice_type = 0;
    pic_output_flag = 0;
    colour_plane_id = 0;
    slice_pic_order_cnt_lsb = 0;
    slice_type_value = 2;
}

template <class Reader>
bool THEVCHdrSlice<Reader>::ParseBytes(const std::uint8_t* data, std::uint64_t length,
                                       const THEVCSpsStore<Reader>& sps,
                                       const THEVCPpsStore<Reader>& pps)
{
    Reader reader(true);
    reader.Init(data, length);
    return Parse(reader, sps, pps);
}

template <class Reader>
bool THEVCHdrSlice<Reader>::Parse(Reader& reader, const THEVCSpsStore<Reader>& spsStore,
                                  const THEVCPpsStore<Reader>& ppsStore)
{
    if (!THEVCHdrNU<Reader>::Parse(reader))
        return false;
    const std::uint8_t type = this->nal_unit_type;
    if (type > kNalRsvIrap22)
        return this->Invalid();

    first_slice_segment_in_pic_flag = static_cast<std::uint8_t>(reader.ReadBit());
    if (type >= kNalBlaWLp && type <= kNalRsvIrap23)
        no_output_of_prior_pics_flag = static_cast<std::uint8_t>(reader.ReadBit());
    slice_pic_parameter_set_id = reader.ReadUE();
    if (reader.HasError())
        return this->NeedMore();
    const auto ppsIt = ppsStore.find(static_cast<std::uint16_t>(slice_pic_parameter_set_id));
    // The store key has 16 bits, so an id of 65536 would be looked up as 0; the range check
    // rejects it whatever the lookup found.
    if (slice_pic_parameter_set_id > 0xFFFF || ppsIt == ppsStore.end())
        return this->Invalid();
    const THEVCHdrPPS<Reader>& pps = ppsIt->second;
    const auto spsIt = spsStore.find(static_cast<std::uint16_t>(pps.pps_seq_parameter_set_id));
    if (spsIt == spsStore.end())
        return this->Invalid();
    const THEVCHdrSPS<Reader>& sps = spsIt->second;

    // Absent from the first segment of a picture, where the standard
    // infers them 0.
    dependent_slice_segment_flag = 0;
    slice_segment_address = 0;
    if (!first_slice_segment_in_pic_flag) {
        if (pps.dependent_slice_segments_enabled_flag)
            dependent_slice_segment_flag = static_cast<std::uint8_t>(reader.ReadBit());
        // An SPS without a picture size (the multi-layer form) or with more
        // CTBs than a 32-bit address reaches cannot place a segment.
        const std::uint64_t ctbs = sps.PicSizeInCtbsY();
        const unsigned bits = SliceAddressBits(ctbs);
        if (ctbs == 0 || bits > kMaxAddressBits)
            return this->Invalid();
        slice_segment_address = reader.ReadBits(bits);
    }
    // A dependent segment carries none of the fields below, so they are not touched here and do
    // not describe it.
    if (!dependent_slice_segment_flag) {
        reader.SkipBits(pps.num_extra_slice_header_bits);  // slice_reserved_flag
        slice_type_value = reader.ReadUE();
        slice_type = static_cast<std::uint8_t>(slice_type_value);
        if (pps.output_flag_present_flag)
            pic_output_flag = static_cast<std::uint8_t>(reader.ReadBit());
        if (sps.separate_colour_plane_flag == 1)
            colour_plane_id = static_cast<std::uint8_t>(reader.ReadBits(2));
        // IDR pictures carry no LSBs. For the others the SPS gives the width, at most 16 bits
        // because its parser caps the field at 12.
        if (type == kNalIdrWRadl || type == kNalIdrNLp)
            slice_pic_order_cnt_lsb = 0;
        else
            slice_pic_order_cnt_lsb = reader.ReadBits(sps.log2_max_pic_order_cnt_lsb_minus4 + 4);
    }
    return this->FinishFromReader(reader);
}

// The flag is the first bit after the NAL unit header, ahead of the PPS id, so it can be read
// without any parameter set.
template <class Reader>
bool THEVCHdrSlice<Reader>::ParseFirstFlag(Reader& reader)
{
    if (!THEVCHdrNU<Reader>::Parse(reader))
        return false;
    if (!this->IsVCL() || this->nal_unit_type >= kNalRsvIrap23)
        return this->Invalid();
    first_slice_segment_in_pic_flag = static_cast<std::uint8_t>(reader.ReadBit());
    return this->FinishFromReader(reader);
}

template class THEVCHdrSlice<SPL::BitstreamReader>;

}  // namespace SPL_HEVC
