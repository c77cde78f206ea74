/*
 * Decodes an H.264 sequence parameter set bit by bit into the fields of H264HdrSeqParSet. Parse
 * handles the start code and ParseRbsp walks the syntax in stream order, handing over to
 * ParseScalingLists, ParseVui and, from there, ParseHrd, which all advance the same reader.
 * Because elements have no markers, a skipped or extra read shifts everything after it. Read
 * errors are tested at intervals, before the values read so far are judged, so a unit cut short is
 * reported as needing more data and an out-of-range value as invalid.
 */
#include "spl/h264/h264_sps.h"

#include "spl/framework/bitstream_reader.h"
#include "spl/h264/h264_nal.h"
#include "spl/h264/h264_tables.h"

namespace SPL_H264 {

namespace {

// Profiles whose SPS carries chroma format, bit depths and scaling matrices.
bool HasChromaInfo(std::uint8_t profile)
{
    // The test is an exact list, not a range: a profile missing here has its next bits read as
    // log2_max_frame_num_minus4, which misreads the rest of the SPS.
    switch (profile) {
    case 44: case 83: case 86: case 100: case 110: case 118:
    case 122: case 128: case 144: case 244:
        return true;
    default:
        return false;
    }
}

// Reads one scaling list of `count` entries (coding order) into `raster`
// through `scan`. Returns the use-default flag.
std::uint8_t ReadScalingList(SPL::BitstreamReader& reader, std::uint16_t* raster,
                             const std::uint8_t* scan, unsigned count)
{
    // Both scales start at 8, so the first delta is relative to 8. The 64-bit type leaves room for
    // the sum with any 32-bit delta.
    std::int64_t lastScale = 8;
    std::int64_t nextScale = 8;
    std::uint8_t useDefault = 0;
    for (unsigned j = 0; j < count; ++j) {
        if (nextScale != 0) {
            const std::int64_t delta = reader.ReadSE();
            // Wraps into 0 to 255 even for a negative sum, since % keeps the sign in C++. With
            // lastScale 8 and delta -300 the sum is -36, which stays -36 after the first % and
            // becomes 220.
            nextScale = ((lastScale + delta + 256) % 256 + 256) % 256;
            // A first delta of -8 gives 0 at once. The list is then filled with 8s and only the
            // returned flag tells that the default matrix is meant.
            if (j == 0 && nextScale == 0)
                useDefault = 1;
        }
        // Once nextScale is 0 it stays 0: no more deltas are read and the last value repeats to
        // the end of the list.
        const std::int64_t value = nextScale == 0 ? lastScale : nextScale;
        raster[scan[j]] = static_cast<std::uint16_t>(value);
        lastScale = value;
    }
    return useDefault;
}

}  // namespace

bool H264HdrSeqParSet::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    return ParseWithStartCode(*this, unit, size, expected_nal_unit_type);
}

