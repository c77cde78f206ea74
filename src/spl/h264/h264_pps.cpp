/*
 * Reads a picture parameter set field by field and reports the outcome through the header's
 * status. ParseRbsp runs ParseFields on the bytes after the NAL header byte and turns a thrown
 * range error or a reader shortage into the matching status. The fields have no fixed positions,
 * so even values that are not kept must be consumed exactly.
 */
#include "spl/h264/h264_pps.h"

#include <stdexcept>
#include <string>

#include "spl/framework/bitstream_reader.h"
#include "spl/h264/h264_nal.h"

namespace SPL_H264 {

// Both ends are allowed: with 0 and 7, the value 7 passes and 8 throws. ParseRbsp catches the
// exception.
void CheckRange(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    if (value >= low && value <= high)
        return;
    throw std::out_of_range("The value " + std::to_string(value) + "is out of range (" +
                            std::to_string(low) + ", " + std::to_string(high) + ")");
}

bool H264HdrPictParSet::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    return ParseWithStartCode(*this, unit, size, kNalPps);
}

bool H264HdrPictParSet::ParseRbsp(const std::uint8_t* nalByte, std::uint64_t size)
{
    if (!BeginParameterSetRbsp(*this, H264HdrPictParSet(), nalByte, size, kNalPps))
        return false;
    SPL::BitstreamReader reader(true);
    reader.Init(nalByte + 1, size - 1);
    try {
        ParseFields(reader);
    } catch (const std::exception&) {
        // A value out of range: a truncated unit is retried, anything else
        // cannot be this header.
        if (reader.HasError())
            SetStatusNeedMoreData();
        else
            SetInvalid(*this);
        return false;
    }
    // A shortage in fields without a range check throws nothing, so it has to be caught here
    // before the status becomes valid.
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    SetStatusValid();
    return true;
}

void H264HdrPictParSet::ParseFields(SPL::BitstreamReader& reader)
{
    pic_parameter_set_id = reader.ReadUE();
    CheckRange(pic_parameter_set_id, 0, 255);
    seq_parameter_set_id = reader.ReadUE();
    CheckRange(seq_parameter_set_id, 0, 31);
    entropy_coding_mode_flag = reader.ReadBit();
    bottom_field_pic_order_in_frame_present_flag = reader.ReadBit();
    num_slice_groups_minus1 = reader.ReadUE();
    CheckRange(num_slice_groups_minus1, 0, 7);

    // One slice group needs no map. With more, the map data sits before the reference counts and
    // must be skipped to the exact bit.
    if (num_slice_groups_minus1 > 0) {
        const std::uint32_t mapType = reader.ReadUE();
        CheckRange(mapType, 0, 6);
        slice_group_map_type = static_cast<std::uint8_t>(mapType);
        switch (slice_group_map_type) {
        // One run length for each group: a minus1 value of 2 gives three.
        case 0:
            for (std::uint32_t i = 0; i <= num_slice_groups_minus1; ++i)
                reader.ReadUE();  // run_length_minus1
            break;
        // One rectangle for each group but the last, which takes what is left: a minus1 value of 2
        // gives two pairs.
        case 2:
            for (std::uint32_t i = 0; i < num_slice_groups_minus1; ++i) {
                reader.ReadUE();  // top_left
                reader.ReadUE();  // bottom_right
            }
            break;
        case 3:
        case 4:
        case 5:
            slice_group_change_direction_flag = reader.ReadBit();
            slice_group_change_rate_minus1 = reader.ReadUE();
            break;
        case 6: {
            pic_size_in_map_units_minus1 = reader.ReadUE();
            // pic_size_in_map_units_minus1 + 1 may be at most 1048576.
            CheckRange(pic_size_in_map_units_minus1, 0, 1048575);
            // Smallest width that can number the groups: 3 groups need 2 bits, 8 groups need 3.
            unsigned bits = 0;
            while ((1u << bits) < num_slice_groups_minus1 + 1)
                ++bits;
            // The error test ends the loop early on a short unit, which could otherwise run up to
            // 1048576 rounds.
            for (std::uint32_t i = 0; i <= pic_size_in_map_units_minus1 && !reader.HasError(); ++i)
                reader.SkipBits(bits);  // slice_group_id
            break;
        }
        default:
            break;
        }
    }

    // Slices that do not override the counts take these two as their own.
    num_ref_idx_l0_default_active_minus1 = reader.ReadUE();
    num_ref_idx_l1_default_active_minus1 = reader.ReadUE();
    weighted_pred_flag = reader.ReadBit();
    weighted_bipred_idc = static_cast<std::uint8_t>(reader.ReadBits(2));
    pic_init_qp_minus26 = reader.ReadSE();
    pic_init_qs_minus26 = reader.ReadSE();
    chroma_qp_index_offset = reader.ReadSE();
    deblocking_filter_control_present_flag = reader.ReadBit();
    constrained_intra_pred_flag = reader.ReadBit();
    redundant_pic_cnt_present_flag = reader.ReadBit();
}

}  // namespace SPL_H264
