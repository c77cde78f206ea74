/*
 * Turns single MPEG-4 Part 2 units into header fields plus a status of valid, invalid or in need
 * of more data. A parse tests the size, then the start code, and then reads the payload in coding
 * order. Values read early decide which later bits exist, so moving or dropping one read shifts
 * everything behind it. The layer parse can take its version from the visual object header, and
 * the plane parse needs a valid layer for its field widths and optional fields. Most reads are not
 * checked on the spot; the reader is handed to ParseFinished at the end.
 */
#include "spl/mpeg4/mpeg4_headers.h"

#include "spl/framework/bitstream_reader.h"
#include "spl/framework/header_status.h"

namespace SPL_MPEG4 {

namespace {

// Smallest unit with a payload: the 4 start code bytes and one byte behind them, so data[4] may be
// read once this test has passed.
constexpr std::uint64_t kMinUnit = 5;

// Reads three bytes and knows no length, so callers test the size first.
bool HasPrefix(const std::uint8_t* d)
{
    return d[0] == 0 && d[1] == 0 && d[2] == 1;
}

// Starts a reader behind the 32 start-code bits.
void StartReader(SPL::BitstreamReader& r, const std::uint8_t* data, std::uint64_t size)
{
    r.Init(data, size);
    r.SkipBits(32);
}

// Reads a field of at most 8 bits, stores it and returns it, so that one call can fill a flag and
// also be the condition for the fields that depend on it.
template <typename T>
std::uint8_t U8(SPL::BitstreamReader& r, unsigned bits, T& field)
{
    field = static_cast<T>(r.ReadBits(bits));
    return static_cast<std::uint8_t>(field);
}

// A marker bit that must be 1: a 0 is a need for more data when the reader
// ran out, else an invalid header. Returns true when the parse may go on.
bool RequiredMarker(SPL::BitstreamReader& r, SPL::BaseHeaderSimple& h)
{
    // The read has to come before HasError, since this very read may be the one that runs past the
    // end.
    if (r.ReadBit() == 1 && !r.HasError())
        return true;
    if (r.HasError())
        h.SetStatusNeedMoreData();
    else
        h.SetStatusInvalid(true);
    return false;
}

// A header without fields: valid when its start code value is one the
// predicate takes.
template <typename Accept>
bool ParseStartCodeOnly(SPL::BaseHeaderSimple& h, const std::uint8_t* data, std::uint64_t size, Accept accept)
{
    // The qualified call runs the base reset even for a header class that overrides Reset.
    h.SPL::BaseHeaderSimple::Reset();
    if (data == nullptr || size < 4)
        return SPL::ParseNeedsMoreData(h);
    if (!HasPrefix(data) || !accept(data[3]))
        return SPL::ParseInvalid(h);
    h.SetStatusValid();
    return true;
}

// A quantiser matrix as it is coded: 8-bit values until a 0 or 64 values.
void SkipQuantMatrix(SPL::BitstreamReader& r)
{
    // A closing 0 is consumed too, so the reader stands on the next field. The bytes 8, 17, 0 take
    // 24 bits; 64 nonzero values take 512 bits and have no closing 0.
    for (int i = 0; i < 64 && !r.HasError(); ++i)
        if (r.ReadBits(8) == 0)
            break;
}

// A run of bits ending with its first 0 bit, or at the end of the data.
void SkipRunToZero(SPL::BitstreamReader& r)
{
    while (!r.HasError() && r.ReadBit() == 1) {
    }
}

// Bits needed for resolution - 1, at least 1.
std::uint32_t IncrementLength(std::uint32_t resolution)
{
    // Resolution 25 gives v = 24, binary 11000, hence 5 bits. Resolution 1 gives v = 0 and no
    // bits, which the return line raises to 1. The test for 0 keeps the unsigned subtraction from
    // wrapping.
    std::uint32_t v = resolution > 0 ? resolution - 1 : 0;
    std::uint32_t bits = 0;
    while (v != 0) {
        ++bits;
        v >>= 1;
    }
    return bits < 1 ? 1 : bits;
}

}  // namespace

bool MPEG4HdrVisObjSeqStart::Parse(const std::uint8_t* data, std::uint64_t size)
{
    SPL::BaseHeaderSimple::Reset();
    if (data == nullptr || size < kMinUnit)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasPrefix(data) || data[3] != 0xB0)
        return SPL::ParseInvalid(*this);
    profile_and_level_indication = data[4];
    SetStatusValid();
    return true;
}

