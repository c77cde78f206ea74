#include "api/pipeline_tuning.h"

namespace {

PipelineTuning g_tuning;

}  // namespace

const PipelineTuning& CurrentPipelineTuning()
{
    return g_tuning;
}

void SetPipelineTuning(const PipelineTuning& tuning)
{
    g_tuning = tuning;
}

RingSize TunedRing(RingSize ring)
{
    const uint64_t limit = g_tuning.ring_limit;
    if (limit == 0 || ring.size <= limit)
        return ring;
    // Both stay below a few GB: the product cannot overflow.
    return {limit, ring.head_room * limit / ring.size};
}
