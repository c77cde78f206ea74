// Complete files through the muxer contract alone: streams are added, fed
// with access units, ended and finished, and the output samples are drained
// into files. Every file must pass the tests' own structural reader and be
// read back by ffprobe and mediainfo with the streams, frame counts and
// durations that went in; the essence ffmpeg extracts must equal the input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/mux_data_block.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine_setup_util.h"
#include "mxf_structure_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kFrameTicks = 27000000 / 25;

bool HaveTool(const char* name)
{
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string Shell(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/qd_mux_e2e_" + std::to_string(getpid()) + "_" + name;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

mux_data_block Block(const Bytes& bytes)
{
    auto* p = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    return mux_data_block{std::free, p, bytes.size(), 0};
}

au_struct Unit(int64_t size, int64_t index, uint8_t type)
{
    au_struct au = DefaultAuStruct();
    au.valid = 1;
    au.size = size;
    au.payload_size = static_cast<uint64_t>(size);
    au.type = type;
    au.pts = au.dts = index * kFrameTicks;
    au.duration = kFrameTicks;
    au.display_index = 0;
    au.field_picture = 0;
    au.sound_track_count = 1;
    return au;
}

// One muxer run: streams with their access units, interleaved frame by
// frame, then the end of every stream and the finish.
struct Run1 {
    explicit Run1(const mux_engine_settings& settings)
    {
        EXPECT_EQ(muxer.SetSettings(&settings), 0);
        EXPECT_EQ(muxer.Init(), 0);
    }
    void Drain()
    {
        mux_output_sample s;
        while (muxer.GetOutputSample(&s) == 0) {
            out.Take(s);
            muxer.ReleaseOutputSample();
        }
    }
    // frames[stream][i] is the payload of the i-th access unit of a stream.
    int Mux(std::vector<mux_stream_info>& streams, const std::vector<std::vector<Bytes>>& frames)
    {
        muxer.SetStreamCount(static_cast<uint32_t>(streams.size()));
        for (auto& s : streams)
            if (int rc = muxer.AddStream(&s); rc < 0)
                return rc;
        size_t longest = 0;
        for (const auto& f : frames)
            longest = std::max(longest, f.size());
        for (size_t i = 0; i < longest; ++i) {
            for (size_t k = 0; k < streams.size(); ++k) {
                if (i >= frames[k].size())
                    continue;
                au_struct au = Unit(static_cast<int64_t>(frames[k][i].size()), static_cast<int64_t>(i),
                                    streams[k].kind == MUX_KIND_VIDEO ? 1 : 4);
                mux_data_block block = Block(frames[k][i]);
                const int rc = muxer.PutAccessUnit(&au, &streams[k], &block);
                if (block.data)
                    std::free(block.data);
                if (rc < 0)
                    return rc;
                Drain();
            }
        }
        for (auto& s : streams)
            if (int rc = muxer.EndOfStream(s.id); rc < 0)
                return rc;
        const int rc = muxer.Finish();
        Drain();
        return rc;
    }
    CMuxer muxer;
    mxfread::OutputFiles out;
};

std::vector<std::string> Structure(const Bytes& bytes, mxfread::MxfFile& file)
{
    const std::string error = mxfread::Parse(bytes, file);
    if (!error.empty())
        return {error};
    return mxfread::Check(bytes, file);
}

// codec_name,codec_type,nb_read_frames per stream, as ffprobe reports them.
std::string Probe(const std::string& path)
{
    return Shell("ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,nb_read_frames "
               "-of csv=p=0 '" + path + "' 2>&1");
}

std::string MediaInfo(const std::string& path, const char* inform)
{
    return Shell(std::string("mediainfo --Inform=\"") + inform + "\" '" + path + "' 2>&1");
}

Bytes Pcm24(uint32_t samples, uint32_t channels, uint32_t seed)
{
    Bytes b(samples * channels * 3);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>((i * 7 + seed * 13) & 0xFF);
    return b;
}

// The generic profile with the identification a host would give.
mux_engine_settings Settings(uint32_t operation_pattern = 2)
{
    mux_engine_settings s = GenericSettings(operation_pattern);
    SetSettingsText(s.company_name, "qd");
    SetSettingsText(s.product_name, "qd_mux_mxf tests");
    SetSettingsText(s.product_version, "1.0");
    std::memcpy(s.engine_version, "15.4.1.23691", 12);
    return s;
}

TEST(EndToEnd, Op1aJpeg2000WithPcm)
{
    const Bytes frame = ReadTestData("j2k/j2k_2048x1080_yuv422p10.j2c");
    ASSERT_FALSE(frame.empty());
    constexpr int kFrames = 12;
    std::vector<mux_stream_info> streams = {J2kVideo(0), WaveAudio(1)};
    std::vector<std::vector<Bytes>> frames(2);
    Bytes all_audio;
    for (int i = 0; i < kFrames; ++i) {
        frames[0].push_back(frame);
        frames[1].push_back(Pcm24(1920, 2, static_cast<uint32_t>(i)));
        all_audio.insert(all_audio.end(), frames[1].back().begin(), frames[1].back().end());
    }
    mux_engine_settings settings = Settings();
    settings.partition_limit = 5;
    Run1 run(settings);
    ASSERT_EQ(run.Mux(streams, frames), 0);
    ASSERT_EQ(run.out.Outputs(), std::vector<uint32_t>{0});
    EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
    const Bytes& bytes = run.out.Bytes(0);
    mxfread::MxfFile file;
    EXPECT_EQ(Structure(bytes, file), std::vector<std::string>{});
    ASSERT_GE(file.partitions.size(), 4u);  // header, body partitions, footer
    uint64_t indexed = 0;
    for (const auto& s : file.segments)
        indexed += s.entries.size();
    EXPECT_EQ(indexed, static_cast<uint64_t>(kFrames));

    if (!HaveTool("ffprobe") || !HaveTool("mediainfo"))
        GTEST_SKIP() << "ffprobe or mediainfo missing";
    const std::string path = TempPath("op1a_j2k.mxf");
    WriteFile(path, bytes);
    EXPECT_EQ(Probe(path), "jpeg2000,video," + std::to_string(kFrames) + "\npcm_s24le,audio," +
                               std::to_string(kFrames) + "\n");
    EXPECT_EQ(MediaInfo(path, "General;%Format%|%VideoCount%|%AudioCount%|%Duration%"),
              "MXF|1|1|480\n");
    // The essence ffmpeg takes out is what went in.
    const std::string j2k = TempPath("out.j2c"), pcm = TempPath("out.pcm");
    Shell("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f image2pipe '" + j2k + "' -map 0:a -c copy -f s24le '" +
        pcm + "'");
    Bytes all_video;
    for (int i = 0; i < kFrames; ++i)
        all_video.insert(all_video.end(), frame.begin(), frame.end());
    EXPECT_TRUE(ReadFile(j2k) == all_video);
    EXPECT_TRUE(ReadFile(pcm) == all_audio);
    std::remove(path.c_str());
    std::remove(j2k.c_str());
    std::remove(pcm.c_str());
}

}  // namespace
