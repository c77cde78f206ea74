#include "api/input/queue_processor.h"

#include <cstdlib>

#include "api/input/event_subscriber.h"
#include "api/input/parser_manager.h"
#include "api/input/stream_setup.h"
#include "api/input_gate.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "common/block_pool.h"
#include "common/media_type.h"
#include "common/au_struct.h"
#include "common/shared_field.h"
#include "engine/imuxer.h"
#include "common/mux_data_block.h"
#include "qd_mux_mxf.h"

namespace {

// Throttle states the engine writes into the stream record.
constexpr uint8_t kThrottleEditUnitWritten = 1;
constexpr uint8_t kThrottleAhead = 2;

void FreeBlock(mux_data_block& block)
{
    if (block.data != nullptr && block.free_fn != nullptr)
        block.free_fn(block.data);
    block.data = nullptr;
}

// Waits while this input's stream is ahead; wakes the waiters when this
// input completed an edit unit or ended. An input that mxfMux pulls never
// waits: the one thread that pulls is the only one that could let it go on,
// so the pull loop instead leaves an input out of its passes while it is
// ahead.
void Throttle(mux_input* input)
{
    mux_instance* inst = input->owner;
    OsCriticalSection* lock = inst->muxer->GetLock();
    // The engine writes the throttle state; another thread may clear it.
    // Once mxfMuxDone has started nobody waits: it ends the inputs itself.
    const bool ended = LoadShared(input->ended) != 0;
    if (LoadShared(input->stream_info.throttle_state) == kThrottleAhead && !ended && !input->pulled &&
        !InputHooksClosed(inst)) {
        OsLockEnter(lock);
        ++inst->interleave_waiters;
        ++inst->interleave_waits;
        OsLockLeave(lock);
        if (OsEventWait(&inst->interleave_event, kInterleaveWaitMs) != kOsWaitSignalled) {
            // Nobody completed an edit unit in time: release everyone.
            OsLockEnter(lock);
            if (inst->interleave_waiters > 0)
                --inst->interleave_waiters;
            OsLockLeave(lock);
            ReleaseThrottleWaiters(inst);
        } else {
            OsLockEnter(lock);
            if (inst->interleave_waiters > 0)
                --inst->interleave_waiters;
            // Once mxfMuxDone has released the waiters the event stays set.
            if (inst->interleave_waiters == 0 && !ended && !InputHooksClosed(inst))
                OsEventReset(&inst->interleave_event);
            OsLockLeave(lock);
        }
    }
    if (LoadShared(input->stream_info.throttle_state) == kThrottleEditUnitWritten || ended) {
        OsLockEnter(lock);
        if (inst->interleave_waiters > 0 || ended)
            OsEventSet(&inst->interleave_event);
        OsLockLeave(lock);
    }
}

}  // namespace

void ProcessInputQueue(mux_input* input)
{
    mux_instance* inst = input->owner;
    CParserManager* manager = input->parser_manager;
    if (manager == nullptr || !inst->muxer->AllStreamsAdded())
        return;
    qd_callbacks_t& cb = inst->callbacks;
    const int index = static_cast<int>(input->index);

    while (manager->GetCount() > 0) {
        if (inst->sticky_error)
            return;
        au_struct unit = *manager->Peek(0);
        if (unit.size <= 0) {
            cb.info_hook(cb.context, "mux_mxf - ProcessInputQueue - Zero length AU, stream id = %d", index);
            SetStickyError(inst);
            return;
        }
        const uint64_t size = static_cast<uint64_t>(unit.size);
        if (input->media_type == ANC_Data && input->anc_element_limit > 0 &&
            size > static_cast<uint64_t>(input->anc_element_limit)) {
            cb.error_hook(cb.context, "ANC frame element size %zu exceeds limit %d for this profile , stream id = %d",
                          static_cast<size_t>(size), input->anc_element_limit, index);
            SetStickyError(inst);
            return;
        }
        // Blocks come from the instance's pool and go back to it from
        // whoever releases them last: the engine, or the output writer
        // once the host has the bytes.
        mux_data_block block{};
        CBlockPool* pool = inst->block_pool;
        block.data = pool ? pool->Acquire(size) : static_cast<uint8_t*>(std::malloc(size));
        if (block.data == nullptr) {
            cb.error_hook(cb.context, "mux_mxf - ProcessInputQueue - Stream %d Failed to allocate %zu bytes for data block",
                          index, static_cast<size_t>(size));
            SetStickyError(inst);
            return;
        }
        block.free_fn = pool ? &CBlockPool::ReleaseBlock : &ReleaseWithFree;
        block.size = size;
        block.position = unit.position;

        // Bytes between the previous unit and this one belong to no unit.
        const uint64_t consumed = manager->GetConsumed();
        if (unit.position > consumed)
            manager->Skip(unit.position - consumed);

        if (const int rc = manager->ReadAccessUnitBlock(block); rc != 0) {
            cb.error_hook(cb.context, "mux_mxf - ProcessInputQueue - Stream %d Block reading failed, error code = %d",
                          index, rc);
            SetStickyError(inst);
            FreeBlock(block);
            return;
        }
        if (input->subscriber != nullptr)
            input->subscriber->PushPending();

        if (IsAudioMediaType(static_cast<int32_t>(input->media_type)) && manager->FormatBlock(block.data, block.size)) {
            cb.error_hook(cb.context, "PCM block formatting failed, stream id = %d", index);
            SetStickyError(inst);
            FreeBlock(block);
            return;
        }
        if (const int rc = inst->muxer->PutAccessUnit(&unit, &input->stream_info, &block); rc != 0) {
            // A refused unit cannot be handed over later: the run stops.
            PrintEngineError(inst, rc);
            cb.error_hook(cb.context, "mux_mxf - ProcessInputQueue - Stream %d Access unit refused, error code = %d",
                          index, rc);
            SetStickyError(inst);
            FreeBlock(block);
            return;
        }
        ++input->put_count;
        Throttle(input);
        FreeBlock(block);
    }
}
