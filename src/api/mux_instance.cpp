// mxfMuxNew, mxfMuxDone, mxfMuxFree and mxfMuxWriteIndexIntoFile.
#include "api/mux_instance.h"

#include <cstring>

#include "api/api_callbacks.h"
#include "api/input_gate.h"
#include "api/settings_check.h"
#include "common/block_pool.h"
#include "common/error_codes.h"
#include "engine/imuxer.h"

namespace {

// Blocks still held elsewhere keep the pool until they come back.
void DropBlockPool(mux_instance* inst)
{
    if (inst->block_pool)
        inst->block_pool->Drop();
    inst->block_pool = nullptr;
}

// Undoes a partly made instance: events, locks (when made), muxer, memory.
void DiscardInstance(mux_instance* inst, bool locks_made)
{
    OsEventClose(&inst->interleave_event);
    OsEventClose(&inst->all_detected_event);
    OsEventClose(&inst->done_started_event);
    if (locks_made) {
        OsLockDelete(&inst->output_lock);
        OsLockDelete(&inst->detection_lock);
        OsLockDelete(&inst->end_lock);
    }
    DestroyMuxer(&inst->muxer);
    DropBlockPool(inst);
    inst->callbacks.free(inst->callbacks.context, inst);
}

}  // namespace

MuxInstanceFactory DefaultMuxInstanceFactory()
{
    return MuxInstanceFactory{CreateMuxer, OsEventCreate};
}

mux_instance* CreateMuxInstance(const qd_callbacks_t* callbacks, const mux_ext_callbacks* ext,
                                const mxf_m_settings* settings, const MuxInstanceFactory& factory)
{
    qd_callbacks_t cb = CallbacksWithDefaultHooks(callbacks);
    if (!AllocatorSlotsConsistent(cb))
        cb.error_hook(cb.context, "All the malloc and free and realloc fields of the qd_callbacks_t structure "
                                  "must have a value of either NULL or non-NULL");
    // Everything the library allocates comes from the C runtime; the host's
    // allocator slots are never called.
    cb.malloc = RuntimeMalloc;
    cb.free = RuntimeFree;
    cb.realloc = RuntimeRealloc;

    if (!settings)
        return nullptr;
    if (CheckMuxSettings(cb.context, cb.error_hook, cb.warning_hook, settings) != 0)
        return nullptr;

    auto* inst = static_cast<mux_instance*>(cb.malloc(cb.context, sizeof(mux_instance)));
    if (!inst)
        return nullptr;
    std::memset(static_cast<void*>(inst), 0, sizeof *inst);
    inst->callbacks = cb;
    if (ext)
        std::memcpy(&inst->ext_callbacks, ext, sizeof inst->ext_callbacks);
    if (!inst->ext_callbacks.abort_poll)
        inst->ext_callbacks.abort_poll = NoAbortPoll;
    std::memcpy(&inst->settings, settings, sizeof inst->settings);

    // Without a pool the access units' blocks come from the heap.
    inst->block_pool = CBlockPool::Create();
    inst->muxer = factory.create_muxer();
    if (!inst->muxer) {
        cb.error_hook(cb.context, "M402:Unable to create an mxf muxer object");
        DiscardInstance(inst, false);
        return nullptr;
    }

    DeriveEngineSettings(inst->settings, &inst->engine_settings);
    if ((settings->flags & MXF_MUX_FLAG_XAVC_MULTI_ESSENCE) && settings->mplex_type == MXF_MUX_TYPE_XAVC_MEL) {
        cb.error_hook(cb.context, "Use XAVC Multi Essence Location type only for VBR video.");
        DiscardInstance(inst, false);
        return nullptr;
    }
    if (int code = inst->muxer->SetSettings(&inst->engine_settings); code != 0) {
        cb.error_hook(cb.context, "M403:set_settings failed, code %d", code);
        DiscardInstance(inst, false);
        return nullptr;
    }
    if (int code = inst->muxer->Init(); code != 0) {
        cb.error_hook(cb.context, "M404:init failed, code %d", code);
        DiscardInstance(inst, false);
        return nullptr;
    }

    OsLockInit(&inst->output_lock);
    OsLockInit(&inst->detection_lock);
    OsLockInit(&inst->end_lock);
    // A failed event leaves the instance unusable: release everything.
    if (factory.create_event(&inst->interleave_event, 1, 0) != 0 ||
        factory.create_event(&inst->all_detected_event, 1, 0) != 0 ||
        factory.create_event(&inst->done_started_event, 1, 0) != 0) {
        DiscardInstance(inst, true);
        return nullptr;
    }
    return inst;
}

extern "C" QD_MUX_API mux_instance* mxfMuxNew(const qd_callbacks_t* callbacks, const mux_ext_callbacks* ext,
                                              const mxf_m_settings* settings)
{
    return CreateMuxInstance(callbacks, ext, settings, DefaultMuxInstanceFactory());
}

extern "C" QD_MUX_API int mxfMuxDone(mux_instance* inst, int abort)
{
    if (!inst)
        return 1;
    // An error first met while finishing (a refused rewrite, a failed
    // finish, last bytes not written) means an incomplete output: 1. A run
    // that failed before has reported it already and finishes nothing.
    const uint32_t failed_before = inst->sticky_error;
    OsEventSet(&inst->done_started_event);
    // Host threads may still push: they are woken and waited for, and every
    // later hook call is refused, before any input is ended or released.
    CloseInputHooks(inst);
    if (inst->input_count > 0)
        FinishAndReleaseInputs(inst, abort);
    ReleaseOutputs(inst, abort);
    return inst->sticky_error && !failed_before ? 1 : 0;
}

extern "C" QD_MUX_API void mxfMuxFree(mux_instance* inst)
{
    if (!inst)
        return;
    inst->output_count = 0;
    inst->muxer->Close();
    FreeRetiredInputs(inst);
    OsLockDelete(&inst->output_lock);
    OsLockDelete(&inst->detection_lock);
    OsLockDelete(&inst->end_lock);
    OsEventClose(&inst->interleave_event);
    OsEventClose(&inst->all_detected_event);
    OsEventClose(&inst->done_started_event);
    DestroyMuxer(&inst->muxer);
    DropBlockPool(inst);
    inst->callbacks.free(inst->callbacks.context, inst);
}

extern "C" QD_MUX_API int mxfMuxWriteIndexIntoFile(mux_instance* inst, bufstream* writer)
{
    if (!inst)
        return MUX_E_BAD_PARAMETER;
    return inst->muxer->WriteIndexFile(writer, 1);
}
