// The muxer instance that every export receives, and its life cycle.
//
// The instance is allocated through the callback record's malloc slot and
// zero-filled, so every member must be valid when all its bytes are zero
// (plain data only: no constructors, no destructors).
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/os_sync.h"
#include "engine/mux_engine_settings.h"
#include "qd_mux_mxf.h"

class IMuxer;
struct mux_input;
struct mux_output;

inline constexpr uint32_t kMaxMuxInputs = 32;
inline constexpr uint32_t kMaxMuxOutputs = 32;

// Indices of mux_instance::detection_flags.
enum : unsigned {
    kDetectionAllAudio = 0,      // every input declared PCM audio
    kDetectionFieldRate = 1,     // some input is field based
    kDetectionSetupComplete = 2, // every input is set up
};

class CBlockPool;

struct mux_instance {
    mxf_m_settings settings;             // the host's settings, copied whole
    mux_engine_settings engine_settings; // derived from them
    IMuxer* muxer;                       // owned
    CBlockPool* block_pool;              // one reference, owned: the access units' blocks (null: heap blocks)

    OsCriticalSection output_lock;       // engine and output access
    OsCriticalSection detection_lock;    // which inputs have data / are detected
    OsCriticalSection end_lock;          // end of stream

    OsEventHandle all_detected_event;    // manual reset
    OsEventHandle done_started_event;    // manual reset
    uint8_t streams_ended;
    uint32_t interleave_waiters;         // queue processors waiting for the interleave event
    uint32_t interleave_waits;           // waits begun on the interleave event, in all
    uint32_t pacing_sleeps;              // pauses of an input waiting for the others' first data
    OsEventHandle interleave_event;      // manual reset

    uint8_t streamed_output;             // an output was added as a stream (every output is finished alike)
    uint32_t all_inputs_detected;        // every input has received data: no more reservations
    uint32_t all_streams_registered;

    uint32_t output_count;
    uint32_t input_count;
    uint32_t live_input_count;
    mux_input* inputs[kMaxMuxInputs];    // in the order of adding
    mux_output* outputs[kMaxMuxOutputs];

    uint32_t hooks_closed;               // mxfMuxDone refuses every later hook call
    uint32_t threads_in_hooks;           // threads inside an input's bufstream hook
    // Records that mxfMuxDone has released: a hook call that still reaches
    // one through its bufstream finds the gate closed. mxfMuxFree frees them.
    mux_input* retired_inputs[kMaxMuxInputs];
    uint32_t retired_count;

    uint32_t sticky_error;               // set once, never cleared
    uint8_t detection_flags[3];          // indexed by kDetection*
    uint64_t dropped_output_indices;     // bit n: a sample for output index n without an output was reported
    uint32_t written_samples;            // appended samples handed to outputs (progress), under output_lock
    uint8_t outputs_checked;             // the first write found an output for every track file

    qd_callbacks_t callbacks;            // hooks defaulted, allocators from the C runtime
    mux_ext_callbacks ext_callbacks;     // abort_poll defaulted
};

static_assert(std::is_trivially_default_constructible_v<mux_instance> &&
                  std::is_trivially_destructible_v<mux_instance>,
              "the instance is allocated and zeroed as plain bytes");

// What instance creation uses to make its muxer object and its events;
// tests substitute failing or recording versions.
struct MuxInstanceFactory {
    IMuxer* (*create_muxer)();
    int32_t (*create_event)(OsEventHandle* slot, uint64_t manual_reset, uint64_t initial_state);
};

// The factory of the exported mxfMuxNew.
MuxInstanceFactory DefaultMuxInstanceFactory();

// mxfMuxNew with the given factory.
mux_instance* CreateMuxInstance(const qd_callbacks_t* callbacks, const mux_ext_callbacks* ext,
                                const mxf_m_settings* settings, const MuxInstanceFactory& factory);

// The engine's settings record derived from the host's settings: profile
// index, operational pattern, flags, clip name, UMID and identification.
// Fields the derivation does not name stay zero.
void DeriveEngineSettings(const mxf_m_settings& settings, mux_engine_settings* out);

// Clears every input's throttle state and signals the interleave event, so
// that no input waits for it any more.
void ReleaseThrottleWaiters(mux_instance* instance);

// The input half of mxfMuxDone: ends the streams when the files are to be
// finished, closes the bufstreams the library opened and releases what every
// input record holds; the records are retired. Leaves the input count 0.
// Runs once no host thread is inside an input's hook any more.
void FinishAndReleaseInputs(mux_instance* instance, int abort);
// The end of mxfMuxFree: frees the retired input records.
void FreeRetiredInputs(mux_instance* instance);

// Releases every output record, closing the bufstreams the library opened.
// Leaves the output count 0.
void ReleaseOutputs(mux_instance* instance, int abort);
