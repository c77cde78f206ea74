// P2 OP-Atom files (DVCPRO and AVC-Intra) through the exported functions: a
// DV or AVC-Intra picture file beside PCM gives one file per essence track
// (one per sound channel), each laid out as a P2 card expects it: a
// 32,620-byte header with its constant-size index, an empty body partition
// of BodySID 2, the clip element whose essence begins at byte 32,768, and a
// footer with the index again; no random index pack. Every file's material
// package describes the whole clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "pcm_beside_video.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint64_t Be(const Bytes& b, size_t at, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | b[at + i];
    return v;
}

std::string Data(const std::string& name) { return std::string(QD_TEST_DATA_DIR) + "/" + name; }

std::string Scratch(const std::string& name) { return "/tmp/qd_p2_atom_" + std::to_string(getpid()) + "_" + name; }

struct P2Input {
    std::string video;      // absolute, or under the test data
    std::string pcm;        // under the test data; empty: a made-up pattern
    uint16_t channels = 2;
    uint32_t bits = 16;
    bool audio_first = false;
    uint32_t pcm_samples = 3840;  // of the made-up pattern
};

struct P2Run {
    PcmBesideVideoRun run;
    std::vector<Bytes> files;
    Bytes pcm;  // the sound input
};

P2Run MuxP2(const P2Input& in, int preset, int outputs, const std::function<void(mux_instance*)>& prepare = {})
{
    P2Run r;
    std::string pcm = in.pcm.empty() ? Scratch("pcm.raw") : Data(in.pcm);
    if (in.pcm.empty()) {
        r.pcm.resize(static_cast<size_t>(in.pcm_samples) * in.channels * in.bits / 8);
        for (size_t i = 0; i < r.pcm.size(); ++i)
            r.pcm[i] = static_cast<uint8_t>(i * 5 + 1);
        e2e::WriteFile(pcm, r.pcm);
    } else {
        r.pcm = e2e::ReadFile(pcm);
    }
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, preset);
    const std::string video = in.video[0] == '/' ? in.video : Data(in.video);
    r.run = MuxPcmBesideVideo(video, pcm, settings, outputs, Scratch("out"), in.channels, in.bits, in.audio_first,
                              prepare);
    for (const std::string& p : r.run.paths) {
        r.files.push_back(e2e::ReadFile(p));
        std::remove(p.c_str());
    }
    if (in.pcm.empty())
        std::remove(pcm.c_str());
    return r;
}

// Channel c of interleaved PCM of n channels of b bytes.
Bytes Channel(const Bytes& pcm, uint32_t channels, uint32_t bytes, uint32_t c)
{
    Bytes out;
    for (size_t at = static_cast<size_t>(c) * bytes; at + bytes <= pcm.size(); at += static_cast<size_t>(channels) * bytes)
        out.insert(out.end(), pcm.begin() + static_cast<long>(at), pcm.begin() + static_cast<long>(at + bytes));
    return out;
}

