// Complete files from elementary-stream files through the exported
// functions: detection, parsing, interleaving and the finish of mxfMuxDone,
// read back by the tests' own structural reader, ffprobe and mediainfo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "declared_pcm.h"
#include "common/file_bufstream.h"
#include "qd_mux_mxf.h"

namespace {

using e2e::HaveTool;
using e2e::Probe;
using e2e::ReadFile;
using e2e::Shell;
using Bytes = std::vector<uint8_t>;

std::string Data(const char* name)
{
    return std::string(QD_TEST_DATA_DIR) + "/" + name;
}

std::string g_errors;
void CollectError(void*, const char* text, ...)
{
    g_errors += text;
    g_errors += "; ";
}

// Raw 16-bit stereo PCM at 48 kHz to mux after the files, with the video
// frame-rate code that cuts it into blocks.
struct PcmInput {
    std::string path;
    uint32_t frame_rate_code;
};

// Muxes the inputs into one streamed output file with the default preset.
std::string MuxFiles(const std::vector<std::string>& inputs, const std::string& out_path,
                     const PcmInput* pcm = nullptr)
{
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, 0);
    qd_callbacks_t callbacks{};
    g_errors.clear();
    callbacks.error_hook = CollectError;
    if (pcm)
        settings.framerate = pcm->frame_rate_code;
    mux_instance* inst = mxfMuxNew(&callbacks, nullptr, &settings);
    if (!inst)
        return "no instance";
    for (const std::string& in : inputs)
        if (mxfMuxAddInputFile(inst, nullptr, in.c_str()) != 0)
            return "input " + in;
    bufstream* audio = nullptr;
    if (pcm) {
        audio = OpenFileBufstreamForRead(pcm->path.c_str(), 1 << 16);
        DeclaredPcm stereo(2, 16);
        if (!audio || mxfMuxAddInputFileBS(inst, nullptr, audio) != 0 || stereo.SendTo(audio) != 0)
            return "pcm input";
    }
    bufstream* out = OpenFileBufstreamForWrite(out_path.c_str(), 1 << 20, 0, nullptr);
    if (!out || mxfMuxAddOutputStream(inst, nullptr, out) != 0)
        return "output";
    const int rc = mxfMux(inst);
    const int done = mxfMuxDone(inst, 0);
    mxfMuxFree(inst);
    out->done(out, 0);
    out->free(out);
    if (audio) {
        audio->done(audio, 0);
        audio->free(audio);
    }
    return rc == 0 && done == 0 ? "" : "mux " + std::to_string(rc) + " done " + std::to_string(done) + ": " + g_errors;
}

// Every fixture muxed alone into a generic OP1a file: the structural reader
// passes it, ffprobe finds the codec and as many frames as in the input,
// mediainfo sees an MXF file with one video stream, and the essence ffmpeg
// copies out equals the input (for the formats it extracts raw).
TEST(EndToEndApi, EachVideoFormatComesOutWhole)
{
    struct Case {
        const char* fixture;
        const char* muxer;  // ffmpeg raw output format, null: no byte comparison
    };
    const Case cases[] = {
        {"mpeg2/m2v_1080i25_420_open.m2v", "mpeg2video"},
        {"mpeg2/m2v_1080i2997_422_closed.m2v", "mpeg2video"},
        {"h264/high_1080p25_bframes.h264", "h264"},
        {"h264/high_1080i25_mbaff_bframes.h264", "h264"},
        {"vc3/vc3_1280x720_cid1274.dnxhd", "rawvideo"},
        {"dv/dv25_576i25.dv", "rawvideo"},
        {"dv/dv50_576i25.dv", "rawvideo"},
        {"dv/dv25_480i2997_169.dv", "rawvideo"},
        {"dv/dvhd_720p5994.dv", "rawvideo"},
        {"h264/high_576p25_intra_sar64x45.h264", "h264"},
        {"h264/main_360p2997_hrd_sei.h264", "h264"},
        {"mpeg2/m2v_1080i2997_422_open.m2v", "mpeg2video"},
        {"mpeg2/m2v_1080i25_420_closed.m2v", "mpeg2video"},
        {"j2k/j2k_2048x1080_cinema2k_xyz12.j2c", "image2pipe"},
    };
    const bool tools = HaveTool("ffprobe") && HaveTool("ffmpeg") && HaveTool("mediainfo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string in = Data(c.fixture);
        const std::string path = "/tmp/qd_e2e_api_" + std::to_string(getpid()) + ".mxf";
        ASSERT_EQ(MuxFiles({in}, path), "");
        const Bytes bytes = ReadFile(path);
        mxfread::MxfFile file;
        ASSERT_EQ(mxfread::Parse(bytes, file), "");
        EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
        if (tools) {
            // The video stream line (a DV file also shows its embedded
            // sound, which stays inside the DIF blocks).
            auto first_line = [](const std::string& t) { return t.substr(0, t.find('\n') + 1); };
            EXPECT_EQ(first_line(Probe(path)), first_line(Probe(in)));
            EXPECT_EQ(Shell("mediainfo --Inform='General;%Format%|%VideoCount%' '" + path + "'"),
                      "MXF|1\n");
            // The descriptors' durations agree with the essence.
            const std::string line = first_line(Probe(path));
            const unsigned long frames = std::stoul(line.substr(line.find(',') + 1));
            EXPECT_EQ(Shell("mediainfo --Inform='Video;%FrameCount%' '" + path + "'"),
                      std::to_string(frames) + "\n");
            const std::string raw = path + ".raw";
            Shell(std::string("ffmpeg -v error -y -i '") + path + "' -map 0:v -c copy -f " + c.muxer +
                  " '" + raw + "'");
            EXPECT_TRUE(ReadFile(raw) == ReadFile(in)) << "essence differs";
            std::remove(raw.c_str());
        }
        std::remove(path.c_str());
    }
}

