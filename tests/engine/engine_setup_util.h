// Settings and stream records that pass the engine's output set-up, for
// tests that need a registered set of streams but not a particular profile.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/mux_stream_info.h"
#include "engine/mux_engine_settings.h"
#include "spl/j2k/j2k_stream_descriptor.h"
#include "spl/qd_aes3/qd_aes3_stream_detector.h"

// Generic profile, OP1a (or the given pattern), frame wrapping.
inline mux_engine_settings GenericSettings(uint32_t operation_pattern = 2)
{
    mux_engine_settings s{};
    s.profile_index = 1;
    s.operation_pattern = operation_pattern;
    s.wrapping = 1;
    return s;
}

// A file under tests/data.
inline std::vector<uint8_t> ReadTestData(const std::string& name)
{
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// JPEG 2000 video at 25 frames per second, described by a detector that ran
// over a real codestream (the header metadata is filled from it).
inline mux_stream_info J2kVideo(uint32_t id)
{
    static SPL_J2K::J2kStreamDescriptor* detector = [] {
        auto* d = new SPL_J2K::J2kStreamDescriptor();
        const std::vector<uint8_t> bytes = ReadTestData("j2k/j2k_2048x1080_yuv422p10.j2c");
        d->Detect(bytes.data(), bytes.size(), false);
        return d;
    }();
    mux_stream_info s{};
    s.id = id;
    s.kind = MUX_KIND_VIDEO;
    s.essence_type = 16;
    s.edit_rate_num = s.frame_rate_num = 25;
    s.edit_rate_den = s.frame_rate_den = 1;
    s.frame_rate = 25.0;
    s.frame_rate_code = 3;
    s.width = 2048;
    s.height = 1080;
    s.detector = detector;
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
    s.bits_per_sample = 24;
    // The sound descriptor is filled from the declared format.
    static SPL_QD_AES3::QD_AES3StreamDetector detector(12, 48000, 24, 2);
    s.detector = &detector;
    return s;
}
