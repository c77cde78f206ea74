// The parts of finishing an instance that walk its inputs and outputs.
#include <cerrno>

#include "api/file_names.h"
#include "api/input_gate.h"
#include "api/input_stage.h"
#include "api/mux_drivers.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/mux_output.h"
#include "common/file_bufstream.h"
#include "common/shared_field.h"
#include "engine/imuxer.h"

namespace {

// Ends and frees a bufstream the library opened from a file name.
void CloseLibraryBufstream(bufstream* bs, int abort)
{
    bs->done(bs, abort);
    bs->free(bs);
}

// Releases what one input record holds. A host bufstream gets back the
// auxinfo slot and user pointer it had before the input was added, so that it
// stays usable and points at nothing of the library. The record itself stays
// with the instance until mxfMuxFree: a host thread that took the hook from
// the slot before it was given back still finds a record, and the closed gate.
void ReleaseInput(mux_instance* inst, mux_input* in, int abort)
{
    OsLockEnter(&in->lock);
    inst->callbacks.free(inst->callbacks.context, in->format_block);
    in->format_block = nullptr;
    inst->callbacks.free(inst->callbacks.context, in->extra_data);
    in->extra_data = nullptr;
    DestroyInputParser(in);
    if (in->user_bufstream)
        RestoreHostBufstream(in->bs, in->host_auxinfo, in->host_user_data);
    else
        CloseLibraryBufstream(in->bs, abort);
    in->bs = nullptr;
    inst->callbacks.free(inst->callbacks.context, in->file_name);
    in->file_name = nullptr;
    OsLockLeave(&in->lock);
    if (inst->retired_count < kMaxMuxInputs)
        inst->retired_inputs[inst->retired_count++] = in;
}

// Unless the run is aborted or failed, every output is finished, whichever
// function added it: every input that has not ended yet ends, then the
// engine writes the edit units it still holds, footer, index and random
// index pack and rewrites the partitions.
void FinishFiles(mux_instance* inst, int abort)
{
    if (abort || inst->sticky_error || inst->output_count == 0 || !CompleteDetection(inst))
        return;
    for (uint32_t i = 0; i < inst->input_count && !inst->sticky_error; ++i) {
        mux_input* in = inst->inputs[i];
        if (in->ended)
            continue;
        OsLockEnter(&in->lock);
        end_of_stream(in);
        OsLockLeave(&in->lock);
    }
    if (inst->sticky_error)
        return;
    // What the finish queued is written even when it fails: a file finished
    // with a short index still reaches its output whole.
    const int code = inst->muxer->Finish();
    WriteOutputSamples(inst);
    if (code != 0) {
        inst->callbacks.error_hook(inst->callbacks.context, "M432: Unable to finish the output files, code %d", code);
        ReportEngineError(inst, code);
        inst->sticky_error = 1;
    }
}

}  // namespace

// Runs on any thread: the throttle state and queue limit of a registered
// stream are written only atomically (the engine writes and reads them with
// every unit). A stream not registered yet has nothing to release; its
// set-up writes both before it registers.
void ReleaseThrottleWaiters(mux_instance* inst)
{
    for (uint32_t i = 0; i < inst->input_count && i < kMaxMuxInputs; ++i) {
        mux_input* in = inst->inputs[i];
        if (in && LoadShared(in->registered)) {
            StoreShared(in->stream_info.throttle_state, 0);
            StoreShared(in->stream_info.queue_limit, 0);
        }
    }
    OsEventSet(&inst->interleave_event);
}

void FinishAndReleaseInputs(mux_instance* inst, int abort)
{
    FinishFiles(inst, abort);
    const uint32_t count = inst->input_count <= kMaxMuxInputs ? inst->input_count : kMaxMuxInputs;
    for (uint32_t i = 0; i < count; ++i) {
        if (inst->inputs[i])
            ReleaseInput(inst, inst->inputs[i], abort);
        inst->inputs[i] = nullptr;
    }
    inst->input_count = 0;
    inst->live_input_count = 0;
}

void FreeRetiredInputs(mux_instance* inst)
{
    for (uint32_t i = 0; i < inst->retired_count; ++i) {
        mux_input* in = inst->retired_inputs[i];
        OsLockDelete(&in->lock);
        inst->callbacks.free(inst->callbacks.context, in);
        inst->retired_inputs[i] = nullptr;
    }
    inst->retired_count = 0;
}

void ReleaseOutputs(mux_instance* inst, int abort)
{
    const uint32_t count = inst->output_count <= kMaxMuxOutputs ? inst->output_count : kMaxMuxOutputs;
    for (uint32_t i = 0; i < count; ++i) {
        mux_output* out = inst->outputs[i];
        if (!out)
            continue;
        if (!out->user_bufstream && out->bs) {
            errno = 0;
            out->bs->done(out->bs, abort);
            const int system_error = errno;
            // A file whose last bytes could not be written is incomplete.
            if (!abort && FileBufstreamWriteFailed(out->bs)) {
                inst->callbacks.error_hook(inst->callbacks.context,
                                           "M433: Unable to complete output file %d: its last bytes were not written",
                                           static_cast<int>(out->index));
                NameOutputFile(out, inst->callbacks.error_hook, system_error);
                inst->sticky_error = 1;
            }
            out->bs->free(out->bs);
        }
        inst->callbacks.free(inst->callbacks.context, out->file_name);
        inst->callbacks.free(inst->callbacks.context, out);
        inst->outputs[i] = nullptr;
    }
    inst->output_count = 0;
}
