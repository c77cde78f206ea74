// The parts of finishing an instance that walk its inputs and outputs.
#include "api/mux_instance.h"
#include "api/mux_output.h"

void ReleaseThrottleWaiters(mux_instance* inst)
{
    OsEventSet(&inst->interleave_event);
}

void FinishAndReleaseInputs(mux_instance* inst, int)
{
    inst->input_count = 0;
}

void ReleaseOutputs(mux_instance* inst, int abort)
{
    const uint32_t count = inst->output_count <= kMaxMuxOutputs ? inst->output_count : kMaxMuxOutputs;
    for (uint32_t i = 0; i < count; ++i) {
        mux_output* out = inst->outputs[i];
        if (!out)
            continue;
        if (!out->user_bufstream && out->bs) {
            out->bs->done(out->bs, abort);
            out->bs->free(out->bs);
        }
        inst->callbacks.free(inst->callbacks.context, out);
        inst->outputs[i] = nullptr;
    }
    inst->output_count = 0;
}
