// Complete files from elementary-stream files through the exported
// functions: detection, parsing, interleaving and the finish of mxfMuxDone,
// read back by the tests' own structural reader, ffprobe and mediainfo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
#include "declared_pcm.h"
#include "common/file_bufstream.h"
#include "qd_mux_mxf.h"

namespace {

using e2e::HaveTool;
using e2e::Probe;
using e2e::ReadFile;
using e2e::Shell;
using Bytes = std::vector<uint8_t>;

std::string Data(const char* name)
{
    return std::string(QD_TEST_DATA_DIR) + "/" + name;
}

std::string g_errors;
void CollectError(void*, const char* text, ...)
{
    g_errors += text;
    g_errors += "; ";
}

// A pulled input to mux after the files, declared through its bufstream:
// raw 16-bit stereo PCM at 48 kHz or ANC packet sets, with the video
// frame-rate code that cuts PCM into blocks.
struct DeclaredInput {
    std::string path;
    uint32_t frame_rate_code;
    uint32_t media_type = PCM;
};

// Muxes the inputs into one streamed output file with the default preset
// and the given extra flags.
std::string MuxFiles(const std::vector<std::string>& inputs, const std::string& out_path,
                     const DeclaredInput* pcm = nullptr, uint32_t flags = 0)
{
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, 0);
    settings.flags |= flags;
    qd_callbacks_t callbacks{};
    g_errors.clear();
    callbacks.error_hook = CollectError;
    if (pcm)
        settings.framerate = pcm->frame_rate_code;
    mux_instance* inst = mxfMuxNew(&callbacks, nullptr, &settings);
    if (!inst)
        return "no instance";
    for (const std::string& in : inputs)
        if (mxfMuxAddInputFile(inst, nullptr, in.c_str()) != 0)
            return "input " + in;
    bufstream* audio = nullptr;
    if (pcm) {
        audio = OpenFileBufstreamForRead(pcm->path.c_str(), 1 << 16);
        DeclaredPcm stereo(2, 16);
        stereo.format.media_type = pcm->media_type;
        if (pcm->media_type != PCM)
            stereo.format.pbFormat = nullptr;
        if (!audio || mxfMuxAddInputFileBS(inst, nullptr, audio) != 0 || stereo.SendTo(audio) != 0)
            return "declared input";
    }
    bufstream* out = OpenFileBufstreamForWrite(out_path.c_str(), 1 << 20, 0, nullptr);
    if (!out || mxfMuxAddOutputStream(inst, nullptr, out) != 0)
        return "output";
    const int rc = mxfMux(inst);
    const int done = mxfMuxDone(inst, 0);
    mxfMuxFree(inst);
    out->done(out, 0);
    out->free(out);
    if (audio) {
        audio->done(audio, 0);
        audio->free(audio);
    }
    return rc == 0 && done == 0 ? "" : "mux " + std::to_string(rc) + " done " + std::to_string(done) + ": " + g_errors;
}

