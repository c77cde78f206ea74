// The engine's output side: the put path and the queue flush. The package
// builders are in muxer_engine_packages.cpp, the edit-unit writers and the
// finish in muxer_engine_writers.cpp.
#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "common/shared_field.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/mux_output_sample.h"

bool CMuxerEngine::IsEditUnitReady()
{
    ScopedLock guard(&put_lock_);
    mux_readiness_context context;
    context.expected_streams = expected_streams_;
    context.wrapping = settings_.wrapping;
    context.operation_pattern = settings_.operation_pattern;
    context.all_ended = all_ended_ != 0;
    return queues_.IsEditUnitReady(streams_, context);
}

int CMuxerEngine::PutAccessUnit(au_struct* unit, mux_stream_info* stream, mux_data_block* block)
{
    ScopedLock guard(&put_lock_);
    if (!unit || !stream || !block)
        return MUX_E_BAD_PARAMETER;
    mux_engine_stream* engine_stream = FindStream(stream->id);
    if (!engine_stream)
        return MUX_E_BAD_PARAMETER;
    if (!queues_.Push(*unit, block, *engine_stream))
        return MUX_E_NO_MEMORY;
    bool ready = false;
    int result = 0;
    if (expected_streams_ != 0 && expected_streams_ == muxer_->Statistics().stream_counts[kStatAll]) {
        ready = IsEditUnitReady();
        if (ready) {
            result = WriteEditUnits();
            if (result < 0)
                return result;
        }
    }
    // Another thread of the input pipeline may clear both at any time.
    const uint32_t queue_limit = LoadShared(stream->queue_limit);
    if (queue_limit != 0 && queues_.Count(stream->id, 0) > queue_limit) {
        StoreShared(stream->throttle_state, 2);
        return result;
    }
    StoreShared(stream->throttle_state, ready ? 1 : 0);
    return result;
}

void CMuxerEngine::FlushQueues()
{
    ScopedLock guard(&put_lock_);
    queues_.Flush();
}
