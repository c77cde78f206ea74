// Track records of the engine: the essence container label a stream gets in
// a profile, and the record built from a label.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/mux_engine_settings.h"
#include "mxf/model/mux_track_info.h"
#include "engine/track_labels.h"

struct mux_stream_info;

// The label of a stream with the edit rate of its track, and the sizes and
// periods the choice hands to the engine and the files.
struct essence_choice {
    label_tail label{};
    uint32_t edit_rate_num = 0;
    uint32_t edit_rate_den = 0;
    bool sets_time_addend = false;  // the file's per-edit-unit time addend
    uint64_t time_addend = 0;
    bool sets_p2_video_frame_bytes = false;
    uint32_t p2_video_frame_bytes = 0;
    bool sets_avc_intra_frame_size = false;
    uint32_t avc_intra_frame_size = 0;
    bool sets_p2_audio_bytes_per_sample = false;
    uint32_t p2_audio_bytes_per_sample = 0;
};

// 0; -22 a video type the profile does not take; -119 a type or bit rate no
// label exists for; -29 sound in the DCI profiles; -30 a stream of no known
// kind. ANC and VBI take the reference rate.
int ChooseEssenceContainer(const mux_stream_info& stream, const EssenceDetail& detail,
                           const mux_engine_settings& settings,
                           uint32_t ref_rate_num, uint32_t ref_rate_den, essence_choice& out);

// 100 video, 300 audio, ANC 600 (profiles 2..15), 200 (16..18) or 1 (600
// with anc_track_600), VBI 2, timecode 0, DM 1000.
uint32_t TrackNumberBase(uint32_t kind, uint32_t profile, bool anc_track_600);

// The timecode origin the engine carries from record to record.
struct track_record_state {
    uint32_t drop_frame = 0;
    uint32_t timecode_origin = 0;
};

// A record for a label of the label table, filled from the stream (stream
// track id, flags, detector, start duration) and the settings; null when
// the label is not in the table or memory runs out. The stream pointer,
// in-this-file flag and channel are the caller's. Timecode and DM tracks
// carry no stream track id; a DM track's track id is its stream id + 1.
std::unique_ptr<mux_track_info> MakeTrackRecord(const label_tail& label,
                                                const mux_stream_info& stream,
                                                uint32_t edit_rate_num, uint32_t edit_rate_den,
                                                const mux_engine_settings& settings,
                                                track_record_state& state);

// The 16 label bytes.
void LabelBytes(const label_tail& label, uint8_t out[16]);
