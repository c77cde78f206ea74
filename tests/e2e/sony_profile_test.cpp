// XDCAM and XAVC files through the exported functions: streams made here
// with ffmpeg (a few frames each, commands below), muxed in the profiles'
// layouts and read back by the tests' strict structural reader, ffprobe
// (streams, frame counts, essence copied out equals the input) and
// mediainfo (commercial name or profile that the layout implies). Expected
// sizes and SIDs are worked out from the profiles' layouts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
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

// A stream made by ffmpeg from a test source, kept for the run.
std::string MakeStream(const std::string& name, const std::string& arguments)
{
    return e2e::CachedStream("qd_sony_streams", name, arguments);
}

// MPEG-2 4:2:2 1080i at 50 Mbit/s, long GOP of 12 pictures (XDCAM HD422);
// no scene-cut GOPs, so that readers see the regular GOP structure.
std::string Hd422(const char* rate, uint32_t frames)
{
    return MakeStream(std::string("hd422_") + (rate[2] == '0' ? "2997" : "25"),
                      std::string("-f lavfi -i testsrc2=size=1920x1080:rate=") + rate + " -frames:v " +
                          std::to_string(frames) +
                          " -pix_fmt yuv422p -c:v mpeg2video -profile:v 0 -level:v 2 -g 12 -bf 2"
                          " -sc_threshold 1000000000 -b:v 50M"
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

// 10-bit 4:2:2 H.264 1080, long GOP.
std::string XavcLongGop(uint32_t frames)
{
    return MakeStream("xavc_long_gop", "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v " + std::to_string(frames) +
                                           " -pix_fmt yuv422p10le -c:v libx264 -preset ultrafast -g 12 -crf 40 -f h264");
}

// AVC-Intra class 100, 1080 at 25.
std::string AvcIntra100()
{
    return MakeStream("avci100", "-f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 3 -pix_fmt yuv422p10le"
                                 " -c:v libx264 -x264-params avcintra-class=100 -f h264");
}

// 10-bit 4:2:2 H.264 2160p, every picture an IDR picture.
std::string UhdIntra()
{
    return MakeStream("uhd_intra", "-f lavfi -i testsrc=size=3840x2160:rate=25 -frames:v 3 -pix_fmt yuv422p10le"
                                   " -c:v libx264 -preset ultrafast -x264-params keyint=1 -crf 30 -f h264");
}

std::string Dv25()
{
    return MakeStream("dv25", "-f lavfi -i testsrc2=size=720x576:rate=25 -frames:v 6 -pix_fmt yuv420p -c:v dvvideo -f dv");
}

// PCM that changes every byte.
Bytes Pcm(uint32_t channels, uint32_t samples, uint32_t bytes)
{
    return e2e::ChangingBytes(static_cast<size_t>(samples) * channels * bytes, 0x9E3779B9u + channels);
}

struct Job {
    uint32_t mplex_type;
    uint32_t framerate;  // mxf_frame_rate
    uint32_t flags = 0;
    uint32_t user_duration = 0;
    uint8_t disable_update_partitions = 0;
    uint32_t channels = 0;
    uint32_t samples_per_frame = 1920;  // at 30000/1001 the five-frame sequence of 8,008
    uint32_t partition_limit = 0;
    uint16_t bits = 24;
    uint32_t family = MXF_PROF_SONY_XDCAM;
    bool video = true;
    // Called after the instance is made, and after the run before it ends.
    std::function<void(mux_instance*)> at_start{}, before_done{};
};

struct Result {
    int rc = -1;
    Bytes bytes;
    Bytes pcm;  // the sound fed, interleaved
    uint32_t channels = 0, bits = 0;
    int rewrites = 0;
    std::vector<std::string> errors;
};

Result Mux(const Job& job, const Bytes& video, uint32_t frames)
{
    MemoryMuxJob m;
    mxfMuxDefaults(&m.settings, 0);
    m.settings.profile = job.family;
    m.settings.mplex_type = job.mplex_type;
    m.settings.framerate = job.framerate;
    m.settings.operation_pattern = OPERATIONAL_PATTERN_OP1A;
    m.settings.flags = job.flags;
    m.settings.user_duration = job.user_duration;
    m.settings.disable_update_partitions = job.disable_update_partitions;
    m.settings.partition_limit = job.partition_limit;
    Result r;
    // At 29.97 frames per second the edit units carry 1602 or 1601 samples,
    // 8,008 in five.
    const uint32_t samples = job.framerate == FRAMERATE29 ? frames * 8008 / 5 : frames * job.samples_per_frame;
    r.pcm = job.channels ? Pcm(job.channels, samples, job.bits / 8) : Bytes{};
    r.channels = job.channels;
    r.bits = job.bits;
    m.video = job.video ? &video : nullptr;
    m.pcm = job.channels ? &r.pcm : nullptr;
    m.channels = static_cast<uint16_t>(job.channels);
    m.bits = job.bits;
    m.at_start = job.at_start;
    m.after_mux = [&](mux_instance* inst, int rc) {
        if (rc == 0 && job.before_done)
            job.before_done(inst);
    };
    MemoryMuxRun run = MuxInMemory(m);
    r.errors = std::move(run.messages.errors);
    if (!run.instance)
        return r;
    r.rc = run.Result();
    if (!run.outputs.empty()) {
        r.bytes = std::move(run.outputs[0]->data);
        r.rewrites = run.outputs[0]->rewrites;
        EXPECT_FALSE(run.outputs[0]->bad_rewrite);
    }
    return r;
}

std::string Mediainfo(const std::string& path, const char* field)
{
    std::string v = Shell(std::string("mediainfo --Inform='") + field + "' '" + path + "' 2>/dev/null");
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
        v.pop_back();
    return v;
}

// The video's frame rate that ffprobe reads from the file.
double ffprobe_rate(const std::string& path)
{
    const std::string r = Shell("ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of default=nw=1:nk=1 '" + path + "'");
    unsigned num = 0, den = 0;
    if (std::sscanf(r.c_str(), "%u/%u", &num, &den) != 2 || den == 0)
        return 0.0;
    return static_cast<double>(num) / den;
}

// The channel count of each sound track that ffprobe finds.
std::vector<uint32_t> SoundTrackChannels(const std::string& path)
{
    std::vector<uint32_t> channels;
    const std::string out =
        Shell("ffprobe -v error -select_streams a -show_entries stream=channels -of csv=p=0 '" + path + "'");
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        if (!line.empty())
            channels.push_back(static_cast<uint32_t>(std::atoi(line.c_str())));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return channels;
}

// Channels [first, first + count) of interleaved PCM.
Bytes Channels(const Bytes& pcm, uint32_t channels, uint32_t first, uint32_t count, uint32_t bytes)
{
    Bytes out;
    const size_t frame = static_cast<size_t>(channels) * bytes;
    for (size_t at = 0; at + frame <= pcm.size(); at += frame)
        out.insert(out.end(), pcm.begin() + static_cast<long>(at + first * bytes),
                   pcm.begin() + static_cast<long>(at + (first + count) * bytes));
    return out;
}

// The sound tracks, copied out by ffmpeg in track order, hold the input's
// channels in order, every sample of them.
void CheckSound(const Result& r, const std::string& path, const std::vector<uint32_t>& tracks)
{
    uint32_t first = 0;
    for (size_t n = 0; n < tracks.size(); ++n) {
        SCOPED_TRACE("sound track " + std::to_string(n));
        const std::string raw = path + ".pcm";
        Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a:" + std::to_string(n) + " -c copy -f " +
              (r.bits == 16 ? "s16le" : "s24le") + " '" + raw + "' 2>/dev/null");
        const Bytes back = ReadFile(raw);
        std::remove(raw.c_str());
        const Bytes expected = Channels(r.pcm, r.channels, first, tracks[n], r.bits / 8);
        EXPECT_EQ(back.size(), expected.size());
        EXPECT_TRUE(back == expected) << "the sound differs from the input's PCM";
        first += tracks[n];
    }
    EXPECT_EQ(first, r.channels);
}

// The file passes the structural reader; ffprobe finds the video's frames
// and the sound tracks, the picture and sound elements copied out equal the
// input, GStreamer's demuxer reads every track to the end, and mediainfo
// finds an OP1a file closed and complete.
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
    // The container's duration is that of the frames.
    const std::string duration = Shell("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "'");
    const double rate = ffprobe_rate(path);
    EXPECT_GT(rate, 0.0);
    if (rate > 0.0) {
        EXPECT_NEAR(std::atof(duration.c_str()), frames / rate, 0.5 / rate) << duration;
    }
    const std::string copied = Shell("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f framemd5 - 2>/dev/null | grep -v '^#' | cut -d, -f5,6");
    const std::string expected = Shell(std::string("ffmpeg -v error -f ") + demuxer + " -i '" + input +
                                       "' -map 0:v -c copy -f framemd5 - 2>/dev/null | grep -v '^#' | cut -d, -f5,6");
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(copied == expected) << "the picture elements are not the input's";
    const std::vector<uint32_t> sound = SoundTrackChannels(path);
    CheckSound(r, path, sound);
    EXPECT_TRUE(e2e::GstReachedEos(e2e::GstDemux(path, 1 + sound.size())));
    // Every one of these files is OP1a, finished with its partitions closed.
    EXPECT_EQ(Mediainfo(path, "General;%Format_Profile%"), "OP-1a");
    EXPECT_EQ(Mediainfo(path, "General;%Format_Settings%"), "Closed / Complete");
}

// The Duration properties (local tag 02.02, 8 bytes) that hold the value.
size_t CountDurations(const Bytes& bytes, uint64_t duration)
{
    uint8_t item[12] = {0x02, 0x02, 0x00, 0x08};
    for (int i = 0; i < 8; ++i)
        item[4 + i] = static_cast<uint8_t>(duration >> (56 - 8 * i));
    size_t n = 0;
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), item, item + 12)) != bytes.end(); ++it)
        ++n;
    return n;
}