// Every fixture muxed with two seconds of PCM, which covers all of its
// frames: the file holds every frame of the input (ffprobe counts both) and
// as many audio frames. Inputs of one frame or pulled in one piece, and
// streams whose last frames the parser holds until the end, all come out
// whole.
TEST(EndToEndApi, EveryFrameComesOutBesidePcm)
{
    if (!HaveTool("ffprobe") || !HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffprobe and ffmpeg are needed";
    const std::string pcm = "/tmp/qd_e2e_pcm_" + std::to_string(getpid()) + ".raw";
    Shell("ffmpeg -v error -y -f lavfi -i sine=r=48000 -t 2 -ac 2 -f s16le '" + pcm + "'");
    struct Case {
        const char* fixture;
        uint32_t frame_rate_code;
    };
    const Case cases[] = {
        {"h264/high_1080p25_bframes.h264", FRAMERATE25},
        {"h264/high_1080i25_mbaff_bframes.h264", FRAMERATE25},
        {"h264/main_360p2997_hrd_sei.h264", FRAMERATE29},
        {"mpeg2/m2v_1080i25_420_open.m2v", FRAMERATE25},
        {"dv/dvhd_1080i25.dv", FRAMERATE25},
        {"dv/dv25_576i25.dv", FRAMERATE25},
        {"vc3/vc3_1280x720_cid1274.dnxhd", FRAMERATE25},
        {"vc3/vc3_1920x1080_cid1253.dnxhd", FRAMERATE25},
        {"vc3/vc3_256x144_cid1270.dnxhd", FRAMERATE25},
        {"j2k/j2k_4096x2160_rgb24.j2c", FRAMERATE25},
        {"j2k/j2k_2048x1080_yuv422p10.j2c", FRAMERATE25},
        {"j2k/jp2_2048x1080_rgb16.jp2", FRAMERATE25},
    };
    // The frame count ffprobe reads of the first stream of a kind ("" when
    // it reads none).
    auto frames = [](const std::string& path, const char* kind) {
        const std::string text = Shell(std::string("ffprobe -v error -count_frames -select_streams ") + kind +
                                       ":0 -show_entries stream=nb_read_frames -of csv=p=0 '" + path + "'");
        return text.substr(0, text.find_first_not_of("0123456789"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string in = Data(c.fixture);
        const std::string path = "/tmp/qd_e2e_pcm_" + std::to_string(getpid()) + ".mxf";
        const PcmInput audio{pcm, c.frame_rate_code};
        ASSERT_EQ(MuxFiles({in}, path, &audio), "");
        const std::string expected = frames(in, "v");
        ASSERT_NE(expected, "");
        EXPECT_EQ(frames(path, "v"), expected);
        EXPECT_EQ(frames(path, "a"), expected);
        std::remove(path.c_str());
    }
    std::remove(pcm.c_str());
}

}  // namespace
