#pragma once

#include <cstdint>

#include "spl/framework/base_header.h"

// DV frames (IEC 61834, SMPTE 314M DVCPRO 25/50, SMPTE 370M DVCPRO HD) are
// described from a handful of bytes at fixed places of the first DIF
// sequence: the header DIF block, the VAUX source and source control packs,
// the optional frame-rate pack, the first AAUX pack and the subcode
// timecode pack. Offsets are counted from the frame's first byte.
namespace SPL_DV {

struct DVVideoParams {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t aspect_num = 0;  // display aspect, 16:9 or 4:3
    std::uint32_t aspect_den = 0;
    std::uint32_t content_rate_code = 0;  // BCD frame rate of the content (0x25, 0x30, 0x24 ...)
    std::uint32_t frame_rate = 0;         // the BCD value, times 1000 when rate_den is 1001
    std::uint32_t system_rate_code = 0;   // BCD frame rate of the system: 0x25, 0x30, 0x50, 0x60
    std::uint32_t rate_num = 0;
    std::uint32_t rate_den = 0;
    std::uint32_t pulldown_kind = 0;  // 0 none; 1, 2 24p in 60 Hz; 3 25p/30p in 720p
    std::uint32_t pulldown_phase = 0;
    std::uint32_t rate_pack_flag = 0;
    std::uint32_t scan_kind = 0;   // 1 progressive, 2 interlaced, 3 1080-line interlaced
    std::uint32_t frame_size = 0;  // bytes of one frame
    std::uint32_t format_kind = 0;  // 1 IEC 61834, 2 DVCPRO 25, 3 DVCPRO 50, 4 HD 720p, 5 HD 1080
};

struct DVAudioParams {
    std::uint32_t audio_kind = 0;  // 4 when audio was examined
    std::uint32_t sample_rate = 0;
    std::uint32_t bits_per_sample = 0;
    std::uint32_t channels = 0;
    std::uint32_t bytes_per_sample_frame = 0;
};

struct DVAnalysis {
    bool audio_present = false;
    bool ok = false;
    // The frame is sound so far, but a part that was to be examined lies
    // beyond the bytes given.
    bool needs_more_data = false;
};

// Examine the parts of the frame that carry audio as its multiple of 25 Mb/s
// channels (two parts for a 1080-line frame).
inline constexpr std::uint32_t kAudioPartsOfFrame = 0;

// Frame analysis over the frame's first `length` bytes. audio_parts bounds
// the parts whose AAUX source pack is read (parts p with 2p < audio_parts,
// at least part 0); kAudioPartsOfFrame takes the frame's multiple.
DVAnalysis AnalyseFrame(const std::uint8_t* frame, std::uint64_t length, DVVideoParams* video,
                        DVAudioParams* audio, std::uint32_t audio_parts);

// Subcode timecode of a frame.
struct DVTimecode {
    bool present = false;
    std::uint32_t drop_frame = 0;
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;
    std::uint32_t frames = 0;
    std::uint32_t frame_count = 0;
};

// Searches the twelve subcode sync blocks of the frame's first DIF sequence
// for a timecode pack; the frame count uses 25 frames per second in 50 Hz
// systems (system_rate_code 0x25 or 0x50) and 30 otherwise. The frame needs
// at least 240 bytes.
DVTimecode FindTimecode(const std::uint8_t* frame, std::uint32_t system_rate_code);

// Frame information carried by the DV stream's events.
class DVInfo : public SPL::BaseHeaderSimple {
public:
    bool Parse(const std::uint8_t* frame, std::uint64_t size);

    DVVideoParams video;
    DVAudioParams audio;
    std::uint32_t tc_drop_frame = 0;
    std::uint32_t tc_hours = 0;
    std::uint32_t tc_minutes = 0;
    std::uint32_t tc_seconds = 0;
    std::uint32_t tc_frames = 0;
    std::uint32_t tc_present = 0;
    std::uint32_t tc_drop_frame_copy = 0;
    std::uint32_t tc_frame_count = 0;
    std::uint32_t audio_present = 0;
};

// Display aspect packed as aspect_num (low 32 bits) : aspect_den (high).
std::uint64_t GetDisplayAspectRatio(const DVVideoParams* video);

struct DVSampleAspect {
    std::uint64_t aspect = 0;  // width:height of one sample, packed as above
    std::uint32_t present = 0;
};

// Sample aspect matching the display aspect: 4:3 at 720x576 gives 16:15.
DVSampleAspect ComputeSampleAspectRatio(const DVVideoParams* video);

}  // namespace SPL_DV
