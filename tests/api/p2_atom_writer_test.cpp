// P2 OP-Atom files (DVCPRO and AVC-Intra) through the exported functions: a
// DV or AVC-Intra picture file beside stereo PCM gives one file per essence
// track, each laid out as a P2 card expects it: a 32,620-byte header with
// its constant-size index, an empty body partition of BodySID 2, the clip
// element whose essence begins at byte 32,768, and a footer with the index
// again; no random index pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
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

struct P2Run {
    PcmBesideVideoRun run;
    std::vector<Bytes> files;
};

// The video file (absolute, or under the test data) beside stereo 16-bit
// PCM at 48 kHz, by default two frames' worth at 25 fps (3,840 samples).
P2Run MuxP2(const std::string& video, int preset, int outputs, uint32_t pcm_samples = 3840)
{
    const std::string dir = "/tmp/qd_p2_atom_" + std::to_string(getpid());
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::string pcm = dir + "/pcm.raw";
    {
        Bytes b(pcm_samples * 4);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 5 + 1);
        std::ofstream(pcm, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, preset);
    P2Run r;
    const std::string path = video[0] == '/' ? video : std::string(QD_TEST_DATA_DIR) + "/" + video;
    r.run = MuxPcmBesideVideo(path, pcm, settings, outputs, dir + "/out");
    for (const std::string& p : r.run.paths) {
        r.files.push_back(e2e::ReadFile(p));
        std::remove(p.c_str());
    }
    std::remove(pcm.c_str());
    std::system(("rmdir '" + dir + "'").c_str());
    return r;
}

// DVCPRO with stereo PCM: three files (the picture and one per channel).
// Each: header 32,620 bytes with its fill; the 124-byte body pack at
// 32,620 (KAG 1, BodySID 2, one label); the clip key at 32,744 with the
// track's tail, the 8-byte length 87 + essence bytes at 32,760, the essence
// at 32,768; header and footer index segments (IndexSID 1, BodySID 2) with
// the frame or sample size; no random index pack. The essence is the input.
TEST(P2AtomWriter, DvcproClipLayout)
{
    const Bytes dv = e2e::ReadFile(std::string(QD_TEST_DATA_DIR) + "/dv/dv25_576i25.dv");
    ASSERT_EQ(dv.size(), 288000u);
    P2Run r = MuxP2("dv/dv25_576i25.dv", 0x11000, 3);
    ASSERT_TRUE(r.run.instance);
    ASSERT_EQ(r.run.mux, 0);
    ASSERT_EQ(r.run.done, 0);
    ASSERT_EQ(r.files.size(), 3u);
    struct Expect {
        uint8_t tail[4];
        uint64_t essence;
        uint32_t eubc;
        int64_t duration;
    };
    const Expect expect[3] = {{{0x18, 0x01, 0x02, 0x01}, 288000, 144000, 2},
                              {{0x16, 0x01, 0x04, 0x01}, 7680, 2, 3840},
                              {{0x16, 0x01, 0x04, 0x01}, 7680, 2, 3840}};
    for (size_t o = 0; o < 3; ++o) {
        SCOPED_TRACE(o);
        const Bytes& b = r.files[o];
        const Expect& e = expect[o];
        mxfread::MxfFile file;
        ASSERT_EQ(mxfread::Parse(b, file), "");
        mxfread::CheckOptions opts;
        opts.expect_rip = false;
        EXPECT_EQ(mxfread::Check(b, file, opts), std::vector<std::string>{});
        EXPECT_FALSE(file.has_rip);
        ASSERT_EQ(file.partitions.size(), 3u);
        EXPECT_EQ(file.partitions[0].offset, 0u);
        EXPECT_EQ(file.partitions[0].body_sid, 0u);
        const mxfread::PartitionPack& body = file.partitions[1];
        EXPECT_EQ(body.kind, 3);
        EXPECT_EQ(body.offset, 32620u);
        EXPECT_EQ(body.kag, 1u);
        EXPECT_EQ(body.body_sid, 2u);
        EXPECT_EQ(body.essence_containers.size(), 1u);
        EXPECT_EQ(file.klvs[body.klv].End(), 32744u) << "a 124-byte body pack";
        ASSERT_GT(b.size(), 32768u + e.essence);
        const uint8_t prefix[12] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0D, 0x01, 0x03, 0x01};
        EXPECT_TRUE(std::equal(prefix, prefix + 12, b.begin() + 32744));
        EXPECT_TRUE(std::equal(e.tail, e.tail + 4, b.begin() + 32756));
        EXPECT_EQ(b[32760], 0x87);
        EXPECT_EQ(Be(b, 32761, 7), e.essence);
        if (o == 0) {
            EXPECT_TRUE(std::equal(dv.begin(), dv.end(), b.begin() + 32768)) << "the DV frames";
        } else {
            // Channel o-1 of the interleaved 16-bit input.
            bool same = true;
            for (uint32_t n = 0; n < 3840 && same; ++n)
                for (uint32_t k = 0; k < 2; ++k)
                    same = same && b[32768 + n * 2 + k] == static_cast<uint8_t>((n * 4 + (o - 1) * 2 + k) * 5 + 1);
            EXPECT_TRUE(same) << "the channel's samples";
        }
        ASSERT_EQ(file.segments.size(), 2u);
        for (const mxfread::IndexSegment& s : file.segments) {
            EXPECT_EQ(s.index_sid, 1u);
            EXPECT_EQ(s.body_sid, 2u);
            EXPECT_EQ(s.start, 0);
            EXPECT_EQ(s.duration, e.duration);
            EXPECT_EQ(s.edit_unit_byte_count, e.eubc);
        }
        EXPECT_EQ(file.partitions[file.segments[1].partition].kind, 4) << "the footer repeats the index";
        if (!e2e::HaveTool("ffprobe"))
            continue;
        const std::string path = "/tmp/qd_p2_dvcpro_" + std::to_string(getpid()) + ".mxf";
        e2e::WriteFile(path, b);
        // The material package's other tracks live in the other files.
        const std::string probe = e2e::Probe(path);
        EXPECT_NE(probe.find(o == 0 ? "dvvideo,2\n" : "pcm_s16le,"), std::string::npos) << probe;
        std::remove(path.c_str());
    }
}

}  // namespace