// Every fixture muxed alone into a generic OP1a file: the structural reader
// passes it, ffprobe finds the codec and as many frames as in the input,
// mediainfo sees an MXF file with one video stream, and the essence ffmpeg
// copies out equals the input (for the formats it extracts raw).
TEST(EndToEndApi, EachVideoFormatComesOutWhole)
{
    struct Case {
        const char* fixture;
        const char* muxer;  // ffmpeg raw output format, null: no byte comparison
    };
    const Case cases[] = {
        {"mpeg2/m2v_1080i25_420_open.m2v", "mpeg2video"},
        {"mpeg2/m2v_1080i2997_422_closed.m2v", "mpeg2video"},
        {"h264/high_1080p25_bframes.h264", "h264"},
        {"h264/high_1080i25_mbaff_bframes.h264", "h264"},
        {"vc3/vc3_1280x720_cid1274.dnxhd", "rawvideo"},
        {"dv/dv25_576i25.dv", "rawvideo"},
        {"dv/dv50_576i25.dv", "rawvideo"},
        {"dv/dv25_480i2997_169.dv", "rawvideo"},
        {"dv/dvhd_720p5994.dv", "rawvideo"},
        {"h264/high_576p25_intra_sar64x45.h264", "h264"},
        {"h264/main_360p2997_hrd_sei.h264", "h264"},
        {"mpeg2/m2v_1080i2997_422_open.m2v", "mpeg2video"},
        {"mpeg2/m2v_1080i25_420_closed.m2v", "mpeg2video"},
        {"j2k/j2k_2048x1080_cinema2k_xyz12.j2c", "image2pipe"},
    };
    const bool tools = HaveTool("ffprobe") && HaveTool("ffmpeg") && HaveTool("mediainfo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string in = Data(c.fixture);
        const std::string path = "/tmp/qd_e2e_api_" + std::to_string(getpid()) + ".mxf";
        ASSERT_EQ(MuxFiles({in}, path), "");
        const Bytes bytes = ReadFile(path);
        mxfread::MxfFile file;
        ASSERT_EQ(mxfread::Parse(bytes, file), "");
        EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});
        if (tools) {
            // The video stream line (a DV file also shows its embedded
            // sound, which stays inside the DIF blocks).
            auto first_line = [](const std::string& t) { return t.substr(0, t.find('\n') + 1); };
            EXPECT_EQ(first_line(Probe(path)), first_line(Probe(in)));
            EXPECT_EQ(Shell("mediainfo --Inform='General;%Format%|%VideoCount%' '" + path + "'"),
                      "MXF|1\n");
            // The descriptors' durations agree with the essence.
            const std::string line = first_line(Probe(path));
            const unsigned long frames = std::stoul(line.substr(line.find(',') + 1));
            EXPECT_EQ(Shell("mediainfo --Inform='Video;%FrameCount%' '" + path + "'"),
                      std::to_string(frames) + "\n");
            const std::string raw = path + ".raw";
            Shell(std::string("ffmpeg -v error -y -i '") + path + "' -map 0:v -c copy -f " + c.muxer +
                  " '" + raw + "'");
            EXPECT_TRUE(ReadFile(raw) == ReadFile(in)) << "essence differs";
            std::remove(raw.c_str());
        }
        std::remove(path.c_str());
    }
}