// The first CDCI picture descriptor's ContainerDuration (tag 3002), -1
// without one.
int64_t CdciContainerDuration(const Bytes& bytes, const mxfread::MxfFile& file)
{
    const mxfread::Key cdci = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                               0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x28, 0x00};
    for (const auto& set : mxfread::HeaderSets(bytes, file))
        if (set.key == cdci)
            return set.Number(0x3002);
    return -1;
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
    EXPECT_FALSE(file.segments[0].deltas.empty());
    EXPECT_EQ(Mediainfo(path, "General;%Format_Commercial_IfAny%"), "IMX 50");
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
    std::remove(path.c_str());
}

// XDCAM HD422 at 29.97: header, an empty body partition of BodySID 2, body
// partitions cut at I pictures that carry the index of the essence before
// them (a partition limit of 12 cuts at every I picture), and a footer repeating every index segment in order behind its pack.
TEST(SonyProfiles, XdcamHdFooterRepeatsTheIndexOfTheBodyPartitions)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    // Ten sequences of five sound edit units; mediainfo needs four GOPs to
    // name the format.
    constexpr uint32_t kFrames = 50;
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
        // System item, picture in a slice of its own, then the sound.
        EXPECT_EQ(s.deltas.size(), 4u);
        EXPECT_EQ(s.slice_count, 1u);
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
    EXPECT_EQ(Mediainfo(path, "General;%Format_Commercial_IfAny%"), "XDCAM HD422");
    EXPECT_EQ(Mediainfo(path, "Video;%Format_Profile%"), "4:2:2@High");
    std::remove(path.c_str());
}

