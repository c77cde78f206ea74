/*
 * Reads MPEG-1/2 start-code units into plain field members, with one Parse for each kind of
 * header. Apart from VESSeqEnd, a Parse checks the size first, then the start code, and only then
 * reads any fields in stream order, with marker and range checks before the status turns valid. As
 * size comes first, a unit that is too short reports that it needs more data even when it is of
 * another kind. Fields are stored as they are read, so after a failed parse they can mix new and
 * old values, and only a valid status vouches for them.
 */
#include "spl/ves/ves_headers.h"

#include "spl/framework/bitstream_reader.h"
#include "spl/ves/ves_tables.h"

namespace SPL_VES {

namespace {

constexpr std::uint64_t kStartCodeLength = 4;

bool HasStartCode(const std::uint8_t* unit, std::uint64_t size, std::uint8_t code)
{
    // The size test must stay first: it short-circuits the reads of the four bytes after it.
    return size >= kStartCodeLength && unit[0] == 0 && unit[1] == 0 && unit[2] == 1 &&
           unit[3] == code;
}

// An extension unit whose identifier (high nibble of the fifth byte) is id.
bool HasExtension(const std::uint8_t* unit, std::uint64_t size, std::uint8_t id)
{
    // The start code alone does not tell extensions apart, so a fifth byte must be present before
    // its high nibble is compared. A byte of 0x14 has identifier 1, the sequence extension.
    return HasStartCode(unit, size, kExtensionStartCode) && size > kStartCodeLength &&
           (unit[4] >> 4) == id;
}

// Reader over the syntax after the 4-byte start code.
void StartReader(SPL::BitstreamReader& reader, const std::uint8_t* unit, std::uint64_t size)
{
    // Needs size to be at least 4, or the unsigned subtraction wraps to a huge length. Each Parse
    // that calls this has already checked a larger minimum.
    reader.Init(unit + kStartCodeLength, size - kStartCodeLength);
}

// The cast drops high bits without notice, so n must not exceed the width of T. The widest reads
// here are 14 bits into 16 and 8 bits into 8.
template <typename T>
T Bits(SPL::BitstreamReader& reader, unsigned n)
{
    return static_cast<T>(reader.ReadBits(n));
}

}  // namespace

double FrameRateFromCode(std::uint8_t frame_rate_code)
{
    // The mask limits the index to 0 to 15, whatever the caller passes.
    return kFrameRateByCode[frame_rate_code & 0x0F];
}

bool VESSeqHdr::Parse(const std::uint8_t* unit, std::uint64_t size, bool /*strict*/)
{
    BaseHeaderSimple::Reset();
    // The fixed fields take 64 bits when no intra matrix is present: 8 bytes plus the 4 of the
    // start code.
    if (size < 12) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!HasStartCode(unit, size, kSequenceHeaderCode)) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader reader(false);
    StartReader(reader, unit, size);
    horizontal_size_value = Bits<std::uint16_t>(reader, 12);
    vertical_size_value = Bits<std::uint16_t>(reader, 12);
    aspect_ratio_information = Bits<std::uint8_t>(reader, 4);
    frame_rate_code = Bits<std::uint8_t>(reader, 4);
    bit_rate_value = reader.ReadBits(18);
    marker_bit = reader.ReadBit();
    if (marker_bit == 0) {
        SetStatusInvalid(true);
        return false;
    }
    vbv_buffer_size_value = Bits<std::uint16_t>(reader, 10);
    constrained_parameters_flag = reader.ReadBit();
    load_intra_quantiser_matrix = reader.ReadBit();
    if (load_intra_quantiser_matrix) {
        // The intra matrix adds 64 bytes to the 12 of the fixed part, which makes 76. It sits
        // before the non-intra flag, so it has to be skipped for that flag to be read from the
        // right place.
        if (size < 76) {
            SetStatusNeedMoreData();
            return false;
        }
        reader.SkipBits(64 * 8);
    }
    // Only the flag is read. The non-intra matrix that may follow is neither stored nor required
    // to be in the buffer.
    load_non_intra_quantiser_matrix = reader.ReadBit();
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }

    frame_rate = FrameRateFromCode(frame_rate_code);
    // Adding 0.5 rounds to the nearest 100 ns unit: 25 frames per second gives 400000, and
    // 30000/1001 gives 333667. The test keeps a rate of 0 from being a divisor.
    frame_duration =
        frame_rate > 0.0 ? static_cast<std::uint64_t>(10000000.0 / frame_rate + 0.5) : 0;

    // Aspect codes 0 and 15 are forbidden. A zero width or height cannot be a
    // picture and would leave the aspect reductions without a divisor.
    if (aspect_ratio_information == 0 || aspect_ratio_information == 15 ||
        horizontal_size_value == 0 || vertical_size_value == 0) {
        SetStatusInvalid(true);
        return false;
    }
    // The header counts in units of 400 bits per second. The 18-bit value peaks at 262143, and
    // 104857200 still fits in 32 bits. The sizes and rate set here come from this header alone,
    // without the bits of the sequence extension.
    bit_rate = bit_rate_value * 400;
    horizontal_size = horizontal_size_value;
    vertical_size = vertical_size_value;
    SetStatusValid();
    return true;
}

