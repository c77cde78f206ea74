// One mux run through the exported functions: a video file beside a raw
// 48 kHz PCM file (16-bit stereo unless asked otherwise) declared through its bufstream, into a number
// of output files. The sound input may be added first, and the caller may
// act on the instance (reserve metadata) before the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../engine/external_tools.h"
#include "common/file_bufstream.h"
#include "declared_pcm.h"
#include "host_messages.h"
#include "qd_mux_mxf.h"

struct PcmBesideVideoRun {
    bool instance = false;  // mxfMuxNew gave an instance
    int mux = -1;           // mxfMux, or -100 (inputs) / -101 (outputs) when adding failed
    int done = -1;          // mxfMuxDone
    // Output file paths (paths[i] = scratch + "." + i + ".mxf"); the caller
    // reads and removes them.
    std::vector<std::string> paths;
    // What the error hook was given, one message each.
    std::vector<std::string> errors;
};

inline PcmBesideVideoRun MuxPcmBesideVideo(const std::string& video, const std::string& pcm,
                                           const mxf_m_settings& settings, int outputs,
                                           const std::string& scratch, uint16_t channels = 2,
                                           uint32_t bits = 16, bool audio_first = false,
                                           const std::function<void(mux_instance*)>& prepare = {})
{
    PcmBesideVideoRun run;
    HostMessages messages;
    const qd_callbacks_t callbacks = messages.Callbacks();
    mux_instance* inst = mxfMuxNew(&callbacks, nullptr, &settings);
    if (!inst) {
        run.errors = std::move(messages.errors);
        return run;
    }
    run.instance = true;
    bufstream* audio = nullptr;
    std::vector<bufstream*> outs;
    auto add_audio = [&]() {
        audio = OpenFileBufstreamForRead(pcm.c_str(), 1 << 16);
        DeclaredPcm declared(channels, bits);
        return (!audio || mxfMuxAddInputFileBS(inst, nullptr, audio) != 0 || declared.SendTo(audio) != 0) ? -100 : 0;
    };
    int rc = audio_first ? add_audio() : 0;
    if (rc == 0)
        rc = mxfMuxAddInputFile(inst, nullptr, video.c_str()) == 0 ? 0 : -100;
    if (rc == 0 && !audio_first)
        rc = add_audio();
    if (rc == 0 && prepare)
        prepare(inst);
    for (int i = 0; rc == 0 && i < outputs; ++i) {
        run.paths.push_back(scratch + "." + std::to_string(i) + ".mxf");
        bufstream* out = OpenFileBufstreamForWrite(run.paths.back().c_str(), 1 << 20, 0, nullptr);
        if (!out || mxfMuxAddOutputStream(inst, nullptr, out) != 0)
            rc = -101;
        if (out)
            outs.push_back(out);
    }
    run.mux = rc == 0 ? mxfMux(inst) : rc;
    run.done = mxfMuxDone(inst, 0);
    mxfMuxFree(inst);
    for (bufstream* out : outs) {
        out->done(out, 0);
        out->free(out);
    }
    if (audio) {
        audio->done(audio, 0);
        audio->free(audio);
    }
    run.errors = std::move(messages.errors);
    return run;
}
