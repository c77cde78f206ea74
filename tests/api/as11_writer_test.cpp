// AS-11 UK DPP files (OP1a): header partition ending in an 8,192-byte fill,
// an index partition holding one constant-size segment in its reserve, one
// BodySID-1 body partition and a footer with the random index pack; read
// back by the structural reader, ffprobe, ffmpeg, GStreamer and mediainfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../engine/mxf_structure_reader.h"
#include "as11_streams.h"
#include "common/file_bufstream.h"
#include "declared_pcm.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string g_errors;
void CollectError(void*, const char* format, ...)
{
    g_errors += format;
    g_errors += "\n";
}

std::string Scratch(const char* name)
{
    return "/tmp/qd_as11_" + std::to_string(getpid()) + "_" + name;
}

struct As11Run {
    int mux = -1, done = -1;
    Bytes bytes;
    std::vector<Bytes> pcm;  // what each PCM input carried
};

constexpr uint32_t kFrames = 6;

struct As11Job {
    int preset = 0;
    std::string video;
    uint32_t frames = 0;
    int inputs = 0;  // PCM inputs of `channels` x `bits`, frames of 1,920 samples
    uint16_t channels = 1;
    uint32_t bits = 24;
    const char* shim = nullptr;  // reserves the AS-11 frameworks when set
    std::string out_path;
    std::function<void(mux_instance*)> reserve;      // more reservations
    std::function<void(mux_instance*)> before_done;  // between mxfMux and mxfMuxDone
};

As11Job Job(int preset, const std::string& video, int inputs, uint16_t channels, uint32_t bits, const char* shim,
            const std::string& out_path)
{
    As11Job job;
    job.preset = preset;
    job.video = video;
    job.frames = kFrames;
    job.inputs = inputs;
    job.channels = channels;
    job.bits = bits;
    job.shim = shim;
    job.out_path = out_path;
    return job;
}

// The video beside the PCM inputs into one output.
As11Run MuxAs11(const As11Job& job)
{
    As11Run run;
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, job.preset);
    qd_callbacks_t callbacks{};
    callbacks.error_hook = CollectError;
    g_errors.clear();
    mux_instance* inst = mxfMuxNew(&callbacks, nullptr, &settings);
    if (!inst)
        return run;
    if (job.shim && as11::ReserveFrameworks(inst, job.shim, {{1, 1, 0, 3}}) != 0) {
        ADD_FAILURE() << "reservations refused: " << g_errors;
        mxfMuxFree(inst);
        return run;
    }
    if (job.reserve)
        job.reserve(inst);
    std::vector<bufstream*> audio;
    std::vector<std::unique_ptr<DeclaredPcm>> formats;
    int rc = mxfMuxAddInputFile(inst, nullptr, job.video.c_str());
    for (int i = 0; rc == 0 && i < job.inputs; ++i) {
        const std::string pcm = job.out_path + ".pcm" + std::to_string(i);
        // Bytes that change everywhere, different in every input.
        run.pcm.push_back(e2e::ChangingBytes(static_cast<size_t>(job.frames) * 1920 * job.channels * (job.bits / 8),
                                             0x9E3779B9u + static_cast<uint32_t>(i)));
        e2e::WriteFile(pcm, run.pcm.back());
        bufstream* bs = OpenFileBufstreamForRead(pcm.c_str(), 1 << 16);
        formats.push_back(std::make_unique<DeclaredPcm>(job.channels, job.bits));
        if (!bs || mxfMuxAddInputFileBS(inst, nullptr, bs) != 0 || formats.back()->SendTo(bs) != 0)
            rc = -100;
        if (bs)
            audio.push_back(bs);
    }
    bufstream* out = rc == 0 ? OpenFileBufstreamForWrite(job.out_path.c_str(), 1 << 20, 0, nullptr) : nullptr;
    if (rc == 0 && (!out || mxfMuxAddOutputStream(inst, nullptr, out) != 0))
        rc = -101;
    run.mux = rc == 0 ? mxfMux(inst) : rc;
    if (run.mux == 0 && job.before_done)
        job.before_done(inst);
    run.done = mxfMuxDone(inst, 0);
    mxfMuxFree(inst);
    if (out) {
        out->done(out, 0);
        out->free(out);
    }
    for (int i = 0; i < static_cast<int>(audio.size()); ++i) {
        audio[i]->done(audio[i], 0);
        audio[i]->free(audio[i]);
        std::remove((job.out_path + ".pcm" + std::to_string(i)).c_str());
    }
    run.bytes = e2e::ReadFile(job.out_path);
    return run;
}