bool VESSeqExt::Parse(const std::uint8_t* unit, std::uint64_t size, bool /*strict*/)
{
    BaseHeaderSimple::Reset();
    if (size < 9) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!HasExtension(unit, size, kSequenceExtensionId)) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader reader(false);
    StartReader(reader, unit, size);
    reader.SkipBits(4);  // extension_start_code_identifier
    profile_and_level_indication = Bits<std::uint8_t>(reader, 8);
    progressive_sequence = reader.ReadBit();
    chroma_format = Bits<std::uint8_t>(reader, 2);
    horizontal_size_extension = Bits<std::uint8_t>(reader, 2);
    vertical_size_extension = Bits<std::uint8_t>(reader, 2);
    bit_rate_extension = Bits<std::uint16_t>(reader, 12);
    marker_bit = reader.ReadBit();
    vbv_buffer_size_extension = Bits<std::uint8_t>(reader, 8);
    low_delay = reader.ReadBit();
    frame_rate_extension_n = Bits<std::uint8_t>(reader, 2);
    frame_rate_extension_d = Bits<std::uint8_t>(reader, 5);
    // Tested before the marker bit, so that a unit cut short asks for more data and is not
    // rejected for a bit that was not there.
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    if (marker_bit == 0) {
        SetStatusInvalid(true);
        return false;
    }

    const std::uint8_t pli = profile_and_level_indication;
    // Below 128 the escape bit is clear, and the byte splits into a 3-bit profile and a 4-bit
    // level. Both run downwards in the stream but upwards in the members: 0x48 has profile bits 4
    // and level bits 8, giving profile 2 and level 2, Main at Main.
    if (pli < 128) {
        switch ((pli >> 4) & 7) {
        case 1: profile = 5; break;  // High
        case 2: profile = 4; break;  // Spatially scalable
        case 3: profile = 3; break;  // SNR scalable
        case 4: profile = 2; break;  // Main
        case 5: profile = 1; break;  // Simple
        default: profile = 0; break;
        }
        switch (pli & 0x0F) {
        case 4: level = 4; break;   // High
        case 6: level = 3; break;   // High 1440
        case 8: level = 2; break;   // Main
        case 10: level = 1; break;  // Low
        // This level also replaces the profile found above, so the level switch has to run after
        // the profile switch: 0x15 first gives profile 5 and ends with profile 2.
        case 5:
            level = 5;
            profile = 2;
            break;
        default: level = 0; break;
        }
    } else {
        // With the escape bit set the byte has no separate profile and level parts, so whole
        // values are matched: 133 gives profile 6 and level 2. An unlisted value leaves both at 0,
        // and the extension still counts as valid.
        switch (pli) {
        case 128: profile = 6; level = 0; break;
        case 130: profile = 6; level = 4; break;  // 4:2:2 at High level
        case 133: profile = 6; level = 2; break;  // 4:2:2 at Main level
        case 138: profile = 7; level = 4; break;  // multi-view at High level
        case 139: profile = 7; level = 3; break;
        case 141: profile = 7; level = 2; break;
        case 142: profile = 7; level = 1; break;
        default: profile = 0; level = 0; break;
        }
    }
    if (chroma_format >= 1 && chroma_format <= 3)
        chroma_format_code = chroma_format;
    SetStatusValid();
    return true;
}

bool VESHdrSeqDisplayExt::Parse(const std::uint8_t* unit, std::uint64_t size, bool strict)
{
    BaseHeaderSimple::Reset();
    // Room for the longer form, 61 bits with a colour description. The form without one needs just
    // 37 bits but is held to the same minimum.
    if (size < 12) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!HasExtension(unit, size, kSequenceDisplayExtensionId)) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader reader(false);
    StartReader(reader, unit, size);
    reader.SkipBits(4);
    video_format = Bits<std::uint8_t>(reader, 3);
    colour_description = reader.ReadBit();
    // The three colour fields are written only when this flag is set, so a reader of them must
    // check colour_description first.
    if (colour_description) {
        colour_primaries = Bits<std::uint8_t>(reader, 8);
        transfer_characteristics = Bits<std::uint8_t>(reader, 8);
        matrix_coefficients = Bits<std::uint8_t>(reader, 8);
    }
    display_horizontal_size = Bits<std::uint16_t>(reader, 14);
    marker_bit = reader.ReadBit();
    display_vertical_size = Bits<std::uint16_t>(reader, 14);
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    if (strict && marker_bit == 0) {
        SetStatusInvalid(true);
        return false;
    }
    SetStatusValid();
    return true;
}