// Every fixture muxed with two seconds of PCM, which covers all of its
// frames: the file holds every frame of the input (ffprobe counts both) and
// as many audio frames. Inputs of one frame or pulled in one piece, and
// streams whose last frames the parser holds until the end, all come out
// whole.
TEST(EndToEndApi, EveryFrameComesOutBesidePcm)
{
    if (!HaveTool("ffprobe") || !HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffprobe and ffmpeg are needed";
    const std::string pcm = "/tmp/qd_e2e_pcm_" + std::to_string(getpid()) + ".raw";
    Shell("ffmpeg -v error -y -f lavfi -i sine=r=48000 -t 2 -ac 2 -f s16le '" + pcm + "'");
    struct Case {
        const char* fixture;
        uint32_t frame_rate_code;
    };
    const Case cases[] = {
        {"h264/high_1080p25_bframes.h264", FRAMERATE25},
        {"h264/high_1080i25_mbaff_bframes.h264", FRAMERATE25},
        {"h264/main_360p2997_hrd_sei.h264", FRAMERATE29},
        {"mpeg2/m2v_1080i25_420_open.m2v", FRAMERATE25},
        {"dv/dvhd_1080i25.dv", FRAMERATE25},
        {"dv/dv25_576i25.dv", FRAMERATE25},
        {"vc3/vc3_1280x720_cid1274.dnxhd", FRAMERATE25},
        {"vc3/vc3_1920x1080_cid1253.dnxhd", FRAMERATE25},
        {"vc3/vc3_256x144_cid1270.dnxhd", FRAMERATE25},
        {"j2k/j2k_4096x2160_rgb24.j2c", FRAMERATE25},
        {"j2k/j2k_2048x1080_yuv422p10.j2c", FRAMERATE25},
        {"j2k/jp2_2048x1080_rgb16.jp2", FRAMERATE25},
    };
    // The frame count ffprobe reads of the first stream of a kind ("" when
    // it reads none).
    auto frames = [](const std::string& path, const char* kind) {
        const std::string text = Shell(std::string("ffprobe -v error -count_frames -select_streams ") + kind +
                                       ":0 -show_entries stream=nb_read_frames -of csv=p=0 '" + path + "'");
        return text.substr(0, text.find_first_not_of("0123456789"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string in = Data(c.fixture);
        const std::string path = "/tmp/qd_e2e_pcm_" + std::to_string(getpid()) + ".mxf";
        const DeclaredInput audio{pcm, c.frame_rate_code};
        ASSERT_EQ(MuxFiles({in}, path, &audio), "");
        const std::string expected = frames(in, "v");
        ASSERT_NE(expected, "");
        EXPECT_EQ(frames(path, "v"), expected);
        EXPECT_EQ(frames(path, "a"), expected);
        std::remove(path.c_str());
    }
    std::remove(pcm.c_str());
}

// An ANC packet: DID, SDID and user words, the data count and checksum
// added when the set is built.
struct AncPacket {
    uint16_t line;
    uint8_t did, sdid;
    Bytes words;
};

// One ANC packet set of 8-bit luma VANC packets, each payload array padded
// to four bytes.
Bytes AncPacketSet(const std::vector<AncPacket>& packets)
{
    Bytes b;
    auto put = [&b](uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(packets.size(), 2);
    for (const AncPacket& p : packets) {
        const uint32_t samples = 3 + static_cast<uint32_t>(p.words.size()) + 1;
        const uint32_t padded = (samples + 3u) / 4u * 4u;
        put(p.line, 2);
        put(1, 1);  // VANC frame
        put(4, 1);  // 8-bit luma samples
        put(samples, 2);
        put(padded, 4);  // array count
        put(1, 4);       // array element size
        const size_t start = b.size();
        put(p.did, 1);
        put(p.sdid, 1);
        put(p.words.size(), 1);
        b.insert(b.end(), p.words.begin(), p.words.end());
        uint8_t sum = 0;
        for (size_t i = start; i < b.size(); ++i)
            sum = static_cast<uint8_t>(sum + b[i]);
        put(sum, 1);
        b.resize(start + padded, 0);
    }
    return b;
}

// A caption distribution packet for 25 frames/s carrying the given line-21
// field-1 byte pairs (odd parity already applied), its checksum closing the
// packet to a zero sum.
Bytes CaptionPacket(uint16_t sequence, const std::vector<std::pair<uint8_t, uint8_t>>& pairs)
{
    Bytes b = {0x96, 0x69, 0, 0x3F, 0x43, uint8_t(sequence >> 8), uint8_t(sequence), 0x72,
               uint8_t(0xE0 | pairs.size())};
    for (const auto& [one, two] : pairs)
        b.insert(b.end(), {0xFC, one, two});
    b.insert(b.end(), {0x74, uint8_t(sequence >> 8), uint8_t(sequence)});
    b[2] = static_cast<uint8_t>(b.size() + 1);
    uint8_t sum = 0;
    for (uint8_t v : b)
        sum = static_cast<uint8_t>(sum + v);
    b.push_back(static_cast<uint8_t>(-sum));
    return b;
}

// MPEG-2 video beside one ANC packet set per frame, the sets of sizes that
// differ from frame to frame: the finished file is sound, each content
// package (begun by its system item) holds the picture and, as its one data
// element, exactly the packet set given for that frame, and ffprobe and
// mediainfo see every frame of the video beside a data stream (mediainfo
// through the captions the packets carry). The ANC track's number base puts
// it before the picture in the file's track order, and so in each content
// package, unless the ANC-track-600 flag moves it behind.
TEST(EndToEndApi, AncPacketSetsRideBesideTheirFrames)
{
    const std::string video = Data("mpeg2/m2v_1080i25_420_open.m2v");
    constexpr size_t kFrames = 6;  // in the fixture, as its README records
    // Pop-on captions: resume caption loading, "HI" and end of caption in
    // the first frames, then null pairs; every other frame also carries a
    // packet of user data on another line.
    const std::vector<std::pair<uint8_t, uint8_t>> pairs[kFrames] = {
        {{0x94, 0x20}, {0x94, 0x20}}, {{0xC8, 0x49}}, {{0x94, 0x2F}, {0x94, 0x2F}},
        {{0x80, 0x80}},               {{0x80, 0x80}}, {{0x80, 0x80}, {0x80, 0x80}, {0x80, 0x80}},
    };
    std::vector<Bytes> sets;
    Bytes anc;
    for (size_t f = 0; f < kFrames; ++f) {
        std::vector<AncPacket> packets = {{9, 0x61, 0x01, CaptionPacket(uint16_t(f), pairs[f])}};
        if (f % 2 == 1)
            packets.push_back({uint16_t(11 + f), 0x50, 0x01, Bytes(5 + 3 * f, uint8_t(0x20 + f))});
        sets.push_back(AncPacketSet(packets));
        anc.insert(anc.end(), sets.back().begin(), sets.back().end());
    }
    const std::string tag = std::to_string(getpid());
    const std::string anc_path = "/tmp/qd_e2e_anc_" + tag + ".436";
    const std::string path = "/tmp/qd_e2e_anc_" + tag + ".mxf";
    e2e::WriteFile(anc_path, anc);
    const bool tools = HaveTool("ffprobe") && HaveTool("mediainfo");

    struct Case {
        uint32_t flags;
        bool anc_first;
        const char* ffprobe_types;
    };
    const Case cases[] = {
        {0, true, "data\nvideo\n"},
        {MXF_MUX_FLAG_ANC_TRACK_600, false, "video\ndata\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const DeclaredInput data{anc_path, FRAMERATE25, ANC_Data};
        ASSERT_EQ(MuxFiles({video}, path, &data, c.flags), "");
        const Bytes bytes = ReadFile(path);
        mxfread::MxfFile file;
        ASSERT_EQ(mxfread::Parse(bytes, file), "");
        EXPECT_EQ(mxfread::Check(bytes, file), std::vector<std::string>{});

        // Per content package: its ANC elements' values, and whether the
        // first of them came before the picture.
        struct Package {
            std::vector<Bytes> anc;
            int pictures = 0;
            bool anc_first = false;
        };
        std::vector<Package> packages;
        for (const mxfread::Klv& k : file.klvs) {
            if (mxfread::KindOf(k.key) != mxfread::KlvKind::kEssence)
                continue;
            const uint8_t item = k.key[12];
            if (item == 0x04 && k.key[14] == 0x01)  // system metadata pack
                packages.emplace_back();
            ASSERT_FALSE(packages.empty()) << "essence before the first system item";
            Package& p = packages.back();
            if (item == 0x15)
                ++p.pictures;
            if (item == 0x17) {
                EXPECT_EQ(k.key[14], 0x02) << "not an ANC element";
                if (p.anc.empty())
                    p.anc_first = p.pictures == 0;
                p.anc.emplace_back(bytes.begin() + k.value_offset, bytes.begin() + k.End());
            }
        }
        ASSERT_EQ(packages.size(), kFrames);
        for (size_t f = 0; f < kFrames; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(packages[f].pictures, 1);
            ASSERT_EQ(packages[f].anc.size(), 1u);
            EXPECT_TRUE(packages[f].anc[0] == sets[f]) << "packet set differs";
            EXPECT_EQ(packages[f].anc_first, c.anc_first);
        }

        if (tools) {
            EXPECT_EQ(Shell("ffprobe -v error -show_entries stream=codec_type -of default=nw=1:nk=1 '" + path + "'"),
                      c.ffprobe_types);
            EXPECT_EQ(Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=nb_read_frames -of default=nw=1:nk=1 '" + path + "'"),
                      "6\n");
            EXPECT_EQ(Shell("mediainfo --Inform='Video;%FrameCount%' '" + path + "'"), "6\n");
            // mediainfo finds the captions in the data track, over all six
            // frames of 40 ms.
            EXPECT_EQ(Shell("mediainfo --Inform='Text;%Format%|%MuxingMode%|%Duration%' '" + path + "'"),
                      "EIA-608|Ancillary data / CDP|240\n");
        }
        std::remove(path.c_str());
    }
    std::remove(anc_path.c_str());
}

}  // namespace
