// Complete files through the exported functions alone: elementary-stream
// fixtures (and PCM made here) go in as file, bufstream or pushed inputs;
// the MXF bytes come out through a host output bufstream or a file. Every
// file must pass the tests' own structural reader, be read by ffprobe with
// the streams and frame counts ffprobe reads of the inputs, be closed and
// complete for mediainfo, and give back the input essence unchanged when
// ffmpeg extracts it.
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

#include "../api/fixed_sources.h"
#include "../api/host_messages.h"
#include "../api/memory_input.h"
#include "../api/memory_output.h"
#include "common/clock_source.h"
#include "common/node_address_source.h"
#include "common/random_source.h"
#include "external_tools.h"
#include "mxf/klv/umid_generator.h"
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

// ffprobe's lines without side-data lines and trailing separators; with
// quiet, also without the demuxer's complaints.
std::string Lines(const std::string& raw, bool quiet = false)
{
    std::string out, line;
    for (char ch : raw + "\n") {
        if (ch != '\n') {
            line += ch;
            continue;
        }
        while (!line.empty() && line.back() == ',')
            line.pop_back();
        if (!line.empty() && !(quiet && (line[0] == '[' || line.find("Last message repeated") != std::string::npos)))
            out += line + "\n";
        line.clear();
    }
    return out;
}

// "codec_name,codec_type,frames" per stream.
std::string Probe(const std::string& path, bool quiet = false)
{
    return Lines(e2e::Probe(path, "codec_name,codec_type,nb_read_frames"), quiet);
}

// The packets ffprobe reads per stream.
std::string Packets(const std::string& path)
{
    return Lines(Shell("ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 '" + path +
                       "' 2>&1"));
}

HostMessages g_messages;

// The counts of the progress messages; -1 for a message of another form.
std::vector<int> g_progress;
void OnProgress(void*, int value, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int count = va_arg(ap, int);
    va_end(ap);
    g_progress.push_back(value == 0 && std::strcmp(format, "Multiplexing access unit %d") == 0 ? count : -1);
}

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

// How the output is added: a host stream, a file the library opens, or a
// host bufstream through mxfMuxAddOutputFileBS that carries out positioned
// writes or refuses them.
enum class Output { Stream, File, HostFile, HostFileWithoutRewrites, StreamWithoutRewrites };

const char* NameOf(Output o)
{
    switch (o) {
    case Output::Stream: return "stream";
    case Output::File: return "file";
    case Output::HostFile: return "host file";
    case Output::StreamWithoutRewrites: return "stream without rewrites";
    default: return "host file without rewrites";
    }
}

class ApiEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages = HostMessages{};
        g_progress.clear();
        previous_clock_ = SetClockSource(&sources_.clock);
        previous_random_ = SetRandomSource(&sources_);
        previous_node_ = SetNodeAddressSource(&sources_);
    }
    void TearDown() override
    {
        SetClockSource(previous_clock_);
        SetRandomSource(previous_random_);
        SetNodeAddressSource(previous_node_);
        UMIDGenerator::Instance()->Reset();
    }

    // Muxes the case; one output per track for OP-Atom, else one.
    int Mux(const Case& c, const Bytes& video, const Bytes& audio, Output kind)
    {
        sources_.Restart();
        qd_callbacks_t cb = g_messages.Callbacks();
        cb.progress_hook = OnProgress;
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
            bufstream* bs = &outputs_.back()->bs;
            switch (kind) {
            case Output::StreamWithoutRewrites:
                outputs_.back()->refuse_rewrites = true;
                rc = mxfMuxAddOutputStream(inst, nullptr, bs);
                break;
            case Output::Stream:
                rc = mxfMuxAddOutputStream(inst, nullptr, bs);
                break;
            case Output::File:
                file_paths_.push_back(TempPath(std::string(c.name) + "_" + std::to_string(i) + ".mxf"));
                rc = mxfMuxAddOutputFile(inst, nullptr, file_paths_.back().c_str());
                break;
            case Output::HostFileWithoutRewrites:
                outputs_.back()->refuse_rewrites = true;
                rc = mxfMuxAddOutputFileBS(inst, nullptr, bs);
                break;
            case Output::HostFile:
                rc = mxfMuxAddOutputFileBS(inst, nullptr, bs);
                break;
            }
        }
        if (rc == 0)
            rc = c.route == Route::Pushed ? Push() : mxfMux(inst);
        done_result_ = mxfMuxDone(inst, rc);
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

    // Structure, then what ffprobe, ffmpeg and mediainfo read of the file:
    // every picture and every sound sample of the inputs. A host output that
    // refused the positioned writes keeps its first-written partition packs
    // (an open header) but has its footer and random index pack.
    void Check(const Case& c, const Bytes& video, const Bytes& audio, Output kind)
    {
        const bool rewritten = kind != Output::HostFileWithoutRewrites;
        for (size_t i = 0; i < outputs_.size(); ++i) {
            SCOPED_TRACE("output " + std::to_string(i));
            const Bytes& bytes = outputs_[i]->data;
            ASSERT_FALSE(bytes.empty());
            EXPECT_FALSE(outputs_[i]->bad_rewrite);
            mxfread::MxfFile file;
            ASSERT_EQ(mxfread::Parse(bytes, file), "");
            EXPECT_TRUE(file.has_rip);
            ASSERT_GE(file.partitions.size(), 2u);
            EXPECT_EQ(file.partitions.back().kind, 4) << "footer partition last";
            EXPECT_EQ(file.partitions.back().status, 4) << "footer closed and complete";
            EXPECT_EQ(file.rip.entries.size(), file.partitions.size());
            if (rewritten) {
                EXPECT_EQ(file.partitions.front().status, 4) << "header closed and complete";
                EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
            } else {
                // The header as first written: open, and incomplete.
                EXPECT_EQ(file.partitions.front().status, 1);
                EXPECT_EQ(outputs_[i]->refused, 1) << "asked once, then no more";
            }
            if (kind == Output::Stream || kind == Output::HostFile) {
                EXPECT_GT(outputs_[i]->rewrites, 0);
            }
        }
        if (!HaveTools())
            return;
        const std::string path = TempPath(std::string(c.name) + ".mxf");
        const std::string audio_line = "pcm_s" + std::to_string(c.bits) + "le,audio," + std::to_string(c.frames) + "\n";
        const std::string video_line = std::string(c.probe) + "," + std::to_string(c.frames) + "\n";
        const std::string raw_video = TempPath("video.raw"), raw_audio = TempPath("audio.raw");
        const bool atom = outputs_.size() > 1;
        WriteFile(path, outputs_[0]->data);
        if (rewritten && e2e::HaveTool("mediainfo")) {
            EXPECT_EQ(Shell("mediainfo --Inform='General;%Format_Settings%|%IsTruncated%' '" + path + "'"),
                      "Closed / Complete|\n");
        }
        if (atom) {
            EXPECT_EQ(Probe(path), video_line);
            Shell("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f " + c.format + " '" + raw_video + "'");
            WriteFile(path, outputs_[1]->data);
            EXPECT_EQ(Probe(path), audio_line);
            Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a -c copy -f s" + std::to_string(c.bits) + "le '" +
                  raw_audio + "'");
        } else {
            // Without the rewrites the header's index has no duration yet:
            // ffprobe says so and still reads every frame.
            EXPECT_EQ(Probe(path, !rewritten), video_line + (c.channels ? audio_line : ""));
            if (rewritten) {
                // One packet per edit unit in each stream.
                const std::string packets = std::to_string(c.frames) + "\n";
                EXPECT_EQ(Packets(path), c.channels ? packets + packets : packets);
            }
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

    // Muxes and checks the case; returns the bytes of the first output.
    Bytes Run(const Case& c, Output kind)
    {
        SCOPED_TRACE(std::string(c.name) + " through a " + NameOf(kind) + " output");
        g_messages = HostMessages{};
        g_progress.clear();
        const Bytes video = ReadFile(DataPath(c.video));
        EXPECT_FALSE(video.empty());
        const Bytes audio = c.channels ? Pcm(c.frames, c.channels, c.bits) : Bytes{};
        audio_block_ = stream_audio_format{};
        audio_block_.channels = static_cast<uint16_t>(c.channels);
        audio_block_.bits_per_sample = c.bits;
        audio_block_.samples_per_sec = 48000;
        audio_format_ = qd_stream_format_t{};
        audio_format_.media_type = PCM;
        audio_format_.pbFormat = &audio_block_;
        EXPECT_EQ(Mux(c, video, audio, kind), 0) << (g_messages.errors.empty() ? "" : g_messages.errors[0]);
        EXPECT_EQ(done_result_, 0);
        EXPECT_EQ(g_messages.errors, std::vector<std::string>{});
        Check(c, video, audio, kind);
        return outputs_.empty() ? Bytes{} : outputs_[0]->data;
    }

    int done_result_ = -1;
    FixedSources sources_;
    const ClockSource* previous_clock_ = nullptr;
    RandomSource* previous_random_ = nullptr;
    NodeAddressSource* previous_node_ = nullptr;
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
    for (const Case& c : kCases) {
        Run(c, Output::Stream);
        EXPECT_EQ(g_messages.warnings, std::vector<std::string>{});
    }
}

