// OP1b files through the exported functions: the generic profile with
// MPEG-2 long GOP or DV and PCM, and the P2 AVC Ultra profile with H.264
// intra and PCM. Streams are made here with ffmpeg (commands below, cached
// for the run); the files are read back by the tests' structural reader,
// ffprobe (streams, frame counts, durations, picture elements copied out
// equal the input) and mediainfo (operational pattern). The expected layout
// is that of OP1b (ST 377-1): one essence container per track, each with its
// own BodySID and IndexSID, interleaved in runs of body partitions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../api/memory_mux.h"
#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "e2e_streams.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;
using e2e::ReadFile;
using e2e::Shell;
using e2e::TempDir;
using e2e::WriteFile;

std::string MakeStream(const std::string& name, const std::string& arguments)
{
    return e2e::CachedStream("qd_op1b_streams", name, arguments);
}

// MPEG-2 MP@ML long GOP, 12 pictures a GOP with two B pictures, closed GOPs.
std::string Mpeg2LongGop(uint32_t frames)
{
    return MakeStream("mpeg2_long_gop", "-f lavfi -i testsrc2=size=720x576:rate=25 -frames:v " + std::to_string(frames) +
                                            " -pix_fmt yuv420p -c:v mpeg2video -g 12 -bf 2 -flags +cgop -sc_threshold 1000000000 -q:v 28"
                                            " -f mpeg2video");
}

std::string Dv25(uint32_t frames)
{
    return MakeStream("dv25", "-f lavfi -i testsrc2=size=720x576:rate=25 -frames:v " + std::to_string(frames) +
                                  " -pix_fmt yuv420p -c:v dvvideo -f dv");
}

// 1080 H.264 4:2:2 10-bit, every picture an IDR picture (AVC Ultra intra).
std::string H264Intra1080(uint32_t frames)
{
    return MakeStream("h264_intra_1080", "-f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v " +
                                             std::to_string(frames) +
                                             " -pix_fmt yuv422p10le -c:v libx264 -preset ultrafast"
                                             " -x264-params keyint=1 -crf 45 -f h264");
}

Bytes Pcm(uint32_t channels, uint32_t samples, uint32_t bytes)
{
    return e2e::ChangingBytes(static_cast<size_t>(samples) * channels * bytes, 0x85EBCA6Bu + channels);
}

struct Job {
    uint32_t preset = 0;  // mxfMuxDefaults preset; 0 with the fields below
    uint32_t family = MXF_PROF_DEFAULT;
    uint32_t mplex_type = MXF_MUX_TYPE_DEFAULT;
    uint32_t flags = 0;
    uint32_t channels = 2;
    uint16_t bits = 24;
    std::function<void(mux_instance*)> at_start{}, before_done{};
};

struct Result {
    int rc = -1;
    Bytes bytes;
    std::vector<std::string> errors;
};

Result Mux(const Job& job, const Bytes& video, uint32_t frames)
{
    MemoryMuxJob m;
    mxfMuxDefaults(&m.settings, job.preset);
    if (job.preset == 0) {
        m.settings.profile = job.family;
        m.settings.mplex_type = job.mplex_type;
        m.settings.operation_pattern = OPERATIONAL_PATTERN_OP1B;
        m.settings.flags = job.flags;
    }
    m.settings.framerate = FRAMERATE25;
    const Bytes pcm = Pcm(job.channels, frames * 1920, job.bits / 8);
    m.video = &video;
    m.pcm = job.channels ? &pcm : nullptr;
    m.channels = static_cast<uint16_t>(job.channels);
    m.bits = job.bits;
    m.media_type = BWF;
    m.at_start = job.at_start;
    m.after_mux = [&](mux_instance* inst, int rc) {
        if (rc == 0 && job.before_done)
            job.before_done(inst);
    };
    MemoryMuxRun run = MuxInMemory(m);
    Result r;
    r.errors = std::move(run.messages.errors);
    if (!run.instance)
        return r;
    r.rc = run.Result();
    if (!run.outputs.empty()) {
        r.bytes = std::move(run.outputs[0]->data);
        EXPECT_FALSE(run.outputs[0]->bad_rewrite);
    }
    return r;
}

std::string FirstError(const Result& r)
{
    return r.errors.empty() ? "" : r.errors.front();
}

bool HaveTools()
{
    return e2e::HaveTool("ffmpeg") && e2e::HaveTool("ffprobe") && e2e::HaveTool("mediainfo");
}

