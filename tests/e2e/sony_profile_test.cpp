// XDCAM and XAVC files through the exported functions: streams made here
// with ffmpeg (a few frames each, commands below), muxed in the profiles'
// layouts and read back by the tests' strict structural reader, ffprobe
// (streams, frame counts, essence copied out equals the input) and
// mediainfo (commercial name or profile that the layout implies). Expected
// sizes and SIDs are worked out from the profiles' layouts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../api/memory_input.h"
#include "../api/memory_output.h"
#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;
using e2e::ReadFile;
using e2e::Shell;
using e2e::WriteFile;

std::string TempDir()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp");
}

// A stream made by ffmpeg from a test source, kept for the run under a name
// holding a digest of the command.
std::string MakeStream(const std::string& name, const std::string& command)
{
    const std::string dir = TempDir() + "/qd_sony_streams_" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016zx", std::hash<std::string>{}(command));
    const std::string path = dir + "/" + name + "_" + digest + ".es";
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || st.st_size == 0) {
        const std::string tmp = path + "." + std::to_string(getpid());
        Shell("ffmpeg -v error -y " + command + " '" + tmp + "' 2>&1");
        std::rename(tmp.c_str(), path.c_str());
    }
    return path;
}

// MPEG-2 4:2:2 1080i at 50 Mbit/s, long GOP (XDCAM HD422).
std::string Hd422(const char* rate, uint32_t frames)
{
    return MakeStream(std::string("hd422_") + (rate[2] == '0' ? "2997" : "25"),
                      std::string("-f lavfi -i testsrc2=size=1920x1080:rate=") + rate + " -frames:v " +
                          std::to_string(frames) +
                          " -pix_fmt yuv422p -c:v mpeg2video -profile:v 0 -level:v 2 -g 12 -bf 2 -b:v 50M"
                          " -minrate 50M -maxrate 50M -bufsize 17825792 -flags +ildct+ilme -top 1 -f mpeg2video");
}

// D-10 50 Mbit/s 720x608 at 25: intra 4:2:2P@ML, 10-bit DC, non-linear
// quantiser, intra VLC, interlaced, top field first.
std::string D10()
{
    return MakeStream("d10", "-f lavfi -i testsrc2=size=720x608:rate=25 -frames:v 6 -pix_fmt yuv422p -c:v mpeg2video"
                             " -profile:v 0 -level:v 5 -g 1 -bf 0 -b:v 50M -minrate 50M -maxrate 50M"
                             " -bufsize 2000000 -rc_init_occupancy 2000000 -qmax 28 -dc 10 -intra_vlc 1"
                             " -non_linear_quant 1 -flags +ildct+ilme -top 1 -f mpeg2video");
}

std::string Dv25()
{
    return MakeStream("dv25", "-f lavfi -i testsrc2=size=720x576:rate=25 -frames:v 6 -pix_fmt yuv420p -c:v dvvideo -f dv");
}

// 24-bit PCM that changes every byte.
Bytes Pcm(uint32_t channels, uint32_t samples, uint32_t bytes)
{
    Bytes b(static_cast<size_t>(samples) * channels * bytes);
    uint32_t x = 0x9E3779B9u + channels;
    for (auto& byte : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<uint8_t>(x >> 24);
    }
    return b;
}

struct Job {
    uint32_t mplex_type;
    uint32_t framerate;  // mxf_frame_rate
    uint32_t flags = 0;
    uint32_t user_duration = 0;
    uint8_t disable_update_partitions = 0;
    uint32_t channels = 0;
    uint32_t samples_per_frame = 1920;
    uint32_t partition_limit = 0;
    uint16_t bits = 24;
};

struct Result {
    int rc = -1;
    Bytes bytes;
    int rewrites = 0;
    std::vector<std::string> errors;
};

std::vector<std::string>* g_errors = nullptr;
void OnError(void*, const char* format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (g_errors)
        g_errors->emplace_back(text);
}

