// The access-unit queue processor: hands an input's queued access units, in
// order, with their bytes read out of the input's ring, to the muxer, and
// holds back an input whose stream runs ahead of the others.
#pragma once

#include <cstdint>

struct mux_input;
struct mux_instance;

// How long an input that runs ahead waits for the others, in milliseconds.
inline constexpr int32_t kInterleaveWaitMs = 3000;

// No result: failures set the instance's sticky error.
void ProcessInputQueue(mux_input* input);
