// The engine's output side: the set-up of the files once every expected
// stream is registered, the routing of streams to outputs, the put path,
// the queue flush and the finish. Until the file writers and the edit-unit
// writers are in place, the set-up makes no files, puts are refused and the
// finish only runs its closing reset.
#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "engine/muxer_engine.h"

int CMuxerEngine::SetUpOutputs()
{
    return 0;
}

int CMuxerEngine::AttachStreamToOutput(uint32_t, uint32_t, uint32_t)
{
    return MUX_E_NOT_IMPLEMENTED;
}

int CMuxerEngine::PutAccessUnit(au_struct*, mux_stream_info* stream, mux_data_block*)
{
    ScopedLock guard(&put_lock_);
    if (!stream || !FindStream(stream->id))
        return MUX_E_BAD_PARAMETER;
    return MUX_E_NOT_IMPLEMENTED;
}

void CMuxerEngine::FlushQueues() {}

int CMuxerEngine::Finish()
{
    ResetBookkeeping();
    return 0;
}
