// Lookups over the PCM cadence table.
#pragma once

#include <cstdint>

#include "api/input/pcm_cadence_table.h"

// True for the sample rates the cadence table covers: 32, 44.1, 48 and 96 kHz.
bool IsPcmCadenceSampleRate(uint32_t sample_rate);

// The table row of a frame-rate code, or null outside 1..9.
const PcmCadenceRow* FindPcmCadenceRow(uint32_t frame_rate_code);

// Samples in the block of the given cadence phase (taken modulo 5); 0 for a
// code outside 1..9 or a sample rate the table does not cover.
uint32_t PcmSamplesPerFrame(uint32_t sample_rate, uint32_t frame_rate_code, uint32_t phase);

// The largest block of the five-frame cycle, in samples (0 as above).
uint32_t PcmMaxSamplesPerFrame(uint32_t sample_rate, uint32_t frame_rate_code);
