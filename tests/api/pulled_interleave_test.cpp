// Inputs that mxfMux pulls share its passes by time: a PCM input whose
// pieces carry several frames while the video's carry a fraction of one
// never runs ahead of the video by more than the queue limit, no pulled
// input waits on the interleave event (only a host thread could set it) or
// pauses for the other inputs' first data (this thread brings it), and the file is the same as when the pieces are cut to one frame of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/mux_instance.h"
#include "api/pipeline_tuning.h"
#include "fixed_sources.h"
#include "memory_mux.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kDvFrame = 144000;               // DV25 625/50
constexpr size_t kPcmFrame = 1920 * 8 * 3;        // 8 channels of 24 bits, 25 Hz
constexpr uint32_t kQueueLimit = 8;

// What the hosts' inputs have given out so far, in frames, and the largest
// lead of one over the other seen after any piece.
struct Lead {
    const MemoryInput* video = nullptr;
    const MemoryInput* audio = nullptr;
    long most = 0;
    void Note()
    {
        const long v = static_cast<long>(video->at / kDvFrame), a = static_cast<long>(audio->at / kPcmFrame);
        most = std::max(most, std::abs(a - v));
    }
};
Lead g_lead;
uint32_t (*g_copy)(bufstream*, uint8_t*, uint32_t) = nullptr;
uint32_t NotingCopy(bufstream* bs, uint8_t* p, uint32_t n)
{
    const uint32_t got = g_copy(bs, p, n);
    g_lead.Note();
    return got;
}

struct PulledRun {
    int mux = -1;
    uint32_t interleave_waits = 0;
    uint32_t pacing_sleeps = 0;
    long lead = 0;
    Bytes file;
    std::vector<std::string> errors;
};

PulledRun MuxPulled(FixedSources& sources, const Bytes& video, const Bytes& audio, uint32_t video_piece,
                    uint32_t audio_piece)
{
    sources.Restart();
    MemoryMuxJob job;
    mxfMuxDefaults(&job.settings, 0);
    job.settings.framerate = FRAMERATE25;
    job.video = &video;
    job.pcm = &audio;
    job.video_piece = video_piece;
    job.pcm_piece = audio_piece;
    job.channels = 8;
    job.bits = 24;
    job.on_inputs = [](MemoryInput& v, MemoryInput& a) {
        g_copy = v.bs.copybytes;
        v.bs.copybytes = a.bs.copybytes = NotingCopy;
        g_lead = Lead{&v, &a, 0};
    };
    PulledRun run;
    job.after_mux = [&](mux_instance* inst, int) {
        run.interleave_waits = inst->interleave_waits;
        run.pacing_sleeps = inst->pacing_sleeps;
    };
    MemoryMuxRun mux = MuxInMemory(job);
    run.errors = std::move(mux.messages.errors);
    if (!mux.instance)
        return run;
    run.mux = mux.mux;
    run.lead = g_lead.most;
    if (!mux.outputs.empty())
        run.file = std::move(mux.outputs[0]->data);
    return run;
}

}  // namespace

TEST(PulledInterleave, PassesAreSharedByTimeAndTheFileStaysTheSame)
{
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/dv/dv25_576i25.dv", std::ios::binary);
    const Bytes two{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(two.size(), 2 * kDvFrame);
    // 12 s in pieces of 64 KiB: long enough for the PCM, 1.4 frames a piece
    // against 0.46 of a picture, to be some 200 frames ahead at the end if
    // nothing held it back.
    constexpr size_t kFrames = 300;
    Bytes video;
    for (size_t i = 0; i < kFrames / 2; ++i)
        video.insert(video.end(), two.begin(), two.end());
    Bytes audio(kFrames * kPcmFrame);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<uint8_t>((i * 7 + i / 5) & 0xFF);

    FixedSourcesScope fixed;
    SetPipelineTuning(PipelineTuning{0, true, kQueueLimit});
    const PulledRun uneven = MuxPulled(fixed.sources, video, audio, 0x10000, 0x10000);
    SetPipelineTuning(PipelineTuning{});
    const PulledRun even = MuxPulled(fixed.sources, video, audio, kDvFrame, kPcmFrame);

    EXPECT_EQ(uneven.mux, 0) << (uneven.errors.empty() ? "" : uneven.errors[0]);
    EXPECT_EQ(even.mux, 0);
    EXPECT_EQ(uneven.interleave_waits, 0u);
    // With the normal pacing: the inputs' first data all comes from this
    // thread, so none of them pauses for the others.
    EXPECT_EQ(even.pacing_sleeps, 0u);
    EXPECT_LE(uneven.lead, static_cast<long>(kQueueLimit));
    EXPECT_LE(even.lead, 2);
    std::printf("[ info ] largest lead of one input over the other: %ld frames (queue limit %u)\n", uneven.lead,
                kQueueLimit);
    ASSERT_GT(even.file.size(), kFrames * (kDvFrame + kPcmFrame));
    EXPECT_TRUE(uneven.file == even.file) << "the pieces changed the bytes";
}