bool MPEG4HdrVisObjStart::Parse(const std::uint8_t* data, std::uint64_t size)
{
    SPL::BaseHeaderSimple::Reset();
    if (data == nullptr || size < kMinUnit)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasPrefix(data) || data[3] != 0xB5)
        return SPL::ParseInvalid(*this);
    SPL::BitstreamReader r;
    StartReader(r, data, size);
    // Set before the flag is read because the version is coded only when the flag is 1. A layer
    // without its own version may take this value over.
    visual_object_verid = 1;
    if (U8(r, 1, is_visual_object_identifier)) {
        U8(r, 4, visual_object_verid);
        U8(r, 3, visual_object_priority);
    }
    U8(r, 4, visual_object_type);
    // Only types 1 and 2 are followed by the signal description, and each nested flag decides
    // whether the next group of bits exists.
    if (visual_object_type == 1 || visual_object_type == 2) {
        if (U8(r, 1, video_signal_type)) {
            U8(r, 3, video_format);
            U8(r, 1, video_range);
            if (U8(r, 1, colour_description)) {
                U8(r, 8, colour_primaries);
                U8(r, 8, transfer_characteristics);
                U8(r, 8, matrix_coefficients);
            }
        }
    }
    return SPL::ParseFinished(*this, r);
}

bool MPEG4HdrVidObj::Parse(const std::uint8_t* data, std::uint64_t size)
{
    return ParseStartCodeOnly(*this, data, size, [](std::uint8_t code) { return code <= 0x1F; });
}

bool MPEG4HdrUD::Parse(const std::uint8_t* data, std::uint64_t size)
{
    return ParseStartCodeOnly(*this, data, size, [](std::uint8_t code) { return code == 0xB2; });
}

bool MPEG4HdrGOV::Parse(const std::uint8_t* data, std::uint64_t size)
{
    SPL::BaseHeaderSimple::Reset();
    // The fields take 5 + 6 + 1 + 6 + 1 + 1 = 20 bits, which need 3 bytes behind the 4 of the
    // start code.
    if (data == nullptr || size < 7)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasPrefix(data) || data[3] != 0xB3)
        return SPL::ParseInvalid(*this);
    SPL::BitstreamReader r;
    StartReader(r, data, size);
    U8(r, 5, time_code_hours);
    U8(r, 6, time_code_minutes);
    if (!RequiredMarker(r, *this))
        return false;
    U8(r, 6, time_code_seconds);
    U8(r, 1, closed_gov);
    U8(r, 1, broken_link);
    return SPL::ParseFinished(*this, r);
}

void MPEG4HdrVidObjLayer::Reset()
{
    video_object_layer_width = 320;
    video_object_layer_height = 240;
}