// The MPEG video descriptor's GOP values at the end of the file, from the
// stream's pictures (display order I B B P I P closed, I B B P B I open,
// runs of two B pictures): ClosedGOP follows whether every GOP was closed.
TEST(SonyProfiles, XdcamHdDescriptorTakesTheGopStatisticsOfTheStream)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    // ULs of the MPEG video descriptor's items ClosedGOP and BPictureCount.
    auto item = [](uint8_t last) {
        return mxfread::Key{0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05,
                            0x04, 0x01, 0x06, 0x02, 0x01, last, 0x00, 0x00};
    };
    const mxfread::Key mpeg = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01,
                               0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x51, 0x00};
    struct Row {
        const char* file;
        int64_t closed;
    };
    for (const Row& row : {Row{"m2v_1080i2997_422_closed.m2v", 1}, Row{"m2v_1080i2997_422_open.m2v", 0}}) {
        SCOPED_TRACE(row.file);
        const std::string input = std::string(QD_TEST_DATA_DIR) + "/mpeg2/" + row.file;
        const Result r = Mux({MXF_MUX_TYPE_XDCAM_HD, FRAMERATE29}, ReadFile(input), 6);
        ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
        mxfread::MxfFile file;
        std::string path;
        CheckFile(r, "hd422_gop", input, "mpegvideo", 6, true, file, &path);
        ASSERT_FALSE(HasFatalFailure());
        std::remove(path.c_str());
        const uint16_t closed = mxfread::PrimerTag(file, item(0x06)), b_count = mxfread::PrimerTag(file, item(0x09));
        ASSERT_NE(closed, 0);
        size_t descriptors = 0;
        for (const auto& set : mxfread::HeaderSets(r.bytes, file)) {
            if (set.key != mpeg)
                continue;
            ++descriptors;
            EXPECT_EQ(set.Number(closed), row.closed);
            EXPECT_EQ(set.Number(b_count), 2);
        }
        EXPECT_EQ(descriptors, 1u);
    }
}

}  // namespace

