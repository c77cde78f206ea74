/*
 * Reads a slice header up to its deblocking fields. Parse takes a unit with its start code and
 * looks parameter sets up in maps, while ParseNal takes a bare NAL unit and one SPS and PPS; both
 * check the NAL type, clear the old fields and hand over to ParseBody. That method must find the
 * PPS, and through it the SPS, before going on, because they decide which fields exist and how
 * wide they are. Three helpers consume the parts of variable length. The outcome is the header's
 * status, which separates a unit cut short from an invalid one.
 */
#include "spl/h264/h264_slice.h"

#include "spl/framework/bitstream_reader.h"
#include "spl/h264/h264_nal.h"

namespace SPL_H264 {

namespace {

// slice_type classes; types 5 to 9 repeat 0 to 4.
bool IsP(std::uint8_t t) { return t % 5 == 0; }
// Type 6 counts as B as well, since 6 % 5 is 1.
bool IsB(std::uint8_t t) { return t % 5 == 1; }
bool IsI(std::uint8_t t) { return t % 5 == 2; }
bool IsSP(std::uint8_t t) { return t % 5 == 3; }
bool IsSI(std::uint8_t t) { return t % 5 == 4; }

// Limits the counts a slice gives itself to 32 entries for each list.
constexpr std::uint32_t kMaxRefIdxMinus1 = 31;

// Loops driven by stream values stop at this many bits left (the reader
// is then almost certainly past the slice header).
constexpr std::uint64_t kLoopGuardBits = 4;

}  // namespace

// Assigns a fresh object and then puts back what the callers set beforehand from the NAL header.
// Another field filled in before this call has to be saved here too, or it is lost.
void H264HdrSlice::ClearSliceFields()
{
    const std::uint16_t keepView = view_id;
    const std::uint8_t keepStart = start_code_length;
    const std::uint8_t keepRef = nal_ref_idc;
    const std::uint8_t keepType = nal_unit_type;
    const std::uint8_t keepNonIdr = non_idr_flag;
    const std::uint8_t keepSvc = svc_extension_flag;
    H264HdrSlice::operator=(H264HdrSlice());
    view_id = keepView;
    start_code_length = keepStart;
    nal_ref_idc = keepRef;
    nal_unit_type = keepType;
    non_idr_flag = keepNonIdr;
    svc_extension_flag = keepSvc;
}

bool H264HdrSlice::Parse(const std::uint8_t* unit, std::uint64_t size, const SpsMap& spsMap,
                         const PpsMap& ppsMap)
{
    SPL::BaseHeaderSimple::Reset();
    NalHeaderBytes nal;
    if (!StartNalParse(*this, unit, size, 4, nal))
        return false;
    if (nal.forbidden_zero_bit ||
        (nal.nal_unit_type != kNalSliceNonIdr && nal.nal_unit_type != kNalSliceIdr &&
         nal.nal_unit_type != kNalSliceExtension)) {
        SetInvalid(*this);
        return false;
    }
    start_code_length = nal.start_code_length;
    nal_ref_idc = nal.nal_ref_idc;
    nal_unit_type = nal.nal_unit_type;
    // Values for a unit without the extension bytes. They are set before ClearSliceFields, which
    // carries them over; 0xFFFF stands for no view id read.
    svc_extension_flag = 0;
    non_idr_flag = 0;
    view_id = 0xFFFF;
    ClearSliceFields();

    SPL::BitstreamReader reader(true);
    reader.Init(unit + nal.start_code_length + 1, size - nal.start_code_length - 1);
    // Three more header bytes precede the slice header: 1 + 1 + 6 + 10 + 6 = 24 bits. Skipping a
    // wrong number would shift every field after them.
    if (nal_unit_type == kNalSliceExtension) {
        svc_extension_flag = reader.ReadBit();
        // Tested before the flag is used, since a bit read past the end says nothing about the
        // unit.
        if (reader.HasError()) {
            SetStatusNeedMoreData();
            return false;
        }
        // With this flag set the following bits have the SVC layout, which is not parsed here.
        if (svc_extension_flag) {
            SetInvalid(*this);
            return false;
        }
        non_idr_flag = reader.ReadBit();
        reader.SkipBits(6);  // priority_id
        view_id = static_cast<std::uint16_t>(reader.ReadBits(10));
        reader.SkipBits(6);  // temporal_id, anchor_pic_flag, inter_view_flag, reserved_one_bit
    }
    ParseBody(reader, &spsMap, &ppsMap, nullptr, nullptr);
    return IsValid();
}

bool H264HdrSlice::ParseNal(const std::uint8_t* nalByte, std::uint64_t size,
                            const H264HdrSeqParSet& sps, const H264HdrPictParSet& pps)
{
    SPL::BaseHeaderSimple::Reset();
    if (nalByte == nullptr || size < 1) {
        SetStatusNeedMoreData();
        return false;
    }
    const NalHeaderBytes nal = SplitNalHeaderByte(nalByte[0]);
    if (nal.forbidden_zero_bit ||
        (nal.nal_unit_type != kNalSliceNonIdr && nal.nal_unit_type != kNalSliceIdr)) {
        SetInvalid(*this);
        return false;
    }
    nal_ref_idc = nal.nal_ref_idc;
    nal_unit_type = nal.nal_unit_type;
    svc_extension_flag = 0;
    non_idr_flag = 0;
    ClearSliceFields();
    SPL::BitstreamReader reader(true);
    reader.Init(nalByte + 1, size - 1);
    ParseBody(reader, nullptr, nullptr, &sps, &pps);
    return IsValid();
}

// Works with either both maps or both single sets. A null ppsMap selects the single sets, so
// oneSps and onePps must then be given, and spsMap must accompany ppsMap.
void H264HdrSlice::ParseBody(SPL::BitstreamReader& reader, const SpsMap* spsMap,
                             const PpsMap* ppsMap, const H264HdrSeqParSet* oneSps,
                             const H264HdrPictParSet* onePps)
{
    // A unit cut short is retried with more data; only a complete one can
    // be judged invalid.
    auto reject = [&]() {
        if (reader.HasError())
            SetStatusNeedMoreData();
        else
            SetInvalid(*this);
    };

    first_mb_in_slice = reader.ReadUE();
    const std::uint32_t type = reader.ReadUE();
    slice_type = static_cast<std::uint8_t>(type);
    // The test uses the full value, not the 8-bit copy, in which 256 would look like type 0.
    if (type > 9)
        return reject();
    pic_parameter_set_id = reader.ReadUE();

    const H264HdrPictParSet* pps = nullptr;
    const H264HdrSeqParSet* sps = nullptr;
    if (ppsMap != nullptr) {
        // The PPS is found by the id in the slice, the SPS by the id in that PPS. Later code reads
        // both through these pointers, so neither may stay null.
        const auto p = ppsMap->find(static_cast<std::uint16_t>(pic_parameter_set_id));
        if (p != ppsMap->end()) {
            pps = &p->second;
            const auto s = spsMap->find(static_cast<std::uint16_t>(pps->seq_parameter_set_id));
            if (s != spsMap->end())
                sps = &s->second;
        }
    } else {
        if (static_cast<std::uint16_t>(pic_parameter_set_id) ==
            static_cast<std::uint16_t>(onePps->pic_parameter_set_id)) {
            pps = onePps;
            if (static_cast<std::uint16_t>(pps->seq_parameter_set_id) ==
                static_cast<std::uint16_t>(oneSps->seq_parameter_set_id))
                sps = oneSps;
        }
    }
    // The lookups use 16-bit keys, so an id of 65539 would find entry 3. Comparing the full ids
    // turns such a slice down.
    if (pps == nullptr || sps == nullptr || pic_parameter_set_id != pps->pic_parameter_set_id ||
        pps->seq_parameter_set_id != sps->seq_parameter_set_id)
        return reject();

    // The stored values are 4 below the real widths: 0 means 4 bits and 28 means 32, the widest
    // accepted. The second width counts only for order count type 0, the one case that reads it.
    const std::uint32_t frameNumBits = sps->log2_max_frame_num_minus4 + 4;
    const std::uint32_t lsbBits = sps->log2_max_pic_order_cnt_lsb_minus4 + 4;
    if (frameNumBits > 32 || (sps->pic_order_cnt_type == 0 && lsbBits > 32))
        return reject();

    frame_num = reader.ReadBits(frameNumBits);
    if (!sps->frame_mbs_only_flag) {
        field_pic_flag = reader.ReadBit();
        if (field_pic_flag)
            bottom_field_flag = reader.ReadBit();
    }
    if (IsIdr())
        idr_pic_id = reader.ReadUE();
    // Only a frame needs the extra delta for its bottom field; a field picture has just one order
    // count of its own.
    const bool bottomDelta = pps->bottom_field_pic_order_in_frame_present_flag && !field_pic_flag;
    // Type 2 sends nothing here, as the order count then follows from frame_num.
    if (sps->pic_order_cnt_type == 0) {
        pic_order_cnt_lsb = reader.ReadBits(lsbBits);
        if (bottomDelta)
            delta_pic_order_cnt_bottom = reader.ReadSE();
    } else if (sps->pic_order_cnt_type == 1 && !sps->delta_pic_order_always_zero_flag) {
        delta_pic_order_cnt_0 = reader.ReadSE();
        if (bottomDelta)
            delta_pic_order_cnt_1 = reader.ReadSE();
    }
    if (pps->redundant_pic_cnt_present_flag)
        redundant_pic_cnt = reader.ReadUE();
    if (IsB(slice_type))
        direct_spatial_mv_pred_flag = reader.ReadBit();

    // The PPS defaults go in first, and an override replaces them. Outside B slices an override
    // leaves the l1 count at its default.
    num_ref_idx_l0_active_minus1 = pps->num_ref_idx_l0_default_active_minus1;
    num_ref_idx_l1_active_minus1 = pps->num_ref_idx_l1_default_active_minus1;
    if (IsP(slice_type) || IsSP(slice_type) || IsB(slice_type)) {
        num_ref_idx_active_override_flag = reader.ReadBit();
        if (num_ref_idx_active_override_flag) {
            num_ref_idx_l0_active_minus1 = reader.ReadUE();
            if (num_ref_idx_l0_active_minus1 > kMaxRefIdxMinus1)
                return reject();
            if (IsB(slice_type)) {
                num_ref_idx_l1_active_minus1 = reader.ReadUE();
                if (num_ref_idx_l1_active_minus1 > kMaxRefIdxMinus1)
                    return reject();
            }
        }
    }

    // Intra slices have no reference lists, so no flag is read for them. The helper fails only
    // when bits run low, hence the need-more-data status.
    if (!IsI(slice_type) && !IsSI(slice_type) && !ReadModifications(reader))
        return SetStatusNeedMoreData();

    // A bipred value of 1 means explicit weights. With 2 they are derived by the decoder, and
    // there is no table to read.
    if (((IsP(slice_type) || IsSP(slice_type)) && pps->weighted_pred_flag) ||
        (IsB(slice_type) && pps->weighted_bipred_idc == 1)) {
        if (!ReadWeightTable(reader, *sps))
            return SetStatusNeedMoreData();
    }

    // A nal_ref_idc of 0 marks a picture not used for reference, which carries no marking syntax.
    if (nal_ref_idc != 0 && !ReadRefPicMarking(reader))
        return SetStatusNeedMoreData();

    if (pps->entropy_coding_mode_flag && !IsI(slice_type) && !IsSI(slice_type))
        cabac_init_idc = reader.ReadUE();
    slice_qp_delta = reader.ReadSE();
    if (IsSP(slice_type)) {
        sp_for_switch_flag = reader.ReadBit();
        slice_qs_delta = static_cast<std::int8_t>(reader.ReadSE());
    } else if (IsSI(slice_type)) {
        slice_qs_delta = static_cast<std::int8_t>(reader.ReadSE());
    }
    if (pps->deblocking_filter_control_present_flag) {
        disable_deblocking_filter_idc = reader.ReadUE();
        // The value 1 switches the filter off, and the two offsets are then absent.
        if (disable_deblocking_filter_idc != 1) {
            slice_alpha_c0_offset_div2 = reader.ReadSE();
            slice_beta_offset_div2 = reader.ReadSE();
        }
    }
    // The plain reads above are not checked one by one. This single test covers them and has to
    // come before the status is set to valid.
    if (reader.HasError())
        return SetStatusNeedMoreData();
    SetStatusValid();
}

// Steps over the reordering commands of list 0 and, for B slices, of list 1. The members keep just
// the last value read, not the whole list of commands.
bool H264HdrSlice::ReadModifications(SPL::BitstreamReader& reader)
{
    auto readList = [&](std::uint8_t& flag) {
        flag = reader.ReadBit();
        if (!flag)
            return true;
        for (;;) {
            // The commands end only with code 3. This test also ends the loop when the data runs
            // out before that code has come.
            if (reader.GetRemainingBits() < kLoopGuardBits)
                return false;
            const std::uint32_t idc = reader.ReadUE();
            modification_of_pic_nums_idc = static_cast<std::uint8_t>(idc);
            if (idc == 0 || idc == 1)
                abs_diff_pic_num_minus1 = static_cast<std::uint8_t>(reader.ReadUE());
            else if (idc == 2)
                long_term_pic_num = static_cast<std::uint8_t>(reader.ReadUE());
            else if (nal_unit_type == kNalSliceExtension && (idc == 4 || idc == 5))
                reader.ReadUE();  // abs_diff_view_idx_minus1
            if (idc == 3)
                return true;
        }
    };
    if (!readList(ref_pic_list_modification_flag_l0))
        return false;
    if (IsB(slice_type) && !readList(ref_pic_list_modification_flag_l1))
        return false;
    return true;
}

// Keeps the two denominators and consumes the weights and offsets without storing them, so that
// the fields behind the table are read from the right bit.
bool H264HdrSlice::ReadWeightTable(SPL::BitstreamReader& reader, const H264HdrSeqParSet& sps)
{
    const bool chroma = sps.ChromaArrayType() != 0;
    luma_log2_weight_denom = static_cast<std::uint8_t>(reader.ReadUE());
    if (chroma)
        chroma_log2_weight_denom = static_cast<std::uint8_t>(reader.ReadUE());
    auto readEntry = [&]() {
        if (reader.ReadBit()) {  // luma_weight_flag
            reader.ReadSE();
            reader.ReadSE();
        }
        if (chroma && reader.ReadBit()) {  // chroma_weight_flag
            // A weight and an offset for each of Cb and Cr.
            for (int k = 0; k < 4; ++k)
                reader.ReadSE();
        }
    };
    // The 64-bit index matters: a default of 0xFFFFFFFF would keep a 32-bit index under the limit
    // forever. A value of 1 reads two entries.
    for (std::uint64_t i = 0; i <= num_ref_idx_l0_active_minus1; ++i) {
        if (reader.GetRemainingBits() < kLoopGuardBits)
            return false;
        readEntry();
    }
    if (IsB(slice_type)) {
        if (reader.GetRemainingBits() < kLoopGuardBits)
            return false;
        // The count may come from an unchecked PPS default: stop once the
        // reader has run out.
        for (std::uint64_t i = 0; i <= num_ref_idx_l1_active_minus1 && !reader.HasError(); ++i)
            readEntry();
    }
    return true;
}

bool H264HdrSlice::ReadRefPicMarking(SPL::BitstreamReader& reader)
{
    has_mmco5 = 0;
    // An IDR picture has these two flags in place of the command list.
    if (IsIdr()) {
        no_output_of_prior_pics_flag = reader.ReadBit();
        long_term_reference_flag = reader.ReadBit();
        return true;
    }
    adaptive_ref_pic_marking_mode_flag = reader.ReadBit();
    if (!adaptive_ref_pic_marking_mode_flag)
        return true;
    // Operation 0 ends the list. If fewer than 4 bits remain before it appears, the result is
    // false and the caller asks for more data.
    while (reader.GetRemainingBits() >= kLoopGuardBits) {
        const std::uint32_t op = reader.ReadUE();
        if (op == 0)
            return true;
        // These are separate tests because operation 3 has two operands, the picture number
        // difference first and the frame index second.
        if (op == 1 || op == 3)
            reader.ReadUE();  // difference_of_pic_nums_minus1
        if (op == 2)
            reader.ReadUE();  // long_term_pic_num
        if (op == 3 || op == 6)
            reader.ReadUE();  // long_term_frame_idx
        if (op == 4)
            reader.ReadUE();  // max_long_term_frame_idx_plus1
        // Operation 5 has no operand; it is only noted for users of the header.
        if (op == 5)
            has_mmco5 = 1;
    }
    return false;
}

}  // namespace SPL_H264