std::string Mediainfo(const std::string& path, const char* field)
{
    std::string v = Shell(std::string("mediainfo --Inform='") + field + "' '" + path + "' 2>/dev/null");
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
        v.pop_back();
    return v;
}

// The file passes the structural reader; ffprobe finds the video's frames
// and the sound, the container lasts as long as the frames, the picture
// elements copied out equal the input, and mediainfo reads OP-1b.
void CheckFile(const Result& r, const std::string& name, const std::string& input, const char* demuxer,
               uint32_t frames, const Bytes& first_sound, const char* sound_format, mxfread::MxfFile& file)
{
    ASSERT_FALSE(r.bytes.empty());
    ASSERT_EQ(mxfread::Parse(r.bytes, file), "");
    EXPECT_EQ(mxfread::Check(r.bytes, file), std::vector<std::string>{});
    const std::string path = TempDir() + "/qd_op1b_" + std::to_string(getpid()) + "_" + name + ".mxf";
    WriteFile(path, r.bytes);
    EXPECT_EQ(Shell("ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets "
                    "-of default=nw=1:nk=1 '" + path + "'"),
              std::to_string(frames) + "\n");
    EXPECT_NE(Shell("ffprobe -v error -select_streams a -show_entries stream=codec_type -of csv=p=0 '" + path + "'")
                  .find("audio"),
              std::string::npos);
    const double duration =
        std::atof(Shell("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "'").c_str());
    EXPECT_NEAR(duration, frames / 25.0, 0.02);
    const std::string copied = Shell("ffmpeg -v error -i '" + path +
                                     "' -map 0:v -c copy -f framemd5 - 2>/dev/null | grep -v '^#' | cut -d, -f5,6");
    const std::string expected = Shell(std::string("ffmpeg -v error -f ") + demuxer + " -i '" + input +
                                       "' -map 0:v -c copy -f framemd5 - 2>/dev/null | grep -v '^#' | cut -d, -f5,6");
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(copied == expected) << "the picture elements are not the input's";
    // The first sound track's samples copied out equal what went in.
    const std::string sound_path = path + ".pcm";
    Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a:0 -c copy -f " + sound_format + " '" + sound_path + "'");
    EXPECT_TRUE(ReadFile(sound_path) == first_sound) << "the sound elements are not the input's";
    std::remove(sound_path.c_str());
    EXPECT_EQ(Mediainfo(path, "General;%Format_Profile%"), "OP-1b");
    std::remove(path.c_str());
}

// Partitions of a BodySID that hold essence, in file order.
std::vector<const mxfread::PartitionPack*> EssencePartitions(const mxfread::MxfFile& file, uint32_t body_sid)
{
    std::vector<const mxfread::PartitionPack*> out;
    for (const auto& p : file.partitions)
        if (p.body_sid == body_sid && p.essence_bytes != 0)
            out.push_back(&p);
    return out;
}

std::vector<const mxfread::IndexSegment*> SegmentsIn(const mxfread::MxfFile& file, size_t partition)
{
    std::vector<const mxfread::IndexSegment*> out;
    for (const auto& s : file.segments)
        if (s.partition == partition)
            out.push_back(&s);
    return out;
}

// Generic OP1b: header, a body partition of BodySID 1 with the first run of
// the first track, then per run a body partition of the run's BodySID with
// its essence. Variable-size video is indexed by an index partition
// (BodySID 0) behind each of its runs; a constant-size track's partitions
// carry their segment ahead of the essence, with the size of its edit units.
TEST(Op1bProfile, GenericTracksRunInBodyPartitionsOfTheirOwnBodySid)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    struct Case {
        const char* name;
        std::function<std::string()> input;
        const char* demuxer;
        uint32_t frames;
        uint32_t flags;
        uint16_t bits;
        bool video_indexed_apart;  // variable-size video
    };
    const Case cases[] = {
        {"mpeg2_aes3", [] { return Mpeg2LongGop(300); }, "mpegvideo", 300, MXF_MUX_FLAG_PCM_AES3_382M, 24, true},
        {"dv_bwf", [] { return Dv25(125); }, "dv", 125, 0, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = c.input();
        Job job;
        job.flags = c.flags;
        job.bits = c.bits;
        const Result r = Mux(job, ReadFile(input), c.frames);
        ASSERT_EQ(r.rc, 0) << FirstError(r);
        mxfread::MxfFile file;
        // One sound track holds both channels as they came in.
        CheckFile(r, c.name, input, c.demuxer, c.frames, Pcm(2, c.frames * 1920, c.bits / 8),
                  c.bits == 24 ? "s24le" : "s16le", file);
        ASSERT_FALSE(HasFatalFailure());
        const auto& parts = file.partitions;
        ASSERT_GE(parts.size(), 4u);
        EXPECT_EQ(parts[1].kind, 3);
        EXPECT_EQ(parts[1].body_sid, 1u);
        EXPECT_NE(parts[1].essence_bytes, 0u);
        EXPECT_EQ(parts.back().kind, 4);
        EXPECT_EQ(parts.back().body_sid, 0u);
        // Several runs of each track: the first track's sound follows its
        // video, and each BodySID's offset counts its own runs only (the
        // structural reader checks each BodyOffset against them).
        EXPECT_GE(EssencePartitions(file, 1).size(), 2u);
        EXPECT_GE(EssencePartitions(file, 2).size(), 2u);
        std::set<uint32_t> sids;
        for (size_t i = 1; i + 1 < parts.size(); ++i) {
            const auto& p = parts[i];
            EXPECT_EQ(p.kind, 3) << i;
            sids.insert(p.body_sid);
            const auto segments = SegmentsIn(file, i);
            if (p.body_sid == 0) {
                // An index partition: the video run in front of it.
                EXPECT_TRUE(c.video_indexed_apart) << i;
                EXPECT_EQ(p.essence_bytes, 0u) << i;
                EXPECT_EQ(p.index_sid, 1u) << i;
                EXPECT_EQ(parts[i - 1].body_sid, 1u) << i;
                ASSERT_EQ(segments.size(), 1u) << i;
                EXPECT_EQ(segments[0]->body_sid, 1u);
                EXPECT_FALSE(segments[0]->entries.empty());
                continue;
            }
            ASSERT_NE(p.essence_bytes, 0u) << i;
            const bool indexed_here = p.body_sid == 2 || !c.video_indexed_apart;
            if (!indexed_here) {
                EXPECT_TRUE(segments.empty()) << i;
                ASSERT_LT(i + 1, parts.size());
                EXPECT_EQ(parts[i + 1].body_sid, 0u) << "no index partition behind video run " << i;
                continue;
            }
            // Constant size: the segment of this run, ahead of its essence,
            // with the size of the run's content packages.
            ASSERT_EQ(segments.size(), 1u) << i;
            EXPECT_EQ(segments[0]->body_sid, p.body_sid);
            EXPECT_EQ(segments[0]->index_sid, p.body_sid);
            EXPECT_TRUE(segments[0]->entries.empty());
            const auto starts = mxfread::EssenceStarts(file, p.body_sid);
            auto first = starts.find(p.body_offset);
            ASSERT_NE(first, starts.end());
            auto second = std::next(first);
            ASSERT_NE(second, starts.end());
            EXPECT_EQ(segments[0]->edit_unit_byte_count, second->first - first->first) << i;
            EXPECT_EQ(static_cast<uint64_t>(segments[0]->duration) * segments[0]->edit_unit_byte_count,
                      p.essence_bytes)
                << i;
        }
        const std::set<uint32_t> expected_sids =
            c.video_indexed_apart ? std::set<uint32_t>{0, 1, 2} : std::set<uint32_t>{1, 2};
        EXPECT_EQ(sids, expected_sids);
    }
}

// P2 AVC Ultra (profile 18): a header partition of 131,072 bytes, each
// track's runs in body partitions of its own BodySID, every run followed by
// the track's index partition (BodySID 0, IndexSIDs from 101) whose last
// segment ends on a 4-byte grid of the partition, and a random index pack.
// Two channels of 24-bit PCM make two sound tracks.
TEST(Op1bProfile, AvcUltraRunsStandBeforeTheirIndexPartitions)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    constexpr uint32_t kFrames = 120;  // two full groups of 50 and a rest
    const std::string input = H264Intra1080(kFrames);
    Job job;
    job.preset = MXF_PRESET_P2_AVC_ULTRA_2811;
    const Result r = Mux(job, ReadFile(input), kFrames);
    ASSERT_EQ(r.rc, 0) << FirstError(r);
    // Each channel is a sound track of its own: the first holds the first
    // channel's samples.
    const Bytes pcm = Pcm(2, kFrames * 1920, 3);
    Bytes left;
    for (size_t i = 0; i + 6 <= pcm.size(); i += 6)
        left.insert(left.end(), pcm.begin() + static_cast<long>(i), pcm.begin() + static_cast<long>(i) + 3);
    mxfread::MxfFile file;
    CheckFile(r, "avc_ultra", input, "h264", kFrames, left, "s24le", file);
    ASSERT_FALSE(HasFatalFailure());
    const auto& parts = file.partitions;
    ASSERT_GE(parts.size(), 4u);
    EXPECT_EQ(parts[1].offset, 131072u);
    EXPECT_TRUE(file.has_rip);
    // Per track: three runs (50, 50, 20 frames), each run's body partition
    // followed by that track's index partition.
    std::map<uint32_t, uint32_t> runs;  // BodySID -> runs
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        const auto& p = parts[i];
        if (p.body_sid == 0)
            continue;
        ASSERT_NE(p.essence_bytes, 0u) << i;
        ++runs[p.body_sid];
        ASSERT_LT(i + 1, parts.size() - 1) << "no index partition behind the last run";
        const auto& index = parts[i + 1];
        EXPECT_EQ(index.body_sid, 0u) << i;
        EXPECT_EQ(index.essence_bytes, 0u) << i;
        EXPECT_EQ(index.index_sid, 100u + p.body_sid) << i;
        const auto segments = SegmentsIn(file, i + 1);
        ASSERT_FALSE(segments.empty()) << i;
        for (const auto* s : segments)
            EXPECT_EQ(s->body_sid, p.body_sid) << i;
        // The last segment with the fill behind it spans whole 4-byte steps.
        const size_t k = segments.back()->klv;
        uint64_t end = file.klvs[k].End();
        if (k + 1 < file.klvs.size() && mxfread::KindOf(file.klvs[k + 1].key) == mxfread::KlvKind::kFill)
            end = file.klvs[k + 1].End();
        EXPECT_EQ((end - file.klvs[k].offset) % 4, 0u) << "last segment of partition " << i + 1;
    }
    ASSERT_GE(runs.size(), 3u);  // video, two sound channels (and the data track)
    for (const auto& [sid, n] : runs)
        EXPECT_EQ(n, 3u) << "BodySID " << sid;
    // The video's index entries: one per picture over its three runs.
    size_t entries = 0;
    for (const auto& s : file.segments)
        if (s.body_sid == 1)
            entries += s.entries.size();
    EXPECT_EQ(entries, kFrames);
}