uint32_t U32(const Bytes& b, uint64_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// ContainerDuration (tag 3002) of every header set of the given key byte 14
// (the set kind: 0x47 AES3, 0x48 wave, 0x42 generic sound).
std::vector<uint64_t> ContainerDurations(const Bytes& bytes, const mxfread::MxfFile& file, uint8_t set)
{
    std::vector<uint64_t> out;
    for (const mxfread::LocalItem& item : mxfread::HeaderItems(bytes, file, 0x3002))
        if (file.klvs[item.set].key[14] == set && item.length == 8)
            out.push_back(static_cast<uint64_t>(U32(bytes, item.value_offset)) << 32 | U32(bytes, item.value_offset + 4));
    return out;
}

// The AS-11 partition layout: header (8,192-byte fill at its end), index
// partition of `reserve` index bytes, one body, footer; a RIP of 4.
void CheckAs11Layout(const Bytes& bytes, mxfread::MxfFile& file, uint32_t kag, uint64_t reserve,
                     size_t deltas, uint32_t frames)
{
    ASSERT_EQ(mxfread::Parse(bytes, file), "");
    for (const std::string& problem : mxfread::Check(bytes, file))
        ADD_FAILURE() << problem;
    ASSERT_EQ(file.partitions.size(), 4u);
    const mxfread::PartitionPack& header = file.partitions[0];
    const mxfread::PartitionPack& index = file.partitions[1];
    const mxfread::PartitionPack& body = file.partitions[2];
    EXPECT_EQ(header.kag, kag);
    // The last packet of the header partition is a fill of 8,192 bytes.
    const mxfread::Klv& last = file.klvs[header.end_klv - 1];
    EXPECT_EQ(mxfread::KindOf(last.key), mxfread::KlvKind::kFill);
    EXPECT_EQ(last.End() - last.offset, 8192u);
    EXPECT_EQ(last.End(), index.offset);
    // HeaderByteCount = header metadata (from the primer on, with its KAG
    // fill) + the 8,192 bytes.
    uint64_t metadata_start = 0;
    for (size_t k = header.first_klv; k < header.end_klv && metadata_start == 0; ++k)
        if (mxfread::KindOf(file.klvs[k].key) == mxfread::KlvKind::kPrimer)
            metadata_start = file.klvs[k].offset;
    EXPECT_EQ(header.header_byte_count, last.End() - metadata_start);
    EXPECT_EQ(header.header_byte_count - 8192, last.offset - metadata_start);
    EXPECT_EQ(index.kind, 3);
    EXPECT_EQ(index.body_sid, 0u);
    EXPECT_EQ(index.index_sid, 1u);
    // The segment fills its reserve; with a KAG above 1 the index bytes
    // run on to the next grid line.
    ASSERT_EQ(file.segments.size(), 1u);
    const mxfread::Klv& segment_klv = file.klvs[file.segments[0].klv];
    EXPECT_EQ(segment_klv.End() - segment_klv.offset, reserve);
    const uint64_t index_bytes = (reserve + kag - 1) / kag * kag;
    EXPECT_EQ(index.index_byte_count, index_bytes);
    EXPECT_EQ(body.offset - segment_klv.offset, index_bytes);
    EXPECT_EQ(body.kind, 3);
    EXPECT_EQ(body.body_sid, 1u);
    EXPECT_EQ(file.partitions[3].kind, 4);
    ASSERT_EQ(file.segments.size(), 1u);
    const mxfread::IndexSegment& segment = file.segments[0];
    EXPECT_EQ(segment.partition, 1u);
    EXPECT_EQ(segment.deltas.size(), deltas);
    EXPECT_EQ(segment.duration, frames);
    // A constant edit unit: the sum of its elements, which the deltas split.
    ASSERT_GT(segment.edit_unit_byte_count, 0u);
    EXPECT_EQ(body.essence_bytes, static_cast<uint64_t>(segment.edit_unit_byte_count) * frames);
    EXPECT_TRUE(file.has_rip);
    EXPECT_EQ(file.rip.entries.size(), 4u);
    EXPECT_EQ(U32(bytes, bytes.size() - 4), 0x48u);
}

// The names (TrackName, tag 4802, UTF-16) of every track in the header.
std::vector<std::string> TrackNames(const Bytes& bytes, const mxfread::MxfFile& file)
{
    std::vector<std::string> names;
    for (const mxfread::LocalItem& item : mxfread::HeaderItems(bytes, file, 0x4802)) {
        std::string name;
        for (uint64_t k = item.value_offset; k + 1 < item.value_offset + item.length && (bytes[k] | bytes[k + 1]); k += 2)
            name += static_cast<char>(bytes[k + 1]);
        names.push_back(name);
    }
    return names;
}

// The three AS-11 frameworks: a DM track each, and their items under the
// dynamic tags the primer hands out from 8000 in the order core (10 items),
// UK DPP (37), segmentation (2).
void CheckAs11Frameworks(const Bytes& bytes, const mxfread::MxfFile& file)
{
    const std::vector<std::string> names = TrackNames(bytes, file);
    for (const char* dm : {"AS_11_Core", "AS_11_UKDPP", "AS_11_Segmentation"})
        EXPECT_EQ(std::count(names.begin(), names.end(), dm), 1) << dm;
    const mxfread::Key core = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                               0x0D, 0x01, 0x07, 0x01, 0x0B, 0x01, 0x01, 0x01};
    const mxfread::Key dpp = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                              0x0D, 0x0C, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00};
    const mxfread::Key segmentation = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                       0x0D, 0x01, 0x07, 0x01, 0x0B, 0x02, 0x01, 0x01};
    struct Tag {
        uint16_t tag;
        mxfread::Key label;
    };
    auto with = [](mxfread::Key k, size_t at, uint8_t v) {
        k[at] = v;
        return k;
    };
    const Tag tags[] = {
        {0x8000, core},
        {0x8009, with(core, 15, 0x0A)},
        {0x800A, dpp},
        {0x802E, with(dpp, 14, 0x25)},
        {0x802F, segmentation},
        {0x8030, with(segmentation, 15, 0x02)},
    };
    for (const Tag& t : tags) {
        SCOPED_TRACE(t.tag);
        const auto it = file.primer.find(t.tag);
        ASSERT_NE(it, file.primer.end());
        EXPECT_EQ(it->second, t.label);
    }
    EXPECT_EQ(file.primer.count(0x8031), 0u);
}