namespace {

// XDCAM HD SxS with a user duration: the index of the announced 300 edit
// units (segments of 240 and 60 at 25 frames per second) is written ahead
// in the first body partition; a stream of 40 frames ends with one segment
// of 40 entries in a partition of its first-written length.
TEST(SonyProfiles, PreAllocatedBodyPartitionKeepsItsLengthForAShortStream)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    constexpr uint32_t kFrames = 40;
    const std::string input = Hd422("25", kFrames);
    Job job{MXF_MUX_TYPE_XDCAM_SXS_HD, FRAMERATE25, 0, 300, 0, 2, 1920};
    job.bits = 16;
    const Result r = Mux(job, ReadFile(input), kFrames);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "sxs_hd", input, "mpegvideo", kFrames, true, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(file.partitions.size(), 3u);
    const auto& body = file.partitions[1];
    EXPECT_EQ(body.body_sid, 2u);
    EXPECT_EQ(body.index_sid, 1u);
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_EQ(file.segments[0].partition, 1u);
    EXPECT_EQ(file.segments[0].start, 0);
    EXPECT_EQ(file.segments[0].duration, kFrames);
    EXPECT_FALSE(file.segments[0].deltas.empty());
    std::remove(path.c_str());
}

// More edit units than announced: the entries that do not fit the index
// written ahead are left out, the file is finished, and the finish fails.
TEST(SonyProfiles, PreAllocatedIndexTooSmallForTheStreamIsReported)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    constexpr uint32_t kFrames = 40;
    const std::string input = Hd422("25", kFrames);
    Job job{MXF_MUX_TYPE_XDCAM_SXS_HD, FRAMERATE25, 0, 10, 0, 2, 1920};
    job.bits = 16;
    const Result r = Mux(job, ReadFile(input), kFrames);
    EXPECT_NE(r.rc, 0);
    mxfread::MxfFile file;
    ASSERT_EQ(mxfread::Parse(r.bytes, file), "");
    ASSERT_FALSE(file.partitions.empty());
    EXPECT_EQ(file.partitions.back().kind, 4);
    EXPECT_EQ(file.partitions.front().status, 4);
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_LT(file.segments[0].duration, kFrames);
    EXPECT_GE(file.segments[0].duration, 10);
}

}  // namespace

namespace {

// XAVC on SxS with a long-GOP stream becomes the XAVC long-GOP profile: with
// a user duration of 1,000 at 25 frames per second its header carries the
// index written ahead (segments of 240, 240, 240, 240 and 40 entries, padded
// to a multiple of 524,288 bytes); after 500 edit units the 4th and 5th are
// dropped, the 3rd holds 20, and the header keeps its length.
TEST(SonyProfiles, XavcLongGopHeaderIndexWrittenAheadForTheUserDuration)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    constexpr uint32_t kFrames = 500;
    const std::string input = XavcLongGop(kFrames);
    const Result r = Mux({MXF_MUX_TYPE_XAVC_SXS, FRAMERATE25, 0, 1000, 0, 8}, ReadFile(input), kFrames);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "xavc_long_gop", input, "h264", kFrames, true, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    const auto& header = file.partitions.front();
    EXPECT_EQ(header.body_sid, 2u);
    EXPECT_EQ(header.index_sid, 1u);
    EXPECT_EQ(header.index_byte_count % 524288, 0u);
    EXPECT_NE(header.index_byte_count, 0u);
    std::vector<int64_t> starts, durations;
    for (const auto& s : file.segments) {
        EXPECT_EQ(s.partition, 0u);
        EXPECT_EQ(s.body_sid, 2u);
        starts.push_back(s.start);
        durations.push_back(s.duration);
    }
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 240, 480}));
    EXPECT_EQ(durations, (std::vector<int64_t>{240, 240, 20}));
    // At the end the descriptor and the tracks last the 500 edit units.
    EXPECT_EQ(CdciContainerDuration(r.bytes, file), 500);
    EXPECT_EQ(CountDurations(r.bytes, 1000), 0u);
    EXPECT_NE(CountDurations(r.bytes, 500), 0u);
    EXPECT_EQ(Mediainfo(path, "Video;%Format_Profile%").rfind("High 4:2:2", 0), 0u);
    std::remove(path.c_str());

    // Not rewritten, the header keeps its first write: the index written
    // ahead for all 1,000 edit units, in a header of the same length.
    Job first_write{MXF_MUX_TYPE_XAVC_SXS, FRAMERATE25, 0, 1000, 1, 8};
    const Result w = Mux(first_write, ReadFile(input), kFrames);
    ASSERT_EQ(w.rc, 0) << (w.errors.empty() ? "" : w.errors[0]);
    mxfread::MxfFile ahead;
    ASSERT_EQ(mxfread::Parse(w.bytes, ahead), "");
    ASSERT_FALSE(ahead.partitions.empty());
    EXPECT_EQ(ahead.partitions[0].header_byte_count, header.header_byte_count);
    EXPECT_EQ(ahead.partitions[0].index_byte_count, header.index_byte_count);
    std::vector<int64_t> ahead_starts, ahead_durations;
    std::vector<size_t> ahead_entries;
    for (const auto& s : ahead.segments) {
        if (s.partition != 0)
            continue;
        ahead_starts.push_back(s.start);
        ahead_durations.push_back(s.duration);
        ahead_entries.push_back(s.entries.size());
    }
    EXPECT_EQ(ahead_starts, (std::vector<int64_t>{0, 240, 480, 720, 960}));
    EXPECT_EQ(ahead_durations, (std::vector<int64_t>{240, 240, 240, 240, 40}));
    EXPECT_EQ(ahead_entries, (std::vector<size_t>{240, 240, 240, 240, 40}));
}

