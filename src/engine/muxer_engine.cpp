/*
 * Registers the streams, starts the output set-up when the last expected one arrives, and tracks
 * which have ended. The stream and byte counters are kept in the muxer's statistics block, not
 * here, so registration raises them there and compares them with the expected count. Finished
 * samples go back to the muxer's queue, while index entries are collected in the index tables
 * until they are written out. The put lock covers registration and end-of-stream handling.
 */
#include "engine/muxer_engine.h"

#include <new>

#include "common/base_stream.h"
#include "common/error_codes.h"
#include "common/mux_stream_info.h"
#include "common/profile_index.h"
#include "engine/muxer.h"
#include "engine/writers/mxf_file.h"
#include "qd_mux_mxf.h"

CMuxerEngine::CMuxerEngine(CMuxer* muxer) : muxer_(muxer)
{
    OsLockInit(&put_lock_);
}

CMuxerEngine::~CMuxerEngine()
{
    OsLockDelete(&put_lock_);
}

int CMuxerEngine::SetUp()
{
    byte_stream_.reset(new (std::nothrow) CBaseStream());
    if (!byte_stream_)
        return MUX_E_NO_MEMORY;
    muxer_->GetSettings(&settings_);
    drop_frame_state_ = settings_.drop_frame;
    return 0;
}

void CMuxerEngine::ResetBookkeeping()
{
    finishing_ = 0;
    eos_table_.clear();
    expected_streams_ = 0;
    p2_video_frame_bytes_ = 0;
    p2_audio_bytes_per_sample_ = 0;
    clip_sound_samples_.clear();
}

// The put path reads the count and the streams under the put lock, on
// other threads than the ones that register the streams.
void CMuxerEngine::SetExpectedStreamCount(uint32_t count)
{
    ScopedLock guard(&put_lock_);
    expected_streams_ = count;
}

uint32_t CMuxerEngine::AllStreamsAdded()
{
    ScopedLock guard(&put_lock_);
    return expected_streams_ != 0 &&
           expected_streams_ == muxer_->Statistics().stream_counts[kStatAll];
}

// The pointer leads into the streams_ vector, so it holds only until the next stream is added; use
// it under the put lock.
mux_engine_stream* CMuxerEngine::FindStream(uint32_t stream_id)
{
    for (mux_engine_stream& s : streams_)
        if (s.info->id == stream_id)
            return &s;
    return nullptr;
}

int CMuxerEngine::AddStream(mux_stream_info* record)
{
    // Ownership is taken before any check, so the record is freed on each early return and on an
    // exception before it reaches streams_.
    std::unique_ptr<mux_stream_info> owned(record);
    if (!record)
        return MUX_E_BAD_PARAMETER;
    ScopedLock guard(&put_lock_);
    const uint32_t id = record->id;
    uint8_t* counts = muxer_->Statistics().stream_counts;
    try {
        // Entered as not ended straight away, so that a stream which has not yet signalled its end
        // holds back the all-ended flag.
        eos_table_[id] = eos_entry{id + 1, 0, 0};
        switch (record->kind) {
        case MUX_KIND_VIDEO: ++counts[kStatVideo]; break;
        case MUX_KIND_AUDIO: ++counts[kStatAudio]; break;
        case MUX_KIND_ANC: ++counts[kStatAnc]; break;
        case MUX_KIND_VBI: ++counts[kStatVbi]; break;
        default: break;
        }
        ++counts[kStatAll];
        // An H.264 stream's set-up names the XAVC form it chose.
        const uint32_t code = record->secondary_code;
        if (IsXavcStreamProfile(code) && code != kProfileXavcMel)
            settings_.profile_index = code;
        mux_engine_stream stream;
        stream.detail = std::make_unique<EssenceDetail>(ReadEssenceDetail(record->detector));
        stream.info = std::move(owned);
        streams_.push_back(std::move(stream));
    } catch (const std::bad_alloc&) {
        return MUX_E_NO_MEMORY;
    }
    // With 3 expected, the first two calls return 0 and the third runs the set-up and returns its
    // result. Setting the count does not trigger this check, so the count must be known before the
    // last stream is added.
    if (expected_streams_ == 0 || expected_streams_ != counts[kStatAll])
        return 0;
    return SetUpOutputs();
}

int CMuxerEngine::EndOfStream(uint32_t stream_id, uint32_t argument)
{
    ScopedLock guard(&put_lock_);
    mux_engine_stream* stream = FindStream(stream_id);
    if (!stream)
        return MUX_E_BAD_PARAMETER;
    stream->ended = 1;
    eos_entry& entry = eos_table_[stream_id];
    entry.stream_id_plus_1 = stream_id + 1;
    entry.ended = 1;
    entry.argument = argument;
    all_ended_ = 1;
    for (const auto& [id, e] : eos_table_)
        if (!e.ended)
            all_ended_ = 0;
    // Ended streams count as all only if every expected one is registered. With 3 expected and 2
    // registered, both ended, the flag falls back to 0 below, because the third may still come.
    // Finish runs from here only if it was already requested.
    if (all_ended_ && muxer_->Statistics().stream_counts[kStatAll] == expected_streams_)
        return finishing_ ? Finish() : 0;
    all_ended_ = 0;
    return 0;
}

void CMuxerEngine::RecordIndexEntry(uint32_t stream_id, uint64_t byte_offset, uint64_t duration,
                                    int64_t time_stamp, bool key_frame,
                                    const mux_index_triple& triple, bool picture)
{
    index_.Record(stream_id, byte_offset, duration, time_stamp, key_frame, triple, picture);
}

void CMuxerEngine::CollectIndexEntries()
{
    index_.Collect();
}

int CMuxerEngine::WriteIndexIntoFile(bufstream* writer, uint8_t move)
{
    if (!writer || !writer->copybytes)
        return MUX_E_BAD_PARAMETER;
    auto sink = [writer](const uint8_t* bytes, uint32_t size) {
        // The writer only reads from the buffer it is handed.
        return writer->copybytes(writer, const_cast<uint8_t*>(bytes), size);
    };
    return index_.Write(sink, move != 0, all_ended_ != 0);
}

int CMuxerEngine::PushOutputSample(mux_output_sample* sample)
{
    return muxer_->PushOutputSample(sample);
}

uint64_t CMuxerEngine::GetOutputBytes(uint32_t output_index) const
{
    // Indices 0 to 49 are kept; 50 and above give 0 instead of reading past the array. The total
    // includes samples still waiting in the muxer's queue, as it is raised at the push and not at
    // the fetch.
    return output_index < kMuxMaxOutputs ? muxer_->Statistics().bytes_per_output[output_index] : 0;
}

uint64_t CMuxerEngine::GetEssenceBytes(uint32_t output_index) const
{
    return output_index < kMuxMaxOutputs
               ? muxer_->Statistics().essence_bytes_per_output[output_index]
               : 0;
}
