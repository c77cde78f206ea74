// A setting of the input pipeline for tests and fuzzing harnesses that run
// many instances in one process: input rings of a small size, no pacing
// sleeps and a small queue limit. Process-wide, set while no instance exists; it is not exported,
// so a host of the shared library always runs with the normal values.
#pragma once

#include <cstdint>

#include "api/input/ring_sizes.h"

struct PipelineTuning {
    // 0: the normal ring sizes; else no input ring is made larger than this
    // (its head room shrinks in proportion).
    uint64_t ring_limit = 0;
    // Skips the sleeps that only pace an input while it waits for others:
    // the 10 ms after each piece while not every input has data, and the
    // second before an input that is not set up ends.
    bool no_pacing_sleeps = false;
    // 0: the normal queue limit of a stream; else the engine calls a stream
    // ahead once it holds more than this many units.
    uint32_t queue_limit = 0;
};

const PipelineTuning& CurrentPipelineTuning();
void SetPipelineTuning(const PipelineTuning& tuning);

// The ring an input is made with under the current tuning.
RingSize TunedRing(RingSize ring);
