// Complete files through the muxer contract alone: streams are added, fed
// with access units, ended and finished, and the output samples are drained
// into files. Every file must pass the tests' own structural reader and be
// read back by ffprobe and mediainfo with the streams, frame counts and
// durations that went in; the essence ffmpeg extracts must equal the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "common/meta_records.h"
#include "common/mux_data_block.h"
#include "engine/muxer.h"
#include "engine/muxer_engine.h"
#include "engine/writers/mxf_file.h"
#include "engine_setup_util.h"
#include "external_tools.h"
#include "mxf_structure_reader.h"
#include "common/frame_rate.h"
#include "spl/dv/dv_stream_descriptor.h"
#include "spl/h264/h264_stream_descriptor.h"

namespace {

using e2e::HaveTool;
using e2e::ReadFile;
using e2e::Shell;
using e2e::WriteFile;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kFrameTicks = 27000000 / 25;
// Stream flag: each channel of a sound stream is a track of its own.
constexpr uint32_t kSplitSound = 0x80;

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/qd_mux_e2e_" + std::to_string(getpid()) + "_" + name;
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
                if (streams[k].stream_flags & kSplitSound)
                    au.sound_track_count = streams[k].channels;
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
        Drain();
        before_finish = out.Bytes(0);
        const int rc = muxer.Finish();
        Drain();
        return rc;
    }
    CMuxer muxer;
    mxfread::OutputFiles out;
    Bytes before_finish;  // output 0 once every stream has ended
};

std::vector<std::string> Structure(const Bytes& bytes, mxfread::MxfFile& file)
{
    const std::string error = mxfread::Parse(bytes, file);
    if (!error.empty())
        return {error};
    return mxfread::Check(bytes, file);
}

std::string Probe(const std::string& path)
{
    return e2e::Probe(path, "codec_name,codec_type,nb_read_frames");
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
    // The end of the last stream alone writes no footer; the finish does.
    const uint8_t footer_key[14] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01,
                                    0x0D, 0x01, 0x02, 0x01, 0x01, 0x04};
    EXPECT_EQ(std::search(run.before_finish.begin(), run.before_finish.end(), footer_key,
                          footer_key + sizeof footer_key),
              run.before_finish.end());
    EXPECT_LT(run.before_finish.size(), bytes.size());
    uint64_t indexed = 0;
    for (const auto& s : file.segments)
        indexed += s.entries.size();
    EXPECT_EQ(indexed, static_cast<uint64_t>(kFrames));

    // The index file: per stream a header and one entry per edit unit whose
    // byte offset is where the stream's element lies in the file.
    Bytes index;
    ASSERT_EQ(run.muxer.Engine()->IndexTables().Write(
                  [&](const uint8_t* p, uint32_t n) {
                      index.insert(index.end(), p, p + n);
                      return n;
                  },
                  false, true),
              0);
    std::map<uint64_t, const mxfread::Klv*> at;
    for (const auto& k : file.klvs)
        at[k.offset] = &k;
    auto le = [&](size_t pos, int n) {
        uint64_t v = 0;
        for (int i = n; i-- > 0;)
            v = (v << 8) | index[pos + static_cast<size_t>(i)];
        return v;
    };
    size_t pos = 0;
    int streams_seen = 0;
    while (pos + kIndexFileHeaderSize <= index.size()) {
        ASSERT_EQ(std::memcmp(index.data() + pos, kIndexFileHeaderId, 16), 0);
        const uint64_t stream = le(pos + 46, 2);
        const int64_t count = static_cast<int64_t>(le(pos + 28, 8));
        pos += kIndexFileHeaderSize;
        if (count == -1)
            break;  // the closing header
        ++streams_seen;
        EXPECT_EQ(count, kFrames) << stream;
        for (int64_t e = 0; e < count; ++e, pos += kIndexFileEntrySize) {
            const uint64_t offset = le(pos + 3, 8);
            auto it = at.find(offset);
            ASSERT_NE(it, at.end()) << "stream " << stream << " entry " << e;
            EXPECT_EQ(it->second->key[12], stream == 0 ? 0x15 : 0x16) << e;
        }
    }
    EXPECT_EQ(streams_seen, 2);
    EXPECT_EQ(pos, index.size());

    if (!HaveTool("ffprobe") || !HaveTool("mediainfo"))
        GTEST_SKIP() << "ffprobe or mediainfo missing";
    const std::string path = TempPath("op1a_j2k.mxf");
    WriteFile(path, bytes);
    EXPECT_EQ(Probe(path), "jpeg2000,video," + std::to_string(kFrames) + "\npcm_s24le,audio," +
                               std::to_string(kFrames) + "\n");
    EXPECT_EQ(MediaInfo(path, "General;%Format%|%VideoCount%|%AudioCount%|%Duration%"),
              "MXF|1|1|480\n");
    // A sound descriptor whose ContainerDuration stayed 0 makes ffprobe
    // report an empty audio stream.
    EXPECT_EQ(e2e::Probe(path, "codec_type,duration"), "video,0.480000\naudio,0.480000\n");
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


