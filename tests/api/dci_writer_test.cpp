// DCI 2K and 4K files: the picture file on output 0 and the sound file on
// output 1, each a header partition without index, one essence body
// partition and a footer holding the whole index (segments of at most 512
// entries), read back by the structural reader, ffprobe and GStreamer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "pcm_beside_video.h"
#include "qd_mux_mxf.h"

namespace {

using Bytes = std::vector<uint8_t>;
using mxfread::Key;

const Key kMultipleWrapping = {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x03,
                               0x0D, 0x01, 0x03, 0x01, 0x02, 0x7F, 0x01, 0x00};

struct DciRun {
    std::vector<Bytes> files;
    std::vector<std::string> paths;  // kept until the run is destroyed
    ~DciRun()
    {
        for (const std::string& p : paths)
            std::remove(p.c_str());
    }
};

// `repeat` copies of the fixture's codestreams beside PCM of as many frames
// at 24 fps, into two outputs.
void MuxDci(DciRun& run, const char* fixture, int preset, uint32_t repeat, uint32_t frames_per_copy,
            uint16_t channels, uint32_t bits)
{
    const std::string scratch = "/tmp/qd_dci_" + std::to_string(getpid()) + "_" + std::to_string(preset);
    const Bytes one = e2e::ReadFile(std::string(QD_TEST_DATA_DIR) + "/" + fixture);
    ASSERT_FALSE(one.empty());
    Bytes video;
    for (uint32_t i = 0; i < repeat; ++i)
        video.insert(video.end(), one.begin(), one.end());
    const std::string video_path = scratch + ".j2c", pcm_path = scratch + ".pcm";
    e2e::WriteFile(video_path, video);
    const uint64_t frames = static_cast<uint64_t>(repeat) * frames_per_copy;
    e2e::WriteFile(pcm_path, Bytes(frames * 2000 * channels * (bits / 8), 0x21));
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, preset);
    const PcmBesideVideoRun mux = MuxPcmBesideVideo(video_path, pcm_path, settings, 2, scratch, channels, bits);
    std::remove(video_path.c_str());
    std::remove(pcm_path.c_str());
    run.paths = mux.paths;
    ASSERT_EQ(mux.mux, 0);
    ASSERT_EQ(mux.done, 0);
    for (const std::string& p : mux.paths)
        run.files.push_back(e2e::ReadFile(p));
}

// ffprobe's stream entries with the packets it demuxed (decoding JPEG 2000
// frames would take far longer than reading them).
std::string ProbePackets(const std::string& path, const char* entries)
{
    return e2e::Shell(std::string("ffprobe -v error -count_packets -show_entries stream=") + entries +
                      ",nb_read_packets -of csv=p=0 '" + path + "' 2>&1");
}

