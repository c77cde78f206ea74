// The muxer object: implements the muxer contract, keeps the state, a copy
// of the engine settings, the statistics and the queue of output samples,
// and owns the engine, to which most operations are forwarded.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "engine/imuxer.h"
#include "engine/mux_engine_settings.h"
#include "engine/mux_output_sample.h"

class CMuxerEngine;

class CMuxer final : public IMuxer {
public:
    CMuxer();
    ~CMuxer() override;

    int Init() override;
    int ResetStatistics() override;
    int Close() override;
    int LoadParameterFile(const char* path, mux_engine_settings* settings,
                          mux_file_name_lists* lists) override;
    int SetSettings(const mux_engine_settings* settings) override;
    int GetSettings(mux_engine_settings* out) override;
    uint32_t GetState() override;
    int SetStreamCount(uint32_t count) override;
    int AttachStreamToOutput(uint32_t stream_id, uint32_t output_index) override;
    int PutAccessUnit(au_struct* unit, mux_stream_info* stream, mux_data_block* block) override;
    int AddStream(mux_stream_info* stream) override;
    int HasOutputSample() override;
    int GetOutputSample(mux_output_sample* out) override;
    int ReleaseOutputSample() override;
    int EndOfStream(uint32_t stream_id) override;
    void FlushQueues() override;
    int Finish() override;
    int GetStatistics(mux_statistics* out) override;
    int TestOutputPath(const char* path) override;
    int ReserveMetadata(mxf_meta_record* record) override;
    int UpdateMetadata(mxf_meta_record* record) override;
    uint32_t AllStreamsAdded() override;
    int WriteIndexFile(bufstream* writer, uint8_t move) override;

    // Appends a sample to the output queue, taking over its buffer (the
    // source's buffer pointer is cleared). Appended bytes count into the
    // statistics of their output. Used by the engine and the file writers,
    // which call it under the muxer lock. 0; -30 for null; -88 for an output
    // index the statistics cannot hold (the sample is left untouched); -29
    // out of memory (likewise).
    int PushOutputSample(mux_output_sample* sample);

    // The statistics block, for the engine's stream registration and the
    // file writers' byte counts.
    mux_statistics& Statistics() { return statistics_; }
    const mux_statistics& Statistics() const { return statistics_; }

    CMuxerEngine* Engine() { return engine_; }

private:
    void DeleteEngine();
    // Passes an engine result on; a failure first takes over what the
    // engine's file writers said about it (FailureDetail).
    int Noted(int rc);
    bool EngineAllEnded() const;

    uint32_t state_ = kMuxerConstructed;
    CMuxerEngine* engine_ = nullptr;
    mux_engine_settings settings_{};
    mux_statistics statistics_{};
    std::list<mux_output_sample> queue_;
    uint64_t queue_count_ = 0;
};
