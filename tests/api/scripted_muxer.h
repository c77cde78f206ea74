// A muxer object for the driver tests: it hands out the output samples the
// test queued, records the streams and access units it is given, and keeps
// a copy of every unit's bytes.
#pragma once

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "common/mux_stream_info.h"
#include "common/au_struct.h"
#include "engine/imuxer.h"
#include "common/mux_data_block.h"
#include "engine/mux_output_sample.h"

// A muxer object that hands out the output samples the test queued.
struct ScriptedMuxer final : public IMuxer {
    struct Unit {
        uint32_t stream;
        std::vector<uint8_t> bytes;
    };
    std::vector<Unit> units;
    std::vector<mux_stream_info> streams;
    // The offset and output index reach the caller unchanged through GetOutputSample; neither is
    // checked against the size of the bytes or the other pieces.
    struct Piece {
        std::vector<uint8_t> bytes;
        int64_t offset;
        uint32_t output_index;
    };
    // GetOutputSample only reads the front piece and ReleaseOutputSample removes it, so a second
    // get without a release hands out the same piece again.
    std::deque<Piece> pieces;
    // When non-zero, GetOutputSample returns this before it touches the sample or the queue, while
    // HasOutputSample goes on reporting by the queue alone.
    int get_sample_result = 0;
    int finish_calls = 0;
    int finish_result = 0;
    std::vector<uint32_t> ended_streams;
    uint32_t stream_count = 0;

    int Init() override { return 0; }
    int ResetStatistics() override { return 0; }
    int Close() override { return 0; }
    int LoadParameterFile(const char*, mux_engine_settings*, mux_file_name_lists*) override { return 0; }
    int SetSettings(const mux_engine_settings*) override { return 0; }
    int GetSettings(mux_engine_settings*) override { return 0; }
    uint32_t GetState() override { return kMuxerRunning; }
    int SetStreamCount(uint32_t n) override
    {
        stream_count = n;
        return 0;
    }
    int AttachStreamToOutput(uint32_t, uint32_t) override { return 0; }
    int PutAccessUnit(au_struct*, mux_stream_info* stream, mux_data_block* block) override
    {
        // The bytes are copied out during the call, so the block's data may be reused once it
        // returns.
        units.push_back({stream->id, std::vector<uint8_t>(block->data, block->data + block->size)});
        return 0;
    }
    int AddStream(mux_stream_info* stream) override
    {
        streams.push_back(*stream);
        return 0;
    }
    int HasOutputSample() override { return pieces.empty() ? kMuxNoOutputSample : kMuxOutputSampleReady; }
    int GetOutputSample(mux_output_sample* out) override
    {
        if (get_sample_result != 0)
            return get_sample_result;
        // The queue must not be empty here: front() on an empty deque is undefined, so
        // HasOutputSample has to report a sample first.
        const Piece& p = pieces.front();
        out->size = static_cast<uint32_t>(p.bytes.size());
        // The extra byte keeps an empty piece from asking malloc for zero bytes, which may give
        // null; size still says 0. The buffer is separate from the piece, so it outlives the pop
        // in ReleaseOutputSample.
        out->buffer = static_cast<uint8_t*>(std::malloc(p.bytes.size() + 1));
        if (!p.bytes.empty())
            std::memcpy(out->buffer, p.bytes.data(), p.bytes.size());
        out->release = ReleaseWithFree;
        out->offset = p.offset;
        out->output_index = p.output_index;
        return 0;
    }
    int ReleaseOutputSample() override
    {
        pieces.pop_front();
        return 0;
    }
    int EndOfStream(uint32_t id) override
    {
        ended_streams.push_back(id);
        return 0;
    }
    void FlushQueues() override {}
    int Finish() override
    {
        ++finish_calls;
        return finish_result;
    }
    int GetStatistics(mux_statistics*) override { return 0; }
    int TestOutputPath(const char*) override { return 0; }
    int ReserveMetadata(mxf_meta_record*) override { return 0; }
    int UpdateMetadata(mxf_meta_record*) override { return 0; }
    // With a count of 2, one added stream gives 0 and the second gives 1; until a non-zero count
    // is set the answer stays 0, however many streams were added.
    uint32_t AllStreamsAdded() override { return stream_count != 0 && streams.size() >= stream_count ? 1 : 0; }
    int WriteIndexFile(bufstream*, uint8_t) override { return 0; }
};