// XAVC on SxS with AVC-Intra up to 1920 wide becomes XAVC HD intra, whose
// header carries a constant-size index of BodySID 2.
TEST(SonyProfiles, XavcIntraHdHeaderCarriesTheConstantSizeIndex)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    const std::string input = AvcIntra100();
    const Result r = Mux({MXF_MUX_TYPE_XAVC_SXS, FRAMERATE25, 0, 0, 0, 2}, ReadFile(input), 3);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "avci100", input, "h264", 3, true, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(file.partitions.front().body_sid, 2u);
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_EQ(file.segments[0].body_sid, 2u);
    EXPECT_NE(file.segments[0].edit_unit_byte_count, 0u);
    EXPECT_EQ(Mediainfo(path, "Video;%Format_Profile%").rfind("High 4:2:2 Intra", 0), 0u);
    std::remove(path.c_str());
}

// XAVC on SxS with intra pictures wider than 1920 and a user duration of
// 300 at 25 frames per second: the header carries the index written ahead
// (segments of 240 and 60 blank entries of 15 bytes, padded to a multiple
// of 524,288 bytes of index); after 3 edit units one segment of 3 entries
// is left, the header keeps its length, and the descriptor and tracks last
// the 3 edit units rather than the 300 announced.
TEST(SonyProfiles, Xavc4kIntraHeaderIndexWrittenAheadForTheUserDuration)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    const std::string input = UhdIntra();
    const Result r = Mux({MXF_MUX_TYPE_XAVC_SXS, FRAMERATE25, 0, 300, 0, 2}, ReadFile(input), 3);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "xavc_4k_duration", input, "h264", 3, true, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    // The header carries index and essence; the footer follows.
    ASSERT_EQ(file.partitions.size(), 2u);
    const auto& header = file.partitions.front();
    EXPECT_EQ(header.body_sid, 2u);
    EXPECT_EQ(header.index_sid, 1u);
    EXPECT_NE(header.index_byte_count, 0u);
    EXPECT_EQ(header.index_byte_count % 524288, 0u);
    EXPECT_NE(header.essence_bytes, 0u);
    ASSERT_EQ(file.segments.size(), 1u);
    const mxfread::IndexSegment& s = file.segments[0];
    EXPECT_EQ(s.partition, 0u);
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.duration, 3);
    EXPECT_EQ(s.entries.size(), 3u);
    EXPECT_EQ(s.slice_count, 1u);
    // System item, the picture behind its KAG of 512, then in a slice of
    // their own two sound elements of 1,920 x 3 bytes, 6,144 on the grid.
    ASSERT_EQ(s.deltas.size(), 4u);
    const uint32_t slices[] = {0, 0, 1, 1}, deltas[] = {0, 512, 0, 6144};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.deltas[i].slice, slices[i]) << i;
        EXPECT_EQ(s.deltas[i].element_delta, deltas[i]) << i;
    }
    EXPECT_EQ(CdciContainerDuration(r.bytes, file), 3);
    EXPECT_EQ(CountDurations(r.bytes, 300), 0u);
    EXPECT_EQ(Mediainfo(path, "Video;%Width%"), "3840");
    EXPECT_EQ(Mediainfo(path, "Video;%Format_Profile%").rfind("High 4:2:2 Intra", 0), 0u);
    std::remove(path.c_str());
}