// DV 25 at 576i25 from the fixture, described by its detector.
struct DvInput {
    DvInput()
    {
        bytes = ReadTestData("dv/dv25_576i25.dv");
        EXPECT_TRUE(detector.Detect(bytes.data(), bytes.size(), false));
        const SPL_DV::DVVideoParams& v = detector.video;
        frame_size = v.frame_size;
        info = mux_stream_info{};
        info.kind = MUX_KIND_VIDEO;
        info.essence_type = 17;
        info.secondary_code = v.format_kind;
        info.dv_header_value = v.system_rate_code;
        info.frame_size = v.frame_size;
        info.width = v.width;
        info.height = v.height;
        info.edit_rate_num = info.frame_rate_num = v.rate_num;
        info.edit_rate_den = info.frame_rate_den = v.rate_den;
        info.frame_rate = static_cast<double>(v.rate_num) / v.rate_den;
        info.frame_rate_code = 3;
        info.aspect_num = static_cast<uint16_t>(v.aspect_num);
        info.aspect_den = static_cast<uint16_t>(v.aspect_den);
        info.detector = &detector;
    }
    std::vector<Bytes> Frames() const
    {
        std::vector<Bytes> out;
        for (size_t at = 0; frame_size && at + frame_size <= bytes.size(); at += frame_size)
            out.emplace_back(bytes.begin() + static_cast<long>(at),
                             bytes.begin() + static_cast<long>(at + frame_size));
        return out;
    }
    Bytes bytes;
    SPL_DV::DVStreamDescriptor detector;
    mux_stream_info info{};
    uint32_t frame_size = 0;
};

Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(EndToEnd, Op1aDvOfConstantSizeIsIndexedInTheHeader)
{
    DvInput dv;
    const std::vector<Bytes> video = dv.Frames();
    ASSERT_GE(video.size(), 2u);
    dv.info.id = 0;
    std::vector<mux_stream_info> streams = {dv.info, WaveAudio(1)};
    std::vector<std::vector<Bytes>> frames = {video, {}};
    for (size_t i = 0; i < video.size(); ++i)
        frames[1].push_back(Pcm24(1920, 2, static_cast<uint32_t>(i)));
    Run1 run(Settings());
    // A dark KLV packet for output 0 goes into the header metadata.
    const uint8_t dark_key[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                  0x0F, 0x7F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    uint8_t dark_bytes[24];
    std::memset(dark_bytes, 0x5D, sizeof dark_bytes);
    mxf_meta_record dark{};
    dark.id = 1;
    dark.type = kMetaDarkKlv;
    std::memcpy(dark.key, dark_key, 16);
    dark.size = sizeof dark_bytes;
    dark.payload = dark_bytes;
    ASSERT_EQ(run.muxer.ReserveMetadata(&dark), 0);
    ASSERT_EQ(run.Mux(streams, frames), 0);
    EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
    const Bytes& bytes = run.out.Bytes(0);
    mxfread::MxfFile file;
    EXPECT_EQ(Structure(bytes, file), std::vector<std::string>{});
    ASSERT_EQ(file.partitions.size(), 2u) << "no body partition between the edit units";
    bool dark_found = false;
    for (size_t k = file.partitions[0].first_klv; k < file.partitions[0].end_klv; ++k) {
        const mxfread::Klv& klv = file.klvs[k];
        if (std::memcmp(klv.key.data(), dark_key, 16) == 0) {
            dark_found = klv.length == sizeof dark_bytes &&
                         std::memcmp(bytes.data() + klv.value_offset, dark_bytes, sizeof dark_bytes) == 0;
            break;
        }
    }
    EXPECT_TRUE(dark_found) << "the reserved packet is in the header partition";

    // An update replaces the packet's bytes; the header is written again in
    // place with its first length.
    uint8_t new_bytes[24];
    std::memset(new_bytes, 0xA7, sizeof new_bytes);
    mxf_meta_record update = dark;
    mux_meta_bytes_ref ref{};
    ref.data = new_bytes;
    ref.size = sizeof new_bytes;
    update.payload = &ref;
    ASSERT_EQ(run.muxer.UpdateMetadata(&update), 0);
    CMXFFile* mxf = run.muxer.Engine()->File(0);
    ASSERT_NE(mxf, nullptr);
    const size_t rewrites = run.out.Rewrites(0);
    ASSERT_EQ(mxf->ApplyMetadataUpdates(mxf->HeaderPartition()), 0);
    run.Drain();
    EXPECT_EQ(run.out.Rewrites(0), rewrites + 1);
    EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
    bool updated = false;
    for (size_t k = file.partitions[0].first_klv; k < file.partitions[0].end_klv; ++k) {
        const mxfread::Klv& klv = file.klvs[k];
        if (std::memcmp(klv.key.data(), dark_key, 16) == 0)
            updated = std::memcmp(run.out.Bytes(0).data() + klv.value_offset, new_bytes,
                                  sizeof new_bytes) == 0;
    }
    EXPECT_TRUE(updated);
    mxfread::MxfFile again;
    EXPECT_EQ(Structure(run.out.Bytes(0), again), std::vector<std::string>{});
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_EQ(file.segments[0].duration, static_cast<int64_t>(video.size()));
    EXPECT_NE(file.segments[0].edit_unit_byte_count, 0u);
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe missing";
    const std::string path = TempPath("op1a_dv.mxf");
    WriteFile(path, bytes);
    const std::string n = std::to_string(video.size());
    EXPECT_EQ(Probe(path), "dvvideo,video," + n + "\npcm_s24le,audio," + n + "\n");
    const std::string out = TempPath("out.dv");
    Shell("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f rawvideo '" + out + "'");
    EXPECT_TRUE(ReadFile(out) == Concat(video));
    std::remove(path.c_str());
    std::remove(out.c_str());
}

// OP-Atom: one file per track. The second input delivered no data, so the
// stream ids are 0 and 2: streams are found by id, not by list position.
TEST(EndToEnd, OpAtomWritesOneFilePerTrackAndFindsStreamsById)
{
    const Bytes frame = ReadTestData("j2k/j2k_2048x1080_yuv422p10.j2c");
    constexpr int kFrames = 6;
    std::vector<mux_stream_info> streams = {J2kVideo(0), WaveAudio(2)};
    std::vector<std::vector<Bytes>> frames(2);
    for (int i = 0; i < kFrames; ++i) {
        frames[0].push_back(frame);
        frames[1].push_back(Pcm24(1920, 2, static_cast<uint32_t>(i)));
    }
    Run1 run(Settings(1));
    ASSERT_EQ(run.Mux(streams, frames), 0);
    ASSERT_EQ(run.out.Outputs(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
    // ffprobe takes every OP-Atom file for clip-wrapped and cannot walk
    // frame-wrapped ones edit unit by edit unit; mediainfo counts them.
    const char* codec[] = {"jpeg2000,video", "pcm_s24le,audio"};
    const char* counts[] = {"MXF|OP-Atom|1||240\nJPEG 2000|6\n\n", "MXF|OP-Atom||1|240\n\nPCM|6\n"};
    for (uint32_t o = 0; o < 2; ++o) {
        SCOPED_TRACE(o);
        const Bytes& bytes = run.out.Bytes(o);
        mxfread::MxfFile file;
        EXPECT_EQ(Structure(bytes, file), std::vector<std::string>{});
        if (!HaveTool("ffprobe") || !HaveTool("mediainfo"))
            continue;
        const std::string path = TempPath("atom" + std::to_string(o) + ".mxf");
        WriteFile(path, bytes);
        EXPECT_NE(Probe(path).find(codec[o]), std::string::npos);
        EXPECT_EQ(MediaInfo(path, "General;%Format%|%Format_Profile%|%VideoCount%|%AudioCount%|%Duration%") +
                      MediaInfo(path, "Video;%Format%|%FrameCount%") +
                      MediaInfo(path, "Audio;%Format%|%FrameCount%"),
                  counts[o]);
        std::remove(path.c_str());
    }
}

// Two picture tracks in OP-Atom: two files, each with its own content
// packages, whose system items count 0, 1, 2 ... without gaps (the
// structural reader checks the count).
// OP-Atom content packages hold one element each: no system item, so a
// reader's index entry points at the picture element itself.
TEST(EndToEnd, OpAtomPictureFilesHoldOnlyTheirElements)
{
    const Bytes frame = ReadTestData("j2k/j2k_2048x1080_yuv422p10.j2c");
    constexpr int kFrames = 4;
    std::vector<mux_stream_info> streams = {J2kVideo(0), J2kVideo(1)};
    std::vector<std::vector<Bytes>> frames(2, std::vector<Bytes>(kFrames, frame));
    Run1 run(Settings(1));
    ASSERT_EQ(run.Mux(streams, frames), 0);
    ASSERT_EQ(run.out.Outputs(), (std::vector<uint32_t>{0, 1}));
    for (uint32_t o = 0; o < 2; ++o) {
        SCOPED_TRACE(o);
        mxfread::MxfFile file;
        EXPECT_EQ(Structure(run.out.Bytes(o), file), std::vector<std::string>{});
        size_t essence = 0, system_items = 0;
        for (const auto& k : file.klvs) {
            if (mxfread::KindOf(k.key) == mxfread::KlvKind::kEssence)
                ++essence;
            // 06 0E 2B 34 .. .. .. .. 0D 01 03 01 04: system item sets and packs
            if (k.key[8] == 0x0D && k.key[9] == 0x01 && k.key[10] == 0x03 && k.key[11] == 0x01 &&
                k.key[12] == 0x04)
                ++system_items;
        }
        EXPECT_EQ(essence, static_cast<size_t>(kFrames));
        EXPECT_EQ(system_items, 0u);
    }
}

// Split sound in OP-Atom: one file per channel. A reader finds a file's
// essence through the track whose TrackNumber (local tag 48 04) is the tail
// of the element key, so each channel's file must number its track like its
// elements, whichever channel it carries.
TEST(EndToEnd, OpAtomSplitSoundFilesNumberTheirTrackLikeTheirElements)
{
    const Bytes frame = ReadTestData("j2k/j2k_2048x1080_yuv422p10.j2c");
    constexpr int kFrames = 3;
    struct Sound {
        uint32_t essence_type;
        uint8_t element_type;  // byte 14 of the element key
    };
    for (const Sound& sound : {Sound{23, 0x01}, Sound{21, 0x03}}) {
        SCOPED_TRACE(sound.essence_type);
        mux_stream_info audio = WaveAudio(1);
        audio.essence_type = sound.essence_type;
        audio.stream_flags = kSplitSound;
        std::vector<mux_stream_info> streams = {J2kVideo(0), audio};
        std::vector<std::vector<Bytes>> frames(2);
        Bytes left, right;  // the channels' samples, as each file must hold them
        for (int i = 0; i < kFrames; ++i) {
            frames[0].push_back(frame);
            frames[1].push_back(Pcm24(1920, 2, static_cast<uint32_t>(i)));
            const Bytes& pcm = frames[1].back();
            for (size_t at = 0; at < pcm.size(); at += 6) {
                left.insert(left.end(), pcm.begin() + static_cast<long>(at), pcm.begin() + static_cast<long>(at + 3));
                right.insert(right.end(), pcm.begin() + static_cast<long>(at + 3),
                             pcm.begin() + static_cast<long>(at + 6));
            }
        }
        Run1 run(Settings(1));
        ASSERT_EQ(run.Mux(streams, frames), 0);
        ASSERT_EQ(run.out.Outputs(), (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
        for (uint32_t o = 1; o <= 2; ++o) {
            SCOPED_TRACE("channel file " + std::to_string(o));
            const Bytes& bytes = run.out.Bytes(o);
            mxfread::MxfFile file;
            EXPECT_EQ(Structure(bytes, file), std::vector<std::string>{});
            const mxfread::Klv* first = nullptr;
            size_t elements = 0;
            for (const auto& k : file.klvs) {
                if (mxfread::KindOf(k.key) != mxfread::KlvKind::kEssence)
                    continue;
                ++elements;
                if (first == nullptr)
                    first = &k;
                EXPECT_TRUE(std::equal(k.key.begin(), k.key.end(), first->key.begin()));
            }
            ASSERT_EQ(elements, static_cast<size_t>(kFrames));
            // The one sound element of an OP-Atom file: 16 01 <type> 00.
            EXPECT_EQ(Bytes(first->key.begin() + 12, first->key.end()),
                      (Bytes{0x16, 0x01, sound.element_type, 0x00}));
            const Bytes track_number = {0x48, 0x04, 0x00, 0x04, first->key[12], first->key[13],
                                        first->key[14], first->key[15]};
            EXPECT_NE(std::search(bytes.begin(), bytes.begin() + static_cast<long>(first->offset),
                                  track_number.begin(), track_number.end()),
                      bytes.begin() + static_cast<long>(first->offset))
                << "no track numbered like the sound elements";
            if (!HaveTool("ffmpeg") || sound.essence_type != 23)
                continue;
            // ffmpeg finds the track and gives back this file's channel.
            const std::string path = TempPath("split" + std::to_string(o) + ".mxf");
            const std::string raw = TempPath("split" + std::to_string(o) + ".pcm");
            WriteFile(path, bytes);
            Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a -c copy -f s24le '" + raw + "' 2>&1");
            EXPECT_TRUE(ReadFile(raw) == (o == 1 ? left : right)) << "channel " << o - 1 << " differs";
            std::remove(path.c_str());
            std::remove(raw.c_str());
        }
    }
}

// AES3 sound (type 21) reaches the AS-11 HD writer only through the muxer
// contract (the API hands it wave sound; on AS-11 SD the label table makes
// such a stream D-10 sound). Its tracks are numbered like the generic
// writer's: GC sound item 16, the count of AES3 elements in the package,
// element type 03 (AES3, frame wrapped), the element's number, so that a
// reader finds each element's track.
TEST(EndToEnd, As11HdAes3SoundTracksAreNumberedLikeTheirElements)
{
    constexpr int kFrames = 3;
    std::vector<mux_stream_info> streams = {WaveAudio(0), WaveAudio(1)};
    std::vector<std::vector<Bytes>> frames(2);
    for (auto& s : streams)
        s.essence_type = 21;
    for (int i = 0; i < kFrames; ++i)
        for (uint32_t k = 0; k < 2; ++k)
            frames[k].push_back(Pcm24(1920, 2, static_cast<uint32_t>(i * 2 + k)));
    mux_engine_settings settings = Settings();
    settings.profile_index = 22;
    Run1 run(settings);
    ASSERT_EQ(run.Mux(streams, frames), 0);
    EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
    const Bytes& bytes = run.out.Bytes(0);
    mxfread::MxfFile file;
    // The reader also matches every element key with a TrackNumber.
    EXPECT_EQ(Structure(bytes, file), std::vector<std::string>{});
    std::vector<Bytes> tails;
    for (const auto& k : file.klvs)
        if (mxfread::KindOf(k.key) == mxfread::KlvKind::kEssence && k.key[12] == 0x16)
            tails.emplace_back(k.key.begin() + 12, k.key.end());
    ASSERT_EQ(tails.size(), 2u * kFrames);
    EXPECT_EQ(tails[0], (Bytes{0x16, 0x02, 0x03, 0x00}));
    EXPECT_EQ(tails[1], (Bytes{0x16, 0x02, 0x03, 0x01}));
    for (const Bytes& tail : {tails[0], tails[1]}) {
        const Bytes track_number = {0x48, 0x04, 0x00, 0x04, tail[0], tail[1], tail[2], tail[3]};
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), track_number.begin(), track_number.end()), bytes.end())
            << "no track numbered like the element " << int(tail[3]);
    }
}

TEST(EndToEnd, ClipWrappedOpAtomCarriesOneElementPerFile)
{
    const Bytes frame = ReadTestData("j2k/j2k_2048x1080_yuv422p10.j2c");
    constexpr int kFrames = 5;
    std::vector<mux_stream_info> streams = {J2kVideo(0), WaveAudio(1)};
    std::vector<std::vector<Bytes>> frames(2);
    for (int i = 0; i < kFrames; ++i) {
        frames[0].push_back(frame);
        frames[1].push_back(Pcm24(1920, 2, static_cast<uint32_t>(i)));
    }
    mux_engine_settings settings = Settings(1);
    settings.wrapping = 2;
    Run1 run(settings);
    ASSERT_EQ(run.Mux(streams, frames), 0);
    ASSERT_EQ(run.out.Outputs(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
    for (uint32_t o = 0; o < 2; ++o) {
        SCOPED_TRACE(o);
        const Bytes& bytes = run.out.Bytes(o);
        mxfread::MxfFile file;
        EXPECT_EQ(Structure(bytes, file), std::vector<std::string>{});
        size_t essence = 0;
        const mxfread::Klv* clip = nullptr;
        for (const auto& k : file.klvs)
            if (mxfread::KindOf(k.key) == mxfread::KlvKind::kEssence) {
                ++essence;
                clip = &k;
            }
        ASSERT_EQ(essence, 1u) << "one clip element";
        // A reader finds the clip's track by its TrackNumber (local tag
        // 48 04), which is the last four bytes of the element key.
        const Bytes track_number = {0x48, 0x04, 0x00, 0x04, clip->key[12], clip->key[13],
                                    clip->key[14], clip->key[15]};
        EXPECT_NE(std::search(bytes.begin(), bytes.begin() + static_cast<long>(clip->offset),
                              track_number.begin(), track_number.end()),
                  bytes.begin() + static_cast<long>(clip->offset))
            << "no track numbered like the clip element";
        if (!HaveTool("ffprobe"))
            continue;
        const std::string path = TempPath("clip" + std::to_string(o) + ".mxf");
        WriteFile(path, bytes);
        EXPECT_NE(Probe(path).find(o == 0 ? "jpeg2000,video" : "pcm_s24le,audio"), std::string::npos)
            << Probe(path);
        // Five pictures; five frames of 1920 stereo sound samples: 9600
        // samples, 200 ms at 48 kHz, in both files.
        if (HaveTool("mediainfo")) {
            EXPECT_EQ(MediaInfo(path, o == 0 ? "Video;%FrameCount%|%Duration%" : "Audio;%SamplingCount%|%Duration%"),
                      o == 0 ? "5|200\n" : "9600|200\n");
        }
        std::remove(path.c_str());
    }
}

}  // namespace

namespace {

// Clip-wrapped DV in OP-Atom: no edit unit is measured, yet the header's
// constant-size index counts the DV frames (144,000 bytes each for 625/50
// DV25) inside the clip element, so a reader finds both frames.
TEST(EndToEnd, ClipWrappedDvIsIndexedByItsFrameSize)
{
    DvInput dv;
    const std::vector<Bytes> video = dv.Frames();
    ASSERT_EQ(video.size(), 2u);
    dv.info.id = 0;
    std::vector<mux_stream_info> streams = {dv.info};
    std::vector<std::vector<Bytes>> frames = {video};
    mux_engine_settings settings = Settings(1);
    settings.wrapping = 2;
    Run1 run(settings);
    ASSERT_EQ(run.Mux(streams, frames), 0);
    EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
    const Bytes& bytes = run.out.Bytes(0);
    mxfread::MxfFile file;
    EXPECT_EQ(Structure(bytes, file), std::vector<std::string>{});
    ASSERT_EQ(file.segments.size(), 1u);
    EXPECT_EQ(file.segments[0].edit_unit_byte_count, 144000u);
    EXPECT_EQ(file.segments[0].duration, 2);
    if (!HaveTool("ffprobe"))
        return;
    const std::string path = TempPath("dv_clip.mxf");
    WriteFile(path, bytes);
    EXPECT_EQ(e2e::Probe(path), "dvvideo,2\n");
    std::remove(path.c_str());
}

}  // namespace

namespace {

// A P2 DVCPRO file without a host clip name: the name is the file number
// in four digits and two base-36 digits ('0'-'9', 'A'-'Z') made from the
// material package's number: a generated UMID of the P2 kind, or the host's
// UMID, here with bytes 16-17 = 34 12 (0x1234 % 1291 = 787 = 21 * 36 + 31:
// "LV").
TEST(EndToEnd, P2ClipNameFromTheFileNumber)
{
    const uint8_t host_umid[32] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01, 0x0D,
                                   0x23, 0x13, 0x00, 0x00, 0x00, 0x34, 0x12};
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host ? "host UMID" : "generated UMID");
        DvInput dv;
        dv.info.id = 0;
        mux_engine_settings s = Settings(1);
        s.profile_index = 16;
        s.wrapping = 2;
        s.file_number = 7;
        if (host)
            std::memcpy(s.package_umid, host_umid, sizeof host_umid);
        CMuxer muxer;
        ASSERT_EQ(muxer.SetSettings(&s), 0);
        ASSERT_EQ(muxer.Init(), 0);
        muxer.Engine()->SetStartFilesAtSetUp(false);
        muxer.SetStreamCount(1);
        ASSERT_EQ(muxer.AddStream(&dv.info), 0);
        const std::string name = muxer.Engine()->P2ClipName();
        ASSERT_EQ(muxer.Engine()->MaterialPackageUMIDs().size(), 1u);
        if (host) {
            EXPECT_EQ(name, "0007LV");
            continue;
        }
        ASSERT_EQ(name.size(), 6u) << name;
        EXPECT_EQ(name.substr(0, 4), "0007");
        for (char c : name.substr(4))
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << name;
        // Material type 13, number method 2, instance method 3.
        EXPECT_EQ(muxer.Engine()->MaterialPackageUMIDs()[0]->GetByte(10), 13);
        EXPECT_EQ(muxer.Engine()->MaterialPackageUMIDs()[0]->GetByte(11), 0x23);
    }
}

}  // namespace

