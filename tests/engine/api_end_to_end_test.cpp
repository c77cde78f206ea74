// Complete files through the exported functions alone: elementary-stream
// fixtures (and PCM made here) go in as file, bufstream or pushed inputs;
// the MXF bytes come out through a host output bufstream. Every file must
// pass the tests' own structural reader, be read by ffprobe with the streams
// and frame counts ffprobe reads of the inputs, and give back the input
// essence unchanged when ffmpeg extracts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../api/memory_input.h"
#include "external_tools.h"
#include "mxf_structure_reader.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string DataPath(const std::string& relative)
{
    return std::string(QD_TEST_DATA_DIR) + "/" + relative;
}

using e2e::ReadFile;
using e2e::Shell;
using e2e::WriteFile;

bool HaveTools()
{
    return e2e::HaveTool("ffprobe") && e2e::HaveTool("ffmpeg");
}

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/qd_api_e2e_" + std::to_string(getpid()) + "_" + name;
}

// "codec_name,codec_type,frames" per stream; ffprobe's side-data lines and
// trailing separators are dropped.
std::string Probe(const std::string& path)
{
    const std::string raw = e2e::Probe(path, "codec_name,codec_type,nb_read_frames");
    std::string out, line;
    for (char ch : raw + "\n") {
        if (ch != '\n') {
            line += ch;
            continue;
        }
        while (!line.empty() && line.back() == ',')
            line.pop_back();
        if (!line.empty())
            out += line + "\n";
        line.clear();
    }
    return out;
}

std::vector<std::string> g_errors;
void OnError(void*, const char* format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    g_errors.emplace_back(text);
}

// A host output in memory that carries out positioned writes.
struct MemoryOutput {
    bufstream bs{};
    Bytes data;
    int rewrites = 0;
    bool bad_rewrite = false;

    static MemoryOutput* Of(bufstream* b) { return reinterpret_cast<MemoryOutput*>(b); }
    MemoryOutput()
    {
        bs.usable_bytes = [](bufstream*) -> uint32_t { return 0x7fffffff; };
        bs.copybytes = [](bufstream* b, uint8_t* p, uint32_t n) -> uint32_t {
            Of(b)->data.insert(Of(b)->data.end(), p, p + n);
            return n;
        };
        bs.auxinfo = [](bufstream* b, uint32_t, uint32_t id, void* info, uint32_t) -> uint32_t {
            MemoryOutput* m = Of(b);
            if (id == AUXID_POSITIONED_WRITE) {
                positioned_write pw;
                std::memcpy(&pw, info, sizeof pw);
                if (pw.offset < 0 || static_cast<uint64_t>(pw.offset) + pw.size > m->data.size()) {
                    m->bad_rewrite = true;
                    return 1;
                }
                std::copy_n(pw.data, pw.size, m->data.begin() + pw.offset);
                ++m->rewrites;
            }
            return 0;
        };
    }
};

Bytes Pcm(uint32_t frames, uint32_t channels, uint32_t bits)
{
    Bytes b(static_cast<size_t>(frames) * 1920 * channels * (bits / 8));
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>((i * 7 + i / 5) & 0xFF);
    return b;
}

enum class Route { File, Bufstream, Pushed };

struct Case {
    const char* name;
    const char* video;      // fixture
    const char* format;     // ffmpeg demuxer of the raw video
    uint32_t frames;        // ffprobe's count of the fixture
    uint32_t channels;      // PCM channels, 0 for none
    uint32_t bits;
    uint32_t pattern;       // operational pattern
    Route route;
    const char* probe;      // ffprobe's line of the video stream
};

struct Result {
    std::vector<MemoryOutput*> outputs;
};

class ApiEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { g_errors.clear(); }

    // Muxes the case; one output per track for OP-Atom, else one.
    int Mux(const Case& c, const Bytes& video, const Bytes& audio, bool streamed)
    {
        qd_callbacks_t cb{};
        cb.error_hook = OnError;
        mxf_m_settings s;
        mxfMuxDefaults(&s, 0);
        s.framerate = FRAMERATE25;
        s.operation_pattern = c.pattern;
        mux_instance* inst = mxfMuxNew(&cb, nullptr, &s);
        if (!inst)
            return -1;
        inputs_.clear();
        inputs_.push_back(std::make_unique<MemoryInput>(video));
        if (c.channels)
            inputs_.push_back(std::make_unique<MemoryInput>(audio));
        for (auto& in : inputs_)
            in->piece = 0x8000;
        int rc = 0;
        for (size_t i = 0; i < inputs_.size() && rc == 0; ++i) {
            bufstream* bs = &inputs_[i]->bs;
            if (c.route == Route::File && i == 0)
                rc = mxfMuxAddInputFile(inst, nullptr, DataPath(c.video).c_str());
            else if (c.route == Route::Pushed)
                rc = mxfMuxAddInputStream(inst, nullptr, bs);
            else
                rc = mxfMuxAddInputFileBS(inst, nullptr, bs);
            if (rc == 0 && i == 1)
                rc = static_cast<int>(bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, &audio_format_, sizeof audio_format_));
        }
        const size_t outputs = c.pattern == OPERATIONAL_PATTERN_OPATOM ? inputs_.size() : 1;
        outputs_.clear();
        file_paths_.clear();
        for (size_t i = 0; i < outputs && rc == 0; ++i) {
            outputs_.push_back(std::make_unique<MemoryOutput>());
            if (streamed) {
                rc = mxfMuxAddOutputStream(inst, nullptr, &outputs_.back()->bs);
            } else {
                file_paths_.push_back(TempPath(std::string(c.name) + "_" + std::to_string(i) + ".mxf"));
                rc = mxfMuxAddOutputFile(inst, nullptr, file_paths_.back().c_str());
            }
        }
        if (rc == 0)
            rc = c.route == Route::Pushed ? Push() : mxfMux(inst);
        mxfMuxDone(inst, rc);
        mxfMuxFree(inst);
        for (size_t i = 0; i < file_paths_.size(); ++i) {
            outputs_[i]->data = ReadFile(file_paths_[i]);
            std::remove(file_paths_[i].c_str());
        }
        return rc;
    }

    // Pushes every input from this one thread, a piece of each in turn.
    int Push()
    {
        bool more = true;
        while (more) {
            more = false;
            for (auto& in : inputs_) {
                if (in->at >= in->data.size())
                    continue;
                sample_info info{};
                info.size = static_cast<uint32_t>(std::min<size_t>(7680, in->data.size() - in->at));
                if (in->bs.auxinfo(&in->bs, 0, AUXID_SAMPLE_INFO, &info, sizeof info) != 0)
                    return 1;
                more = true;
            }
        }
        for (auto& in : inputs_)
            if (in->bs.auxinfo(&in->bs, 0, AUXID_END_OF_STREAM, nullptr, 0) != 0)
                return 1;
        return 0;
    }

    void Check(const Case& c, const Bytes& video, const Bytes& audio, bool streamed)
    {
        for (size_t i = 0; i < outputs_.size(); ++i) {
            SCOPED_TRACE("output " + std::to_string(i));
            const Bytes& bytes = outputs_[i]->data;
            ASSERT_FALSE(bytes.empty());
            EXPECT_FALSE(outputs_[i]->bad_rewrite);
            mxfread::MxfFile file;
            ASSERT_EQ(mxfread::Parse(bytes, file), "");
            EXPECT_EQ(file.has_rip, streamed);
            bool footer = false;
            for (const auto& p : file.partitions)
                footer = footer || p.kind == 4;
            EXPECT_EQ(footer, streamed);
            if (streamed) {
                EXPECT_GT(outputs_[i]->rewrites, 0);
                EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
            }
        }
        // Unfinished files are only read structurally.
        if (!streamed)
            return;
        if (!HaveTools())
            return;
        const std::string path = TempPath(std::string(c.name) + ".mxf");
        const std::string audio_line = "pcm_s" + std::to_string(c.bits) + "le,audio," + std::to_string(c.frames) + "\n";
        const std::string video_line = std::string(c.probe) + "," + std::to_string(c.frames) + "\n";
        const std::string raw_video = TempPath("video.raw"), raw_audio = TempPath("audio.raw");
        const bool atom = outputs_.size() > 1;
        WriteFile(path, outputs_[0]->data);
        if (atom) {
            EXPECT_EQ(Probe(path), video_line);
            Shell("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f " + c.format + " '" + raw_video + "'");
            WriteFile(path, outputs_[1]->data);
            EXPECT_EQ(Probe(path), audio_line);
            Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a -c copy -f s" + std::to_string(c.bits) + "le '" +
                  raw_audio + "'");
        } else {
            EXPECT_EQ(Probe(path), video_line + (c.channels ? audio_line : ""));
            Shell("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f " + c.format + " '" + raw_video + "'" +
                  (c.channels ? " -map 0:a -c copy -f s" + std::to_string(c.bits) + "le '" + raw_audio + "'" : ""));
        }
        EXPECT_TRUE(ReadFile(raw_video) == video) << "video essence differs";
        if (c.channels) {
            EXPECT_TRUE(ReadFile(raw_audio) == audio) << "audio essence differs";
        }
        std::remove(path.c_str());
        std::remove(raw_video.c_str());
        std::remove(raw_audio.c_str());
    }

    void Run(const Case& c, bool streamed)
    {
        SCOPED_TRACE(std::string(c.name) + (streamed ? " streamed" : " file outputs"));
        g_errors.clear();
        const Bytes video = ReadFile(DataPath(c.video));
        ASSERT_FALSE(video.empty());
        const Bytes audio = c.channels ? Pcm(c.frames, c.channels, c.bits) : Bytes{};
        audio_block_ = stream_audio_format{};
        audio_block_.channels = static_cast<uint16_t>(c.channels);
        audio_block_.bits_per_sample = c.bits;
        audio_block_.samples_per_sec = 48000;
        audio_format_ = qd_stream_format_t{};
        audio_format_.media_type = PCM;
        audio_format_.pbFormat = &audio_block_;
        ASSERT_EQ(Mux(c, video, audio, streamed), 0) << (g_errors.empty() ? "" : g_errors[0]);
        EXPECT_EQ(g_errors, std::vector<std::string>{});
        Check(c, video, audio, streamed);
    }

    std::vector<std::unique_ptr<MemoryInput>> inputs_;
    std::vector<std::unique_ptr<MemoryOutput>> outputs_;
    std::vector<std::string> file_paths_;
    stream_audio_format audio_block_{};
    qd_stream_format_t audio_format_{};
};