// The same pictures with multiple essence location: a constant-size index
// of BodySID 2 in the header, whose EditUnitByteCount is the size of every
// content package behind it.
TEST(SonyProfiles, Xavc4kMultiEssenceHeaderCarriesTheConstantSizeIndex)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    const std::string input = UhdIntra();
    const Result r =
        Mux({MXF_MUX_TYPE_XAVC_SXS, FRAMERATE25, MXF_MUX_FLAG_XAVC_MULTI_ESSENCE, 0, 0, 2}, ReadFile(input), 3);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "xavc_4k_multi", input, "h264", 3, true, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(file.partitions.size(), 2u);
    const auto& header = file.partitions.front();
    EXPECT_EQ(header.body_sid, 2u);
    EXPECT_EQ(header.index_sid, 1u);
    ASSERT_EQ(file.segments.size(), 1u);
    const mxfread::IndexSegment& s = file.segments[0];
    EXPECT_EQ(s.partition, 0u);
    EXPECT_EQ(s.body_sid, 2u);
    EXPECT_EQ(s.duration, 3);
    EXPECT_TRUE(s.entries.empty());
    EXPECT_NE(s.edit_unit_byte_count, 0u);
    EXPECT_EQ(s.edit_unit_byte_count * 3ull, header.essence_bytes);
    EXPECT_EQ(CdciContainerDuration(r.bytes, file), 3);
    EXPECT_EQ(Mediainfo(path, "Video;%Format_Profile%").rfind("High 4:2:2 Intra", 0), 0u);
    std::remove(path.c_str());
}

// XAVC on SxS without video stays at its entry profile, which no writer
// takes: the mux fails.
TEST(SonyProfiles, XavcSxsWithoutVideoIsRefused)
{
    Job job{MXF_MUX_TYPE_XAVC_SXS, FRAMERATE25, 0, 0, 0, 2};
    job.video = false;
    const Result r = Mux(job, {}, 5);
    EXPECT_NE(r.rc, 0);
    EXPECT_FALSE(r.errors.empty());
}

}  // namespace

namespace {

const uint8_t kDarkKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                              0x0F, 0x7E, 0x51, 0x44, 0x4D, 0x58, 0x01, 0x01};

// Whether the bytes hold the key followed by a BER length and the value.
bool HoldsDarkPacket(const Bytes& bytes, const Bytes& value)
{
    for (size_t at = 0; at + 16 + 4 + value.size() <= bytes.size(); ++at)
        if (std::equal(kDarkKey, kDarkKey + 16, bytes.begin() + static_cast<long>(at))) {
            const size_t v = at + 16 + 4;
            if (std::equal(value.begin(), value.end(), bytes.begin() + static_cast<long>(v)))
                return true;
        }
    return false;
}

// A dark KLV packet reserved before the run and updated after it reaches the
// rewritten header in place; with disable_update_partitions the output gets
// no positioned write, and the packet keeps its first content.
TEST(SonyProfiles, DarkMetadataUpdateReachesTheRewrittenHeader)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    const std::string input = Dv25();
    const Bytes first(24, 0x41), second(24, 0x42);
    std::vector<uint64_t> header_lengths, file_sizes;
    for (uint8_t disable : {0, 1}) {
        SCOPED_TRACE(disable ? "updates disabled" : "updates enabled");
        Job job{MXF_MUX_TYPE_XDCAM_DV, FRAMERATE25, MXF_MUX_FLAG_EU_SIZE_1, 0, disable, 4, 1920, 0, 16};
        job.at_start = [&](mux_instance* inst) {
            mxf_reserve_meta_info info{};
            info.type = MXF_META_DARK_KLV;
            info.klv_key = kDarkKey;
            info.size = static_cast<uint32_t>(first.size());
            info.data = const_cast<uint8_t*>(first.data());
            EXPECT_EQ(mxfMuxReserveMetadata(inst, &info), 0);
        };
        job.before_done = [&](mux_instance* inst) {
            mxf_meta_bytes bytes{second.data(), static_cast<uint32_t>(second.size())};
            mxf_update_meta_info info{};
            info.data = &bytes;
            info.size = sizeof bytes;
            EXPECT_EQ(mxfMuxUpdateMetadata(inst, &info), 0);
        };
        const Result r = Mux(job, ReadFile(input), 6);
        ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
        mxfread::MxfFile file;
        ASSERT_EQ(mxfread::Parse(r.bytes, file), "");
        mxfread::CheckOptions options;
        options.expect_rip = false;
        options.expect_final_rewrite = !disable;
        const std::vector<std::string> problems = mxfread::Check(r.bytes, file, options);
        // Not rewritten, the header's constant-size index keeps the open
        // duration of its first write: the reader finds more essence than it
        // describes, and nothing else.
        EXPECT_EQ(problems.size(), disable ? 1u : 0u);
        if (disable && !problems.empty()) {
            EXPECT_NE(problems[0].find("for the constant edit-unit size"), std::string::npos) << problems[0];
        }
        if (disable) {
            EXPECT_EQ(r.rewrites, 0);
            EXPECT_TRUE(HoldsDarkPacket(r.bytes, first));
        } else {
            EXPECT_GT(r.rewrites, 0);
            EXPECT_TRUE(HoldsDarkPacket(r.bytes, second));
            EXPECT_FALSE(HoldsDarkPacket(r.bytes, first));
            const std::string path = TempDir() + "/qd_sony_" + std::to_string(getpid()) + "_dark.mxf";
            WriteFile(path, r.bytes);
            EXPECT_TRUE(e2e::GstReachedEos(e2e::GstDemux(path, 5)));
            std::remove(path.c_str());
        }
        // The header rewritten with the update has the length of its first
        // write, which the file not rewritten keeps.
        ASSERT_FALSE(file.partitions.empty());
        header_lengths.push_back(file.partitions[0].header_byte_count);
        file_sizes.push_back(r.bytes.size());
    }
    ASSERT_EQ(header_lengths.size(), 2u);
    EXPECT_EQ(header_lengths[0], header_lengths[1]);
    EXPECT_EQ(file_sizes[0], file_sizes[1]);
}