// The layout every P2 OP-Atom file shares: the header partition with its
// fill ends at 32,620, where the 124-byte body pack (KAG 1, BodySID 2, one
// label) stands; the clip key at 32,744 with the track's tail, its 8-byte
// length (87 + the essence byte count) at 32,760, the essence at 32,768;
// no random index pack; the strict reader finds nothing wrong.
void ExpectP2Layout(const Bytes& b, const uint8_t (&tail)[4], const Bytes& essence, mxfread::MxfFile& file)
{
    ASSERT_EQ(mxfread::Parse(b, file), "");
    mxfread::CheckOptions opts;
    opts.expect_rip = false;
    EXPECT_EQ(mxfread::Check(b, file, opts), std::vector<std::string>{});
    EXPECT_FALSE(file.has_rip);
    ASSERT_EQ(file.partitions.size(), 3u);
    EXPECT_EQ(file.partitions[0].offset, 0u);
    EXPECT_EQ(file.partitions[0].body_sid, 0u);
    const mxfread::PartitionPack& body = file.partitions[1];
    ASSERT_GE(body.klv, 1u);
    const mxfread::Klv& fill = file.klvs[body.klv - 1];
    EXPECT_EQ(mxfread::KindOf(fill.key), mxfread::KlvKind::kFill) << "the header ends with its fill";
    EXPECT_EQ(fill.End(), 32620u);
    EXPECT_EQ(body.kind, 3);
    EXPECT_EQ(body.offset, 32620u);
    EXPECT_EQ(body.kag, 1u);
    EXPECT_EQ(body.body_sid, 2u);
    EXPECT_EQ(body.essence_containers.size(), 1u);
    EXPECT_EQ(file.klvs[body.klv].End(), 32744u) << "a 124-byte body pack";
    ASSERT_GE(b.size(), 32768u + essence.size());
    const uint8_t prefix[12] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0D, 0x01, 0x03, 0x01};
    EXPECT_TRUE(std::equal(prefix, prefix + 12, b.begin() + 32744));
    EXPECT_TRUE(std::equal(tail, tail + 4, b.begin() + 32756));
    EXPECT_EQ(b[32760], 0x87);
    EXPECT_EQ(Be(b, 32761, 7), essence.size());
    EXPECT_TRUE(std::equal(essence.begin(), essence.end(), b.begin() + 32768)) << "the essence is the input";
}

// What an independent tool finds in one file: ffprobe's line for the
// stream it can decode (codec,time base,duration_ts,frames read; the other
// tracks of the material package live in the other files), ffmpeg's copy
// of that stream, and mediainfo's JSON report.
struct ToolView {
    std::string probe;
    Bytes extracted;
    std::string mediainfo;

    // The value of a field of mediainfo's first track of a type ("General",
    // "Video", "Audio"); empty when absent.
    std::string Field(const std::string& type, const std::string& key) const
    {
        size_t at = mediainfo.find("\"@type\": \"" + type + "\"");
        if (at == std::string::npos)
            return {};
        const size_t end = mediainfo.find("\"@type\"", at + 1);
        const std::string want = "\"" + key + "\": \"";
        at = mediainfo.find(want, at);
        if (at == std::string::npos || at > end)
            return {};
        at += want.size();
        return mediainfo.substr(at, mediainfo.find('"', at) - at);
    }
};

ToolView ReadBack(const Bytes& b, bool video, const char* raw_format)
{
    ToolView v;
    const std::string path = Scratch("probe.mxf"), raw = Scratch("probe.raw");
    e2e::WriteFile(path, b);
    const std::string lines = e2e::Probe(path, "codec_name,time_base,duration_ts,nb_read_frames");
    for (size_t at = 0; at < lines.size();) {
        const size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        if (line.rfind("unknown,", 0) != 0 && !line.empty())
            v.probe += line + "\n";
        at = end == std::string::npos ? lines.size() : end + 1;
    }
    e2e::Shell(std::string("ffmpeg -v error -y -i '") + path + "' -map 0:" + (video ? "v" : "a") + " -c copy -f " +
               raw_format + " '" + raw + "' 2>&1");
    v.extracted = e2e::ReadFile(raw);
    if (e2e::HaveTool("mediainfo"))
        v.mediainfo = e2e::Shell("mediainfo --Output=JSON '" + path + "'");
    std::remove(path.c_str());
    std::remove(raw.c_str());
    return v;
}

