// AS-11 UK DPP files (OP1a): header partition ending in an 8,192-byte fill,
// an index partition holding one constant-size segment in its reserve, one
// BodySID-1 body partition and a footer with the random index pack; read
// back by the structural reader, ffprobe and mediainfo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../engine/external_tools.h"
#include "../engine/mxf_structure_reader.h"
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

// Reserves AS-11 Core, segmentation and UK DPP for the instance.
void ReserveFrameworks(mux_instance* inst, const char* shim)
{
    as11_core_meta_info core{};
    core.as11_series_title = "Series One";
    core.as11_programme_title = "The Programme";
    core.as11_episode_title_number = "7";
    core.as11_shim_name = shim;
    core.as11_audio_track_layout = 3;
    core.as11_primary_audio_language = "eng";
    core.as11_shim_version_minor = 1;
    core.as11_shim_version_major = 1;
    mxf_reserve_meta_info r{};
    r.track_id = 1;
    r.type = MXF_META_AS11_CORE;
    r.size = sizeof core;
    r.data = &core;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;
    as11_segment parts[1] = {{1, 1, 0, 3}};
    descriptive_meta_info segments{};
    segments.entry_count = 1;
    segments.entry_size = sizeof(as11_segment);
    segments.entries = parts;
    r.track_id = 2;
    r.type = MXF_META_AS11_SEGMENTS;
    r.size = sizeof segments;
    r.data = &segments;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;
    ukdpp_meta_info dpp{};
    dpp.ukdpp_production_number = "PN/123";
    dpp.ukdpp_synopsis = "A synopsis";
    dpp.ukdpp_originator = "Originator";
    dpp.ukdpp_copyright_year = 2024;
    dpp.ukdpp_product_placement = 0xFF;
    dpp.ukdpp_pse_pass = 2;
    dpp.ukdpp_secondary_audio_language = "zxx";
    dpp.ukdpp_tertiary_audio_language = "zxx";
    dpp.ukdpp_signing_present = 1;
    dpp.ukdpp_textless_elements_exist = 0xFF;
    dpp.ukdpp_programme_has_text = 0xFF;
    dpp.ukdpp_contact_email = "contact@example.org";
    dpp.ukdpp_contact_telephone_number = "+44 20 0000";
    dpp.ukdpp_completion_date = {2024, 5, 17, 12, 30, 15, 2};
    r.track_id = 3;
    r.type = MXF_META_UKDPP;
    r.size = sizeof dpp;
    r.data = &dpp;
    ASSERT_EQ(mxfMuxReserveMetadata(inst, &r), 0) << g_errors;
}

struct As11Run {
    int mux = -1, done = -1;
    Bytes bytes;
};