// One P2 descriptive record of the type (4 or 5) with one entry whose
// payload is `payload`; the record and entry live as long as the holder.
struct P2Record {
    P2Record(uint32_t type, const Bytes& bytes) : payload(bytes)
    {
        record.type = type;
        const uint32_t id = 1, size = static_cast<uint32_t>(payload.size()), duration = 0;
        const uint8_t* data = payload.data();
        std::memcpy(entry, &id, 4);
        std::memcpy(entry + 4, &size, 4);
        std::memcpy(entry + 8, &data, 8);
        std::memcpy(entry + 16, &duration, 4);
        record.entry_count = 1;
        record.entry_size = sizeof entry;
        record.entries = entry;
    }
    Bytes payload;
    uint8_t entry[40] = {};
    descriptive_meta_info record{};
};

// Reserves the record (track id 7), or updates the reservation with it.
void Reserve(mux_instance* inst, P2Record& r)
{
    mxf_reserve_meta_info info{};
    info.track_id = 7;
    info.type = r.record.type;
    info.size = sizeof(descriptive_meta_info);
    info.data = &r.record;
    EXPECT_EQ(mxfMuxReserveMetadata(inst, &info), 0);
}

void Update(mux_instance* inst, P2Record& r)
{
    mxf_update_meta_info info{};
    info.track_id = 7;
    info.data = &r.record;
    info.size = sizeof(descriptive_meta_info);
    EXPECT_EQ(mxfMuxUpdateMetadata(inst, &info), 0);
}