bool MPEG4HdrVidObjLayer::Parse(const std::uint8_t* data, std::uint64_t size, const MPEG4HdrVisObjStart* vo)
{
    // Runs the override and not the base reset: the default size goes in, and the status stays
    // until a later step sets it. In a reused object, optional fields that are not coded keep
    // their old values too.
    Reset();
    if (data == nullptr || size < kMinUnit)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasPrefix(data) || data[3] < 0x20 || data[3] > 0x2F)
        return SPL::ParseInvalid(*this);
    SPL::BitstreamReader r;
    StartReader(r, data, size);
    U8(r, 1, random_accessible_vol);
    U8(r, 8, video_object_type_indication);
    if (video_object_type_indication > kFineGranularityScalable)
        return SPL::ParseInvalid(*this);

    // Type 18 has a layout of its own and returns from inside this block; types 0 to 17 share the
    // layout behind it.
    if (video_object_type_indication == kFineGranularityScalable) {
        U8(r, 2, fgs_layer_type);
        U8(r, 3, fgs_priority);
        if (U8(r, 4, aspect_ratio_info) == 15) {
            U8(r, 8, par_width);
            U8(r, 8, par_height);
        }
        if (U8(r, 1, vol_control_parameters)) {
            U8(r, 2, chroma_format);
            U8(r, 1, low_delay);
        }
        if (!RequiredMarker(r, *this))
            return false;
        vop_time_increment_resolution = static_cast<std::uint16_t>(r.ReadBits(16));
        if (!RequiredMarker(r, *this))
            return false;
        U8(r, 1, fixed_vop_rate);
        // The marker above has shown the resolution to be complete, so only the fixed_vop_rate bit
        // can have run out here. That case asks for more data before a resolution of 0 is refused.
        if (r.HasError())
            return SPL::ParseNeedsMoreData(*this);
        if (vop_time_increment_resolution == 0)
            return SPL::ParseInvalid(*this);
        vop_time_increment_length = IncrementLength(vop_time_increment_resolution);
        // No time increment is coded here; the VOPs' increments give the rate.
        fixed_vop_time_increment = 0;
        if (!RequiredMarker(r, *this))
            return false;
        video_object_layer_width = r.ReadBits(13);
        if (!RequiredMarker(r, *this))
            return false;
        video_object_layer_height = r.ReadBits(13);
        if (!RequiredMarker(r, *this))
            return false;
        U8(r, 1, interlaced);
        // Layer types 2 and 3 name a reference layer. Types 1 and 3 carry the first weighting
        // group and types 2 and 3 the second, so type 3 reads both.
        if (fgs_layer_type == 2 || fgs_layer_type == 3)
            U8(r, 4, fgs_ref_layer_id);
        if (fgs_layer_type == 1 || fgs_layer_type == 3) {
            // The second flag is coded only when the first is 1, which the short-circuit respects.
            // The three runs are stepped over and their content is not kept.
            if (U8(r, 1, fgs_weighting_enable) && U8(r, 1, fgs_weighting_matrix_present))
                for (int i = 0; i < 3; ++i)
                    SkipRunToZero(r);
        }
        if (fgs_layer_type == 2 || fgs_layer_type == 3) {
            if (U8(r, 1, fgst_weighting_enable) && U8(r, 1, fgst_weighting_matrix_present))
                for (int i = 0; i < 3; ++i)
                    SkipRunToZero(r);
        }
        U8(r, 1, quarter_sample);
        U8(r, 1, fgs_end_flag);
        return SPL::ParseFinished(*this, r);
    }

    // The order of preference is the layer's own version, then that of the visual object, then 1.
    // It has to be settled here, because version1 decides below how wide some fields are and
    // whether others exist.
    video_object_layer_verid = 1;
    if (U8(r, 1, is_object_layer_identifier)) {
        U8(r, 4, video_object_layer_verid);
        U8(r, 3, video_object_layer_priority);
    } else if (vo != nullptr) {
        video_object_layer_verid = vo->visual_object_verid;
    }
    const bool version1 = video_object_layer_verid == 1;
    if (U8(r, 4, aspect_ratio_info) == 15) {
        U8(r, 8, par_width);
        U8(r, 8, par_height);
    }
    if (U8(r, 1, vol_control_parameters)) {
        U8(r, 2, chroma_format);
        U8(r, 1, low_delay);
        // This block is 79 bits long. The wide values come in two pieces with single separator
        // bits, whose value is not looked at but which must be stepped over. No separator stands
        // between the 3-bit piece and the 11-bit one.
        if (U8(r, 1, vbv_parameters)) {
            first_half_bit_rate = static_cast<std::uint16_t>(r.ReadBits(15));
            r.SkipBits(1);
            latter_half_bit_rate = static_cast<std::uint16_t>(r.ReadBits(15));
            r.SkipBits(1);
            first_half_vbv_buffer_size = static_cast<std::uint16_t>(r.ReadBits(15));
            r.SkipBits(1);
            U8(r, 3, latter_half_vbv_buffer_size);
            first_half_vbv_occupancy = static_cast<std::uint16_t>(r.ReadBits(11));
            r.SkipBits(1);
            latter_half_vbv_occupancy = static_cast<std::uint16_t>(r.ReadBits(15));
            r.SkipBits(1);
        }
    }
    U8(r, 2, video_object_layer_shape);
    const std::uint8_t shape = video_object_layer_shape;
    // The extension later indexes kAuxCompCount, which has 13 entries, so a value above 12 ends
    // the parse here.
    if (shape == 3 && !version1) {
        U8(r, 4, video_object_layer_shape_extension);
        // Extensions 13 to 15 are reserved: there is no component count for them.
        if (video_object_layer_shape_extension > 12)
            return r.HasError() ? SPL::ParseNeedsMoreData(*this) : SPL::ParseInvalid(*this);
    }
    if (!RequiredMarker(r, *this))
        return false;
    // The marker behind the 16 bits also shows that they were all there, so a 0 found below was
    // really coded.
    vop_time_increment_resolution = static_cast<std::uint16_t>(r.ReadBits(16));
    if (!RequiredMarker(r, *this))
        return false;
    // A resolution of 0 leaves no time increment to derive durations from.
    if (vop_time_increment_resolution == 0)
        return SPL::ParseInvalid(*this);
    vop_time_increment_length = IncrementLength(vop_time_increment_resolution);
    // The width of the increment comes from the resolution, so it must be computed first:
    // resolution 30 gives 5 bits.
    if (U8(r, 1, fixed_vop_rate))
        fixed_vop_time_increment = r.ReadBits(vop_time_increment_length);

    // Shape 2 ends early, without a coded size or texture fields, so the default size stays. For
    // version 1 the short-circuit keeps a scalability bit from being consumed.
    if (shape == 2) {
        if (!version1 && U8(r, 1, scalability)) {
            U8(r, 4, ref_layer_id);
            U8(r, 5, shape_hor_sampling_factor_n);
            U8(r, 5, shape_hor_sampling_factor_m);
            U8(r, 5, shape_vert_sampling_factor_n);
            U8(r, 5, shape_vert_sampling_factor_m);
        }
        U8(r, 1, resync_marker_disable);
        return SPL::ParseFinished(*this, r);
    }

    // Only shape 0 codes its size in the layer. Shapes 1 and 3 keep the default here, and their
    // planes can carry a size of their own.
    if (shape == 0) {
        if (!RequiredMarker(r, *this))
            return false;
        video_object_layer_width = r.ReadBits(13);
        if (!RequiredMarker(r, *this))
            return false;
        video_object_layer_height = r.ReadBits(13);
        if (!RequiredMarker(r, *this))
            return false;
    }
    U8(r, 1, interlaced);
    U8(r, 1, obmc_disable);
    // Version 1 codes one bit, so it reaches only 0 and 1; other versions code two bits and can
    // reach 2. The wrong width would shift all fields that follow.
    U8(r, version1 ? 1 : 2, sprite_enable);
    if (sprite_enable == 1) {
        sprite_width = static_cast<std::uint16_t>(r.ReadBits(13));
        r.SkipBits(1);
        sprite_height = static_cast<std::uint16_t>(r.ReadBits(13));
        r.SkipBits(1);
        sprite_left_coordinate = static_cast<std::uint16_t>(r.ReadBits(13));
        r.SkipBits(1);
        sprite_top_coordinate = static_cast<std::uint16_t>(r.ReadBits(13));
        r.SkipBits(1);
    }
    if (sprite_enable == 1 || sprite_enable == 2) {
        U8(r, 6, no_of_sprite_warping_points);
        U8(r, 2, sprite_warping_accuracy);
        U8(r, 1, sprite_brightness_change);
        if (sprite_enable == 1)
            U8(r, 1, low_latency_sprite_enable);
    }
    // This leaves shapes 1 and 3, as shape 2 has already returned.
    if (!version1 && shape != 0)
        U8(r, 1, sadct_disable);
    if (U8(r, 1, not_8_bit)) {
        U8(r, 4, quant_precision);
        U8(r, 4, bits_per_pixel);
    }
    if (shape == 3) {
        U8(r, 1, no_gray_quant_update);
        U8(r, 1, composition_method);
        U8(r, 1, linear_composition);
    }
    // Matrix values are read only to find where they end; the two load flags are all that is kept.
    if (U8(r, 1, quant_type)) {
        if (U8(r, 1, load_intra_quant_mat))
            SkipQuantMatrix(r);
        if (U8(r, 1, load_nonintra_quant_mat))
            SkipQuantMatrix(r);
        // Each auxiliary component has two flags, each followed by a matrix when set. Extension 4
        // has a count of 3, so up to 6 matrices are stepped over.
        if (shape == 3) {
            for (int i = 0; i < kAuxCompCount[video_object_layer_shape_extension]; ++i) {
                if (r.ReadBit())
                    SkipQuantMatrix(r);
                if (r.ReadBit())
                    SkipQuantMatrix(r);
            }
        }
    }
    if (!version1)
        U8(r, 1, quarter_sample);
    // The disable flags work in reverse: a 0 means that the fields behind them are coded. With
    // estimation method 2 or 3 nothing more of this section is read.
    if (!U8(r, 1, complexity_estimation_disable)) {
        U8(r, 2, estimation_method);
        if (estimation_method == 0 || estimation_method == 1) {
            if (!U8(r, 1, shape_complexity_estimation_disable)) {
                U8(r, 1, opaque);
                U8(r, 1, transparent);
                U8(r, 1, intra_cae);
                U8(r, 1, inter_cae);
                U8(r, 1, no_update);
                U8(r, 1, upsampling);
            }
            if (!U8(r, 1, texture_complexity_estimation_set_1_disable)) {
                U8(r, 1, intra_blocks);
                U8(r, 1, inter_blocks);
                U8(r, 1, inter4v_blocks);
                U8(r, 1, not_coded_blocks);
            }
            // This separator bit is present whether or not the group above was coded, so it stays
            // outside the if.
            r.SkipBits(1);
            if (!U8(r, 1, texture_complexity_estimation_set_2_disable)) {
                U8(r, 1, dct_coefs);
                U8(r, 1, dct_lines);
                U8(r, 1, vlc_symbols);
                U8(r, 1, vlc_bits);
            }
            if (!U8(r, 1, motion_compensation_complexity_disable)) {
                U8(r, 1, apm);
                U8(r, 1, npm);
                U8(r, 1, interpolate_motion_comp_q);
                U8(r, 1, forw_back_motion_comp_q);
                U8(r, 1, halfpel2);
                U8(r, 1, halfpel4);
            }
            r.SkipBits(1);
            // Only method 1 codes this flag; for method 0 the short-circuit leaves the bit to the
            // next field.
            if (estimation_method == 1 && !U8(r, 1, version2_complexity_estimation_disable)) {
                U8(r, 1, sadct);
                U8(r, 1, quarterpel);
            }
        }
    }
    U8(r, 1, resync_marker_disable);
    if (U8(r, 1, data_partitioned))
        U8(r, 1, reversible_vlc);
    // Cleared explicitly because the plane parse reads vop_id bits whenever the flag is set.
    if (version1) {
        newpred_enable = 0;
    } else {
        if (U8(r, 1, newpred_enable)) {
            U8(r, 2, requested_upstream_message_type);
            U8(r, 1, newpred_segment_type);
        }
        U8(r, 1, reduced_resolution_vop_enable);
    }
    if (U8(r, 1, scalability)) {
        U8(r, 1, hierarchy_type);
        U8(r, 4, ref_layer_id);
        U8(r, 1, ref_layer_sampling_direc);
        U8(r, 5, hor_sampling_factor_n);
        U8(r, 5, hor_sampling_factor_m);
        U8(r, 5, vert_sampling_factor_n);
        U8(r, 5, vert_sampling_factor_m);
        U8(r, 1, enhancement_type);
        // The reference flags and the shape factors are coded only for shape 1 with hierarchy_type
        // 0.
        if (shape == 1 && hierarchy_type == 0) {
            U8(r, 1, use_ref_shape);
            U8(r, 1, use_ref_texture);
            U8(r, 5, shape_hor_sampling_factor_n);
            U8(r, 5, shape_hor_sampling_factor_m);
            U8(r, 5, shape_vert_sampling_factor_n);
            U8(r, 5, shape_vert_sampling_factor_m);
        }
    }
    return SPL::ParseFinished(*this, r);
}