namespace {

// A P2 AVC-Intra clip that ends before its first picture: the writer still
// finishes the file, and no index segment or track duration wraps below 0
// (the segment after the first picture has duration 0).
TEST(EndToEnd, EmptyP2AvcIntraClipFinishesWithoutWrappedCounts)
{
    const Bytes head = ReadTestData("h264/avci100_1080i2997.h264");
    SPL_H264::H264StreamDescriptor detector;
    ASSERT_TRUE(detector.Detect(head.data(), 472576, false));
    mux_stream_info v{};
    v.id = 0;
    v.kind = MUX_KIND_VIDEO;
    v.essence_type = 14;
    ASSERT_NE(LookupFrameRateByRatio(30000, 1001, &v), 0);
    v.width = 1920;
    v.height = 1080;
    v.frame_size = 462848;
    v.avc_intra_class = 100;
    v.detector = &detector;
    mux_engine_settings s = Settings(1);
    s.profile_index = 17;
    s.wrapping = 2;
    std::vector<mux_stream_info> streams = {v};
    Run1 run(s);
    ASSERT_EQ(run.Mux(streams, {{}}), 0);
    EXPECT_EQ(run.out.Problems(), std::vector<std::string>{});
    const Bytes& bytes = run.out.Bytes(0);
    mxfread::MxfFile file;
    ASSERT_EQ(mxfread::Parse(bytes, file), "");
    ASSERT_EQ(file.partitions.size(), 3u);
    EXPECT_EQ(file.partitions[2].kind, 4) << "the footer";
    ASSERT_EQ(file.segments.size(), 4u);
    for (size_t i = 0; i < file.segments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.segments[i].start, static_cast<int64_t>(i % 2)) << "header and footer: (0, 1), (1, 0)";
        EXPECT_EQ(file.segments[i].duration, i % 2 == 0 ? 1 : 0);
    }
    std::string error;
    for (const mxfread::PackageTrack& t : mxfread::PackageTracks(bytes, file, true, &error))
        EXPECT_EQ(t.duration, 0) << t.track_id;
    EXPECT_EQ(error, "");
}

}  // namespace

