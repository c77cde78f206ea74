// The set-up record of one input stream, filled by the parser manager's
// creator for the detected format and published once through the stream's
// event consumer. Fields a creator does not know stay 0.
#pragma once

#include <cstdint>
#include <vector>

namespace SPL {
class BaseStreamDetector;
}
class IMvcView;

struct init_struct {
    uint32_t media_type;            // detected format code (10 H.264, 3 MPEG-2 video ...)
    uint32_t container_type;        // declared major type
    uint8_t display_flag;           // JPEG XS codestream only
    uint8_t progressive;
    uint32_t profile;
    uint32_t level;
    uint32_t profile_and_level_indication;  // MPEG-2
    uint8_t codec_flags[9];         // H.264 constraint flags; HEVC/VVC tier and flag bytes
    uint64_t buffer_size;           // bytes
    uint32_t buffer_size_valid;
    uint32_t stream_format;         // H.264 and VVC, from the consumer
    uint16_t frame_rate_code;
    uint32_t width;                 // displayed (cropped) size
    uint32_t height;
    uint32_t transfer_characteristics;
    uint32_t colour_primaries;
    uint32_t matrix_coefficients;
    uint8_t constant_bit_rate;
    uint64_t bit_rate;              // bits per second
    uint32_t chroma_format;
    uint32_t bit_depth;
    uint32_t compression_id;        // VC-3
    uint64_t byte_rate;             // bytes per second
    uint8_t byte_rate_valid;
    int64_t frame_duration;         // 100 ns units
    uint8_t frame_duration_valid;
    // Initial decoding delay of the stream in 27 MHz ticks (H.264: from the
    // buffering-period SEI), copied from the consumer.
    uint32_t initial_delay;
    // Audio.
    uint8_t bits_per_sample;
    uint8_t audio_frame_rate_code;
    uint32_t sample_rate;
    uint16_t mpeg_audio_layer;
    uint32_t samples_per_frame;     // PCM: the block size in bytes
    uint16_t channels;
    // Program-stream path: the first PES packet's PTS (90 kHz, -1 when
    // absent), its stream id and sub-stream id (private streams).
    int64_t pes_value;
    uint8_t pes_stream_id[2];
    // Sample aspect ratio.
    uint32_t sar_num;
    uint32_t sar_den;
    uint8_t sar_present;
    uint32_t dar_num;               // DV keeps its display aspect ratio
    uint32_t dar_den;
    uint32_t element_size;          // ANC/VBI element size; DV frame size
    // JPEG 2000 picture parameters from the SIZ marker.
    uint16_t j2k_capabilities;
    uint32_t j2k_xtsiz;
    uint32_t j2k_ytsiz;
    uint32_t j2k_xosiz;
    uint32_t j2k_yosiz;
    uint32_t j2k_xtosiz;
    uint32_t j2k_ytosiz;
    uint16_t j2k_components;
    uint8_t j2k_depth;
    uint8_t j2k_xrsiz;
    uint8_t j2k_yrsiz;
    // JPEG XS elementary-stream header bytes and one further field.
    uint8_t jxs_header[16];
    uint32_t jxs_extra;
    // DV header codes; MPEG-2 first vbv_delay and bit-rate extension.
    uint32_t dv_type_code;
    uint32_t dv_header_value;
    uint16_t vbv_delay;
    uint16_t bit_rate_extension;
    // Codec configuration bytes owned by the record.
    std::vector<uint8_t> extra_data;
    SPL::BaseStreamDetector* detector;
    // Custom reference levels (H.264, HEVC video range).
    uint32_t black_ref_level;
    uint32_t white_ref_level;
    uint32_t color_range;
    uint8_t teletext[2];
    // MVC: the managers of the two views, filled in by the view splitter.
    IMvcView* const* view_managers;
    uint32_t view_count;
};

// Frees a set-up record's extra data when it goes out of scope (also when a
// listener of the publication throws).
struct ExtraDataRelease {
    init_struct& record;
    ~ExtraDataRelease() { std::vector<uint8_t>().swap(record.extra_data); }
};