bool VESGop::Parse(const std::uint8_t* unit, std::uint64_t size, bool strict)
{
    BaseHeaderSimple::Reset();
    // The fields take 27 bits, so 4 bytes follow the start code.
    if (size < 8) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!HasStartCode(unit, size, kGroupStartCode)) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader reader(false);
    StartReader(reader, unit, size);
    drop_frame_flag = reader.ReadBit();
    time_code_hours = Bits<std::uint8_t>(reader, 5);
    time_code_minutes = Bits<std::uint8_t>(reader, 6);
    // Kept in a local, unlike the marker bits of the other headers; it matters only to the strict
    // check below.
    const std::uint8_t marker = reader.ReadBit();
    time_code_seconds = Bits<std::uint8_t>(reader, 6);
    time_code_pictures = Bits<std::uint8_t>(reader, 6);
    closed_gop = reader.ReadBit();
    broken_link = reader.ReadBit();
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    if (strict && marker == 0) {
        SetStatusInvalid(true);
        return false;
    }
    SetStatusValid();
    return true;
}

bool VESPictureHdr::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    Reset();
    // Cleared before any check, so that a failed parse cannot leave the kind of an earlier picture
    // behind. It is set again only just before the status turns valid.
    picture_kind = 0;
    if (size < 7) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!HasStartCode(unit, size, kPictureStartCode)) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader reader(false);
    StartReader(reader, unit, size);
    temporal_reference = Bits<std::uint16_t>(reader, 10);
    picture_coding_type = Bits<std::uint8_t>(reader, 3);
    vbv_delay = Bits<std::uint16_t>(reader, 16);
    if (picture_coding_type == 2 || picture_coding_type == 3) {
        full_pel_forward_vector = reader.ReadBit();
        forward_f_code = Bits<std::uint8_t>(reader, 3);
    }
    if (picture_coding_type == 3) {
        full_pel_backward_vector = reader.ReadBit();
        backward_f_code = Bits<std::uint8_t>(reader, 3);
    }
    // The type lies within the first 13 bits, which even a 7-byte unit contains. A bad type can
    // therefore be rejected before asking whether the later fields were cut off.
    if (picture_coding_type < 1 || picture_coding_type > 4) {
        SetStatusInvalid(true);
        return false;
    }
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    picture_kind = picture_coding_type;
    SetStatusValid();
    return true;
}

bool VESPictureCodingExt::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    BaseHeaderSimple::Reset();
    if (size < 8) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!HasExtension(unit, size, kPictureCodingExtensionId)) {
        SetStatusInvalid(true);
        return false;
    }
    SPL::BitstreamReader reader(false);
    StartReader(reader, unit, size);
    reader.SkipBits(4);
    f_code[0][0] = Bits<std::uint8_t>(reader, 4);
    f_code[0][1] = Bits<std::uint8_t>(reader, 4);
    f_code[1][0] = Bits<std::uint8_t>(reader, 4);
    f_code[1][1] = Bits<std::uint8_t>(reader, 4);
    intra_dc_precision = Bits<std::uint8_t>(reader, 2);
    picture_structure = Bits<std::uint8_t>(reader, 2);
    top_field_first = reader.ReadBit();
    frame_pred_frame_dct = reader.ReadBit();
    concealment_motion_vectors = reader.ReadBit();
    q_scale_type = reader.ReadBit();
    intra_vlc_format = reader.ReadBit();
    alternate_scan = reader.ReadBit();
    repeat_first_field = reader.ReadBit();
    chroma_420_type = reader.ReadBit();
    progressive_frame = reader.ReadBit();
    composite_display_flag = reader.ReadBit();
    // The flag decides the length: 34 bits up to here, 54 with the composite fields. The size
    // check at the top cannot know which applies, so the reader's error state is consulted after
    // the last field.
    if (composite_display_flag) {
        v_axis = reader.ReadBit();
        field_sequence = Bits<std::uint8_t>(reader, 3);
        subcarrier = reader.ReadBit();
        burst_amplitude = Bits<std::uint8_t>(reader, 7);
        subcarrier_phase = Bits<std::uint8_t>(reader, 8);
    }
    if (reader.HasError()) {
        SetStatusNeedMoreData();
        return false;
    }
    SetStatusValid();
    return true;
}

bool VESHdrUserData::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    BaseHeaderSimple::Reset();
    // The start code is the whole requirement; a unit with no payload bytes is valid too.
    if (size < 4) {
        SetStatusNeedMoreData();
        return false;
    }
    if (!HasStartCode(unit, size, kUserDataStartCode)) {
        SetStatusInvalid(true);
        return false;
    }
    SetStatusValid();
    return true;
}

bool VESSeqEnd::Parse(const std::uint8_t* unit, std::uint64_t size)
{
    BaseHeaderSimple::Reset();
    // A short unit gives false without asking for more data, since no status is set here.
    return unit != nullptr && HasStartCode(unit, size, kSequenceEndCode);
}

}  // namespace SPL_VES