bool MPEG4HdrVidObjPlane::Parse(const std::uint8_t* data, std::uint64_t size, const MPEG4HdrVidObjLayer& vol)
{
    SPL::BaseHeaderSimple::Reset();
    if (data == nullptr || size < kMinUnit)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasPrefix(data) || data[3] != 0xB6 || !vol.IsValid())
        return SPL::ParseInvalid(*this);
    SPL::BitstreamReader r;
    StartReader(r, data, size);
    U8(r, 2, vop_coding_type);
    picture_type = vop_coding_type;
    modulo_time_base = 0;
    // Counts the 1 bits up to the closing 0: 1110 gives 3. The loop also ends when the data runs
    // out, and the check behind it keeps an unfinished count from passing as complete.
    while (r.ReadBit() == 1 && !r.HasError())
        ++modulo_time_base;
    if (r.HasError())
        return SPL::ParseNeedsMoreData(*this);
    if (!RequiredMarker(r, *this))
        return false;
    // A successful layer parse leaves a length of at least 1; with a length of 0 no bits are read.
    vop_time_increment = vol.vop_time_increment_length == 0 ? 0 : r.ReadBits(vol.vop_time_increment_length);
    if (!RequiredMarker(r, *this))
        return false;
    U8(r, 1, vop_coded);
    if (r.HasError())
        return SPL::ParseNeedsMoreData(*this);
    // A plane that is not coded ends here as valid. The fields below then still hold what an
    // earlier parse into this object left, so look at vop_coded before using them.
    if (vop_coded == 0) {
        SetStatusValid();
        return true;
    }

    const std::uint8_t shape = vol.video_object_layer_shape;
    if (vol.newpred_enable) {
        // Three bits more than the time increment, capped at 15: length 5 gives 8 bits, length 16
        // gives 15. Both ids use this width.
        const unsigned width = vol.vop_time_increment_length + 3 < 15 ? vol.vop_time_increment_length + 3 : 15;
        vop_id = static_cast<std::uint16_t>(r.ReadBits(width));
        if (U8(r, 1, vop_id_for_prediction_indication)) {
            vop_id_for_prediction = static_cast<std::uint16_t>(r.ReadBits(width));
            r.SkipBits(1);
        }
    }
    // Set first so that the bit of an earlier plane cannot linger. Type S carries the bit only
    // when the layer has sprite_enable 2.
    vop_rounding_type = -1;
    if (shape != 2 && (vop_coding_type == kTypeP || (vop_coding_type == kTypeS && vol.sprite_enable == 2)))
        vop_rounding_type = static_cast<std::int8_t>(r.ReadBit());
    if (vol.reduced_resolution_vop_enable && shape == 0 &&
        (vop_coding_type == kTypeI || vop_coding_type == kTypeP))
        U8(r, 1, vop_reduced_resolution);
    if (shape != 0) {
        if (!(vol.sprite_enable == 1 && vop_coding_type == kTypeI)) {
            vop_width = static_cast<std::uint16_t>(r.ReadBits(13));
            r.SkipBits(1);
            vop_height = static_cast<std::uint16_t>(r.ReadBits(13));
            r.SkipBits(1);
            vop_horizontal_motion_comp_spatial_ref = static_cast<std::uint16_t>(r.ReadBits(13));
            r.SkipBits(1);
            vop_vertical_motion_comp_spatial_ref = static_cast<std::uint16_t>(r.ReadBits(13));
            r.SkipBits(1);
        }
        if (shape != 2 && vol.scalability && vol.enhancement_type)
            U8(r, 1, background_composition);
        U8(r, 1, change_conv_ratio_disable);
        if (U8(r, 1, vop_constant_alpha))
            U8(r, 8, vop_constant_alpha_value);
    }
    // Stays -1 for shape 2, which has no texture and so codes no threshold.
    intra_dc_vlc_thr = -1;
    if (shape != 2) {
        intra_dc_vlc_thr = static_cast<std::int8_t>(r.ReadBits(3));
        if (vol.interlaced) {
            U8(r, 1, top_field_first);
            U8(r, 1, alternate_vertical_scan_flag);
        }
    }
    return SPL::ParseFinished(*this, r);
}

bool MPEG4HdrVidObjPlane::ParseCodingType(const std::uint8_t* data, std::uint64_t size)
{
    SPL::BaseHeaderSimple::Reset();
    if (data == nullptr || size < kMinUnit)
        return SPL::ParseNeedsMoreData(*this);
    if (!HasPrefix(data) || data[3] != 0xB6)
        return SPL::ParseInvalid(*this);
    // The type is the top two bits of the byte behind the start code: 0x56 >> 6 gives 1, kTypeP.
    // No layer is needed for this, and the fields other than picture_type are not touched although
    // the status becomes valid.
    vop_coding_type = static_cast<std::uint8_t>(data[4] >> 6);
    picture_type = vop_coding_type;
    SetStatusValid();
    return true;
}

}  // namespace SPL_MPEG4
