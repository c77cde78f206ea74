/*
 * Stands between the caller and the engine: access units go in under the muxer lock, and the
 * samples that the engine's writers push wait in a queue for the caller. Init makes the engine,
 * and forwarded operations that need one return MUX_E_NO_MEMORY without it. Output is drained in
 * pairs: GetOutputSample moves the buffer out of the front node, then ReleaseOutputSample drops
 * that node. The state becomes closed through Close, or when the caller finds the queue empty
 * after every stream has ended.
 */
#include "engine/muxer.h"

#include <cstring>
#include <new>
#include <string>

#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "engine/muxer_engine.h"
#include "engine/writers/mxf_file.h"

IMuxer* CreateMuxer()
{
    return new (std::nothrow) CMuxer();
}

void DestroyMuxer(IMuxer** slot)
{
    if (slot && *slot) {
        delete *slot;
        *slot = nullptr;
    }
}

CMuxer::CMuxer() = default;

CMuxer::~CMuxer()
{
    // The engine holds a pointer to this muxer, so it goes before the queue is emptied.
    DeleteEngine();
    for (mux_output_sample& s : queue_)
        if (s.buffer)
            s.release(s.buffer);
    queue_.clear();
}

void CMuxer::DeleteEngine()
{
    delete engine_;
    engine_ = nullptr;
}

int CMuxer::Noted(int rc)
{
    if (rc < 0 && engine_) {
        const std::string detail = engine_->TakeFailureDetail();
        // An empty detail is skipped so that it does not replace a text noted earlier.
        if (!detail.empty())
            SetFailureDetail(detail.c_str());
    }
    return rc;
}

bool CMuxer::EngineAllEnded() const
{
    return engine_ && engine_->AllEnded();
}

int CMuxer::Init()
{
    statistics_ = mux_statistics{};
    auto* engine = new (std::nothrow) CMuxerEngine(this);
    if (!engine)
        return MUX_E_NO_MEMORY;
    // SetUp copies the settings held here, so SetSettings has to come before Init to be in that
    // copy. If it fails, the engine of an earlier Init stays in place.
    if (engine->SetUp() < 0) {
        delete engine;
        return MUX_E_NO_MEMORY;
    }
    DeleteEngine();  // the engine of an earlier Init, if any
    engine_ = engine;
    state_ = kMuxerInitialised;
    return 0;
}

int CMuxer::ResetStatistics()
{
    statistics_ = mux_statistics{};
    // This also zeroes the engine's expected stream count, so SetStreamCount has to be called
    // again before more streams are added.
    if (engine_)
        engine_->ResetBookkeeping();
    return 0;
}

int CMuxer::Close()
{
    // The queue is left alone, so samples already pushed can still be fetched after Close.
    DeleteEngine();
    state_ = kMuxerClosed;
    return 0;
}

int CMuxer::SetSettings(const mux_engine_settings* settings)
{
    if (!settings)
        return MUX_E_BAD_PARAMETER;
    std::memcpy(&settings_, settings, sizeof settings_);
    return 0;
}

int CMuxer::GetSettings(mux_engine_settings* out)
{
    if (!out)
        return MUX_E_BAD_PARAMETER;
    std::memcpy(out, &settings_, sizeof settings_);
    return 0;
}

uint32_t CMuxer::GetState()
{
    ScopedLock guard(&lock_);
    return state_;
}

int CMuxer::SetStreamCount(uint32_t count)
{
    // The count lives in the engine alone; set before Init, it is not kept.
    if (engine_)
        engine_->SetExpectedStreamCount(count);
    return 0;
}

int CMuxer::AttachStreamToOutput(uint32_t stream_id, uint32_t output_index)
{
    if (!engine_)
        return MUX_E_NO_MEMORY;
    return engine_->AttachStreamToOutput(stream_id, output_index, 0);
}

int CMuxer::PutAccessUnit(au_struct* unit, mux_stream_info* stream, mux_data_block* block)
{
    ScopedLock guard(&lock_);
    state_ = kMuxerRunning;
    if (!engine_)
        return MUX_E_NO_MEMORY;
    const int rc = Noted(engine_->PutAccessUnit(unit, stream, block));
    return rc < 0 ? rc : 0;
}

int CMuxer::AddStream(mux_stream_info* stream)
{
    ScopedLock guard(&lock_);
    state_ = kMuxerRunning;
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    if (!engine_)
        return MUX_E_NO_MEMORY;
    auto* copy = new (std::nothrow) mux_stream_info(*stream);
    if (!copy)
        return MUX_E_NO_MEMORY;
    // The id is read back only on success, because a failed registration may already have freed
    // the copy.
    const int rc = Noted(engine_->AddStream(copy));  // the engine owns the copy from here
    if (rc >= 0)
        stream->id = copy->id;
    return rc;
}

