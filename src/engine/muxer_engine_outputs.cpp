// The engine's output side: the put path, the queue flush, the package
// builders and the finish. Until the edit-unit writers are in place, puts
// are refused, the package builders make nothing and the finish only runs
// its closing reset.
#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "engine/muxer_engine.h"

int CMuxerEngine::BuildPackages()
{
    return 0;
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