uint32_t U32(const Bytes& b, uint64_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// GStreamer's MXF demuxer reads each file, one track each, to its end.
void CheckGstReadsToEos(const std::vector<std::string>& paths)
{
    if (!e2e::HaveTool("gst-launch-1.0"))
        return;
    for (const std::string& path : paths) {
        const std::string out = e2e::GstDemux(path, 1);
        EXPECT_TRUE(e2e::GstReachedEos(out)) << path << "\n" << out;
    }
}

// What every DCI file shares, and its footer segments as (start, entries).
std::vector<std::pair<int64_t, size_t>> CheckDciLayout(const Bytes& bytes, mxfread::MxfFile& file)
{
    EXPECT_EQ(mxfread::Parse(bytes, file), "");
    for (const std::string& problem : mxfread::Check(bytes, file))
        ADD_FAILURE() << problem;
    // Header, one body partition with the essence, footer.
    EXPECT_EQ(file.partitions.size(), 3u);
    std::vector<std::pair<int64_t, size_t>> footer_segments;
    if (file.partitions.size() != 3)
        return footer_segments;
    for (const mxfread::PartitionPack& p : file.partitions) {
        EXPECT_EQ(p.major, 1);
        EXPECT_EQ(p.minor, 2);
        EXPECT_EQ(p.kag, 1u);
        EXPECT_FALSE(p.essence_containers.empty());
        if (!p.essence_containers.empty()) {
            EXPECT_EQ(p.essence_containers.front(), kMultipleWrapping);
            EXPECT_EQ(p.essence_containers.size(), 2u);
        }
    }
    EXPECT_EQ(file.partitions[0].kind, 2);
    EXPECT_EQ(file.partitions[0].index_byte_count, 0u);
    EXPECT_EQ(file.partitions[0].index_sid, 0u);
    EXPECT_EQ(file.partitions[1].kind, 3);
    EXPECT_EQ(file.partitions[1].body_sid, 1u);
    EXPECT_GT(file.partitions[1].essence_bytes, 0u);
    EXPECT_EQ(file.partitions[2].kind, 4);
    EXPECT_EQ(file.partitions[2].index_sid, 1u);
    EXPECT_EQ(file.partitions[2].essence_bytes, 0u);
    for (const mxfread::IndexSegment& s : file.segments) {
        EXPECT_EQ(s.partition, 2u) << "an index segment outside the footer";
        footer_segments.emplace_back(s.start, s.entries.size());
    }
    // No system item: every element of the body is picture or sound.
    for (size_t k = file.partitions[1].first_klv; k < file.partitions[1].end_klv; ++k) {
        const Key& key = file.klvs[k].key;
        if (mxfread::KindOf(key) == mxfread::KlvKind::kEssence) {
            EXPECT_TRUE(key[12] == 0x15 || key[12] == 0x16) << "element type " << int(key[12]);
        }
    }
    // RIP: three entries, its own length 16 + 1 + 3 x 12 + 4 + ... ends 00 00 00 3C.
    EXPECT_TRUE(file.has_rip);
    EXPECT_EQ(file.rip.entries.size(), 3u);
    EXPECT_EQ(U32(bytes, bytes.size() - 4), 0x3Cu);
    return footer_segments;
}

TEST(DciWriter, PictureAndSoundFilesOf2KAnd4K)
{
    struct Case {
        const char* name;
        const char* fixture;
        int preset;
        const char* probe_profile;
    };
    const Case cases[] = {
        {"2K", "j2k/j2k_2048x1080_cinema2k_xyz12.j2c", 0x7100, "JPEG 2000 digital cinema 2K"},
        {"4K", "j2k/j2k_4096x2160_cinema4k_xyz12.j2c", 0x7101, "JPEG 2000 digital cinema 4K"},
    };
    const bool probe = e2e::HaveTool("ffprobe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DciRun run;
        MuxDci(run, c.fixture, c.preset, 12, 2, 6, 24);  // 24 frames, 6 channels of 24-bit sound
        ASSERT_EQ(run.files.size(), 2u);
        mxfread::MxfFile picture, sound;
        const auto picture_segments = CheckDciLayout(run.files[0], picture);
        const auto sound_segments = CheckDciLayout(run.files[1], sound);
        // Picture: one segment with an entry per frame; a single delta entry.
        ASSERT_EQ(picture_segments.size(), 1u);
        EXPECT_EQ(picture_segments[0], (std::pair<int64_t, size_t>(0, 24)));
        EXPECT_EQ(picture.segments[0].duration, 24);
        EXPECT_EQ(picture.segments[0].edit_unit_byte_count, 0u);
        ASSERT_EQ(picture.segments[0].deltas.size(), 1u);
        EXPECT_EQ(picture.segments[0].deltas[0].element_delta, 0u);
        // Sound: a constant edit-unit size of 2,000 samples x 18 bytes in a
        // 16-byte key and 4-byte length; one delta for the one sound track.
        ASSERT_EQ(sound.segments.size(), 1u);
        EXPECT_EQ(sound.segments[0].duration, 24);
        EXPECT_EQ(sound.segments[0].edit_unit_byte_count, 2000u * 18 + 20);
        EXPECT_EQ(sound.segments[0].deltas.size(), 1u);
        if (probe) {
            EXPECT_EQ(ProbePackets(run.paths[0], "codec_name,profile,width"),
                      std::string("jpeg2000,") + c.probe_profile + "," + (c.preset == 0x7100 ? "2048" : "4096") +
                          ",24\n");
            // 6 channels, 48 kHz, 24 bits; 2,000 samples per packet.
            EXPECT_EQ(ProbePackets(run.paths[1], "codec_name,sample_rate,channels"),
                      "pcm_s24le,48000,6,24\n");
        }
        CheckGstReadsToEos(run.paths);
    }
}

TEST(DciWriter, FooterIndexSplitsIntoSegmentsOf512InOrder)
{
    struct Case {
        uint32_t frames;
        std::vector<std::pair<int64_t, size_t>> segments;
    };
    const Case cases[] = {
        {1300, {{0, 512}, {512, 512}, {1024, 276}}},
        {512, {{0, 512}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        DciRun run;
        MuxDci(run, "j2k/j2k_2048x1080_cinema2k_xyz12.j2c", 0x7100, c.frames / 2, 2, 2, 16);
        ASSERT_EQ(run.files.size(), 2u);
        mxfread::MxfFile picture;
        EXPECT_EQ(CheckDciLayout(run.files[0], picture), c.segments);
        int64_t total = 0;
        for (const mxfread::IndexSegment& s : picture.segments) {
            EXPECT_EQ(s.duration, static_cast<int64_t>(s.entries.size()));
            total += s.duration;
        }
        EXPECT_EQ(total, c.frames);
        if (e2e::HaveTool("ffprobe")) {
            EXPECT_EQ(ProbePackets(run.paths[0], "codec_name"), "jpeg2000," + std::to_string(c.frames) + "\n");
        }
        CheckGstReadsToEos(run.paths);
    }
}

}  // namespace