// One sound stream of the file as ffmpeg copies it out, raw.
Bytes SoundBack(const std::string& path, int stream, const char* format)
{
    const std::string raw = path + ".raw";
    e2e::Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a:" + std::to_string(stream) + " -c copy -f " + format +
               " '" + raw + "' 2>&1");
    Bytes back = e2e::ReadFile(raw);
    std::remove(raw.c_str());
    return back;
}

std::string VideoBack(const std::string& path, const char* format)
{
    return e2e::Shell("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f " + format + " - | md5sum");
}

// `full`: mediainfo reads every frame (--ParseSpeed=1); by default it
// reads too few of a frame-wrapped AVC-Intra file to name its class.
std::string MediaInfo(const std::string& path, const char* inform, bool full = false)
{
    return e2e::Shell(std::string("mediainfo ") + (full ? "--ParseSpeed=1 " : "") + "--Inform='" + inform + "' '" +
                      path + "'");
}

// The AS-11 Core values mediainfo shows, one "name: value" line each.
std::string MediaInfoCore(const std::string& path)
{
    return e2e::Shell("mediainfo '" + path +
                      "' | grep -E '^(Series Title|Programme Title|Episode Title Number|Shim Name|Shim Version) ' "
                      "| sed 's/  *:/:/'");
}

void Cleanup(const std::string& path)
{
    if (!std::getenv("QD_AS11_KEEP"))
        std::remove(path.c_str());
}

