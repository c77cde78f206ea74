// Settings and stream records that pass the engine's output set-up, for
// tests that need a registered set of streams but not a particular profile.
#pragma once

#include <cstdint>

#include "common/mux_stream_info.h"
#include "engine/mux_engine_settings.h"

// Generic profile, OP1a (or the given pattern), frame wrapping.
inline mux_engine_settings GenericSettings(uint32_t operation_pattern = 2)
{
    mux_engine_settings s{};
    s.profile_index = 1;
    s.operation_pattern = operation_pattern;
    s.wrapping = 1;
    return s;
}

// JPEG 2000 video at 25 frames per second.
inline mux_stream_info J2kVideo(uint32_t id)
{
    mux_stream_info s{};
    s.id = id;
    s.kind = MUX_KIND_VIDEO;
    s.essence_type = 16;
    s.edit_rate_num = s.frame_rate_num = 25;
    s.edit_rate_den = s.frame_rate_den = 1;
    s.frame_rate = 25.0;
    return s;
}

// Wave sound, 48 kHz, edit rate 25/1.
inline mux_stream_info WaveAudio(uint32_t id)
{
    mux_stream_info s{};
    s.id = id;
    s.kind = MUX_KIND_AUDIO;
    s.essence_type = 23;
    s.edit_rate_num = s.frame_rate_num = 25;
    s.edit_rate_den = s.frame_rate_den = 1;
    s.channels = 2;
    s.sample_rate = 48000.0;
    s.bytes_per_sample = 3;
    return s;
}