int CMuxer::HasOutputSample()
{
    ScopedLock guard(&lock_);
    return queue_.empty() ? kMuxNoOutputSample : kMuxOutputSampleReady;
}

int CMuxer::GetOutputSample(mux_output_sample* out)
{
    ScopedLock guard(&lock_);
    if (!out)
        return MUX_E_BAD_PARAMETER;
    if (queue_.empty()) {
        // An empty queue alone may just mean that more input is needed; the state closes only if
        // the streams have ended too.
        if (EngineAllEnded())
            state_ = kMuxerClosed;
        return kMuxNoOutputSample;
    }
    mux_output_sample& node = queue_.front();
    // Frees what the caller's record still holds from the previous call, so a new record must
    // start with a null buffer, as its defaults do.
    if (out->buffer && out->release)
        out->release(out->buffer);
    out->size = node.size;
    out->buffer = node.buffer;
    out->pieces = node.pieces;
    out->piece_count = node.piece_count;
    // From here the caller owes the release; with the node's pointer cleared, neither
    // ReleaseOutputSample nor the destructor frees the buffer a second time.
    node.buffer = nullptr;
    node.pieces = nullptr;
    out->release = node.release;
    out->offset = node.offset;
    out->output_index = node.output_index;
    out->stream_index = node.stream_index;
    out->access_unit_size = node.access_unit_size;
    // This points into the queue node, so it is valid only until ReleaseOutputSample pops it. It
    // is set even when no unit was attached; access_unit_size is then 0.
    out->access_unit = &node.access_unit_copy;
    return 0;
}

int CMuxer::ReleaseOutputSample()
{
    ScopedLock guard(&lock_);
    if (queue_.empty())
        return 0;
    mux_output_sample& node = queue_.front();
    if (node.buffer)
        node.release(node.buffer);
    queue_.pop_front();
    --queue_count_;
    if (queue_.empty() && EngineAllEnded())
        state_ = kMuxerClosed;
    return 0;
}

int CMuxer::PushOutputSample(mux_output_sample* sample)
{
    if (!sample)
        return MUX_E_BAD_PARAMETER;
    if (sample->output_index >= kMuxMaxOutputs)
        return MUX_E_WRONG_OUTPUT;
    try {
        queue_.emplace_back();
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    mux_output_sample& node = queue_.back();
    node.size = sample->size;
    node.release = sample->release ? sample->release : ReleaseNothing;
    node.buffer = sample->buffer;
    node.pieces = sample->pieces;
    node.piece_count = sample->piece_count;
    sample->buffer = nullptr;
    sample->pieces = nullptr;
    node.offset = sample->offset;
    node.output_index = sample->output_index;
    node.stream_index = sample->stream_index;
    node.access_unit = sample->access_unit;
    node.access_unit_size = sample->access_unit_size;
    node.access_unit_copy = sample->access_unit_copy;
    ++queue_count_;
    // Only appended samples make the output longer. Two appended samples of 1000 bytes and then
    // one of 200 bytes at offset 0 leave the total at 2000, since the last one has an absolute
    // position.
    if (node.offset < 0) {
        statistics_.bytes_per_output[node.output_index] += node.size;
        if (node.stream_index != kMuxNoStream)
            statistics_.essence_bytes_per_output[node.output_index] += node.size;
    }
    return 0;
}

int CMuxer::EndOfStream(uint32_t stream_id)
{
    ScopedLock guard(&lock_);
    if (!engine_)
        return MUX_E_NO_MEMORY;
    return Noted(engine_->EndOfStream(stream_id, 1));
}

void CMuxer::FlushQueues()
{
    ScopedLock guard(&lock_);
    if (engine_)
        engine_->FlushQueues();
}

int CMuxer::Finish()
{
    ScopedLock guard(&lock_);
    if (!engine_)
        return MUX_E_NO_MEMORY;
    // Set before the call so that, if streams are still open now, the engine's EndOfStream runs
    // Finish itself when the last one ends.
    engine_->SetFinishing();
    return Noted(engine_->Finish());
}

int CMuxer::GetStatistics(mux_statistics* out)
{
    if (!out)
        return MUX_E_BAD_PARAMETER;
    *out = statistics_;
    return 0;
}

int CMuxer::ReserveMetadata(mxf_meta_record* record)
{
    if (!engine_)
        return MUX_E_NO_MEMORY;
    return engine_->ReserveMetadata(record);
}

int CMuxer::UpdateMetadata(mxf_meta_record* record)
{
    if (!engine_)
        return MUX_E_NO_MEMORY;
    return engine_->UpdateMetadata(record);
}

uint32_t CMuxer::AllStreamsAdded()
{
    return engine_ ? engine_->AllStreamsAdded() : 0;
}

int CMuxer::WriteIndexFile(bufstream* writer, uint8_t move)
{
    if (!engine_)
        return MUX_E_NO_MEMORY;
    return engine_->WriteIndexIntoFile(writer, move);
}
