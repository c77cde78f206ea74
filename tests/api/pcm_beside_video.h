// One mux run through the exported functions: a video file beside a raw
// 48 kHz PCM file (16-bit stereo unless asked otherwise) declared through its bufstream, into a number
// of output files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../engine/external_tools.h"
#include "common/file_bufstream.h"
#include "declared_pcm.h"
#include "qd_mux_mxf.h"

struct PcmBesideVideoRun {
    bool instance = false;  // mxfMuxNew gave an instance
    int mux = -1;           // mxfMux, or -100 (inputs) / -101 (outputs) when adding failed
    int done = -1;          // mxfMuxDone
    // Output file paths (paths[i] = scratch + "." + i + ".mxf"); the caller
    // reads and removes them.
    std::vector<std::string> paths;
};

inline void PcmBesideVideoQuiet(void*, const char*, ...) {}

inline PcmBesideVideoRun MuxPcmBesideVideo(const std::string& video, const std::string& pcm,
                                           const mxf_m_settings& settings, int outputs,
                                           const std::string& scratch, uint16_t channels = 2,
                                           uint32_t bits = 16)
{
    PcmBesideVideoRun run;
    qd_callbacks_t callbacks{};
    callbacks.error_hook = PcmBesideVideoQuiet;
    mux_instance* inst = mxfMuxNew(&callbacks, nullptr, &settings);
    if (!inst)
        return run;
    run.instance = true;
    bufstream* audio = nullptr;
    std::vector<bufstream*> outs;
    int rc = mxfMuxAddInputFile(inst, nullptr, video.c_str());
    if (rc == 0) {
        audio = OpenFileBufstreamForRead(pcm.c_str(), 1 << 16);
        DeclaredPcm stereo(channels, bits);
        rc = (!audio || mxfMuxAddInputFileBS(inst, nullptr, audio) != 0 || stereo.SendTo(audio) != 0) ? -100 : 0;
    }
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
    return run;
}
