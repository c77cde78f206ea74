// Every video type the muxer accepts, alone and with 2 and 8 channels of
// PCM, in OP1a and OP-Atom files, through the exported functions as a host
// would use them. The streams are made here with ffmpeg (250 frames each, at
// small sizes), pulled in chunks of several sizes, and every file is read
// back by independent tools:
// - every picture element equals the input's access unit (ffmpeg's framemd5
//   of both, with -c copy), and the sound gives back the input's PCM bytes;
// - the tests' own strict structural reader finds no fault;
// - GStreamer's mxfdemux reads each file to its end;
// - in OP1a files, ffmpeg's seek (which goes through the index tables)
//   lands on the same picture that a sequential decode shows at that time.
// Each row is a test of its own, so that ctest runs them side by side.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../api/memory_mux.h"
#include "../engine/external_tools.h"
#include "e2e_streams.h"
#include "../engine/mxf_structure_reader.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;
using e2e::ReadFile;
using e2e::Shell;
using e2e::TempDir;
using e2e::WriteFile;

constexpr uint32_t kFrames = 250;
constexpr uint32_t kSamplesPerFrame = 1920;  // 48 kHz at 25 frames per second
constexpr uint32_t kSplitSound = 0x80;       // settings flag: one track per channel

// One kind of video stream and how ffmpeg makes and reads it.
struct Video {
    const char* name;
    const char* encode;   // ffmpeg options after the test source
    const char* source;   // lavfi test source
    const char* demuxer;  // ffmpeg's demuxer of the raw stream
    uint32_t frames = kFrames;
};

const Video kVideos[] = {
    {"mpeg2_long", "-pix_fmt yuv420p -c:v mpeg2video -g 12 -bf 2 -b:v 3M -f mpeg2video",
     "testsrc2=size=352x288:rate=25", "mpegvideo"},
    {"mpeg2_intra",
     "-pix_fmt yuv422p -c:v mpeg2video -profile:v 0 -level:v 5 -g 1 -bf 0 -b:v 8M -intra_vlc 1 -f mpeg2video",
     "testsrc2=size=352x288:rate=25", "mpegvideo"},
    {"h264_long", "-pix_fmt yuv420p -c:v libx264 -profile:v high -preset veryfast -g 25 -bf 2 -crf 23 -f h264",
     "testsrc2=size=320x240:rate=25", "h264"},
    {"h264_intra", "-pix_fmt yuv420p -c:v libx264 -profile:v high -preset veryfast -x264-params keyint=1 -crf 23 -f h264",
     "testsrc2=size=320x240:rate=25", "h264"},
    {"avc_intra", "-pix_fmt yuv420p10le -c:v libx264 -x264-params avcintra-class=50 -f h264",
     "testsrc2=size=960x720:rate=25", "h264"},
    {"dv", "-pix_fmt yuv420p -c:v dvvideo -f dv", "testsrc2=size=720x576:rate=25", "dv"},
    {"vc3", "-pix_fmt yuv422p -c:v dnxhd -profile:v dnxhr_lb -f rawvideo", "testsrc2=size=256x144:rate=25",
     "dnxhd"},
    {"j2k", "-pix_fmt yuv420p -c:v libopenjpeg -format j2k -f rawvideo", "testsrc2=size=256x144:rate=25",
     "j2k_pipe"},
};

struct Row {
    const Video* video;
    uint32_t channels;  // of the PCM input, 0 for none
    bool atom;          // OP-Atom, else OP1a
    bool split;         // one sound track (and OP-Atom file) per channel
    uint32_t piece;     // bytes the video input delivers per read
    std::string Name() const
    {
        return std::string(video->name) + (channels ? "_pcm" + std::to_string(channels) : "") +
               (split ? "_split" : "") + (atom ? "_opatom" : "_op1a") + "_" + std::to_string(piece);
    }
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.Name();
}

// Chunk sizes of the video input: qd_mux's 64 KiB, and sizes near the
// frames of the small streams, where access units cross many chunk ends.
constexpr uint32_t kPieces[] = {65536, 4000, 10007};

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    size_t n = 0;
    for (const Video& v : kVideos) {
        for (bool atom : {false, true}) {
            for (uint32_t channels : {0u, 2u, 8u}) {
                // OP-Atom with 8 channels splits them: one file per channel.
                const bool split = atom && channels == 8;
                rows.push_back({&v, channels, atom, split, kPieces[n++ % std::size(kPieces)]});
            }
        }
    }
    return rows;
}

bool HaveTools()
{
    return e2e::HaveTool("ffmpeg") && e2e::HaveTool("gst-launch-1.0");
}

// The stream of a kind, made once and shared by the test processes that
// run side by side.
std::string StreamFile(const Video& v)
{
    return e2e::CachedStream("qd_e2e_streams", v.name,
                             "-f lavfi -i " + std::string(v.source) + " -frames:v " + std::to_string(v.frames) + " " +
                                 v.encode);
}