Result Mux(const Job& job, const Bytes& video, uint32_t frames)
{
    Result r;
    g_errors = &r.errors;
    qd_callbacks_t cb{};
    cb.error_hook = OnError;
    mxf_m_settings s;
    mxfMuxDefaults(&s, 0);
    s.profile = MXF_PROF_SONY_XDCAM;
    s.mplex_type = job.mplex_type;
    s.framerate = job.framerate;
    s.operation_pattern = OPERATIONAL_PATTERN_OP1A;
    s.flags = job.flags;
    s.user_duration = job.user_duration;
    s.disable_update_partitions = job.disable_update_partitions;
    s.partition_limit = job.partition_limit;
    mux_instance* inst = mxfMuxNew(&cb, nullptr, &s);
    if (!inst)
        return r;
    const Bytes pcm = job.channels ? Pcm(job.channels, frames * job.samples_per_frame, job.bits / 8) : Bytes{};
    MemoryInput video_in(video), audio_in(pcm);
    stream_audio_format block{};
    block.channels = static_cast<uint16_t>(job.channels);
    block.bits_per_sample = job.bits;
    block.samples_per_sec = 48000;
    qd_stream_format_t format{};
    format.media_type = PCM;
    format.pbFormat = &block;
    int rc = mxfMuxAddInputFileBS(inst, nullptr, &video_in.bs);
    if (rc == 0 && job.channels) {
        rc = mxfMuxAddInputFileBS(inst, nullptr, &audio_in.bs);
        if (rc == 0)
            rc = static_cast<int>(audio_in.bs.auxinfo(&audio_in.bs, 0, AUXID_STREAM_FORMAT, &format, sizeof format));
    }
    MemoryOutput out;
    if (rc == 0)
        rc = mxfMuxAddOutputStream(inst, nullptr, &out.bs);
    if (rc == 0)
        rc = mxfMux(inst);
    const int done = mxfMuxDone(inst, rc);
    mxfMuxFree(inst);
    r.rc = rc != 0 ? rc : done;
    r.bytes = std::move(out.data);
    r.rewrites = out.rewrites;
    EXPECT_FALSE(out.bad_rewrite);
    g_errors = nullptr;
    return r;
}

std::string Mediainfo(const std::string& path, const char* field)
{
    std::string v = Shell(std::string("mediainfo --Inform='") + field + "' '" + path + "' 2>/dev/null");
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
        v.pop_back();
    return v;
}

// The file passes the structural reader; ffprobe finds the video's frames,
// and the picture elements copied out equal the input.
void CheckFile(const Result& r, const std::string& name, const std::string& input, const char* demuxer,
               uint32_t frames, bool rip, mxfread::MxfFile& file, std::string* path_out)
{
    ASSERT_FALSE(r.bytes.empty());
    ASSERT_EQ(mxfread::Parse(r.bytes, file), "");
    mxfread::CheckOptions options;
    options.expect_rip = rip;
    EXPECT_EQ(mxfread::Check(r.bytes, file, options), std::vector<std::string>{});
    const std::string path = TempDir() + "/qd_sony_" + std::to_string(getpid()) + "_" + name + ".mxf";
    WriteFile(path, r.bytes);
    *path_out = path;
    EXPECT_EQ(Shell("ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of default=nw=1:nk=1 '" +
                    path + "'"),
              std::to_string(frames) + "\n");
    const std::string copied = Shell("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f framemd5 - 2>/dev/null | grep -v '^#' | cut -d, -f5,6");
    const std::string expected = Shell(std::string("ffmpeg -v error -f ") + demuxer + " -i '" + input +
                                       "' -map 0:v -c copy -f framemd5 - 2>/dev/null | grep -v '^#' | cut -d, -f5,6");
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(copied == expected) << "the picture elements are not the input's";
}

bool HaveTools()
{
    return e2e::HaveTool("ffmpeg") && e2e::HaveTool("ffprobe") && e2e::HaveTool("mediainfo");
}

const mxfread::Key kMultipleWrapping = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x03,
                                        0x0D, 0x01, 0x03, 0x01, 0x02, 0x7F, 0x01, 0x00};

bool HasLabel(const mxfread::PartitionPack& p, const mxfread::Key& label)
{
    for (const auto& k : p.essence_containers)
        if (k == label)
            return true;
    return false;
}

// Layout flags 0x1 and 0x10 (settings flags EU_SIZE_1 and EU_SIZE_5): the
// IMX 50 edit unit of 312,832 bytes, in a header of version 1.2 with BodySID
// 2, one essence container label and no random index pack.
TEST(SonyProfiles, ImxHeaderCarriesTheConstantSizeIndexOfBodySid2)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    const std::string input = D10();
    const Result r = Mux({MXF_MUX_TYPE_XDCAM_IMX, FRAMERATE25, MXF_MUX_FLAG_EU_SIZE_1 | MXF_MUX_FLAG_EU_SIZE_5, 0, 0, 4},
                         ReadFile(input), 6);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "imx", input, "mpegvideo", 6, false, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(file.has_rip);
    ASSERT_GE(file.partitions.size(), 2u);
    for (const auto& p : file.partitions) {
        EXPECT_EQ(p.major, 1);
        EXPECT_EQ(p.minor, 2);
        EXPECT_FALSE(HasLabel(p, kMultipleWrapping));
    }
    const auto& header = file.partitions.front();
    EXPECT_EQ(header.body_sid, 2u);
    EXPECT_EQ(header.index_sid, 1u);
    EXPECT_EQ(header.essence_containers.size(), 1u);
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_EQ(file.segments[0].partition, 0u);
    EXPECT_EQ(file.segments[0].body_sid, 2u);
    EXPECT_EQ(file.segments[0].index_sid, 1u);
    EXPECT_EQ(file.segments[0].edit_unit_byte_count, 312832u);
    EXPECT_EQ(file.segments[0].duration, 6);
    EXPECT_EQ(Mediainfo(path, "General;%Format_Commercial_IfAny%"), "IMX 50");
    EXPECT_EQ(Mediainfo(path, "General;%Format_Profile%"), "OP-1a");
    EXPECT_EQ(Mediainfo(path, "General;%Format_Settings%"), "Closed / Complete");
    std::remove(path.c_str());
}

