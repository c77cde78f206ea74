#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

// Start-code headers of MPEG-1 (ISO/IEC 11172-2) and MPEG-2 (ISO/IEC 13818-2)
// video. Every parse takes the unit's first byte (the 00 00 01 xx start code)
// and the bytes available from there, clears the status and ends with one
// outcome: valid, needs more data, or invalid (invalid and skip set).
namespace SPL_VES {

// Start code values (the fourth byte of 00 00 01 xx).
inline constexpr std::uint8_t kPictureStartCode = 0x00;
inline constexpr std::uint8_t kUserDataStartCode = 0xB2;
inline constexpr std::uint8_t kSequenceHeaderCode = 0xB3;
inline constexpr std::uint8_t kExtensionStartCode = 0xB5;
inline constexpr std::uint8_t kSequenceEndCode = 0xB7;
inline constexpr std::uint8_t kGroupStartCode = 0xB8;

// Extension identifiers (high nibble of the byte after an extension code).
inline constexpr std::uint8_t kSequenceExtensionId = 1;
inline constexpr std::uint8_t kSequenceDisplayExtensionId = 2;
inline constexpr std::uint8_t kPictureCodingExtensionId = 8;

class VESSeqHdr : public SPL::BaseHeaderSimple {
public:
    // strict is accepted for symmetry with the other headers and not used.
    bool Parse(const std::uint8_t* unit, std::uint64_t size, bool strict);

    std::uint16_t horizontal_size_value = 0;
    std::uint16_t vertical_size_value = 0;
    std::uint8_t aspect_ratio_information = 0;  // MPEG-1: pel_aspect_ratio
    std::uint8_t frame_rate_code = 0;
    std::uint32_t bit_rate_value = 0;
    std::uint16_t vbv_buffer_size_value = 0;
    std::uint8_t constrained_parameters_flag = 0;
    std::uint8_t marker_bit = 0;
    std::uint8_t load_intra_quantiser_matrix = 0;
    std::uint8_t load_non_intra_quantiser_matrix = 0;
    std::uint16_t horizontal_size = 0;
    std::uint16_t vertical_size = 0;
    double frame_rate = 0.0;          // frames per second
    std::uint64_t frame_duration = 0;  // 100 ns units; 0 when the rate is 0
    std::uint32_t bit_rate = 0;        // bits per second
};

class VESSeqExt : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size, bool strict);

    std::uint32_t profile = 0;  // 1 Simple .. 5 High, 6 4:2:2, 7 multi-view
    std::uint32_t level = 0;    // 1 Low, 2 Main, 3 High 1440, 4 High, 5 (escape)
    std::uint32_t chroma_format_code = 0;  // 1 4:2:0, 2 4:2:2, 3 4:4:4
    std::uint8_t progressive_sequence = 0;
    std::uint8_t profile_and_level_indication = 0;
    std::uint8_t chroma_format = 0;
    std::uint8_t horizontal_size_extension = 0;
    std::uint8_t vertical_size_extension = 0;
    std::uint16_t bit_rate_extension = 0;
    std::uint8_t vbv_buffer_size_extension = 0;
    std::uint8_t marker_bit = 0;
    std::uint8_t low_delay = 0;
    std::uint8_t frame_rate_extension_n = 0;
    std::uint8_t frame_rate_extension_d = 0;
};

class VESHdrSeqDisplayExt : public SPL::BaseHeaderSimple {
public:
    // strict: a zero marker bit makes the extension invalid.
    bool Parse(const std::uint8_t* unit, std::uint64_t size, bool strict);

    std::uint8_t video_format = 0;
    std::uint8_t colour_description = 0;
    std::uint8_t colour_primaries = 0;
    std::uint8_t transfer_characteristics = 0;
    std::uint8_t matrix_coefficients = 0;
    std::uint16_t display_horizontal_size = 0;
    std::uint16_t display_vertical_size = 0;
    std::uint8_t marker_bit = 0;
};

class VESGop : public SPL::BaseHeaderSimple {
public:
    // strict: a zero marker bit makes the header invalid.
    bool Parse(const std::uint8_t* unit, std::uint64_t size, bool strict);

    std::uint8_t drop_frame_flag = 0;
    std::uint8_t time_code_hours = 0;
    std::uint8_t time_code_minutes = 0;
    std::uint8_t time_code_seconds = 0;
    std::uint8_t time_code_pictures = 0;
    std::uint8_t closed_gop = 0;
    std::uint8_t broken_link = 0;
};

class VESPictureHdr : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);

    std::uint32_t picture_kind = 0;  // 1 I, 2 P, 3 B, 4 D; 0 before a valid parse
    std::uint16_t temporal_reference = 0;
    std::uint8_t picture_coding_type = 0;
    std::uint16_t vbv_delay = 0;
    std::uint8_t full_pel_forward_vector = 0;
    std::uint8_t full_pel_backward_vector = 0;
    std::uint8_t backward_f_code = 0;
    std::uint8_t forward_f_code = 0;
};

class VESPictureCodingExt : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);

    // [0][0] forward horizontal, [0][1] forward vertical, [1][0] backward
    // horizontal, [1][1] backward vertical.
    std::uint8_t f_code[2][2] = {{0, 0}, {0, 0}};
    std::uint8_t intra_dc_precision = 0;
    std::uint8_t picture_structure = 0;
    std::uint8_t top_field_first = 0;
    std::uint8_t frame_pred_frame_dct = 0;
    std::uint8_t concealment_motion_vectors = 0;
    std::uint8_t q_scale_type = 0;
    std::uint8_t intra_vlc_format = 0;
    std::uint8_t alternate_scan = 0;
    std::uint8_t repeat_first_field = 0;
    std::uint8_t chroma_420_type = 0;
    std::uint8_t progressive_frame = 0;
    std::uint8_t composite_display_flag = 0;
    std::uint8_t v_axis = 0;
    std::uint8_t field_sequence = 0;
    std::uint8_t subcarrier = 0;
    std::uint8_t burst_amplitude = 0;
    std::uint8_t subcarrier_phase = 0;
};

// The user data bytes are not kept; the header only recognises the unit.
class VESHdrUserData : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);
};

// Recognises the sequence end code. The parse only clears the status and
// answers through its result; the valid flag stays clear.
class VESSeqEnd : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* unit, std::uint64_t size);
};

// Frames per second of a frame_rate_code (0 gives 0.0, 9 to 15 give 25.0).
double FrameRateFromCode(std::uint8_t frame_rate_code);

}  // namespace SPL_VES