// "size,md5" of every packet ffmpeg reads with -c copy, one line each.
std::string Packets(const std::string& input_options, const std::string& path, const char* map)
{
    return Shell("ffmpeg -v error " + input_options + " -i '" + path + "' -map " + map +
                 " -c copy -f framemd5 - 2>/dev/null | grep -v '^#' | cut -d, -f5,6");
}

size_t Lines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// PCM that changes every byte: a misplaced block shows.
Bytes Pcm(uint32_t channels, uint32_t frames = kFrames)
{
    return e2e::ChangingBytes(static_cast<size_t>(frames) * kSamplesPerFrame * channels * 3, 0x2545F491u + channels);
}

// One channel of interleaved 24-bit PCM.
Bytes Channel(const Bytes& pcm, uint32_t channels, uint32_t channel)
{
    Bytes out;
    out.reserve(pcm.size() / channels);
    for (size_t at = static_cast<size_t>(channel) * 3; at + 3 <= pcm.size(); at += static_cast<size_t>(channels) * 3)
        out.insert(out.end(), pcm.begin() + static_cast<long>(at), pcm.begin() + static_cast<long>(at + 3));
    return out;
}

// The crc of the picture at frame index `frame` of a sequential decode.
std::vector<std::string> DecodedCrcs(const std::string& path)
{
    std::istringstream lines(
        Shell("ffmpeg -v error -i '" + path + "' -map 0:v -f framecrc - 2>/dev/null | grep -v '^#'"));
    std::vector<std::string> crcs;
    for (std::string line; std::getline(lines, line);)
        crcs.push_back(line.substr(line.rfind(',') + 1));
    return crcs;
}

class StreamTable : public ::testing::TestWithParam<Row> {
protected:
    // Muxes the row into finished files; their bytes in outputs_.
    void Mux(const Row& row, const Bytes& video, const Bytes& pcm)
    {
        MemoryMuxJob job;
        mxfMuxDefaults(&job.settings, 0);
        job.settings.framerate = FRAMERATE25;
        job.settings.operation_pattern = row.atom ? OPERATIONAL_PATTERN_OPATOM : OPERATIONAL_PATTERN_OP1A;
        if (row.split)
            job.settings.flags |= kSplitSound;
        job.video = &video;
        job.video_piece = row.piece;
        job.pcm = row.channels ? &pcm : nullptr;
        job.pcm_piece = 65536;
        job.channels = static_cast<uint16_t>(row.channels);
        job.bits = 24;
        job.outputs = 1;
        if (row.atom)
            job.outputs += row.split ? row.channels : (row.channels ? 1 : 0);
        MemoryMuxRun run = MuxInMemory(job);
        ASSERT_TRUE(run.instance);
        outputs_ = std::move(run.outputs);
        EXPECT_EQ(run.mux, 0) << run.messages.FirstError();
        EXPECT_EQ(run.messages.errors, std::vector<std::string>{});
    }

    std::vector<std::unique_ptr<MemoryOutput>> outputs_;
};