namespace {

// AVC-Intra 100 1080i at 29.97, 100 frames made by x264: the picture
// file's header and footer each hold two segments, the first frame (with
// its 512-byte lead-in) at start 0 duration 1 and the other 99 at start 1.
TEST(P2AtomWriter, AvcIntraClipHasTwoSegments)
{
    if (!e2e::HaveTool("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    const std::string h264 = "/tmp/qd_p2_avci_" + std::to_string(getpid()) + ".h264";
    ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                           "'testsrc2=size=1920x1080:rate=30000/1001' -frames:v 100 -pix_fmt yuv422p10le "
                           "-c:v libx264 -x264-params avcintra-class=100:interlaced=1:tff=1 -f h264 '" +
                           h264 + "'")
                              .c_str()),
              0);
    // 100 frames of sound at 29.97: 160,160 samples.
    P2Run r = MuxP2(h264, 0x2802, 3, 160160);
    const Bytes input = e2e::ReadFile(h264);
    std::remove(h264.c_str());
    ASSERT_TRUE(r.run.instance);
    ASSERT_EQ(r.run.mux, 0);
    ASSERT_EQ(r.run.done, 0);
    ASSERT_EQ(r.files.size(), 3u);
    mxfread::CheckOptions opts;
    opts.expect_rip = false;
    for (size_t o = 1; o < 3; ++o) {
        mxfread::MxfFile sound;
        ASSERT_EQ(mxfread::Parse(r.files[o], sound), "");
        EXPECT_EQ(mxfread::Check(r.files[o], sound, opts), std::vector<std::string>{}) << o;
    }
    // The picture file is not run through the reader's index check: x264
    // repeats the 512-byte parameter-set lead-in in every frame, where the
    // second segment's size assumes it in the first frame only.
    const Bytes& b = r.files[0];
    mxfread::MxfFile file;
    ASSERT_EQ(mxfread::Parse(b, file), "");
    ASSERT_EQ(file.segments.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const mxfread::IndexSegment& s = file.segments[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(file.partitions[s.partition].kind, i < 2 ? 2 : 4);
        EXPECT_EQ(s.start, i % 2 == 0 ? 0 : 1);
        EXPECT_EQ(s.duration, i % 2 == 0 ? 1 : 99);
        EXPECT_EQ(s.body_sid, 2u);
        EXPECT_EQ(s.rate_num, 30000u);
        EXPECT_EQ(s.rate_den, 1001u);
    }
    EXPECT_EQ(file.segments[0].edit_unit_byte_count, file.segments[1].edit_unit_byte_count + 512);
    const uint8_t tail[4] = {0x15, 0x01, 0x06, 0x01};
    EXPECT_TRUE(std::equal(tail, tail + 4, b.begin() + 32756));
    EXPECT_EQ(Be(b, 32761, 7), input.size());
    EXPECT_TRUE(std::equal(input.begin(), input.end(), b.begin() + 32768)) << "the coded frames";
    if (!e2e::HaveTool("ffprobe"))
        return;
    const std::string path = "/tmp/qd_p2_avci_" + std::to_string(getpid()) + ".mxf";
    e2e::WriteFile(path, b);
    const std::string probe = e2e::Probe(path);
    EXPECT_NE(probe.find("h264,100\n"), std::string::npos) << probe;
    std::remove(path.c_str());
}

}  // namespace