// A file of mxfMuxAddOutputFile, and a host bufstream of
// mxfMuxAddOutputFileBS that carries out positioned writes, are finished as
// a streamed output is: the last edit units (the last GOP of a long-GOP
// stream included), footer, random index pack and rewritten partitions, byte
// for byte the same file.
TEST_F(ApiEndToEnd, FileOutputsAreFinishedLikeStreamedOnes)
{
    for (const Case& c : kCases) {
        const Bytes streamed = Run(c, Output::Stream);
        ASSERT_FALSE(streamed.empty()) << c.name;
        EXPECT_TRUE(Run(c, Output::File) == streamed) << c.name << ": the file differs from the streamed output";
        EXPECT_TRUE(Run(c, Output::HostFile) == streamed) << c.name << ": the host file differs";
        EXPECT_EQ(g_messages.warnings, std::vector<std::string>{});
    }
}

// A host bufstream of mxfMuxAddOutputFileBS that refuses positioned writes
// still receives every appended byte (all pictures and samples, footer,
// random index pack); one warning says its header was not rewritten, and
// the run succeeds.
TEST_F(ApiEndToEnd, HostFileWithoutPositionedWritesKeepsItsFooter)
{
    for (const Case* c : {&kCases[0], &kCases[2]}) {
        Run(*c, Output::HostFileWithoutRewrites);
        ASSERT_EQ(g_messages.warnings.size(), 1u) << c->name;
        EXPECT_EQ(g_messages.warnings[0].rfind("Output 0 does not take positioned writes (answer 1 at offset 0): its header "
                                      "partition is not rewritten",
                                      0),
                  0u)
            << g_messages.warnings[0];
    }
}

// Every sample an output receives is reported once, counted from 1, on
// every path that writes it: the loop of a pulled run, the parse steps of a
// pushed one and the finish in mxfMuxDone.
TEST_F(ApiEndToEnd, ProgressCountsEveryOutputSample)
{
    for (const Case* c : {&kCases[0], &kCases[3], &kCases[1]}) {
        SCOPED_TRACE(c->name);
        Run(*c, Output::Stream);
        ASSERT_EQ(outputs_.size(), 1u);
        const int received = outputs_[0]->samples;
        EXPECT_GT(received, static_cast<int>(c->frames));
        std::vector<int> expected(static_cast<size_t>(received));
        for (int i = 0; i < received; ++i)
            expected[static_cast<size_t>(i)] = i + 1;
        EXPECT_EQ(g_progress, expected);
    }
}

// A streamed output that refuses the partition rewrites is not complete:
// mxfMuxDone says so with 1 after the M431 message, and still releases
// everything (the leak checker watches).
TEST_F(ApiEndToEnd, RefusedRewriteMakesDoneFail)
{
    const Case& c = kCases[0];
    const Bytes video = ReadFile(DataPath(c.video));
    const Bytes audio = Pcm(c.frames, c.channels, c.bits);
    audio_block_.channels = static_cast<uint16_t>(c.channels);
    audio_block_.bits_per_sample = c.bits;
    audio_block_.samples_per_sec = 48000;
    audio_format_.media_type = PCM;
    audio_format_.pbFormat = &audio_block_;
    EXPECT_EQ(Mux(c, video, audio, Output::StreamWithoutRewrites), 0);
    EXPECT_EQ(done_result_, 1);
    ASSERT_EQ(g_messages.errors.size(), 1u);
    EXPECT_EQ(g_messages.errors[0].rfind("M431: Unable to write ", 0), 0u) << g_messages.errors[0];
}
