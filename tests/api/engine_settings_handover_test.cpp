// The settings that the stream set-ups decide after mxfMuxNew (the
// frame-rate code taken from the stream, the field rate and doubled start
// time code of field-based JPEG 2000) reach the engine that writes the
// files, not only the instance's own copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "api/mux_instance.h"
#include "common/file_bufstream.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "qd_mux_mxf.h"

namespace {

void Quiet(void*, const char*, ...) {}

struct Reached {
    int rc = -1;
    uint32_t framerate = 0;
    uint32_t start_timecode = 0;
};

Reached MuxAndRead(const char* fixture, uint32_t stream_flags)
{
    Reached out;
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, 0);
    settings.start_timecode = 100;
    qd_callbacks_t callbacks{};
    callbacks.error_hook = Quiet;
    mux_instance* inst = mxfMuxNew(&callbacks, nullptr, &settings);
    if (!inst)
        return out;
    mxf_input_options options{};
    options.stream_flags = stream_flags;
    const std::string path = "/tmp/qd_handover_" + std::to_string(getpid()) + ".mxf";
    bufstream* file = OpenFileBufstreamForWrite(path.c_str(), 1 << 20, 0, nullptr);
    if (file && mxfMuxAddInputFile(inst, &options, (std::string(QD_TEST_DATA_DIR) + "/" + fixture).c_str()) == 0 &&
        mxfMuxAddOutputStream(inst, nullptr, file) == 0) {
        out.rc = mxfMux(inst);
        if (auto* muxer = dynamic_cast<CMuxer*>(inst->muxer); muxer && muxer->Engine()) {
            out.framerate = muxer->Engine()->Settings().framerate;
            out.start_timecode = muxer->Engine()->Settings().start_timecode;
        }
    }
    mxfMuxDone(inst, 0);
    mxfMuxFree(inst);
    if (file) {
        file->done(file, 0);
        file->free(file);
    }
    std::remove(path.c_str());
    return out;
}

TEST(EngineSettingsHandover, StreamDecidedValuesReachTheEngine)
{
    // No frame-rate code in the settings: the 25 fps stream gives it.
    const Reached frames = MuxAndRead("mpeg2/m2v_1080i25_420_closed.m2v", 0);
    EXPECT_EQ(frames.rc, 0);
    EXPECT_EQ(frames.framerate, static_cast<uint32_t>(FRAMERATE25));
    EXPECT_EQ(frames.start_timecode, 100u);

    // Field-based JPEG 2000 at 25 frames: counted in fields, 50 per second,
    // and the start time code with it.
    const Reached fields = MuxAndRead("j2k/j2k_2048x1080_yuv422p10.j2c", MXF_STREAM_FLAG_FIELD_BASED);
    EXPECT_EQ(fields.rc, 0);
    EXPECT_EQ(fields.framerate, static_cast<uint32_t>(FRAMERATE50));
    EXPECT_EQ(fields.start_timecode, 200u);
}

}  // namespace
