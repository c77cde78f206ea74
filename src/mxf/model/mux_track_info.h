// The engine's record of one track of one output file. The engine makes one
// for every stream (and every channel of a split audio stream) in every file,
// one timecode track per file with video and one descriptive-metadata track
// per reservation and file; the file writer of the output owns the records.
// The MXF object model reads them to build descriptors, tracks and essence
// elements.
#ifndef QD_MXF_MODEL_MUX_TRACK_INFO_H
#define QD_MXF_MODEL_MUX_TRACK_INFO_H

#include <cstdint>
#include <memory>

#include "common/rational.h"
#include "mxf/klv/identifier.h"
#include "spl/essence_detail.h"

struct mux_stream_info;
struct mxf_meta_record;

// Track kinds.
enum MuxTrackKind : uint32_t {
    MUX_TRACK_PICTURE = 1,
    MUX_TRACK_SOUND = 2,
    MUX_TRACK_TIMECODE = 3,
    MUX_TRACK_ANC = 4,
    MUX_TRACK_VBI = 5,
    MUX_TRACK_DM = 8,
};

struct mux_track_info {
    // DM tracks start with reservation id + 1000, the others with 0; the file
    // writer sets the TrackID.
    uint32_t track_id = 0;
    // Stream id + 1; 0 for timecode and DM tracks.
    uint32_t stream_track_id = 0;
    // The track's ordinal within its kind, later the element key tail (item
    // type, element count, element type, element number, most significant
    // byte first).
    uint32_t track_number = 0;
    // The index slice in which the track's element lies.
    uint32_t slice_number = 0;
    uint32_t profile = 0;  // profile index 1..22
    uint32_t edit_rate_num = 0;
    uint32_t edit_rate_den = 0;
    // Essence container label; the data definition label for timecode and
    // DM tracks. Null until chosen.
    std::unique_ptr<UL> essence_container_label;
    uint32_t source_track_id = 0;
    // Copies of the package UMIDs, set by the package builder.
    std::unique_ptr<BasicUMID> material_package_umid;
    std::unique_ptr<BasicUMID> file_package_umid;
    // 100 video, 300 audio, ANC 600/200/1, VBI 2, timecode 0, DM 1000.
    uint32_t track_number_base = 0;
    uint64_t edit_units_written = 0;
    uint64_t start_duration = 0;
    int64_t origin = 0;
    uint32_t in_this_file = 0;  // 1 when the track's essence goes to this file
    uint32_t is_static = 0;     // DM tracks only
    uint32_t is_event = 0;      // DM tracks only
    uint32_t timecode_marker = 0;  // 1 for the timecode track
    uint32_t descriptive_metadata = 0;  // DM tracks only
    uint32_t reserve_fill = 0;          // DM tracks only
    mxf_meta_record* reservation = nullptr;           // DM tracks only, not owned
    // What the stream's detector found (video and audio), not owned.
    const EssenceDetail* essence_detail = nullptr;
    mux_stream_info* stream = nullptr;                // not owned
    uint32_t drop_frame = 0;
    uint32_t timecode_origin = 0;
    uint32_t in_material_package = 0;
    // Set by the file writers: the first by the P2 writers, the second when
    // the file carries DVCPRO HD 720-line essence.
    uint32_t half_rate_timecode_first = 0;
    uint32_t half_rate_timecode_second = 0;
    uint32_t kind = 0;          // MuxTrackKind
    uint32_t essence_type = 0;  // 10 MPEG-2 ... 51 VBI with a fixed element size
    uint32_t umid_material_type = 15;
    uint32_t body_sid = 0;
    uint32_t index_sid = 0;
    uint64_t edit_units_in_partition = 0;
    uint32_t channel = 0;              // channel index within its stream
    uint32_t split_audio = 0;          // bit 7 of the stream's flags
    uint32_t avc_container_constraint = 0;  // bit 9 of the stream's flags
    uint32_t interlaced = 0;           // bit 0 of the stream's flags
    uint32_t field_dominance = 0;      // bit 1 of the stream's flags

    // The essence detail, or an empty one when the track has none.
    const EssenceDetail& Detail() const
    {
        static const EssenceDetail kNone;
        return essence_detail ? *essence_detail : kNone;
    }

    // The edit rate packed as numerator (low 32 bits) and denominator.
    uint64_t PackedEditRate() const
    {
        return static_cast<uint64_t>(edit_rate_num) | (static_cast<uint64_t>(edit_rate_den) << 32);
    }
};

#endif
