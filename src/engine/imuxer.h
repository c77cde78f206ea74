// The muxer contract: the only door between the public API and the engine.
// The operations are declared in their fixed slot order; slot 0 is the
// virtual destructor. The muxer lock is created with the object and deleted
// with it; the operations that serialise on it take it themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/os_sync.h"

struct au_struct;
struct bufstream;
struct mux_data_block;
struct mux_engine_settings;
struct mux_file_name_lists;
struct mux_output_sample;
struct mux_statistics;
struct mux_stream_info;
struct mxf_meta_record;

// Results of HasOutputSample (and of GetOutputSample on an empty queue).
inline constexpr int kMuxOutputSampleReady = 20;
inline constexpr int kMuxNoOutputSample = 21;

// Muxer states.
enum : uint32_t {
    kMuxerClosed = 0,
    kMuxerInitialised = 1,
    kMuxerRunning = 2,
    kMuxerConstructed = 3,
};

class IMuxer {
public:
    IMuxer() { OsLockInit(&lock_); }
    virtual ~IMuxer() { OsLockDelete(&lock_); }
    IMuxer(const IMuxer&) = delete;
    IMuxer& operator=(const IMuxer&) = delete;

    virtual int Init() = 0;                                                        // 1
    virtual int ResetStatistics() = 0;                                             // 2
    virtual int Close() = 0;                                                       // 3
    virtual int LoadParameterFile(const char* path, mux_engine_settings* settings,
                                  mux_file_name_lists* lists) = 0;                 // 4
    virtual int SetSettings(const mux_engine_settings* settings) = 0;              // 5
    virtual int GetSettings(mux_engine_settings* out) = 0;                         // 6
    virtual uint32_t GetState() = 0;                                               // 7
    virtual int SetStreamCount(uint32_t count) = 0;                                // 8
    virtual int AttachStreamToOutput(uint32_t stream_id, uint32_t output_index) = 0; // 9
    virtual int PutAccessUnit(au_struct* unit, mux_stream_info* stream,
                              mux_data_block* block) = 0;                          // 10
    virtual int AddStream(mux_stream_info* stream) = 0;                            // 11
    virtual int HasOutputSample() = 0;                                             // 12
    virtual int GetOutputSample(mux_output_sample* out) = 0;                       // 13
    virtual int ReleaseOutputSample() = 0;                                         // 14
    virtual int EndOfStream(uint32_t stream_id) = 0;                               // 15
    virtual void FlushQueues() = 0;                                                // 16
    virtual int Finish() = 0;                                                      // 17
    virtual int GetStatistics(mux_statistics* out) = 0;                            // 18
    virtual int TestOutputPath(const char* path) = 0;                              // 19
    virtual int ReserveMetadata(mxf_meta_record* record) = 0;                      // 20
    virtual int UpdateMetadata(mxf_meta_record* record) = 0;                       // 21
    virtual uint32_t AllStreamsAdded() = 0;                                        // 22
    virtual int WriteIndexFile(bufstream* writer, uint8_t move) = 0;               // 23

    // The muxer lock, for callers that guard their own bookkeeping with it
    // (the count of inputs waiting for the interleave event).
    OsCriticalSection* GetLock() { return &lock_; }

    // Why the last failed operation failed, where its code alone does not
    // say (for example the fixed header size an output's header would
    // exceed); empty when there is nothing to add. The caller that reports
    // it clears it.
    const char* FailureDetail() const { return failure_detail_; }
    void ClearFailureDetail() { failure_detail_[0] = '\0'; }

protected:
    void SetFailureDetail(const char* text)
    {
        size_t n = 0;
        for (; text && text[n] != '\0' && n + 1 < sizeof failure_detail_; ++n)
            failure_detail_[n] = text[n];
        failure_detail_[n] = '\0';
    }

    OsCriticalSection lock_;

private:
    char failure_detail_[256] = {};
};

// Creates a muxer object; null when memory is exhausted.
IMuxer* CreateMuxer();

// Destroys the muxer in the slot (if any) and clears the slot.
void DestroyMuxer(IMuxer** slot);