bool H264HdrSeqParSet::ParseRbsp(const std::uint8_t* nalByte, std::uint64_t size)
{
    // Every field describes this unit only: elements it does not carry read 0.
    H264HdrSeqParSet fresh;
    // A new record expects type 7; copying the value keeps a subset SPS object, which expects 15,
    // on its own type.
    fresh.expected_nal_unit_type = expected_nal_unit_type;
    if (!BeginParameterSetRbsp<H264HdrSeqParSet>(*this, fresh, nalByte, size, expected_nal_unit_type))
        return false;

    SPL::BitstreamReader reader(true);
    // Skips the one-byte NAL unit header, so the first bits read are profile_idc.
    reader.Init(nalByte + 1, size - 1);
    // Profiles without chroma information do not code this element and mean 4:2:0, which is 1,
    // while the field's initial value 0 would mean monochrome. It must be set before the profile
    // test below, which may overwrite it.
    chroma_format_idc = 1;

    auto needMore = [this]() {
        SetStatusNeedMoreData();
        return false;
    };
    auto invalid = [this]() {
        SetInvalid(*this);
        return false;
    };

    profile_idc = static_cast<std::uint8_t>(reader.ReadBits(8));
    constraint_set0_flag = reader.ReadBit();
    constraint_set1_flag = reader.ReadBit();
    constraint_set2_flag = reader.ReadBit();
    constraint_set3_flag = reader.ReadBit();
    constraint_set4_flag = reader.ReadBit();
    constraint_set5_flag = reader.ReadBit();
    reserved_zero_2bits = static_cast<std::uint8_t>(reader.ReadBits(2));
    if (reader.HasError())
        return needMore();
    if (reserved_zero_2bits != 0)
        return invalid();

    level_idc = static_cast<std::uint8_t>(reader.ReadBits(8));
    seq_parameter_set_id = reader.ReadUE();
    if (reader.HasError())
        return needMore();
    // Ids run from 0 to 31.
    if (seq_parameter_set_id >= 32)
        return invalid();

    if (HasChromaInfo(profile_idc)) {
        chroma_format_idc = reader.ReadUE();
        if (chroma_format_idc == 3)
            separate_colour_plane_flag = reader.ReadBit();
        bit_depth_luma_minus8 = reader.ReadUE();
        bit_depth_chroma_minus8 = reader.ReadUE();
        qpprime_y_zero_transform_bypass_flag = reader.ReadBit();
        seq_scaling_matrix_present_flag = reader.ReadBit();
        if (reader.HasError())
            return needMore();
        // Accepts sample depths up to 12 bits. The chroma format must be settled before the
        // scaling lists, because it decides how many of them follow.
        if (chroma_format_idc > 3 || bit_depth_chroma_minus8 > 4 || bit_depth_luma_minus8 > 4)
            return invalid();
        if (seq_scaling_matrix_present_flag)
            ParseScalingLists(reader);
    }

    log2_max_frame_num_minus4 = reader.ReadUE();
    // The full value is kept for the range check below. A coded 256 would be 0 after the cast to 8
    // bits and pass as type 0.
    const std::uint32_t pocType = reader.ReadUE();
    pic_order_cnt_type = static_cast<std::uint8_t>(pocType);
    // Also catches a read error from the scaling lists, which are parsed without a check of their
    // own.
    if (reader.HasError())
        return needMore();
    // Beyond 12 MaxFrameNum would not fit the 16 bits the standard allows.
    if (log2_max_frame_num_minus4 > kMaxLog2Minus4 || pocType > 2)
        return invalid();

    if (pic_order_cnt_type == 0) {
        log2_max_pic_order_cnt_lsb_minus4 = reader.ReadUE();
        if (reader.HasError())
            return needMore();
        if (log2_max_pic_order_cnt_lsb_minus4 > kMaxLog2Minus4)
            return invalid();
    } else if (pic_order_cnt_type == 1) {
        delta_pic_order_always_zero_flag = reader.ReadBit();
        offset_for_non_ref_pic = reader.ReadSE();
        offset_for_top_to_bottom_field = reader.ReadSE();
        num_ref_frames_in_pic_order_cnt_cycle = reader.ReadUE();
        if (reader.HasError())
            return needMore();
        // Bounds the loop below to the 255 entries of offset_for_ref_frame.
        if (num_ref_frames_in_pic_order_cnt_cycle > kMaxRefFramesInPocCycle)
            return invalid();
        for (std::uint32_t i = 0; i < num_ref_frames_in_pic_order_cnt_cycle; ++i)
            offset_for_ref_frame[i] = reader.ReadSE();
    }

    max_num_ref_frames = reader.ReadUE();
    gaps_in_frame_num_value_allowed_flag = reader.ReadBit();
    pic_width_in_mbs_minus1 = reader.ReadUE();
    pic_height_in_map_units_minus1 = reader.ReadUE();
    frame_mbs_only_flag = reader.ReadBit();
    // Coded only when field coding is possible; otherwise the flag stays 0.
    if (!frame_mbs_only_flag)
        mb_adaptive_frame_field_flag = reader.ReadBit();
    direct_8x8_inference_flag = reader.ReadBit();
    frame_cropping_flag = reader.ReadBit();
    if (frame_cropping_flag) {
        frame_crop_left_offset = reader.ReadUE();
        frame_crop_right_offset = reader.ReadUE();
        frame_crop_top_offset = reader.ReadUE();
        frame_crop_bottom_offset = reader.ReadUE();
    }
    vui_parameters_present_flag = reader.ReadBit();
    bool vuiOk = true;
    if (vui_parameters_present_flag)
        vuiOk = ParseVui(reader);
    // Tested before vuiOk, so data that ends inside the VUI is reported as needing more, whatever
    // ParseVui returned.
    if (reader.HasError())
        return needMore();
    if (!vuiOk)
        return invalid();

    // profile_idc, not the NAL unit type, decides whether the extension is read. Other profiles
    // are complete here.
    if (profile_idc != 118 && profile_idc != 128) {
        SetStatusValid();
        return true;
    }
    // MVC: the subset SPS continues with its extension.
    if (reader.ReadBit() == 0)  // bit_equal_to_one
        return invalid();
    // Only the view count is taken; the rest of the extension is left unread.
    num_views_minus1 = reader.ReadUE();
    if (reader.HasError())
        return needMore();
    SetStatusValid();
    return true;
}

void H264HdrSeqParSet::ParseScalingLists(SPL::BitstreamReader& reader)
{
    // 4:4:4 codes six 8x8 lists, the other formats two, after the six 4x4 lists in both cases.
    const unsigned lists = chroma_format_idc == 3 ? 12 : 8;
    for (unsigned i = 0; i < lists; ++i) {
        seq_scaling_list_present_flag[i] = reader.ReadBit();
        // An absent list leaves its matrix entries untouched, so the present flag has to be
        // consulted before the matrix is used.
        if (!seq_scaling_list_present_flag[i])
            continue;
        if (i < 6)
            use_default_scaling_matrix_4x4[i] =
                ReadScalingList(reader, scaling_list_4x4[i], kZigZag4x4.data(), 16);
        else
            use_default_scaling_matrix_8x8[i - 6] =
                ReadScalingList(reader, scaling_list_8x8[i - 6], kZigZag8x8.data(), 64);
    }
}

