// What one output file's writer knows about its file beyond its tracks: the
// layout record, where its bytes go, its packages and the counts and modes
// that stream validation settles. Created zero-filled when the file is
// configured; the engine fills most of it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "mxf/klv/identifier.h"
#include "mxf/klv/layout_settings.h"

class CBaseStream;

// File package slots of one file: one per essence track in OP1b, one per
// file otherwise.
inline constexpr uint32_t kMuxMaxFilePackages = 32;

// Indices of the per-kind track counts.
enum : uint32_t { kFileCountPicture = 0, kFileCountSound, kFileCountAnc, kFileCountVbi };

// The sizes of the frames a clip writer put into a clip-wrapped file: the
// first frame's, and the one the later frames share (later_vary when they
// do not). A clip's constant-size index is made from them, so that it
// describes the bytes written whatever each frame carries (an AVC-Intra
// encoder may repeat its parameter-set lead-in in every frame, or not).
struct mux_clip_frame_sizes {
    uint64_t frames = 0;
    uint64_t first = 0;
    uint64_t later = 0;
    bool later_vary = false;

    void Note(uint64_t size)
    {
        if (frames == 0)
            first = size;
        else if (frames == 1)
            later = size;
        else if (size != later)
            later_vary = true;
        ++frames;
    }
};

struct mux_file_context {
    std::unique_ptr<mxf_layout_settings> layout;
    CBaseStream* stream = nullptr;  // the engine's byte stream, not owned
    uint32_t stream_id = 0;         // engine stream most recently attached
    uint32_t output_index = 0;
    uint32_t channel = 0;
    const char* clip_name_source = nullptr;  // the engine's P2 clip name (profiles 16..18)
    uint64_t edit_rate = 0;  // numerator low, denominator high; 0 until a track sets it
    std::unique_ptr<BasicUMID> material_package;
    std::array<std::unique_ptr<BasicUMID>, kMuxMaxFilePackages> file_packages;
    uint8_t system_track_added = 0;      // the timecode track is in
    uint8_t extra_data_track_added = 0;  // the P2 OP1b data track is in
    uint32_t mode = 0;                   // 1 OP-Atom, 2 OP1a, 3 OP1b
    uint32_t track_counts[4] = {};       // picture, sound, ANC, VBI tracks of the file
    uint32_t tracks_in_file_counts[4] = {};  // the same, of tracks whose essence it carries
    uint8_t index_per_edit_unit = 0;     // variable-size edit units
    uint8_t multiple_essence_containers = 0;
    // File packages the package builder gave the file, and the next slot.
    uint32_t package_count = 0;
    uint32_t package_index = 0;
    mux_clip_frame_sizes clip_frames;  // video frames of a clip-wrapped file
};
