/*
 * Holds the tracks and layout context of one output file and starts its writing. Tracks go into
 * one map and DM tracks into another, both through the same insertion, which numbers them and
 * builds their keys. Configure creates the context, SetEngineSettings stores the settings, and
 * Start reads the stored copy before it writes the header, so both belong before Start.
 */
#include "engine/writers/mxf_file.h"

#include <new>

#include "common/error_codes.h"
#include "engine/writers/layout_settings_fill.h"
#include "mxf/partition/base_partition.h"
#include "mxf/partition/random_index_pack.h"

CMXFFile::CMXFFile(IMxfFileHost* engine)
    : essence_containers_(new ULBatch()), engine_(engine)
{
}

CMXFFile::~CMXFFile() = default;

// Replaces the whole context, so a clip name source set earlier is lost; SetClipNameSource does
// nothing until a context exists. The settings are used for the layout but not kept, which is left
// to SetEngineSettings.
int CMXFFile::Configure(const mux_engine_settings& settings, bool linked_clip)
{
    context_.reset(new (std::nothrow) mux_file_context());
    if (!context_)
        return MUX_E_NO_MEMORY;
    context_->layout.reset(new (std::nothrow) mxf_layout_settings());
    if (!context_->layout)
        return MUX_E_NO_MEMORY;
    // Filling the record builds text buffers that can throw, and the exception becomes an error
    // code here.
    try {
        return FillLayoutSettings(settings, *context_->layout, linked_clip);
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
}

// A given track takes precedence over the label, and only its kind is compared. With neither, the
// count is 0.
uint32_t CMXFFile::CountInMap(const mux_track_map& map, const UL* label,
                              const mux_track_info* like)
{
    uint32_t count = 0;
    for (const auto& [key, track] : map) {
        if (!track)
            continue;
        if (like) {
            count += track->kind == like->kind;
        } else if (label && track->essence_container_label) {
            count += *track->essence_container_label == *label;
        }
    }
    return count;
}

int CMXFFile::AddToMap(mux_track_map& map, std::unique_ptr<mux_track_info> track)
{
    if (!track)
        return MUX_E_BAD_PARAMETER;
    // Both counts are taken before insertion, so the new track is not in them. With two sound
    // tracks present, one of them in this file, a third gets same-kind count 2 in its key and
    // track number 2. The count in the key keeps tracks apart that share base, stream and channel.
    const uint32_t same_kind = CountInMap(map, nullptr, track.get());
    uint32_t in_file_same_kind = 0;
    for (const auto& [key, t] : map)
        if (t && t->kind == track->kind && t->in_this_file)
            ++in_file_same_kind;
    track->track_number = map.empty() ? 1 : 1 + in_file_same_kind;
    const mux_track_key key{track->track_number_base, track->stream_track_id, track->channel,
                            same_kind};
    try {
        map[key] = std::move(track);
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    return 0;
}

int CMXFFile::AddTrack(std::unique_ptr<mux_track_info> track)
{
    return AddToMap(tracks_, std::move(track));
}

int CMXFFile::AddDMTrack(std::unique_ptr<mux_track_info> track, mxf_meta_record* reservation)
{
    // The reservation must be set before the track is moved away. A null track is left for
    // AddToMap to reject.
    if (track)
        track->reservation = reservation;
    return AddToMap(dm_tracks_, std::move(track));
}

int CMXFFile::SetEngineSettings(const mux_engine_settings& settings)
{
    settings_ = settings;
    return 0;
}

void CMXFFile::SetClipNameSource(const char* source)
{
    if (context_)
        context_->clip_name_source = source;
}

int CMXFFile::Start()
{
    user_duration_ = settings_.user_duration;
    layout_flags_ = settings_.layout_flags;
    header_pending_ = 0;
    return WriteHeader();
}

mux_track_info* CMXFFile::FindTrack(uint32_t stream_track_id, uint32_t channel) const
{
    for (const auto& [key, track] : tracks_)
        if (track && track->stream_track_id == stream_track_id && track->channel == channel)
            return track.get();
    return nullptr;
}

// Returns the first track in key order whose number base is 100, the value TrackNumberBase gives
// picture tracks.
mux_track_info* CMXFFile::FindFirstVideoTrack() const
{
    for (const auto& [key, track] : tracks_)
        if (track && track->track_number_base == 100)
            return track.get();
    return nullptr;
}

uint32_t CMXFFile::CountTracksWithLabel(const UL* label, const mux_track_info* like) const
{
    return CountInMap(tracks_, label, like);
}

uint32_t CMXFFile::CountDMTracksWithLabel(const UL* label, const mux_track_info* like) const
{
    return CountInMap(dm_tracks_, label, like);
}

// Overwrites the numbers given at insertion, counting each kind from 1 in map order: one picture
// and two sound tracks become 1, 1 and 2. Other kinds keep theirs. An empty entry stops the pass,
// with the tracks before it already renumbered.
int CMXFFile::NumberTracksByKind()
{
    uint32_t timecode = 0, picture = 0, sound = 0;
    for (auto& [key, track] : tracks_) {
        if (!track)
            return MUX_E_NO_MEMORY;
        switch (track->kind) {
        case MUX_TRACK_TIMECODE: track->track_number = ++timecode; break;
        case MUX_TRACK_PICTURE: track->track_number = ++picture; break;
        case MUX_TRACK_SOUND: track->track_number = ++sound; break;
        default: break;
        }
    }
    return 0;
}