// Reads each optional group only behind its present flag; fields of an absent group are left
// alone. Returns false only when an HRD record fails, and read errors elsewhere are left to the
// caller's check.
bool H264HdrSeqParSet::ParseVui(SPL::BitstreamReader& reader)
{
    aspect_ratio_info_present_flag = reader.ReadBit();
    if (aspect_ratio_info_present_flag) {
        aspect_ratio_idc = reader.ReadBits(8);
        // 255 is the extended code, where the sample aspect ratio follows as explicit width and
        // height instead of a table index.
        if (aspect_ratio_idc == 255) {
            sar_width = reader.ReadBits(16);
            sar_height = reader.ReadBits(16);
        }
    }
    overscan_info_present_flag = reader.ReadBit();
    if (overscan_info_present_flag)
        overscan_appropriate_flag = reader.ReadBit();
    video_signal_type_present_flag = reader.ReadBit();
    if (video_signal_type_present_flag) {
        video_format = reader.ReadBits(3);
        video_full_range_flag = reader.ReadBit();
        colour_description_present_flag = reader.ReadBit();
        if (colour_description_present_flag) {
            colour_primaries = reader.ReadBits(8);
            transfer_characteristics = reader.ReadBits(8);
            matrix_coefficients = reader.ReadBits(8);
        }
    }
    chroma_loc_info_present_flag = reader.ReadBit();
    if (chroma_loc_info_present_flag) {
        chroma_sample_loc_type_top_field = reader.ReadUE();
        chroma_sample_loc_type_bottom_field = reader.ReadUE();
    }
    timing_info_present_flag = reader.ReadBit();
    if (timing_info_present_flag) {
        // The 32-bit values are read as two 16-bit halves, high half first: 0x0001 then 0x86A0
        // gives 100000.
        num_units_in_tick = reader.ReadBits(16) << 16;
        num_units_in_tick |= reader.ReadBits(16);
        time_scale = reader.ReadBits(16) << 16;
        time_scale |= reader.ReadBits(16);
        fixed_frame_rate_flag = reader.ReadBit();
    }
    nal_hrd_parameters_present_flag = reader.ReadBit();
    if (nal_hrd_parameters_present_flag && !ParseHrd(reader, nal_hrd))
        return false;
    vcl_hrd_parameters_present_flag = reader.ReadBit();
    if (vcl_hrd_parameters_present_flag && !ParseHrd(reader, vcl_hrd))
        return false;
    // One flag serves both HRD records and is coded if either is present.
    if (nal_hrd_parameters_present_flag || vcl_hrd_parameters_present_flag)
        low_delay_hrd_flag = reader.ReadBit();
    pic_struct_present_flag = reader.ReadBit();
    bitstream_restriction_flag = reader.ReadBit();
    if (bitstream_restriction_flag) {
        motion_vectors_over_pic_boundaries_flag = reader.ReadBit();
        max_bytes_per_pic_denom = reader.ReadUE();
        max_bits_per_mb_denom = reader.ReadUE();
        log2_max_mv_length_horizontal = reader.ReadUE();
        log2_max_mv_length_vertical = reader.ReadUE();
        max_num_reorder_frames = reader.ReadUE();
        max_dec_frame_buffering = reader.ReadUE();
    }
    return true;
}

bool H264HdrSeqParSet::ParseHrd(SPL::BitstreamReader& reader, H264HrdParameters& out)
{
    // Filled locally and copied at the end, so a failed record leaves out unchanged.
    H264HrdParameters hrd;
    hrd.cpb_cnt_minus1 = reader.ReadUE();
    if (reader.HasError() || NeedsMoreData()) {
        SetStatusNeedMoreData();
        return false;
    }
    // The count must be checked before the loop: at most 31 here means at most 32 passes, the size
    // of the arrays.
    if (hrd.cpb_cnt_minus1 >= H264HrdParameters::kMaxSchedules) {
        SetInvalid(*this);
        return false;
    }
    hrd.bit_rate_scale = reader.ReadBits(4);
    hrd.cpb_size_scale = reader.ReadBits(4);
    for (std::uint32_t i = 0; i <= hrd.cpb_cnt_minus1; ++i) {
        hrd.bit_rate_value_minus1[i] = reader.ReadUE();
        hrd.cpb_size_value_minus1[i] = reader.ReadUE();
        hrd.cbr_flag[i] = reader.ReadBit();
    }
    hrd.initial_cpb_removal_delay_length_minus1 = reader.ReadBits(5);
    hrd.cpb_removal_delay_length_minus1 = reader.ReadBits(5);
    hrd.dpb_output_delay_length_minus1 = reader.ReadBits(5);
    hrd.time_offset_length = reader.ReadBits(5);
    out = hrd;
    return true;
}

}  // namespace SPL_H264