// Layout flag 0x1: the DV25 edit unit of 161,280 bytes.
TEST(SonyProfiles, DvHeaderCarriesTheConstantSizeIndexOfBodySid2)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    const std::string input = Dv25();
    const Result r = Mux({MXF_MUX_TYPE_XDCAM_DV, FRAMERATE25, MXF_MUX_FLAG_EU_SIZE_1, 0, 0, 4, 1920, 0, 16}, ReadFile(input), 6);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "dv", input, "dv", 6, false, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(file.has_rip);
    EXPECT_EQ(file.partitions.front().body_sid, 2u);
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_EQ(file.segments[0].body_sid, 2u);
    EXPECT_EQ(file.segments[0].edit_unit_byte_count, 161280u);
    EXPECT_EQ(Mediainfo(path, "General;%Format_Profile%"), "OP-1a");
    std::remove(path.c_str());
}

// XDCAM HD422 at 29.97: header, an empty body partition of BodySID 2, body
// partitions cut at I pictures that carry the index of the essence before
// them (a partition limit of 12 cuts at every I picture), and a footer repeating every index segment in order behind its pack.
TEST(SonyProfiles, XdcamHdFooterRepeatsTheIndexOfTheBodyPartitions)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    constexpr uint32_t kFrames = 40;
    const std::string input = Hd422("30000/1001", kFrames);
    const Result r = Mux({MXF_MUX_TYPE_XDCAM_HD, FRAMERATE29, 0, 0, 0, 2, 1602, 12}, ReadFile(input), kFrames);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "hd422", input, "mpegvideo", kFrames, true, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    const auto& parts = file.partitions;
    ASSERT_GE(parts.size(), 4u);
    EXPECT_EQ(parts[0].kind, 2);
    EXPECT_EQ(parts[0].body_sid, 0u);
    EXPECT_EQ(parts[1].kind, 3);
    EXPECT_EQ(parts[1].body_sid, 2u);
    EXPECT_EQ(parts[1].index_sid, 0u);
    EXPECT_TRUE(HasLabel(parts[0], kMultipleWrapping));
    const size_t footer = parts.size() - 1;
    EXPECT_EQ(parts[footer].kind, 4);
    EXPECT_EQ(parts[footer].body_sid, 0u);
    EXPECT_EQ(parts[footer].index_sid, 1u);
    // The segments outside the footer, in file order, and the footer's.
    std::vector<const mxfread::IndexSegment*> body, repeated;
    for (const auto& s : file.segments) {
        EXPECT_EQ(s.body_sid, 2u);
        EXPECT_EQ(s.index_sid, 1u);
        (s.partition == footer ? repeated : body).push_back(&s);
    }
    ASSERT_FALSE(body.empty());
    ASSERT_EQ(repeated.size(), body.size() + 1);
    int64_t next = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        // Each body partition from the third on holds the index of the
        // essence behind the partition before it.
        EXPECT_EQ(body[i]->partition, i + 2);
        EXPECT_EQ(body[i]->start, next);
        EXPECT_EQ(static_cast<size_t>(body[i]->duration), body[i]->entries.size());
        EXPECT_EQ(repeated[i]->start, body[i]->start);
        EXPECT_EQ(repeated[i]->entries.size(), body[i]->entries.size());
        next += body[i]->duration;
    }
    EXPECT_EQ(repeated.back()->start, next);
    EXPECT_EQ(next + repeated.back()->duration, kFrames);
    EXPECT_EQ(Mediainfo(path, "Video;%Format_Profile%"), "4:2:2@High");
    EXPECT_EQ(Mediainfo(path, "General;%Format_Profile%"), "OP-1a");
    EXPECT_EQ(Mediainfo(path, "General;%Format_Settings%"), "Closed / Complete");
    std::remove(path.c_str());
}

}  // namespace