// DVCPRO (4:1:1 DV25, 4:2:2 DVCPRO 50, and 4:2:0 IEC DV25, which the
// profile takes as well and mediainfo names DVCAM) beside 16- or 24-bit PCM, the sound input added
// after or before the picture: one file per essence track, the outputs in
// input order. Each holds the P2 layout with its own essence, its index
// segments (IndexSID 1, BodySID 2, header and footer) count frames of the
// DV frame size or samples of the sample size, and its material package
// gives every track of the clip its own rate and duration: timecode and
// picture 2 at 25/1, each channel 3840 samples at 48000/1. ffprobe and
// mediainfo read the file as OP-Atom DVCPRO or PCM and give back the
// essence.
TEST(P2AtomWriter, DvcproClipInEveryInputOrder)
{
    struct Case {
        P2Input in;
        uint32_t frame_bytes;     // of the DV frames (ffprobe, see dv/README.md)
        const char* commercial;   // mediainfo's Format_Commercial_IfAny
        const char* chroma;       // and ChromaSubsampling
    };
    const Case cases[] = {
        {{"dv/dv25_576i25.dv", "", 2, 16, false}, 144000, "DVCAM", "4:2:0"},
        {{"dv/dvcpro25_576i25.dv", "pcm/sine4ch_48k_s16le.raw", 4, 16, false}, 144000, "DVCPRO", "4:1:1"},
        {{"dv/dvcpro25_576i25.dv", "pcm/sine4ch_48k_s24le.raw", 4, 24, true}, 144000, "DVCPRO", "4:1:1"},
        // mediainfo 23.04 names the DVCPRO 50 frames "DVCPRO" (it does so
        // for the raw DV file as well), so the 4:2:2 sampling tells them.
        {{"dv/dv50_576i25.dv", "pcm/sine4ch_48k_s24le.raw", 4, 24, true}, 288000, "DVCPRO", "4:2:2"},
    };
    const bool tools = e2e::HaveTool("ffprobe") && e2e::HaveTool("ffmpeg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.video + (c.in.audio_first ? ", sound first, " : ", picture first, ") +
                     std::to_string(c.in.bits) + "-bit");
        const Bytes dv = e2e::ReadFile(Data(c.in.video));
        ASSERT_EQ(dv.size(), 2u * c.frame_bytes);
        const uint32_t outputs = 1u + c.in.channels;
        P2Run r = MuxP2(c.in, 0x11000, static_cast<int>(outputs));
        ASSERT_TRUE(r.run.instance);
        ASSERT_EQ(r.run.mux, 0);
        ASSERT_EQ(r.run.done, 0);
        ASSERT_EQ(r.files.size(), outputs);
        const uint32_t sample_bytes = c.in.bits / 8;
        ASSERT_EQ(r.pcm.size(), 3840u * c.in.channels * sample_bytes);
        const uint32_t video_output = c.in.audio_first ? c.in.channels : 0;
        for (uint32_t o = 0; o < outputs; ++o) {
            SCOPED_TRACE("output " + std::to_string(o));
            const bool video = o == video_output;
            const uint32_t channel = c.in.audio_first ? o : o - 1;
            const Bytes essence = video ? dv : Channel(r.pcm, c.in.channels, sample_bytes, channel);
            const uint8_t dv_tail[4] = {0x18, 0x01, 0x02, 0x01};
            const uint8_t aes_tail[4] = {0x16, 0x01, 0x04, 0x01};
            mxfread::MxfFile file;
            ExpectP2Layout(r.files[o], video ? dv_tail : aes_tail, essence, file);
            ASSERT_EQ(file.segments.size(), 2u);
            for (const mxfread::IndexSegment& s : file.segments) {
                EXPECT_EQ(s.index_sid, 1u);
                EXPECT_EQ(s.body_sid, 2u);
                EXPECT_EQ(s.start, 0);
                EXPECT_EQ(s.duration, video ? 2 : 3840);
                EXPECT_EQ(s.edit_unit_byte_count, video ? c.frame_bytes : sample_bytes);
            }
            EXPECT_EQ(file.partitions[file.segments[1].partition].kind, 4) << "the footer repeats the index";

            std::string error;
            const std::vector<mxfread::PackageTrack> tracks = mxfread::PackageTracks(r.files[o], file, true, &error);
            ASSERT_EQ(tracks.size(), 2u + c.in.channels) << error;
            for (size_t t = 0; t < tracks.size(); ++t) {
                SCOPED_TRACE("material track " + std::to_string(t));
                // Data definitions (ST 377-1): 01 03 02 01 01 timecode,
                // 01 03 02 02 01 picture, 01 03 02 02 02 sound.
                const uint8_t kind = tracks[t].data_definition[11] == 1 ? 0 : tracks[t].data_definition[12];
                EXPECT_EQ(kind, t == 0 ? 0 : t == 1 ? 1 : 2);
                EXPECT_EQ(tracks[t].rate_num, t < 2 ? 25u : 48000u);
                EXPECT_EQ(tracks[t].rate_den, 1u);
                EXPECT_EQ(tracks[t].duration, t < 2 ? 2 : 3840);
            }
            if (!tools)
                continue;
            const std::string pcm_codec = c.in.bits == 16 ? "pcm_s16le" : "pcm_s24le";
            const ToolView v = ReadBack(r.files[o], video, video ? "rawvideo" : pcm_codec.c_str() + 4);
            if (video)
                EXPECT_EQ(v.probe, "dvvideo,1/25,2,2\n");
            else
                EXPECT_EQ(v.probe.rfind(pcm_codec + ",1/48000,3840,", 0), 0u) << v.probe;
            EXPECT_TRUE(v.extracted == essence) << "ffmpeg's copy of the stream";
            if (v.mediainfo.empty())
                continue;
            EXPECT_EQ(v.Field("General", "Format_Profile"), "OP-Atom");
            if (video) {
                EXPECT_EQ(v.Field("Video", "Format_Commercial_IfAny"), c.commercial);
                EXPECT_EQ(v.Field("Video", "ChromaSubsampling"), c.chroma);
                EXPECT_EQ(v.Field("Video", "FrameCount"), "2");
            } else {
                EXPECT_EQ(v.Field("Audio", "SamplingCount"), "3840");
                EXPECT_EQ(v.Field("Audio", "BitDepth"), std::to_string(c.in.bits));
            }
        }
    }
}

}  // namespace