TEST(As11Writer, HdAvcIntraWithFourMonoTracksAndTheFrameworks)
{
    if (!e2e::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the AVC-Intra 100 input";
    const std::string video = as11::AvcIntra100(kFrames), path = Scratch("hd.mxf");
    // Four mono 24-bit wave inputs.
    const As11Run run = MuxAs11(Job(0x1046, video, 4, 1, 24, "UK DPP HD", path));
    ASSERT_EQ(run.mux, 0) << g_errors;
    ASSERT_EQ(run.done, 0) << g_errors;
    mxfread::MxfFile file;
    // Video, four sound tracks and the timecode track: 4 + 16 + 6 x 6 + 97;
    // the deltas: system item, picture and four sound elements.
    CheckAs11Layout(run.bytes, file, 1, 153, 6, kFrames);
    // Every sound descriptor (wave: set 48) has the duration of the file.
    EXPECT_EQ(ContainerDurations(run.bytes, file, 0x48), std::vector<uint64_t>(4, kFrames));
    CheckAs11Frameworks(run.bytes, file);
    if (e2e::HaveTool("ffprobe")) {
        EXPECT_EQ(e2e::Probe(path, "codec_name,nb_read_frames"),
                  "h264,6\npcm_s24le,6\npcm_s24le,6\npcm_s24le,6\npcm_s24le,6\n");
        // The essence comes back as it went in, each sound track its input's.
        EXPECT_EQ(VideoBack(path, "h264"), e2e::Shell("md5sum < '" + video + "'"));
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(SoundBack(path, k, "s24le") == run.pcm[k]) << "sound track " << k << " differs";
    }
    if (e2e::HaveTool("gst-launch-1.0")) {
        const std::string out = e2e::GstDemux(path, 5);
        EXPECT_TRUE(e2e::GstReachedEos(out)) << out;
    }
    if (e2e::HaveTool("mediainfo")) {
        // AVC-Intra 100 at 1080i: High 4:2:2 Intra at level 4.1, 10 bits.
        EXPECT_EQ(MediaInfo(path, "Video;%Format_Profile%|%BitDepth%|%FrameCount%"), "High 4:2:2 Intra@L4.1|10|6\n");
        EXPECT_EQ(MediaInfo(path, "General;%Format_Commercial_IfAny%|%Format_Profile%|%Format_Settings%", true),
                  "AVC-Intra 100|OP-1a|Closed / Complete\n");
        EXPECT_EQ(MediaInfo(path, "Other;%Format%|"), "MXF TC|MXF TC|AS-11 Core|AS-11 Segmentation|AS-11 UKDPP|SMPTE TC|\n");
        EXPECT_EQ(MediaInfoCore(path), "Series Title: Series One\nProgramme Title: The Programme\n"
                                       "Episode Title Number: 7\nShim Name: UK DPP HD\nShim Version: 1.1\n");
    }
    Cleanup(path);
}

TEST(As11Writer, SdD10WithFourChannels)
{
    if (!e2e::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the D-10 input";
    const std::string video = as11::D10(kFrames), path = Scratch("sd.mxf");
    // One input of four 16-bit channels.
    const As11Run run = MuxAs11(Job(0x1045, video, 1, 4, 16, "UK DPP SD", path));
    ASSERT_EQ(run.mux, 0) << g_errors;
    ASSERT_EQ(run.done, 0) << g_errors;
    mxfread::MxfFile file;
    // Video, D-10 sound and timecode: 4 + 16 + 6 x 3 + 97 reserved; deltas
    // of the system item, picture and sound elements.
    CheckAs11Layout(run.bytes, file, 512, 135, 3, kFrames);
    CheckAs11Frameworks(run.bytes, file);
    if (e2e::HaveTool("ffprobe")) {
        // (ffprobe adds a line for the video's side data.)
        const std::string probe = e2e::Probe(path, "codec_name,nb_read_frames");
        EXPECT_EQ(probe.rfind("mpeg2video,6,\n", 0), 0u) << probe;
        EXPECT_NE(probe.find("\npcm_s16le,6\n"), std::string::npos) << probe;
        EXPECT_EQ(VideoBack(path, "mpeg2video"), e2e::Shell("md5sum < '" + video + "'"));
        // The four channels out of the eight of each D-10 sound element.
        EXPECT_TRUE(SoundBack(path, 0, "s16le") == run.pcm[0]) << "the sound differs from the input's PCM";
    }
    if (e2e::HaveTool("gst-launch-1.0")) {
        const std::string out = e2e::GstDemux(path, 2);
        EXPECT_TRUE(e2e::GstReachedEos(out)) << out;
    }
    if (e2e::HaveTool("mediainfo")) {
        // D-10: MPEG-2 4:2:2 profile at main level, its sound D-10 wrapped.
        EXPECT_EQ(MediaInfo(path, "Video;%Format_Profile%|%FrameCount%"), "4:2:2@Main|6\n");
        EXPECT_EQ(MediaInfo(path, "Audio;%Format_Settings_Wrapping%|%Channel(s)%"), "Frame (D-10)|4\n");
        EXPECT_EQ(MediaInfo(path, "General;%Format_Commercial_IfAny%|%Format_Profile%|%Format_Settings%"),
                  "IMX 50|OP-1a|Closed / Complete\n");
        EXPECT_EQ(MediaInfoCore(path), "Series Title: Series One\nProgramme Title: The Programme\n"
                                       "Episode Title Number: 7\nShim Name: UK DPP SD\nShim Version: 1.1\n");
    }
    Cleanup(path);
}

// The AS-11 files hold a constant-size index of their first edit unit:
// long-GOP video has no UK DPP layout. The mux fails with -22 and writes
// nothing.
TEST(As11Writer, RefusesLongGopVideo)
{
    struct Case {
        const char* name;
        int preset;
        const char* fixture;
    };
    const Case cases[] = {
        {"SD, long-GOP MPEG-2", 0x1045, "mpeg2/m2v_1080i25_420_closed.m2v"},
        {"HD, long-GOP H.264", 0x1046, "h264/high_1080i25_mbaff_bframes.h264"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const As11Job job = Job(c.preset, std::string(QD_TEST_DATA_DIR) + "/" + c.fixture, 1, 2,
                                c.preset == 0x1045 ? 16 : 24, nullptr, Scratch("long_gop.mxf"));
        const As11Run run = MuxAs11(job);
        EXPECT_NE(run.mux, 0);
        // The message of -22 (the video type the profile refuses).
        EXPECT_NE(g_errors.find("Incorrect input video type for this (%d) profile"), std::string::npos) << g_errors;
        EXPECT_TRUE(run.bytes.empty());
        std::remove(job.out_path.c_str());
    }
}

// The AS-11 OP1a writer applies no metadata updates: a dark KLV packet
// keeps the bytes it was reserved with although a same-size update was
// accepted before the footer; an update of an AS-11 framework is refused.
TEST(As11Writer, MetadataUpdatesDoNotReachTheFile)
{
    if (!e2e::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the AVC-Intra 100 input";
    static const uint8_t kKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                     0x0F, 0x7E, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    static uint8_t reserved[16] = {'r', 'e', 's', 'e', 'r', 'v', 'e', 'd', '-', 'b', 'y', 't', 'e', 's', '-', '1'};
    static const uint8_t updated[16] = {'u', 'p', 'd', 'a', 't', 'e', 'd', '-', 'b', 'y', 't', 'e', 's', '-', '-', '2'};
    int dark_update = -1, core_update = -1;
    std::string update_errors;
    As11Job job = Job(0x1046, as11::AvcIntra100(kFrames), 1, 1, 24, "UK DPP HD", Scratch("updates.mxf"));
    job.reserve = [](mux_instance* inst) {
        mxf_reserve_meta_info r{};
        r.track_id = 20;
        r.reserved = 0;  // output 0
        r.type = MXF_META_DARK_KLV;
        r.klv_key = kKey;
        r.size = sizeof reserved;
        r.data = reserved;
        ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;
    };
    job.before_done = [&](mux_instance* inst) {
        mxf_meta_bytes bytes{updated, sizeof updated};
        mxf_update_meta_info u{};
        u.track_id = 20;
        u.data = &bytes;
        u.size = sizeof bytes;
        dark_update = mxfMuxUpdateMetadata(inst, &u);
        g_errors.clear();
        u.track_id = 1;  // the AS-11 Core reservation
        core_update = mxfMuxUpdateMetadata(inst, &u);
        update_errors = g_errors;
    };
    const As11Run run = MuxAs11(job);
    ASSERT_EQ(run.mux, 0) << g_errors;
    ASSERT_EQ(run.done, 0) << g_errors;
    EXPECT_EQ(dark_update, 0);
    EXPECT_EQ(core_update, 1);
    EXPECT_EQ(update_errors, "Unsupported Metadata type\n");
    mxfread::MxfFile file;
    ASSERT_EQ(mxfread::Parse(run.bytes, file), "");
    EXPECT_EQ(mxfread::Check(run.bytes, file), std::vector<std::string>{});
    size_t dark = 0;
    for (size_t k = file.partitions[0].first_klv; k < file.partitions[0].end_klv; ++k) {
        const mxfread::Klv& klv = file.klvs[k];
        if (std::equal(klv.key.begin(), klv.key.end(), kKey)) {
            ++dark;
            ASSERT_EQ(klv.length, sizeof reserved);
            EXPECT_TRUE(std::equal(reserved, reserved + sizeof reserved, run.bytes.begin() + klv.value_offset));
        }
    }
    EXPECT_EQ(dark, 1u);
    EXPECT_EQ(std::search(run.bytes.begin(), run.bytes.end(), updated, updated + sizeof updated), run.bytes.end());
    std::remove(job.out_path.c_str());
}

}  // namespace