// P2 descriptive records through DM tracks: two reservations share an id,
// the first a static and the second an event framework. The update of that
// id takes the first reservation's kind, so its content replaces the first
// framework's payload in the rewritten header; the second keeps its own.
TEST(SonyProfiles, UpdateOfASharedIdReachesTheFirstReservationsDmTrack)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    const std::string input = Dv25();
    const std::string first = "first reservatn", second = "second one kept", update = "update arrived!";
    // One entry: id, payload size and pointer, duration.
    struct Record {
        uint8_t entry[40] = {};
        descriptive_meta_info info{};
        explicit Record(const std::string& payload)
        {
            const uint32_t id = 0x51, size = static_cast<uint32_t>(payload.size()), duration = 6;
            const char* p = payload.data();
            std::memcpy(entry, &id, 4);
            std::memcpy(entry + 4, &size, 4);
            std::memcpy(entry + 8, &p, sizeof p);
            std::memcpy(entry + 16, &duration, 4);
            info.entry_count = 1;
            info.entry_size = sizeof entry;
            info.entries = entry;
        }
    };
    Record a(first), b(second), u(update);
    u.info.type = MXF_META_P2_DESCRIPTIVE;
    Job job{MXF_MUX_TYPE_XDCAM_DV, FRAMERATE25, MXF_MUX_FLAG_EU_SIZE_1, 0, 0, 4, 1920, 0, 16};
    job.at_start = [&](mux_instance* inst) {
        for (auto [type, record] : {std::pair{MXF_META_P2_DESCRIPTIVE, &a}, std::pair{MXF_META_P2_DESCRIPTIVE2, &b}}) {
            mxf_reserve_meta_info info{};
            info.track_id = 9;
            info.type = type;
            info.size = sizeof(descriptive_meta_info);
            info.data = &record->info;
            EXPECT_EQ(mxfMuxReserveMetadata(inst, &info), 0);
        }
    };
    job.before_done = [&](mux_instance* inst) {
        mxf_update_meta_info info{};
        info.track_id = 9;
        info.data = &u.info;
        info.size = sizeof(descriptive_meta_info);
        EXPECT_EQ(mxfMuxUpdateMetadata(inst, &info), 0);
    };
    const Result r = Mux(job, ReadFile(input), 6);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "dm", input, "dv", 6, false, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    std::remove(path.c_str());
    auto holds = [&](const std::string& text) {
        return std::search(r.bytes.begin(), r.bytes.end(), text.begin(), text.end()) != r.bytes.end();
    };
    EXPECT_TRUE(holds(update));
    EXPECT_TRUE(holds(second));
    EXPECT_FALSE(holds(first));
}

}  // namespace