TEST_P(StreamTable, EveryAccessUnitReachesTheFileWhole)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg or gst-launch-1.0 missing";
    const Row& row = GetParam();
    const std::string stream = StreamFile(*row.video);
    const Bytes video = ReadFile(stream);
    ASSERT_FALSE(video.empty()) << "ffmpeg made no " << row.video->name << " stream";
    const std::string expected = Packets(std::string("-f ") + row.video->demuxer, stream, "0:v");
    ASSERT_EQ(Lines(expected), kFrames);
    const Bytes pcm = row.channels ? Pcm(row.channels) : Bytes{};
    Mux(row, video, pcm);
    ASSERT_FALSE(HasFatalFailure());

    const std::string base = TempDir() + "/qd_e2e_" + std::to_string(getpid()) + "_" + row.Name();
    std::vector<std::string> paths;
    for (size_t i = 0; i < outputs_.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        const Bytes& bytes = outputs_[i]->data;
        ASSERT_FALSE(bytes.empty());
        EXPECT_FALSE(outputs_[i]->bad_rewrite);
        mxfread::MxfFile file;
        ASSERT_EQ(mxfread::Parse(bytes, file), "");
        EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
        paths.push_back(base + "_" + std::to_string(i) + ".mxf");
        WriteFile(paths.back(), bytes);
    }

    // Picture elements against the input's access units.
    const std::string got = Packets("", paths[0], "0:v");
    EXPECT_EQ(Lines(got), kFrames);
    EXPECT_TRUE(got == expected) << "the picture elements are not the input's access units";

    // Sound: the input's bytes, whole, in every file that carries them.
    if (row.channels) {
        const std::string raw = base + ".pcm";
        std::vector<std::pair<std::string, Bytes>> sound;  // file, expected bytes
        if (!row.atom) {
            sound.emplace_back(paths[0], pcm);
        } else if (!row.split) {
            sound.emplace_back(paths[1], pcm);
        } else {
            for (uint32_t c = 0; c < row.channels; ++c)
                sound.emplace_back(paths[1 + c], Channel(pcm, row.channels, c));
        }
        for (const auto& [path, bytes] : sound) {
            SCOPED_TRACE(path);
            Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a -c copy -f s24le '" + raw + "' 2>/dev/null");
            const Bytes back = ReadFile(raw);
            EXPECT_EQ(back.size(), bytes.size());
            EXPECT_TRUE(back == bytes) << "the sound differs from the input's PCM";
        }
        std::remove(raw.c_str());
    }

    // GStreamer's demuxer reads every file to its end, each track into a
    // sink of its own.
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const std::string out = e2e::GstDemux(paths[i], !row.atom && row.channels ? 2 : 1);
        EXPECT_TRUE(e2e::GstReachedEos(out)) << out;
    }

    // Seeking in OP1a: the picture ffmpeg returns at time T is picture T of
    // a sequential decode.
    if (!row.atom) {
        const std::vector<std::string> crcs = DecodedCrcs(paths[0]);
        ASSERT_EQ(crcs.size(), kFrames);
        for (uint32_t frame : {37u, 126u, 213u}) {
            SCOPED_TRACE("seek to frame " + std::to_string(frame));
            char at[32];
            std::snprintf(at, sizeof at, "%.2f", frame / 25.0);
            const std::string line = Shell(std::string("ffmpeg -v error -ss ") + at + " -i '" + paths[0] +
                                           "' -map 0:v -frames:v 1 -f framecrc - 2>/dev/null | grep -v '^#'");
            ASSERT_NE(line.rfind(','), std::string::npos) << line;
            std::string crc = line.substr(line.rfind(',') + 1);
            while (!crc.empty() && (crc.back() == '\n' || crc.back() == ' '))
                crc.pop_back();
            EXPECT_EQ(crc, crcs[frame]);
        }
    }
    for (const auto& p : paths)
        std::remove(p.c_str());
}

// The example host over the smallest stream found whose access units came
// out cut in the wrong places with qd_mux's 64 KiB reads: 1080p25 H.264 High
// with B pictures, 104 frames (an IDR picture of 50 KB at frame 100). Alone,
// the file held 106 picture elements; beside PCM, the 104 elements lacked
// 46 KB of the stream's bytes.
TEST(QdMuxExample, LongGopH264ReachesTheFileWhole)
{
    if (!e2e::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg missing";
    const Video hd{"h264_1080p_long",
                   "-pix_fmt yuv420p -c:v libx264 -profile:v high -preset veryfast -g 25 -bf 2 -crf 23 -f h264",
                   "testsrc2=size=1920x1080:rate=25", "h264", 104};
    const std::string stream = StreamFile(hd);
    const std::string expected = Packets("-f h264", stream, "0:v");
    ASSERT_EQ(Lines(expected), hd.frames);
    const std::string base = TempDir() + "/qd_e2e_" + std::to_string(getpid()) + "_qd_mux";
    const std::string pcm_path = base + ".pcm", raw = base + "_back.pcm", out = base + ".mxf";
    const Bytes pcm = Pcm(2, hd.frames);
    WriteFile(pcm_path, pcm);
    // Piped, the stream's size is unknown and it is read to its end.
    struct Run {
        const char* name;
        bool with_pcm;
        bool piped;
    };
    for (const Run& run : {Run{"alone", false, false}, Run{"beside PCM", true, false},
                           Run{"piped, beside PCM", true, true}}) {
        SCOPED_TRACE(run.name);
        const bool with_pcm = run.with_pcm;
        const std::string command = (run.piped ? "cat '" + stream + "' | " : std::string()) + QD_EXAMPLE_MUX_PATH +
                                    " -o '" + out + "' " + (run.piped ? "/dev/stdin" : "'" + stream + "'") +
                                    (with_pcm ? " pcm:" + pcm_path + ":2:24" : "") + " 2>&1; echo \"exit $?\"";
        const std::string printed = Shell(command);
        ASSERT_NE(printed.find("exit 0"), std::string::npos) << printed;
        const std::string got = Packets("", out, "0:v");
        EXPECT_EQ(Lines(got), hd.frames);
        EXPECT_TRUE(got == expected) << "the picture elements are not the input's access units";
        if (with_pcm) {
            Shell("ffmpeg -v error -y -i '" + out + "' -map 0:a -c copy -f s24le '" + raw + "' 2>/dev/null");
            EXPECT_TRUE(ReadFile(raw) == pcm) << "the sound differs from the input's PCM";
        }
    }
    for (const std::string& p : {pcm_path, raw, out})
        std::remove(p.c_str());
}

INSTANTIATE_TEST_SUITE_P(Rows, StreamTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.Name(); });

}  // namespace