bool Holds(const Bytes& bytes, uint64_t end, const Bytes& needle)
{
    return std::search(bytes.begin(), bytes.begin() + static_cast<long>(std::min<uint64_t>(end, bytes.size())),
                       needle.begin(), needle.end()) != bytes.begin() + static_cast<long>(std::min<uint64_t>(end, bytes.size()));
}

// A P2 descriptive reservation of type 4 puts its DM sets at byte 32,768 of
// the 131,072-byte header partition; an update of the same size replaces the
// payload there and the header keeps its length.
TEST(Op1bProfile, AvcUltraDescriptiveSetsAt32768AndUpdatedInPlace)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    constexpr uint32_t kFrames = 10;
    const std::string input = H264Intra1080(kFrames);
    P2Record reserved(MXF_META_P2_DESCRIPTIVE, Bytes(120, 0x61)), updated(MXF_META_P2_DESCRIPTIVE, Bytes(120, 0x62));
    Job job;
    job.preset = MXF_PRESET_P2_AVC_ULTRA_2811;
    job.at_start = [&](mux_instance* inst) { Reserve(inst, reserved); };
    job.before_done = [&](mux_instance* inst) { Update(inst, updated); };
    const Result r = Mux(job, ReadFile(input), kFrames);
    ASSERT_EQ(r.rc, 0) << FirstError(r);
    mxfread::MxfFile file;
    ASSERT_EQ(mxfread::Parse(r.bytes, file), "");
    EXPECT_EQ(mxfread::Check(r.bytes, file), std::vector<std::string>{});
    ASSERT_GE(file.partitions.size(), 2u);
    EXPECT_EQ(file.partitions[1].offset, 131072u);
    // A fill ends at 32,768 and a header set begins there.
    const mxfread::Klv* at = nullptr;
    const mxfread::Klv* before = nullptr;
    for (const auto& k : file.klvs) {
        if (k.offset == 32768)
            at = &k;
        if (k.End() == 32768)
            before = &k;
    }
    ASSERT_NE(at, nullptr) << "no packet begins at 32,768";
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(mxfread::KindOf(before->key), mxfread::KlvKind::kFill);
    EXPECT_EQ(mxfread::KindOf(at->key), mxfread::KlvKind::kHeaderSet);
    EXPECT_TRUE(Holds(r.bytes, 131072, updated.payload));
    EXPECT_FALSE(Holds(r.bytes, 131072, reserved.payload));
}