namespace {

// XAVC with multiple essence location, AVC-Intra 1080 (profile 13) and
// intra pictures 3840 wide (profile 14): index segments in the body
// partitions (a partition limit of 2 cuts after every second picture), each
// holding the index of the essence before it; the last partition, holding
// an edit unit at the end, is written with BodySID 0 before a footer that
// repeats every segment in order.
TEST(SonyProfiles, XavcMelLastPartitionCarriesTheLastIndexWithBodySid0)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    struct Row {
        const char* name;
        std::string (*stream)();
        const char* width;
    };
    for (const Row& row : {Row{"xavc_mel", AvcIntra100, "1920"}, Row{"xavc_mel_4k", UhdIntra, "3840"}}) {
        SCOPED_TRACE(row.name);
        const std::string input = row.stream();
        const Result r = Mux({MXF_MUX_TYPE_XAVC_MEL, FRAMERATE25, 0, 0, 0, 2, 1920, 2}, ReadFile(input), 3);
        ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
        mxfread::MxfFile file;
        std::string path;
        CheckFile(r, row.name, input, "h264", 3, true, file, &path);
        ASSERT_FALSE(HasFatalFailure());
        // Header, the empty partition, the partition after pictures 0 and
        // 1, the last one after picture 2, the footer.
        const auto& parts = file.partitions;
        ASSERT_EQ(parts.size(), 5u);
        EXPECT_EQ(parts[0].body_sid, 0u);
        EXPECT_EQ(parts[0].index_byte_count, 0u);
        EXPECT_EQ(parts[1].body_sid, 2u);
        EXPECT_EQ(parts[1].index_sid, 0u);
        EXPECT_EQ(parts[2].body_sid, 2u);
        EXPECT_EQ(parts[2].index_sid, 1u);
        EXPECT_EQ(parts[3].kind, 3);
        EXPECT_EQ(parts[3].body_sid, 0u);
        EXPECT_EQ(parts[3].index_sid, 1u);
        EXPECT_EQ(parts[3].essence_bytes, 0u);
        EXPECT_EQ(parts[4].kind, 4);
        EXPECT_EQ(parts[4].index_sid, 1u);
        std::vector<std::pair<size_t, int64_t>> where;  // partition, start
        std::vector<int64_t> durations;
        for (const auto& s : file.segments) {
            EXPECT_EQ(s.body_sid, 2u);
            EXPECT_EQ(s.index_sid, 1u);
            EXPECT_EQ(s.edit_unit_byte_count, 0u);
            EXPECT_EQ(static_cast<size_t>(s.duration), s.entries.size());
            where.emplace_back(s.partition, s.start);
            durations.push_back(s.duration);
        }
        const std::vector<std::pair<size_t, int64_t>> expected = {{2, 0}, {3, 2}, {4, 0}, {4, 2}};
        EXPECT_EQ(where, expected);
        EXPECT_EQ(durations, (std::vector<int64_t>{2, 1, 2, 1}));
        EXPECT_EQ(Mediainfo(path, "Video;%Width%"), row.width);
        EXPECT_EQ(Mediainfo(path, "Video;%Format_Profile%").rfind("High 4:2:2 Intra", 0), 0u);
        std::remove(path.c_str());
    }
}

}  // namespace

namespace {

// XAVC on SxS with intra pictures wider than 1920 becomes XAVC 4K intra;
// without a user duration its index goes into the body partition, which
// becomes the footer and keeps its segment.
TEST(SonyProfiles, Xavc4kIntraIndexesItsBodyPartitionInTheFooter)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    const std::string input = UhdIntra();
    const Result r = Mux({MXF_MUX_TYPE_XAVC_SXS, FRAMERATE25, 0, 0, 0, 2}, ReadFile(input), 3);
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
    mxfread::MxfFile file;
    std::string path;
    CheckFile(r, "xavc_4k", input, "h264", 3, true, file, &path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(file.partitions.size(), 3u);
    EXPECT_EQ(file.partitions[1].body_sid, 2u);
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_EQ(file.segments[0].partition, 2u);
    EXPECT_EQ(file.segments[0].body_sid, 2u);
    EXPECT_EQ(file.segments[0].entries.size(), 3u);
    EXPECT_EQ(Mediainfo(path, "Video;%Width%"), "3840");
    EXPECT_EQ(Mediainfo(path, "Video;%Format_Profile%").rfind("High 4:2:2", 0), 0u);
    std::remove(path.c_str());
}

}  // namespace

namespace {

// Until the end, the tracks last the announced duration: a file whose
// partitions are not updated keeps the header of its first write, whose
// Duration properties hold the 300 frames announced for a stream of 40; the
// updated file holds 40.
TEST(SonyProfiles, HeaderAnnouncesTheUserDurationUntilTheEnd)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    constexpr uint32_t kFrames = 40;
    const std::string input = Hd422("25", kFrames);
    for (uint8_t disable : {1, 0}) {
        SCOPED_TRACE(disable ? "updates disabled" : "updates enabled");
        Job job{MXF_MUX_TYPE_XDCAM_SXS_HD, FRAMERATE25, 0, 300, disable, 2, 1920};
        job.bits = 16;
        const Result r = Mux(job, ReadFile(input), kFrames);
        ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(CountDurations(r.bytes, 300) != 0, disable != 0);
        EXPECT_EQ(CountDurations(r.bytes, kFrames) != 0, disable == 0);
    }
}

}  // namespace
