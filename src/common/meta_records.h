// The engine's records of the host's metadata reservations and updates, and
// their typed payloads (AS-11 Core, AS-11 segmentation, UK DPP). The API
// fills them from the host's records; the engine deep-copies them and the
// header-metadata build and the footer writers read the copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One part of an AS-11 programme (as11_segment) is the host's record of the
// public header; the engine keeps the same layout.
#include "qd_mux_mxf.h"

struct mux_track_info;

// Reservation types.
enum : uint32_t {
    kMetaDarkKlv = 1,        // dark KLV packet under the host's key
    kMetaDarkKlvOwnKey = 2,  // dark KLV packet under the library's own key
    kMetaP2Static = 4,       // P2 descriptive metadata, first kind
    kMetaP2Event = 5,        // P2 descriptive metadata, second kind
    kMetaAs11Core = 6,
    kMetaAs11Segmentation = 7,
    kMetaUkDpp = 8,
};

// Payload sizes the API announces for the typed payloads.
inline constexpr uint32_t kAs11CoreRecordSize = 197;
inline constexpr uint32_t kAs11SegmentSize = 20;
inline constexpr uint32_t kUkDppRecordSize = 610;
inline constexpr uint32_t kDescriptiveRecordSize = 96;

// Smallest entry of P2 descriptive metadata the engine reads: a u32 id, the
// u32 payload length at byte 4 and the payload pointer at byte 8.
inline constexpr uint32_t kDescriptiveEntryMinSize = 16;
inline constexpr uint32_t kDescriptiveEntryLengthAt = 4;
inline constexpr uint32_t kDescriptiveEntryPointerAt = 8;
// Largest payload of a P2 entry: it is written as one local-set item, whose
// length field has two bytes.
inline constexpr uint32_t kDescriptivePayloadMaxSize = 0xFFFF;

#pragma pack(push, 1)
// The 96-byte descriptive record (P2 kinds 4 and 5); the same layout as the
// host's descriptive metadata record.
struct mux_descriptive_record {
    uint32_t kind;                // 4 or 5
    uint32_t kind_number;         // 1 for kind 4, 2 for kind 5
    uint8_t framework_label[16];  // DM framework label
    uint8_t set_key[16];          // DM set key
    int32_t entry_count;
    uint32_t entry_size;
    uint8_t* entries;             // entry_count x entry_size bytes
    uint8_t unused[40];
};
#pragma pack(pop)

// New content of a dark KLV reservation: the host's pair of the bytes and
// their count.
using mux_meta_bytes_ref = mxf_meta_bytes;

static_assert(sizeof(mux_descriptive_record) == kDescriptiveRecordSize);
static_assert(offsetof(mux_descriptive_record, entry_count) == 40);
static_assert(offsetof(mux_descriptive_record, entries) == 48);
static_assert(sizeof(as11_segment) == kAs11SegmentSize);
static_assert(sizeof(mux_meta_bytes_ref) == 12);

struct as11_core_record {
    std::string as11_series_title;
    std::string as11_programme_title;
    std::string as11_episode_title_number;
    std::string as11_shim_name;
    uint8_t as11_audio_track_layout = 0;
    std::string as11_primary_audio_language;
    uint8_t as11_closed_captions_present = 0;
    uint8_t as11_closed_captions_type = 0;
    std::string as11_closed_captions_language;
    uint16_t as11_shim_version = 0;  // minor in the low byte, major in the high byte
};

// UK DPP values in the element order of the framework. A *_present flag is 1
// when the host gave the optional value that follows it.
struct ukdpp_record {
    std::string ukdpp_production_number;
    std::string ukdpp_synopsis;
    std::string ukdpp_originator;
    uint16_t ukdpp_copyright_year = 0;
    uint8_t ukdpp_other_identifier_present = 0;
    std::string ukdpp_other_identifier;
    std::string ukdpp_other_identifier_type;
    uint8_t ukdpp_genre_present = 0;
    std::string ukdpp_genre;
    uint8_t ukdpp_distributor_present = 0;
    std::string ukdpp_distributor;
    uint8_t ukdpp_picture_ratio_present = 0;
    uint32_t ukdpp_picture_ratio_num = 0;
    uint32_t ukdpp_picture_ratio_den = 0;
    uint8_t ukdpp_3d = 0;
    uint8_t ukdpp_3d_type = 0;
    uint8_t ukdpp_product_placement_present = 0;
    uint8_t ukdpp_product_placement = 0;
    uint8_t ukdpp_pse_pass = 0;
    std::string ukdpp_pse_manufacturer;
    std::string ukdpp_pse_version;
    uint8_t ukdpp_video_comments_present = 0;
    std::string ukdpp_video_comments;
    std::string ukdpp_secondary_audio_language;
    std::string ukdpp_tertiary_audio_language;
    uint8_t ukdpp_audio_loudness_standard = 0;
    uint8_t ukdpp_audio_comments_present = 0;
    std::string ukdpp_audio_comments;
    int64_t ukdpp_line_up_start = 0;
    int64_t ukdpp_ident_clock_start = 0;
    uint16_t ukdpp_total_number_of_parts = 0;
    int64_t ukdpp_total_programme_duration = 0;
    uint8_t ukdpp_audio_description_present = 0;
    uint8_t ukdpp_audio_description_type = 0;
    uint8_t ukdpp_open_captions_present = 0;
    uint8_t ukdpp_open_captions_type = 0;
    std::string ukdpp_open_captions_language;
    uint8_t ukdpp_signing_present = 0;
    uint8_t ukdpp_sign_language = 0;
    // year << 48 | month << 40 | day << 32 | hour << 24 | minute << 16 |
    // second << 8 | quarter-milliseconds
    uint64_t ukdpp_completion_date = 0;
    uint8_t ukdpp_textless_elements_exist_present = 0;
    uint8_t ukdpp_textless_elements_exist = 0;
    uint8_t ukdpp_programme_has_text_present = 0;
    uint8_t ukdpp_programme_has_text = 0;
    std::string ukdpp_programme_text_language;
    std::string ukdpp_contact_email;
    std::string ukdpp_contact_telephone_number;
};

using as11_segment_list = std::vector<as11_segment>;

// One reservation or update. In the engine's copies every pointer is owned
// by the record (released by the reservation store); the API's record may
// point at data it owns for the duration of the call.
struct mxf_meta_record {
    uint32_t id;            // the host's track id; numbers the DM tracks
    uint32_t reserved;      // copied unchanged (the output index of a dark packet)
    uint32_t type;          // kMeta*
    uint8_t key[16];        // KLV key of a type-1 packet
    uint32_t size;          // payload size as the API announces it
    // Type 6: as11_core_record*, type 7: as11_segment_list*, type 8:
    // ukdpp_record*. Other types: the host's data during the call only; the
    // engine's copies hold null here.
    void* payload;
    uint32_t descriptive;   // 1 for types 4, 5 and 7
    mux_descriptive_record descriptive_record;  // types 4 and 5
    mux_track_info* dm_track;  // DM track made for this reservation in the last file
    uint8_t* data_copy;     // types 1 and 2: the engine's copy of the bytes
    uint32_t data_copy_size;
};