// The video beside `inputs` PCM inputs of `channels` x `bits` (frames of
// 1,920 samples) into one output.
As11Run MuxAs11(int preset, const std::string& video, uint32_t frames, int inputs, uint16_t channels,
                uint32_t bits, const char* shim, const std::string& out_path)
{
    As11Run run;
    mxf_m_settings settings{};
    mxfMuxDefaults(&settings, preset);
    qd_callbacks_t callbacks{};
    callbacks.error_hook = CollectError;
    g_errors.clear();
    mux_instance* inst = mxfMuxNew(&callbacks, nullptr, &settings);
    if (!inst)
        return run;
    if (shim)
        ReserveFrameworks(inst, shim);
    std::vector<bufstream*> audio;
    std::vector<std::unique_ptr<DeclaredPcm>> formats;
    int rc = mxfMuxAddInputFile(inst, nullptr, video.c_str());
    for (int i = 0; rc == 0 && i < inputs; ++i) {
        const std::string pcm = out_path + ".pcm" + std::to_string(i);
        e2e::WriteFile(pcm, Bytes(static_cast<size_t>(frames) * 1920 * channels * (bits / 8), static_cast<uint8_t>(0x10 + i)));
        bufstream* bs = OpenFileBufstreamForRead(pcm.c_str(), 1 << 16);
        formats.push_back(std::make_unique<DeclaredPcm>(channels, bits));
        if (!bs || mxfMuxAddInputFileBS(inst, nullptr, bs) != 0 || formats.back()->SendTo(bs) != 0)
            rc = -100;
        if (bs)
            audio.push_back(bs);
    }
    bufstream* out = rc == 0 ? OpenFileBufstreamForWrite(out_path.c_str(), 1 << 20, 0, nullptr) : nullptr;
    if (rc == 0 && (!out || mxfMuxAddOutputStream(inst, nullptr, out) != 0))
        rc = -101;
    run.mux = rc == 0 ? mxfMux(inst) : rc;
    run.done = mxfMuxDone(inst, 0);
    mxfMuxFree(inst);
    if (out) {
        out->done(out, 0);
        out->free(out);
    }
    for (int i = 0; i < static_cast<int>(audio.size()); ++i) {
        audio[i]->done(audio[i], 0);
        audio[i]->free(audio[i]);
        std::remove((out_path + ".pcm" + std::to_string(i)).c_str());
    }
    run.bytes = e2e::ReadFile(out_path);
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
    for (const mxfread::Klv& klv : file.klvs) {
        if (mxfread::KindOf(klv.key) != mxfread::KlvKind::kHeaderSet || klv.key[14] != set)
            continue;
        for (uint64_t p = klv.value_offset; p + 4 <= klv.End();) {
            const uint32_t tag = bytes[p] << 8 | bytes[p + 1];
            const uint32_t len = bytes[p + 2] << 8 | bytes[p + 3];
            if (tag == 0x3002 && len == 8)
                out.push_back(static_cast<uint64_t>(U32(bytes, p + 4)) << 32 | U32(bytes, p + 8));
            p += 4 + len;
        }
    }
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

std::string MediaInfo(const std::string& path, const char* inform)
{
    return e2e::Shell(std::string("mediainfo --Inform='") + inform + "' '" + path + "'");
}

TEST(As11Writer, HdAvcIntraWithFourMonoTracksAndTheFrameworks)
{
    if (!e2e::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the AVC-Intra 100 input";
    const std::string video = Scratch("avci100.h264"), path = Scratch("hd.mxf");
    constexpr uint32_t kFrames = 3;
    e2e::Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 3 -vf setfield=tff "
               "-pix_fmt yuv422p10le -c:v libx264 -flags +ildct+ilme "
               "-x264-params avcintra-class=100:interlaced=1:tff=1 -f h264 '" + video + "'");
    const As11Run run = MuxAs11(0x1046, video, kFrames, 4, 1, 24, "UK DPP HD", path);
    ASSERT_EQ(run.mux, 0) << g_errors;
    ASSERT_EQ(run.done, 0) << g_errors;
    mxfread::MxfFile file;
    // Video, four sound tracks and the timecode track: 4 + 16 + 6 x 6 + 97;
    // the deltas: system item, picture and four sound elements.
    CheckAs11Layout(run.bytes, file, 1, 153, 6, kFrames);
    // Every sound descriptor (wave: set 48) has the duration of the file.
    EXPECT_EQ(ContainerDurations(run.bytes, file, 0x48), std::vector<uint64_t>(4, kFrames));
    // The primer gives the AS-11 items dynamic tags from 8000 on.
    EXPECT_EQ(file.primer.count(0x8000), 1u);
    if (e2e::HaveTool("ffprobe")) {
        EXPECT_EQ(e2e::Probe(path, "codec_name,nb_read_frames"),
                  "h264,3\npcm_s24le,3\npcm_s24le,3\npcm_s24le,3\npcm_s24le,3\n");
        // The essence comes back as it went in.
        EXPECT_EQ(e2e::Shell("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f h264 - | md5sum"),
                  e2e::Shell("md5sum < '" + video + "'"));
    }
    if (e2e::HaveTool("mediainfo")) {
        // AVC-Intra 100 at 1080i: High 4:2:2 Intra at level 4.1, 10 bits.
        EXPECT_EQ(MediaInfo(path, "Video;%Format_Profile%|%BitDepth%|%FrameCount%"), "High 4:2:2 Intra@L4.1|10|3\n");
        EXPECT_EQ(MediaInfo(path, "General;%Format_Profile%|%Format_Settings%"), "OP-1a|Closed / Complete\n");
        EXPECT_EQ(MediaInfo(path, "Other;%Format%|"), "MXF TC|MXF TC|AS-11 Core|AS-11 Segmentation|AS-11 UKDPP|SMPTE TC|\n");
        const std::string text = e2e::Shell(
            "mediainfo '" + path + "' | grep -E '^(Series Title|Programme Title|Shim Name|Shim Version) ' | sed 's/  *:/:/'");
        EXPECT_EQ(text, "Series Title: Series One\nProgramme Title: The Programme\nShim Name: UK DPP HD\n"
                        "Shim Version: 1.1\n");
    }
    if (!std::getenv("QD_AS11_KEEP")) {
        std::remove(video.c_str());
        std::remove(path.c_str());
    }
}

TEST(As11Writer, SdD10WithFourChannels)
{
    if (!e2e::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the D-10 input";
    const std::string video = Scratch("d10.m2v"), path = Scratch("sd.mxf");
    constexpr uint32_t kFrames = 3;
    // IMX 50: 4:2:2P@ML intra 720x608 625/50 at a constant 50 Mb/s.
    e2e::Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x608:rate=25 -frames:v 3 -vf setfield=tff "
               "-pix_fmt yuv422p -c:v mpeg2video -profile:v 0 -level:v 5 -g 1 -bf 0 -b:v 50M -minrate 50M "
               "-maxrate 50M -bufsize 2000000 -rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 "
               "-dc 10 -qmin 1 -qmax 28 -flags +ildct+ilme -top 1 -ps 1 -aspect 4:3 -f mpeg2video '" + video + "'");
    const As11Run run = MuxAs11(0x1045, video, kFrames, 1, 4, 16, "UK DPP SD", path);
    ASSERT_EQ(run.mux, 0) << g_errors;
    ASSERT_EQ(run.done, 0) << g_errors;
    mxfread::MxfFile file;
    // Video, D-10 sound and timecode: 4 + 16 + 6 x 3 + 97 reserved; deltas
    // of the system item, picture and sound elements.
    CheckAs11Layout(run.bytes, file, 512, 135, 3, kFrames);
    if (e2e::HaveTool("ffprobe")) {
        const std::string probe = e2e::Probe(path, "codec_name,nb_read_frames");
        EXPECT_NE(probe.find("mpeg2video,3"), std::string::npos) << probe;
        EXPECT_NE(probe.find("pcm_s16le,3"), std::string::npos) << probe;
    }
    if (e2e::HaveTool("mediainfo")) {
        // D-10: MPEG-2 4:2:2 profile at main level, its sound D-10 wrapped.
        EXPECT_EQ(MediaInfo(path, "Video;%Format_Profile%|%FrameCount%"), "4:2:2@Main|3\n");
        EXPECT_EQ(MediaInfo(path, "Audio;%Format_Settings_Wrapping%|%Channel(s)%"), "Frame (D-10)|4\n");
        EXPECT_EQ(MediaInfo(path, "General;%Format_Profile%|%Format_Settings%"), "OP-1a|Closed / Complete\n");
        const std::string text =
            e2e::Shell("mediainfo '" + path + "' | grep -E '^(Shim Name|Shim Version) ' | sed 's/  *:/:/'");
        EXPECT_EQ(text, "Shim Name: UK DPP SD\nShim Version: 1.1\n");
    }
    if (!std::getenv("QD_AS11_KEEP")) {
        std::remove(video.c_str());
        std::remove(path.c_str());
    }
}

// Long-GOP MPEG-2 has no UK DPP SD layout: the mux fails with -22 and
// writes nothing.
TEST(As11Writer, SdRefusesLongGopMpeg2)
{
    const std::string path = Scratch("sd_long_gop.mxf");
    const As11Run run = MuxAs11(0x1045, std::string(QD_TEST_DATA_DIR) + "/mpeg2/m2v_1080i25_420_closed.m2v", 4, 1,
                                2, 16, nullptr, path);
    EXPECT_NE(run.mux, 0);
    // The message of -22 (the video type the profile refuses).
    EXPECT_NE(g_errors.find("Incorrect input video type for this (%d) profile"), std::string::npos) << g_errors;
    EXPECT_TRUE(run.bytes.empty());
    std::remove(path.c_str());
}

}  // namespace
