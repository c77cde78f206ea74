// How the PCM paths of a parser manager cut an input's samples into blocks,
// and the block format the PCM consumer keeps of the last block.
#pragma once

#include <cstdint>

#include "qd_mux_mxf.h"

struct pcm_block_params {
    uint32_t block_size;              // bytes of a phase-0 block
    uint32_t samples_per_block;       // samples of a phase-0 block
    int64_t block_duration;           // 100 ns units
    uint32_t frame_rate_code;
    uint8_t bytes_per_sample_frame;   // block align: one sample of every channel
    uint8_t extra_bytes;              // header bytes in front of each block's samples
    uint8_t pcm;                      // the parameters are set
    stream_audio_format audio;        // the declared audio block
    uint64_t byte_rate;               // bytes per second
    uint32_t phase;                   // cadence phase 0..4
};