const Case kCases[] = {
    {"mpeg2_pcm8", "mpeg2/m2v_1080i25_420_open.m2v", "mpeg2video", 6, 8, 24, OPERATIONAL_PATTERN_OP1A,
     Route::Bufstream, "mpeg2video,video"},
    {"h264_pcm", "h264/high_1080p25_bframes.h264", "h264", 10, 2, 24, OPERATIONAL_PATTERN_OP1A, Route::Pushed,
     "h264,video"},
    {"dv_pcm", "dv/dv25_576i25.dv", "rawvideo", 2, 2, 16, OPERATIONAL_PATTERN_OP1A, Route::File, "dvvideo,video"},
    {"h264_intra", "h264/high_576p25_intra_sar64x45.h264", "h264", 4, 0, 16, OPERATIONAL_PATTERN_OP1A, Route::File,
     "h264,video"},
    {"mpeg2_file", "mpeg2/m2v_1080i25_420_closed.m2v", "mpeg2video", 6, 2, 16, OPERATIONAL_PATTERN_OP1A, Route::File,
     "mpeg2video,video"},
};

}  // namespace

TEST_F(ApiEndToEnd, StreamedOutputsAreFinished)
{
    for (const Case& c : kCases)
        Run(c, true);
}

// With file outputs only, the streams end with the last input but the files
// are not finished: no footer partition and no random index pack.
TEST_F(ApiEndToEnd, FileOutputsAreLeftUnfinished)
{
    Run(kCases[0], false);
    Run(kCases[2], false);
}
