// The stream description that the input pipeline builds for every input and
// registers with the engine. The frame-rate lookups fill its rate fields.
#ifndef QD_COMMON_MUX_STREAM_INFO_H
#define QD_COMMON_MUX_STREAM_INFO_H

#include <cstdint>

namespace SPL {
class BaseStreamDetector;
}

// Stream kinds.
enum MuxStreamKind : uint32_t {
    MUX_KIND_VIDEO = 1,
    MUX_KIND_AUDIO = 2,
    MUX_KIND_ANC = 4,
    MUX_KIND_VBI = 5,
};

// Bits of mux_stream_info::flags.
inline constexpr uint32_t kMuxStreamInterlaced = 0x1;

struct mux_stream_info {
    uint32_t id;              // input index on the way in, engine stream id back
    uint32_t kind;            // MuxStreamKind
    uint32_t essence_type;    // 10 MPEG-2 ... 51 VBI with fixed element size
    uint32_t secondary_code;  // codec sub-type the writers take as profile override
    double frame_rate;        // frames per second
    uint32_t edit_rate_num;
    uint32_t edit_rate_den;
    uint32_t frame_rate_code;  // 1..9, 0 when unknown
    uint32_t frame_rate_num;
    uint32_t frame_rate_den;
    uint32_t audio_sampling_rate_num;
    uint32_t audio_sampling_rate_den;
    double frame_period;  // 1/fps in seconds from the lookups; 100 ns units from some set-ups
    uint64_t bit_rate;    // bits per second
    uint8_t detector_owned;
    SPL::BaseStreamDetector* detector;
    uint32_t width;
    uint32_t height;
    uint16_t aspect_num;
    uint16_t aspect_den;
    uint8_t afd;  // active format descriptor
    uint16_t bit_depth;
    uint32_t chroma_format;
    uint32_t flags;  // kMuxStreamInterlaced
    uint32_t constant_bit_rate;
    uint32_t frame_size;  // fixed bytes per edit unit, 0 when variable
    uint32_t compression_id;
    uint8_t profile;
    uint8_t level;
    int32_t avc_intra_class;  // 50, 100, 200; 1 or 1000 chosen by settings; 0 unknown
    uint32_t dv_header_value;
    uint8_t channels;
    uint32_t bytes_per_sample;
    uint32_t bits_per_sample;
    double sample_rate;
    uint32_t stream_flags;
    uint8_t throttle_state;  // 0 idle, 1 edit unit written, 2 stream ahead
    uint32_t queue_limit;
    uint32_t transfer_characteristics;
    uint32_t colour_primaries;
    uint32_t matrix_coefficients;
    uint8_t use_custom_values;
    uint32_t black_ref_level;
    uint32_t white_ref_level;
    uint32_t colour_range;
    int64_t origin;
    SPL::BaseStreamDetector* stream_detector;
};

#endif