namespace {

// Video, four sound streams and ANC data: every content package holds the
// system item (pack and package metadata), the picture element, the four
// sound elements and the ANC element, in the file's track order. The ANC
// track's number base is 1 in the generic profile (first in that order) and
// 600 when the settings ask for it (last).
TEST(EndToEnd, ContentPackagesHoldEveryTrackInOrder)
{
    for (const uint8_t anc_600 : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(anc_600));
        const Bytes frame = ReadTestData("j2k/j2k_2048x1080_yuv422p10.j2c");
        constexpr int kFrames = 4;
        mux_stream_info anc{};
        anc.id = 5;
        anc.kind = MUX_KIND_ANC;
        anc.essence_type = 40;
        std::vector<mux_stream_info> streams = {J2kVideo(0), WaveAudio(1), WaveAudio(2), WaveAudio(3),
                                                WaveAudio(4), anc};
        std::vector<std::vector<Bytes>> frames(streams.size());
        for (int i = 0; i < kFrames; ++i) {
            frames[0].push_back(frame);
            for (size_t k = 1; k <= 4; ++k)
                frames[k].push_back(Pcm24(1920, 2, static_cast<uint32_t>(i * 8 + k)));
            frames[5].push_back(Bytes{0x00, 0x00});  // a 436M element without packets
        }
        mux_engine_settings settings = Settings();
        settings.anc_track_600 = anc_600;
        Run1 run(settings);
        ASSERT_EQ(run.Mux(streams, frames), 0);
        const Bytes& bytes = run.out.Bytes(0);
        mxfread::MxfFile file;
        EXPECT_EQ(Structure(bytes, file), std::vector<std::string>{});
        // Item types (key byte 12, 13 and 14 for the system item) of each package.
        std::vector<std::string> packages;
        for (const auto& k : file.klvs) {
            if (mxfread::KindOf(k.key) != mxfread::KlvKind::kEssence)
                continue;
            char item[8];
            std::snprintf(item, sizeof item, "%02x%s", k.key[12], k.key[12] == 0x04 ? (k.key[14] == 1 ? "p" : "m") : "");
            if (k.key[12] == 0x04 && k.key[14] == 1)
                packages.emplace_back();
            ASSERT_FALSE(packages.empty());
            packages.back() += std::string(item) + " ";
        }
        ASSERT_EQ(packages.size(), static_cast<size_t>(kFrames));
        for (const std::string& p : packages)
            EXPECT_EQ(p, anc_600 ? "04p 04m 15 16 16 16 16 17 " : "04p 04m 17 15 16 16 16 16 ");
        if (!HaveTool("ffprobe"))
            continue;
        const std::string path = TempPath("cp_order.mxf");
        WriteFile(path, bytes);
        const std::string probe = Probe(path);
        EXPECT_NE(probe.find("jpeg2000,video,4"), std::string::npos) << probe;
        size_t audio = 0;
        for (size_t at = probe.find("pcm_s24le,audio,4"); at != std::string::npos;
             at = probe.find("pcm_s24le,audio,4", at + 1))
            ++audio;
        EXPECT_EQ(audio, 4u) << probe;
        std::remove(path.c_str());
    }
}

}  // namespace