// Header contents beyond 131,072 bytes (a P2 event payload of 20,000 bytes
// at byte 114,688) fail the header write, and an update that grows the
// payload past the fixed size fails the rewrite, with -28 and a message
// naming the size; no header of another size is written.
TEST(Op1bProfile, AvcUltraHeaderPastItsFixedSizeFails)
{
    if (!HaveTools())
        GTEST_SKIP() << "ffmpeg, ffprobe or mediainfo missing";
    constexpr uint32_t kFrames = 10;
    const std::string input = H264Intra1080(kFrames);
    struct Case {
        const char* name;
        size_t reserved, updated;  // payload bytes; 0: no update
    };
    for (const Case& c : {Case{"reserved", 20000, 0}, Case{"updated", 100, 20000}}) {
        SCOPED_TRACE(c.name);
        P2Record reserved(MXF_META_P2_DESCRIPTIVE2, Bytes(c.reserved, 0x61)),
            updated(MXF_META_P2_DESCRIPTIVE2, Bytes(c.updated ? c.updated : 1, 0x62));
        Job job;
        job.preset = MXF_PRESET_P2_AVC_ULTRA_2811;
        job.at_start = [&](mux_instance* inst) { Reserve(inst, reserved); };
        if (c.updated)
            job.before_done = [&](mux_instance* inst) { Update(inst, updated); };
        const Result r = Mux(job, ReadFile(input), kFrames);
        EXPECT_NE(r.rc, 0);
        bool named = false, coded = false;
        for (const std::string& e : r.errors) {
            named = named || e.find("131,072") != std::string::npos;
            coded = coded || e.find("-28") != std::string::npos || e.find("M003") != std::string::npos;
        }
        EXPECT_TRUE(named) << FirstError(r);
        EXPECT_TRUE(coded) << FirstError(r);
        // Whatever was written keeps a header partition of 131,072 bytes.
        if (r.bytes.size() > 131072) {
            const Bytes pack_prefix = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01};
            EXPECT_TRUE(std::equal(pack_prefix.begin(), pack_prefix.end(), r.bytes.begin() + 131072));
        }
        EXPECT_FALSE(Holds(r.bytes, r.bytes.size(), updated.payload) && c.updated);
    }
}

}  // namespace