namespace {

// AVC-Intra 100 1080i at 29.97 from x264, whose every picture carries the
// 512-byte parameter-set lead-in: 472,576 bytes each (ffprobe, see
// h264/README.md). A clip of 100 pictures (the fixture's three, repeated)
// beside stereo PCM: the picture file's header and footer each hold two
// segments, the first picture at start 0 duration 1 and the other 99 at
// start 1, both of the size the pictures really have, so that the strict
// reader and ffprobe find every picture.
TEST(P2AtomWriter, AvcIntraClipIndexesThePicturesAsWritten)
{
    const Bytes three = e2e::ReadFile(Data("h264/avci100_1080i2997.h264"));
    ASSERT_EQ(three.size(), 3u * 472576);
    Bytes input;
    for (int i = 0; i < 100; ++i)
        input.insert(input.end(), three.begin() + (i % 3) * 472576, three.begin() + (i % 3 + 1) * 472576);
    const std::string h264 = Scratch("avci.h264");
    e2e::WriteFile(h264, input);
    // 100 frames of sound at 29.97: 160,160 samples.
    P2Input in{h264, "", 2, 16, false, 160160};
    P2Run r = MuxP2(in, 0x2802, 3);
    std::remove(h264.c_str());
    ASSERT_TRUE(r.run.instance);
    ASSERT_EQ(r.run.mux, 0);
    ASSERT_EQ(r.run.done, 0);
    ASSERT_EQ(r.files.size(), 3u);
    const uint8_t avc_tail[4] = {0x15, 0x01, 0x06, 0x01};
    const uint8_t aes_tail[4] = {0x16, 0x01, 0x04, 0x01};
    for (uint32_t o = 1; o < 3; ++o) {
        SCOPED_TRACE(o);
        mxfread::MxfFile sound;
        ExpectP2Layout(r.files[o], aes_tail, Channel(r.pcm, 2, 2, o - 1), sound);
    }
    const Bytes& b = r.files[0];
    mxfread::MxfFile file;
    ExpectP2Layout(b, avc_tail, input, file);
    ASSERT_EQ(file.segments.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const mxfread::IndexSegment& s = file.segments[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(file.partitions[s.partition].kind, i < 2 ? 2 : 4);
        EXPECT_EQ(s.start, i % 2 == 0 ? 0 : 1);
        EXPECT_EQ(s.duration, i % 2 == 0 ? 1 : 99);
        EXPECT_EQ(s.edit_unit_byte_count, 472576u);
        EXPECT_EQ(s.body_sid, 2u);
        EXPECT_EQ(s.rate_num, 30000u);
        EXPECT_EQ(s.rate_den, 1001u);
    }
    std::string error;
    const std::vector<mxfread::PackageTrack> tracks = mxfread::PackageTracks(b, file, true, &error);
    ASSERT_EQ(tracks.size(), 4u) << error;
    for (size_t t = 0; t < tracks.size(); ++t)
        EXPECT_EQ(tracks[t].duration, t < 2 ? 100 : 160160) << t;
    if (!e2e::HaveTool("ffprobe") || !e2e::HaveTool("ffmpeg"))
        return;
    const ToolView v = ReadBack(b, true, "h264");
    EXPECT_EQ(v.probe, "h264,1001/30000,100,100\n");
    EXPECT_TRUE(v.extracted == input) << "ffmpeg's copy of the pictures";
    if (v.mediainfo.empty())
        return;
    EXPECT_EQ(v.Field("General", "Format_Profile"), "OP-Atom");
    EXPECT_EQ(v.Field("Video", "Format_Commercial_IfAny"), "AVC-Intra 100");
    EXPECT_EQ(v.Field("Video", "FrameCount"), "100");
}

}  // namespace

namespace {

// A header partition that cannot keep its fixed 32,620 bytes (here swollen
// by the DM tracks of 200 dark-KLV reservations, each a track of every
// file's material package): the run fails, the error hook hears the text
// of -28 and which output's header of how many bytes does not fit the
// fixed size, and no header of another size reaches any output. A hundred
// reservations still fit and give the usual layout.
TEST(P2AtomWriter, HeaderOverItsFixedSizeFailsTheRun)
{
    const uint8_t key[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                             0x0F, 0x7F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    uint8_t payload[16] = {};
    for (const int reservations : {100, 200}) {
        SCOPED_TRACE(reservations);
        P2Input in{"dv/dvcpro25_576i25.dv", "pcm/sine4ch_48k_s16le.raw", 4, 16, false};
        P2Run r = MuxP2(in, 0x11000, 5, [&](mux_instance* inst) {
            for (int i = 0; i < reservations; ++i) {
                mxf_reserve_meta_info info{};
                info.track_id = 100 + static_cast<uint32_t>(i);
                info.type = MXF_META_DARK_KLV;
                info.klv_key = key;
                info.size = sizeof payload;
                info.data = payload;
                ASSERT_EQ(mxfMuxReserveMetadata(inst, &info), 0);
            }
        });
        ASSERT_TRUE(r.run.instance);
        ASSERT_EQ(r.files.size(), 5u);
        if (reservations == 100) {
            EXPECT_EQ(r.run.mux, 0);
            EXPECT_EQ(r.run.errors, std::vector<std::string>{});
            mxfread::MxfFile file;
            ASSERT_EQ(mxfread::Parse(r.files[0], file), "");
            ASSERT_GE(file.partitions.size(), 2u);
            EXPECT_EQ(file.partitions[1].offset, 32620u);
            continue;
        }
        EXPECT_NE(r.run.mux, 0);
        const std::vector<std::string>& e = r.run.errors;
        const auto code = std::find(e.begin(), e.end(), "M003: Bad value");
        ASSERT_NE(code, e.end()) << ::testing::PrintToString(e);
        ASSERT_NE(code + 1, e.end());
        const std::string& why = *(code + 1);
        EXPECT_EQ(why.rfind("output 0: header partition of ", 0), 0u) << why;
        EXPECT_NE(why.find("fixed header size of 32,620 bytes"), std::string::npos) << why;
        for (const Bytes& b : r.files)
            EXPECT_TRUE(b.empty()) << b.size() << " bytes written";
    }
}

}  // namespace
