// The format a host declares for an input of raw little-endian PCM (or BWF
// samples), and its declaration through the input's bufstream.
#pragma once

#include <cstdint>

#include "qd_mux_mxf.h"

struct DeclaredPcm {
    stream_audio_format block{};
    qd_stream_format_t format{};

    DeclaredPcm(uint16_t channels, uint32_t bits, uint32_t rate = 48000, uint32_t media_type = PCM)
    {
        block.channels = channels;
        block.bits_per_sample = bits;
        block.samples_per_sec = rate;
        format.media_type = media_type;
        format.pbFormat = &block;
    }
    DeclaredPcm(const DeclaredPcm&) = delete;
    DeclaredPcm& operator=(const DeclaredPcm&) = delete;

    // The answer of the bufstream's auxinfo slot (0: taken).
    uint32_t SendTo(bufstream* bs) { return bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format); }
};
