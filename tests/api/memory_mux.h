// One mux run through the exported functions over memory: a video input and
// a raw PCM input declared through its bufstream, both MemoryInputs, into a
// number of MemoryOutputs, with the messages of the host's hooks kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "declared_pcm.h"
#include "host_messages.h"
#include "memory_input.h"
#include "memory_output.h"
#include "qd_mux_mxf.h"

struct MemoryMuxJob {
    mxf_m_settings settings{};
    const std::vector<uint8_t>* video = nullptr;  // null: no video input
    const std::vector<uint8_t>* pcm = nullptr;    // null: no sound input
    uint32_t video_piece = 4096, pcm_piece = 4096;
    uint16_t channels = 2;
    uint32_t bits = 24;
    uint32_t media_type = PCM;  // declared for the sound input
    size_t outputs = 1;
    // After mxfMuxNew.
    std::function<void(mux_instance*)> at_start{};
    // On the inputs (the sound input holds no bytes without a pcm), before
    // they are added.
    std::function<void(MemoryInput& video, MemoryInput& sound)> on_inputs{};
    // After mxfMux (or a failed add) with its result, before mxfMuxDone.
    std::function<void(mux_instance*, int mux)> after_mux{};
};

struct MemoryMuxRun {
    bool instance = false;  // mxfMuxNew gave an instance
    int mux = -1;           // the first failed add, else mxfMux
    int done = -1;          // mxfMuxDone(inst, mux)
    std::vector<std::unique_ptr<MemoryOutput>> outputs;
    HostMessages messages;

    // mux when it failed, else done.
    int Result() const { return mux != 0 ? mux : done; }
};

inline MemoryMuxRun MuxInMemory(const MemoryMuxJob& job)
{
    MemoryMuxRun run;
    const qd_callbacks_t cb = run.messages.Callbacks();
    mux_instance* inst = mxfMuxNew(&cb, nullptr, &job.settings);
    if (!inst)
        return run;
    run.instance = true;
    if (job.at_start)
        job.at_start(inst);
    MemoryInput video_in(job.video ? *job.video : std::vector<uint8_t>{});
    MemoryInput sound_in(job.pcm ? *job.pcm : std::vector<uint8_t>{});
    video_in.piece = job.video_piece;
    sound_in.piece = job.pcm_piece;
    if (job.on_inputs)
        job.on_inputs(video_in, sound_in);
    DeclaredPcm declared(job.channels, job.bits, 48000, job.media_type);
    int rc = job.video ? mxfMuxAddInputFileBS(inst, nullptr, &video_in.bs) : 0;
    if (rc == 0 && job.pcm) {
        rc = mxfMuxAddInputFileBS(inst, nullptr, &sound_in.bs);
        if (rc == 0)
            rc = static_cast<int>(declared.SendTo(&sound_in.bs));
    }
    for (size_t i = 0; i < job.outputs && rc == 0; ++i) {
        run.outputs.push_back(std::make_unique<MemoryOutput>());
        rc = mxfMuxAddOutputStream(inst, nullptr, &run.outputs.back()->bs);
    }
    run.mux = rc == 0 ? mxfMux(inst) : rc;
    if (job.after_mux)
        job.after_mux(inst, run.mux);
    run.done = mxfMuxDone(inst, run.mux);
    mxfMuxFree(inst);
    return run;
}
