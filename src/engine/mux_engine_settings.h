// Settings record of one muxer engine. The API derives it from the host's
// settings; the muxer object keeps a copy and the engine takes its own at
// initialisation. Every output file's writer receives the whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#pragma pack(push, 1)
struct mux_engine_settings {
    uint32_t live_mode;                  // set by the parameter-file key "LiveMode" only
    uint32_t profile_index;              // 1..22
    uint16_t file_number;                // first four digits of a generated P2 clip name
    char clip_name[9];                   // host-given P2 clip name, NUL-terminated, empty when none
    uint8_t package_umid[32];            // host-given UMID; first byte 0 means none
    uint32_t user_duration;              // preset duration in video frames
    uint32_t start_timecode;             // frame count of the first edit unit's timecode
    uint32_t start_v_duration;           // video duration of previously linked clips
    uint64_t start_a_duration;           // audio duration of previously linked clips
    uint32_t drop_frame;                 // 1: drop-frame timecode
    uint32_t mpeg2_label_v1;             // 1: version-1 MPEG-2 essence container label (profiles 2, 5)
    uint32_t dci_48fps;                  // 1: DCI 2K at frame-rate code 9
    uint32_t layout_flags;               // bits 0x1..0x10
    uint32_t operation_pattern;          // 1 OP-Atom, 2 OP1a, 3 OP1b, other: chosen by validation
    uint32_t framerate;                  // frame-rate code 1..9
    uint8_t disable_update_partitions;   // no partition-pack rewrites
    uint32_t xavc_multi_essence;         // XAVC multi essence location
    uint32_t avci_class;                 // 101, 300, 480 or 0
    uint32_t gop;                        // GOP length
    uint8_t split_audio;                 // one track per audio channel
    uint8_t container_constraint;        // AVC container-constraint flag for video streams
    uint32_t wrapping;                   // 1 frame wrapping, 2 clip wrapping
    uint8_t has_anc;                     // an ANC stream exists
    uint8_t has_vbi;                     // a VBI stream exists
    uint8_t anc_track_600;               // ANC track-number base 600 in profiles 1, 19..22
    char company_name[32];               // Identification company name
    char product_name[32];               // Identification product name
    char product_version[16];            // Identification version string
    uint8_t productUID[16];              // Identification product UID
    char engine_version[12];             // "15.4.1.23691", not NUL-terminated
    uint32_t partition_limit;            // maximum partition duration in edit units, 0: profile rule
    uint8_t disable_segmentation;        // no extra partitions
};
#pragma pack(pop)

static_assert(sizeof(mux_engine_settings) == 230, "mux_engine_settings is a packed 230-byte record");
static_assert(offsetof(mux_engine_settings, file_number) == 8);
static_assert(offsetof(mux_engine_settings, clip_name) == 10);
static_assert(offsetof(mux_engine_settings, start_a_duration) == 63);
static_assert(offsetof(mux_engine_settings, disable_update_partitions) == 95);
static_assert(offsetof(mux_engine_settings, wrapping) == 110);
static_assert(offsetof(mux_engine_settings, company_name) == 117);
static_assert(offsetof(mux_engine_settings, engine_version) == 213);
static_assert(offsetof(mux_engine_settings, disable_segmentation) == 229);

// The text fields of the record have a fixed width and need not end with a
// NUL (engine_version never does): read them only through this view, which
// stops at the first NUL or at the end of the field, whichever comes first.
template <std::size_t N>
inline std::string_view SettingsText(const char (&field)[N])
{
    const void* nul = std::memchr(field, 0, N);
    return std::string_view(field, nul ? static_cast<const char*>(nul) - field : N);
}

// Stores text into a fixed-width field: at most N bytes, the rest zeroed.
// Callers that need a terminator pass at most N - 1 characters.
template <std::size_t N>
inline void SetSettingsText(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}
