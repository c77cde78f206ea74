// The generic MXF file writer of one output, and the base of the profile
// writers. The engine creates one per output index, configures it, registers
// the tracks whose metadata or essence the file carries, then starts it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "engine/mux_engine_settings.h"
#include "engine/mux_track_info.h"
#include "engine/writers/mux_file_context.h"
#include "mxf/klv/ul_batch.h"

class CMuxerEngine;
struct mxf_meta_record;

// Key of a track in a file's track maps. Tracks are walked grouped by
// track-number base, then by stream track id, then by channel; the ordinal
// (tracks of the same kind already in the map) keeps tracks apart that agree
// on all three, such as the DM tracks.
struct mux_track_key {
    uint32_t base;
    uint32_t stream_track_id;
    uint32_t channel;
    uint32_t ordinal;
    auto operator<=>(const mux_track_key&) const = default;
};

using mux_track_map = std::map<mux_track_key, std::unique_ptr<mux_track_info>>;

class CMXFFile {
public:
    explicit CMXFFile(CMuxerEngine* engine);
    virtual ~CMXFFile();
    CMXFFile(const CMXFFile&) = delete;
    CMXFFile& operator=(const CMXFFile&) = delete;

    // Creates the file context and its layout record, filled by profile.
    // 0; -29 out of memory; -24 or -120 from the layout fill.
    int Configure(const mux_engine_settings& settings, bool linked_clip);

    // Numbers the track within its kind and takes it into the essence track
    // map (the DM map for AddDMTrack); the file owns it from then on.
    // 0; -30 for a null track; -29 out of memory.
    int AddTrack(std::unique_ptr<mux_track_info> track);
    int AddDMTrack(std::unique_ptr<mux_track_info> track, mxf_meta_record* reservation);

    // Copies the settings record into the writer.
    int SetEngineSettings(const mux_engine_settings& settings);
    // The engine's P2 clip name buffer (profiles 16..18).
    void SetClipNameSource(const char* source);
    // Copies user duration and layout flags from the settings copy, clears
    // header pending and writes the header.
    int Start();

    // The essence-map track of the stream and channel, or null.
    mux_track_info* FindTrack(uint32_t stream_track_id, uint32_t channel) const;
    // The first essence-map track with track-number base 100, or null.
    mux_track_info* FindFirstVideoTrack() const;
    // With a null like: essence-map tracks whose essence container label
    // equals label; else those of like's kind.
    uint32_t CountTracksWithLabel(const UL* label, const mux_track_info* like) const;
    uint32_t CountDMTracksWithLabel(const UL* label, const mux_track_info* like) const;
    // Renumbers the essence-map tracks in map order: timecode, picture and
    // sound tracks 1, 2, 3 ... each kind in its own sequence; other kinds
    // keep their numbers. -29 when an entry holds no record.
    int NumberTracksByKind();

    mux_file_context* Context() { return context_.get(); }
    const mux_file_context* Context() const { return context_.get(); }
    mxf_layout_settings* Layout() { return context_ ? context_->layout.get() : nullptr; }
    const mux_track_map& Tracks() const { return tracks_; }
    const mux_track_map& DMTracks() const { return dm_tracks_; }
    const mux_engine_settings& EngineSettings() const { return settings_; }
    CMuxerEngine* Engine() { return engine_; }

    // Frame period of the file's MPEG-2 video in 100 ns units; set by the
    // engine, added to the time sum with every edit unit.
    void SetTimeAddend(uint64_t addend) { time_addend_ = addend; }
    uint64_t TimeAddend() const { return time_addend_; }

protected:
    // Writes the header partition (or leaves it pending for a constant
    // edit-unit size). The partition writer fills this in.
    virtual int WriteHeader();

    static int AddToMap(mux_track_map& map, std::unique_ptr<mux_track_info> track);
    static uint32_t CountInMap(const mux_track_map& map, const UL* label,
                               const mux_track_info* like);

    mux_track_map tracks_;
    mux_track_map dm_tracks_;
    std::unique_ptr<mux_file_context> context_;
    std::unique_ptr<ULBatch> essence_containers_;
    uint64_t user_duration_ = 0;
    uint32_t layout_flags_ = 0;
    mux_engine_settings settings_{};
    CMuxerEngine* engine_;
    uint64_t time_addend_ = 0;
    uint8_t header_pending_ = 0;
};
