// The base parser manager's detection: the probe chain and the declared
// detection over the creator table, the probe flags, the scan offset of the
// start-code formats, the paths the declared type chooses (program stream,
// pass-through, PCM, binary), and ReadBufferPM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/consumers/event_consumer_binary.h"
#include "api/consumers/event_consumer_pcm.h"
#include "api/consumers/event_consumer_pes.h"
#include "api/input/parser_manager.h"
#include "api/input/read_buffer.h"
#include "api/input/ring_writer.h"
#include "api/mux_input.h"
#include "../../spl/hevc/hevc_builders.h"
#include "../../spl/jpegxs_builders.h"
#include "../../spl/audio/dts_builders.h"
#include "../../spl/stream_feed_util.h"
#include "../../spl/vvc/vvc_stream_fixture.h"
#include "pipeline_test_util.h"
#include "spl/dts/dts_stream_descriptor.h"
#include "spl/hevc/hevc_stream_descriptor.h"
#include "spl/j2k/j2k_stream_descriptor.h"
#include "spl/j2k/jp2_stream_descriptor.h"

using namespace pipeline_test;

namespace {

// A plain base manager over a declared format (none when media_type is 0).
struct Base {
    Published published;
    stream_audio_format audio{};
    std::unique_ptr<CParserManager> m;

    explicit Base(uint32_t media_type = 0, uint32_t major_type = 0, bool subscriber = true,
                  const stream_audio_format* block = nullptr)
    {
        qd_stream_format_t f{};
        f.major_type = major_type;
        f.media_type = media_type;
        if (block != nullptr) {
            audio = *block;
            f.pbFormat = &audio;
        }
        m = std::make_unique<CParserManager>(8u << 20, 1u << 16, subscriber ? &published : nullptr,
                                             media_type != 0 || major_type != 0 ? &f : nullptr, 1000);
    }
    void Write(const Bytes& bytes) { WriteRing(*m, bytes.data(), bytes.size()); }
};

Bytes JxesFrame()
{
    return spl_test::Concat({jpegxs_test::MakeJxes({}), jpegxs_test::MakeCodestream(jpegxs_test::Lcod(200))});
}

Bytes BareXsFrames()
{
    using jpegxs_test::Lcod;
    using jpegxs_test::MakeCodestream;
    return spl_test::Concat({MakeCodestream(Lcod(200)), MakeCodestream(Lcod(150))});
}

// Offset of the first "00 00 01" start code at or after from whose next byte
// the predicate takes.
template <typename Pred>
size_t FindUnit(const Bytes& b, size_t from, Pred pred)
{
    for (size_t i = from; i + 3 < b.size(); ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && pred(b[i + 3]))
            return i;
    return b.size();
}

// A DTS-HD file of substream-only frames: header chunks, the stream data,
// a chunk after it.
Bytes DtsHdFile()
{
    const Bytes frames = spl_test::Repeat(spl_test::MakeSubstream({}), 6);
    return spl_test::Concat({spl_test::Chunk("DTSHDHDR", Bytes(16, 0)), spl_test::Chunk("FILEINFO", Bytes(9, 'i')),
                             spl_test::Chunk("STRMDATA", frames), spl_test::Chunk("BUILDVER", Bytes(12, 'b'))});
}

// A VVC stream with a VPS whose profile record differs from the SPS's own:
// VPS 1 with Main 10 4:4:4 (33), high tier, level 5.1 (83); the SPS keeps
// Main 10 (1), main tier, level 4.1 (67). The SPS codes 1928x1088 12-bit
// 4:2:2 with a conformance window of 4 right and 8 bottom (in 4:2:2 chroma
// units: 2 x 4 luma columns, 1 x 8 luma rows), BT.2020 primaries (9),
// BT.2020 10-bit transfer (14), BT.2020 constant-luminance matrix (10) and
// timing 1001/60000. One picture of one slice: only a detection run to the
// end of the data finds it.
Bytes VvcWithVps()
{
    using namespace vvctest;
    VpsSpec v;
    v.id = 1;
    PtlSpec vpsPtl;
    vpsPtl.profileIdc = 33;
    vpsPtl.tier = 1;
    vpsPtl.level = 83;
    v.ptls = {vpsPtl};
    SpsSpec s = SpsOfSize(1928, 1088);
    s.vpsId = 1;
    s.chroma = 2;
    s.bitdepthMinus8 = 4;
    s.confWindow = 1;
    s.confRight = 4;
    s.confBottom = 8;
    s.vui.primaries = 9;
    s.vui.transfer = 14;
    s.vui.matrix = 10;
    const PpsSpec p = PpsOfSize(1928, 1088);
    PhSpec h;
    return spl_test::Concat({BuildVps(v), BuildSps(s), BuildPps(p), BuildSlice(&h, s, p, {})});
}

stream_audio_format Audio(uint32_t rate, uint16_t channels, uint32_t bits)
{
    stream_audio_format a{};
    a.samples_per_sec = rate;
    a.channels = channels;
    a.bits_per_sample = bits;
    return a;
}

}  // namespace

// Every format of the creator table is found undeclared by the probe chain
// (where it belongs to the chain) and declared by DetectDeclared, and the
// set-up published once carries the values the fixtures' READMEs give
// (ffprobe), read with the format's own detector.
TEST(BaseDetection, EveryFormatFoundProbedAndDeclared)
{
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t declared;
        bool in_chain;
        uint32_t media_type;
        uint32_t width, height;
        void (*more)(const init_struct&);
    };
    const std::vector<Case> cases = {
        {"DV25 576i", Load("dv/dv25_576i25.dv"), DV, true, DV, 720, 576,
         [](const init_struct& s) {
             EXPECT_EQ(s.element_size, 144000u);
             EXPECT_EQ(s.dar_num * 3, s.dar_den * 4);  // 4:3
             EXPECT_EQ(s.frame_rate_code, 3u);
             EXPECT_EQ(s.frame_duration, 400000);
         }},
        {"MPEG-2 1080i25", Load("mpeg2/m2v_1080i25_420_closed.m2v"), MPEG2V, true, MPEG2V, 1920, 1080,
         [](const init_struct& s) {
             EXPECT_EQ(s.profile_and_level_indication, 0x44u);
             EXPECT_EQ(s.chroma_format, 1u);
             EXPECT_EQ(s.frame_rate_code, 3u);
             EXPECT_EQ(s.buffer_size, 9u * 2048);
         }},
        {"H.264 1080p25", Load("h264/high_1080p25_bframes.h264"), H264, true, H264, 1920, 1080,
         [](const init_struct& s) {
             EXPECT_EQ(s.profile, 100u);
             EXPECT_EQ(s.level, 40u);
             EXPECT_EQ(s.progressive, 1u);
             EXPECT_EQ(s.frame_duration, 400000);
             EXPECT_EQ(s.sar_present, 1u);
             EXPECT_EQ(s.sar_num, s.sar_den);  // 1:1
         }},
        // ffprobe: Main, level 120, yuv420p (8 bits, 4:2:0), bt709, tv
        // range, SAR 1:1, 25/1; trace_headers: tier 0, frame-only, NAL HRD
        // 15625 x 2^7 bit/s and 15625 x 2^7 bits of CPB.
        {"HEVC 1080p25", Load("hevc/main_1080p25_bframes_hrd_aud.hevc"), HEVC, true, HEVC, 1920, 1080,
         [](const init_struct& s) {
             EXPECT_NE(dynamic_cast<SPL_HEVC::HEVCStreamDescriptor*>(s.detector), nullptr);
             EXPECT_EQ(s.profile, 1u);
             EXPECT_EQ(s.level, 120u);
             EXPECT_EQ(s.codec_flags[0], 0u);  // Main tier
             EXPECT_EQ(s.bit_depth, 8u);
             EXPECT_EQ(s.chroma_format, 1u);
             EXPECT_EQ(s.progressive, 1u);
             EXPECT_EQ(s.colour_primaries, 1u);
             EXPECT_EQ(s.transfer_characteristics, 1u);
             EXPECT_EQ(s.matrix_coefficients, 1u);
             EXPECT_EQ(s.black_ref_level, 16u);
             EXPECT_EQ(s.white_ref_level, 235u);
             EXPECT_EQ(s.color_range, 225u);
             EXPECT_EQ(s.sar_present, 1u);
             EXPECT_EQ(s.sar_num, 1u);
             EXPECT_EQ(s.sar_den, 1u);
             EXPECT_EQ(s.frame_duration, 400000);  // 10^7 / 25, not H.264's half-tick rule
             EXPECT_EQ(s.frame_duration_valid, 1u);
             EXPECT_EQ(s.bit_rate, 2000000u);
             EXPECT_EQ(s.byte_rate, 250000u);
             EXPECT_EQ(s.buffer_size, 250000u);
             EXPECT_EQ(s.buffer_size_valid, 1u);
             EXPECT_EQ(s.constant_bit_rate, 0u);
         }},
        {"JP2 file", Load("j2k/jp2_1920x1080_yuv420p_2frames.jp2"), J2K, true, J2K, 1920, 1080,
         [](const init_struct& s) {
             EXPECT_NE(dynamic_cast<SPL_J2K::JP2StreamDescriptor*>(s.detector), nullptr);
             EXPECT_EQ(s.j2k_components, 3u);
             EXPECT_EQ(s.bit_depth, 8u);
             EXPECT_EQ(s.j2k_xtsiz, 1920u);  // one tile of the whole image
             EXPECT_EQ(s.j2k_ytsiz, 1080u);
             EXPECT_EQ(s.j2k_xrsiz, 1u);
         }},
        {"J2K codestream", Load("j2k/j2k_2048x1080_yuv422p10.j2c"), J2K, true, J2K, 2048, 1080,
         [](const init_struct& s) {
             EXPECT_NE(dynamic_cast<SPL_J2K::J2kStreamDescriptor*>(s.detector), nullptr);
             EXPECT_EQ(s.bit_depth, 10u);
             EXPECT_EQ(s.j2k_depth, 9u);  // precision - 1
             EXPECT_EQ(s.j2k_capabilities, 0u);
         }},
        {"VC-3 1274", Load("vc3/vc3_1280x720_cid1274.dnxhd"), VC3, true, VC3, 1280, 720,
         [](const init_struct& s) {
             EXPECT_EQ(s.compression_id, 1274u);
             EXPECT_EQ(s.bit_depth, 8u);
             EXPECT_EQ(s.progressive, 1u);
         }},
        {"JPEG XS jxes", JxesFrame(), JPEGXS_JXES, true, JPEGXS_JXES, 1920, 1080,
         [](const init_struct& s) {
             EXPECT_EQ(s.bit_rate, 600000000u);  // brat 600 Mbit/s of the box
             EXPECT_EQ(s.progressive, 1u);
             EXPECT_EQ(s.frame_duration, 400000);  // frat 25/1
         }},
        {"JPEG XS codestream", BareXsFrames(), JPEGXS, false, JPEGXS, 1920, 1080,
         [](const init_struct& s) { EXPECT_EQ(s.display_flag, 1u); }},
        // Its group-of-VOP code 00 00 01 B3 is MPEG-2's sequence header code:
        // the MPEG-2 probe before it refuses the stream.
        {"MPEG-4 Part 2 ASP", Load("mpeg4/m4v_352x288_2997_bf2.m4v"), MPEG4V, true, MPEG4V, 352, 288,
         [](const init_struct& s) {
             EXPECT_EQ(s.profile_and_level_indication, 0xF1u);  // Advanced Simple Profile, level 1
             EXPECT_EQ(s.profile, 0xFu);
             EXPECT_EQ(s.level, 1u);
             EXPECT_EQ(s.byte_rate, 250000u);  // no VBV parameters: the defaults
             EXPECT_EQ(s.buffer_size, 125000u);
             EXPECT_EQ(s.progressive, 1u);
         }},
        // Hand-built: 1920x1080 10-bit 4:2:0, timing 1001/60000.
        {"VVC", vvctest::EightPictures().data, VVC, true, VVC, 1920, 1080,
         [](const init_struct& s) {
             EXPECT_EQ(s.bit_depth, 10u);
             EXPECT_EQ(s.chroma_format, 1u);
             EXPECT_EQ(s.frame_duration, 166833);
             EXPECT_NE(dynamic_cast<SPL_VVC::VVCStreamDescriptor*>(s.detector), nullptr);
         }},
        // Size cropped by the conformance window; 10^7 x 1001 / 60000 =
        // 166,833.3 hundred-ns units.
        {"VVC with a VPS", VvcWithVps(), VVC, true, VVC, 1920, 1080,
         [](const init_struct& s) {
             EXPECT_EQ(s.profile, 33u);  // the VPS's record, not the SPS's 1
             EXPECT_EQ(s.codec_flags[0], 1u);
             EXPECT_EQ(s.level, 83u);
             EXPECT_EQ(s.bit_depth, 12u);
             EXPECT_EQ(s.chroma_format, 2u);
             EXPECT_EQ(s.colour_primaries, 9u);
             EXPECT_EQ(s.transfer_characteristics, 14u);
             EXPECT_EQ(s.matrix_coefficients, 10u);
             EXPECT_EQ(s.frame_duration, 166833);
             EXPECT_EQ(s.frame_duration_valid, 1u);
         }},
        {"AC-3 5.1", Load("ac3/ac3_48k_51_448k.ac3"), AC3, true, AC3, 0, 0,
         [](const init_struct& s) {
             EXPECT_EQ(s.sample_rate, 48000u);
             EXPECT_EQ(s.channels, 6u);
             EXPECT_EQ(s.bit_rate, 448000u);
             EXPECT_EQ(s.frame_duration, 320000);
         }},
        {"E-AC-3 stereo", Load("ac3/eac3_48k_stereo_192k.eac3"), AC3_DDPlus, true, AC3_DDPlus, 0, 0,
         [](const init_struct& s) {
             EXPECT_EQ(s.sample_rate, 48000u);
             EXPECT_EQ(s.channels, 2u);
             EXPECT_EQ(s.bit_rate, 192000u);
         }},
        {"MPEG-1 layer II", Load("mpa/mp2_48k_stereo_192k.mp2"), MPEG1A, true, MPEG1A, 0, 0,
         [](const init_struct& s) {
             EXPECT_EQ(s.sample_rate, 48000u);
             EXPECT_EQ(s.channels, 2u);
             EXPECT_EQ(s.bit_rate, 192000u);
             EXPECT_EQ(s.mpeg_audio_layer, 2u);
             EXPECT_EQ(s.samples_per_frame, 1152u);
         }},
        {"DTS 5.1", Load("dts/dts_48k_51.dts"), DTS, true, DTS, 0, 0,
         [](const init_struct& s) {
             EXPECT_EQ(s.sample_rate, 48000u);
             EXPECT_EQ(s.channels, 6u);
             EXPECT_EQ(s.bit_rate, 1411200u);
             EXPECT_EQ(s.bits_per_sample, 16u);
             EXPECT_NE(dynamic_cast<SPL_DTS::DTSStreamDescriptor*>(s.detector), nullptr);
         }},
        {"DTS-HD file", DtsHdFile(), DTS, true, DTS, 0, 0,
         [](const init_struct& s) {
             EXPECT_EQ(s.sample_rate, 48000u);
             EXPECT_EQ(s.channels, 2u);  // the substream's first asset
             EXPECT_EQ(s.bits_per_sample, 24u);
             EXPECT_NE(dynamic_cast<SPL_DTS::DTSHDStreamDescriptor*>(s.detector), nullptr);
         }},
        {"MPEG-2 layer III", Load("mpa/mp3_22k05_stereo_64k.mp3"), MPEG2A, true, MPEG2A, 0, 0,
         [](const init_struct& s) {
             EXPECT_EQ(s.sample_rate, 22050u);
             EXPECT_EQ(s.mpeg_audio_layer, 3u);
             EXPECT_EQ(s.samples_per_frame, 576u);
         }},
    };
    for (const Case& c : cases) {
        for (const bool declared : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (declared ? " declared" : " probed"));
            Base b(declared ? c.declared : 0);
            b.Write(c.bytes);
            const int rc = declared ? b.m->DetectDeclared() : b.m->Detect();
            if (!declared && !c.in_chain) {
                EXPECT_EQ(rc, kNotDetected);
                EXPECT_FALSE(b.m->IsDetected());
                continue;
            }
            ASSERT_EQ(rc, kDetected);
            EXPECT_TRUE(b.m->HasParser());
            ASSERT_EQ(b.published.setups.size(), 1u);
            const init_struct& s = b.published.setups[0];
            EXPECT_EQ(s.media_type, c.media_type);
            EXPECT_EQ(s.width, c.width);
            EXPECT_EQ(s.height, c.height);
            EXPECT_NE(s.detector, nullptr);
            c.more(s);
            // Detected once: the next detection changes nothing.
            EXPECT_EQ(declared ? b.m->DetectDeclared() : b.m->Detect(), kDetected);
            EXPECT_EQ(b.published.setups.size(), 1u);
        }
    }
}

// MPEG-2.5 audio has no media type: neither the probe chain nor a declared
// MPEG-2 audio input takes it, although its frames are read.
TEST(BaseDetection, Mpeg25AudioIsNotTaken)
{
    for (const uint32_t type : {0u, static_cast<uint32_t>(MPEG2A)}) {
        Base b(type);
        b.Write(Load("mpa/mp3_8k_mono_8k.mp3"));
        EXPECT_EQ(type == 0 ? b.m->Detect() : b.m->DetectDeclared(), kNotDetected);
        EXPECT_FALSE(b.m->IsDetected());
    }
}

// Declared detection runs only the declared type's rows: MPEG-2 bytes
// declared as H.264 or HEVC are not taken.
TEST(BaseDetection, DeclaredDetectionRunsOnlyTheDeclaredRows)
{
    for (const uint32_t type : {static_cast<uint32_t>(H264), static_cast<uint32_t>(HEVC)}) {
        Base b(type);
        b.Write(Load("mpeg2/m2v_1080i25_420_closed.m2v"));
        EXPECT_EQ(b.m->DetectDeclared(), kNotDetected);
        EXPECT_FALSE(b.m->IsDetected());
        EXPECT_TRUE(b.published.setups.empty());
    }
}

// The probe flags: a manager told to probe audio only does not take a video
// stream, one told to probe video only does, and the other way round.
TEST(BaseDetection, ProbeFlagsLimitTheChainToOneHalf)
{
    struct Flags {
        const char* file;
        uint32_t flags;
        bool found;
    } cases[] = {{"mpeg2/m2v_1080i25_420_closed.m2v", 0, true},
                 {"mpeg2/m2v_1080i25_420_closed.m2v", kProbeVideoOnly, true},
                 {"mpeg2/m2v_1080i25_420_closed.m2v", kProbeAudioOnly, false},
                 {"ac3/ac3_48k_stereo_384k.ac3", 0, true},
                 {"ac3/ac3_48k_stereo_384k.ac3", kProbeAudioOnly, true},
                 {"ac3/ac3_48k_stereo_384k.ac3", kProbeVideoOnly, false},
                 {"mpa/mp2_48k_stereo_192k.mp2", kProbeAudioOnly, true},
                 {"mpa/mp2_48k_stereo_192k.mp2", kProbeVideoOnly, false}};
    for (const Flags& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.flags));
        Base b;
        b.m->SetProbeFlags(c.flags);
        b.Write(Load(c.file));
        EXPECT_EQ(b.m->Detect(), c.found ? kDetected : kNotDetected);
        EXPECT_EQ(b.m->IsDetected(), c.found);
    }
}

// A start-code format whose first window holds no start code: the search
// resumes 1024 bytes before that window's end, the stream is found in the
// later, larger window, and the offset starts again at 0.
TEST(BaseDetection, ScanOffsetSkipsBytesSearchedBefore)
{
    Base b(MPEG2V);
    const Bytes garbage(5000, 0xFF);
    b.Write(garbage);
    EXPECT_EQ(b.m->DetectDeclared(), kNotDetected);
    EXPECT_EQ(b.m->GetScanOffset(), 5000u - 1024);
    // The bytes searched already are replaced by the start of a 1080i
    // stream: a search that read them again would take it. The stream that
    // follows is 576i.
    {
        const Bytes decoy = Load("mpeg2/m2v_1080i25_420_closed.m2v");
        RingWindow w;
        ASSERT_EQ(b.m->GetReadWindow(w), 0);
        ASSERT_EQ(w.length, garbage.size());
        std::memcpy(w.data, decoy.data(), 3000);
    }
    b.Write(Load("mpeg2/m2v_576i25_422_intra.m2v"));
    ASSERT_EQ(b.m->DetectDeclared(), kDetected);
    EXPECT_EQ(b.m->GetScanOffset(), 0u);
    ASSERT_EQ(b.published.setups.size(), 1u);
    EXPECT_EQ(b.published.setups[0].width, 720u);
    EXPECT_EQ(b.published.setups[0].height, 576u);

    // A window shorter than 1024 bytes leaves the offset at 0.
    Base small(MPEG2V);
    small.Write(Bytes(700, 0xFF));
    EXPECT_EQ(small.m->DetectDeclared(), kNotDetected);
    EXPECT_EQ(small.m->GetScanOffset(), 0u);
}

// A window that no longer reaches the scan offset is searched from its
// start; emptying the ring starts the offset again.
TEST(BaseDetection, ShrunkWindowRestartsTheSearch)
{
    Base b(MPEG2V);
    b.Write(Bytes(5000, 0xFF));
    ASSERT_EQ(b.m->DetectDeclared(), kNotDetected);
    ASSERT_EQ(b.m->GetScanOffset(), 3976u);
    ASSERT_EQ(b.m->Skip(4000), 4000u);  // the window is now 1000 bytes
    EXPECT_EQ(b.m->DetectDeclared(), kNotDetected);
    EXPECT_EQ(b.m->GetScanOffset(), 0u);
    b.Write(Load("mpeg2/m2v_576i25_422_intra.m2v"));
    EXPECT_EQ(b.m->DetectDeclared(), kDetected);

    Base r(MPEG2V);
    r.Write(Bytes(5000, 0xFF));
    ASSERT_EQ(r.m->DetectDeclared(), kNotDetected);
    r.m->Reset();
    EXPECT_EQ(r.m->GetScanOffset(), 0u);
}

// An SPS found more than 1024 bytes before the window's end, whose first
// slice has not arrived yet, is searched again when it has: the scan offset
// stops in front of the SPS. (Resuming 1024 bytes before the window's end
// would leave this stream, whose only SPS is its first unit, undetected.)
TEST(BaseDetection, ScanOffsetStopsBeforeAHeaderWaitingForItsSlice)
{
    Bytes stream = Load("h264/high_1080p25_bframes.h264");
    auto is_sps = [](uint8_t h) { return (h & 0x1F) == 7; };
    const size_t sps = FindUnit(stream, 0, is_sps);
    ASSERT_LT(sps, 8u);
    // The first GOP only: the stream has one SPS.
    stream.resize(FindUnit(stream, sps + 4, is_sps));
    const size_t slice = FindUnit(stream, 0, [](uint8_t h) { return (h & 0x1F) == 5; });
    ASSERT_LT(slice, stream.size());
    // A filler unit of 3000 bytes in front of the first slice.
    Bytes filler = {0, 0, 1, 0x0C};
    filler.insert(filler.end(), 3000, 0xFF);
    filler.push_back(0x80);
    Bytes head(stream.begin(), stream.begin() + static_cast<long>(slice));
    head.insert(head.end(), filler.begin(), filler.end());
    const Bytes tail(stream.begin() + static_cast<long>(slice), stream.end());
    ASSERT_GT(head.size(), sps + 1024 + 1024);

    Base b(H264);
    b.Write(head);
    EXPECT_EQ(b.m->DetectDeclared(), kNotDetected);
    EXPECT_LE(b.m->GetScanOffset(), sps);
    b.Write(tail);
    ASSERT_EQ(b.m->DetectDeclared(), kDetected);
    ASSERT_EQ(b.published.setups.size(), 1u);
    EXPECT_EQ(b.published.setups[0].width, 1920u);
}

// The paths of the declared type: a program-stream container and DVB
// subtitles are refused with their reason and stay refused; the other
// private types get the binary consumer; an MVC sub-stream with a
// subscriber gets the pass-through consumer, whose forwarded units reach the
// subscriber and whose bytes a parse step keeps.
TEST(BaseDetection, DeclaredTypesTakeTheirPaths)
{
    const Bytes video = Load("mpeg2/m2v_1080i25_420_closed.m2v");
    {
        // A program-stream container takes the PES probe alone: video
        // without PES packets is not probed as video.
        Base pes(MPEG2V, kContainerProgramStream);
        pes.Write(video);
        EXPECT_EQ(pes.m->Detect(), kNotDetected);
        EXPECT_EQ(pes.m->GetRefusal(), nullptr);
        EXPECT_FALSE(pes.m->IsDetected());
        EXPECT_TRUE(pes.published.setups.empty());
    }
    {
        // DVB subtitles take their creator: video bytes are no subtitle data.
        Base dvb(DVB_Subtitles);
        dvb.Write(video);
        EXPECT_EQ(dvb.m->Detect(), kNotDetected);
        EXPECT_EQ(dvb.m->GetRefusal(), nullptr);
        EXPECT_FALSE(dvb.m->IsDetected());
    }
    for (const uint32_t type : {static_cast<uint32_t>(PrivateBinary), static_cast<uint32_t>(MinPrivateType),
                                static_cast<uint32_t>(MaxPrivateType)}) {
        SCOPED_TRACE(type);
        Base bin(type);
        bin.Write(video);  // a binary stream is never probed
        EXPECT_EQ(bin.m->Detect(), kDetected);
        EXPECT_NE(dynamic_cast<CEventConsumerBinary*>(bin.m->GetConsumer()), nullptr);
        EXPECT_FALSE(bin.m->HasParser());
        ASSERT_EQ(bin.published.setups.size(), 1u);
        EXPECT_EQ(bin.published.setups[0].media_type, type);
        EXPECT_EQ(bin.m->GetRefusal(), nullptr);
    }
    {
        Base mvc(MVCSub);
        mvc.Write(video);
        ASSERT_EQ(mvc.m->Detect(), kDetected);
        EXPECT_NE(dynamic_cast<CEventConsumerPassThrough*>(mvc.m->GetConsumer()), nullptr);
        ASSERT_EQ(mvc.published.setups.size(), 1u);
        EXPECT_EQ(mvc.published.setups[0].media_type, static_cast<uint32_t>(MVCSub));
        au_struct unit = DefaultAuStruct();
        unit.valid = 1;
        unit.position = 0;
        unit.size = 1000;
        mvc.m->ForwardEvent(unit);
        ASSERT_EQ(mvc.published.units.size(), 1u);
        EXPECT_EQ(mvc.published.units[0].size, 1000);
        const uint64_t fill = mvc.m->GetFill();
        mvc.m->ParseStep();
        EXPECT_EQ(mvc.m->GetFill(), fill);
    }
    {
        // Without a subscriber an MVC sub-stream is probed like any stream.
        Base mvc(MVCSub, 0, false);
        mvc.Write(Bytes(4000, 0xFF));
        EXPECT_EQ(mvc.m->Detect(), kNotDetected);
        EXPECT_FALSE(mvc.m->IsDetected());
    }
}

// A program-stream container: the PES probe finds the VOB fixture's first
// packet (video 0xE0 at byte 35, PTS 48600 as ffprobe gives it), the
// program-stream processor with the PES consumer is built, and the
// manager's parse publishes one unit per PES packet over the whole file.
TEST(BaseDetection, ProgramStreamTakesThePesPath)
{
    const Bytes vob = Load("ps/vob_mpeg2_mp2_ac3.vob");
    Base pes(0, kContainerProgramStream);
    pes.Write(vob);
    ASSERT_EQ(pes.m->Detect(), kDetected);
    EXPECT_NE(dynamic_cast<CEventConsumerPES*>(pes.m->GetConsumer()), nullptr);
    EXPECT_TRUE(pes.m->HasParser());
    ASSERT_EQ(pes.published.setups.size(), 1u);
    const init_struct& s = pes.published.setups[0];
    EXPECT_EQ(s.container_type, kContainerProgramStream);
    EXPECT_EQ(s.pes_value, 48600);
    EXPECT_EQ(s.pes_stream_id[0], 0xE0);
    EXPECT_EQ(s.pes_stream_id[1], 0);
    pes.m->Finish();
    ASSERT_EQ(pes.published.units.size(), 52u);
    uint64_t at = 0;
    for (const au_struct& u : pes.published.units) {
        EXPECT_EQ(u.position, at);
        at += static_cast<uint64_t>(u.size);
    }
    EXPECT_EQ(at, vob.size());
    EXPECT_EQ(pes.published.units[0].pts, 48600 * 300);
}

// PCM with its format set takes the PCM path: the PCM consumer, the set-up
// from the PCM parameters, and blocks of the declared type's size cut while
// whole blocks are buffered.
TEST(BaseDetection, PcmPathCutsBlocks)
{
    struct Case {
        const char* what;
        uint32_t media_type;
        stream_audio_format audio;
        uint32_t frame_rate_code;  // 0: none given after construction
        uint32_t packing;          // set-up media type
        uint32_t block_bytes;
        uint32_t second_block_bytes;
        int64_t duration;          // 100 ns
        uint64_t byte_rate;
    } cases[] = {
        // 80 samples of 16-bit stereo at 48 kHz: 1/600 s.
        {"PCM 48k", PCM, Audio(48000, 2, 16), 0, BWF, 320, 320, 16666, 192000},
        // 160 samples at 96 kHz.
        {"DVD LPCM 96k", DVD_LPCM, Audio(96000, 2, 24), 0, DVD_LPCM, 960, 960, 16666, 576000},
        // 240 samples at 48 kHz.
        {"HDMV LPCM 48k", HDMV_LPCM, Audio(48000, 6, 16), 0, HDMV_LPCM, 2880, 2880, 50000, 576000},
        // One 29.97 Hz frame of 24-bit stereo: 1602, then 1601 samples.
        {"AES3 382M 29.97", AES3_382M, Audio(48000, 2, 24), 4, AES3_382M, 1602 * 6, 1601 * 6, 333750, 288000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Base b(c.media_type, 0, true, &c.audio);
        if (c.frame_rate_code != 0) {
            // Without a frame-rate code the cadence packings wait.
            EXPECT_EQ(b.m->GetPcmParams().pcm, 0u);
            qd_stream_format_t f = Declared(c.media_type, &b.audio);
            ASSERT_TRUE(b.m->SetPcmFormat(&f, c.frame_rate_code));
        }
        ASSERT_EQ(b.m->GetPcmParams().pcm, 1u);
        ASSERT_EQ(b.m->Detect(), kDetected);
        EXPECT_NE(dynamic_cast<CEventConsumerPCM*>(b.m->GetConsumer()), nullptr);
        ASSERT_EQ(b.published.setups.size(), 1u);
        const init_struct& s = b.published.setups[0];
        EXPECT_EQ(s.media_type, c.packing);
        EXPECT_EQ(s.samples_per_frame, c.block_bytes);
        EXPECT_EQ(s.frame_duration, c.duration);
        EXPECT_EQ(s.byte_rate, c.byte_rate);
        EXPECT_EQ(s.channels, c.audio.channels);
        EXPECT_EQ(s.bits_per_sample, c.audio.bits_per_sample);
        EXPECT_EQ(s.sample_rate, c.audio.samples_per_sec);
        EXPECT_EQ(s.audio_frame_rate_code, c.frame_rate_code);

        // Two whole blocks and a part of a third.
        b.Write(Bytes(c.block_bytes + c.second_block_bytes + c.block_bytes / 2, 0x11));
        b.m->PushPcmBlocks(0);
        ASSERT_EQ(b.published.units.size(), 2u);
        EXPECT_EQ(b.published.units[0].position, 0u);
        EXPECT_EQ(b.published.units[0].size, c.block_bytes);
        EXPECT_EQ(b.published.units[1].position, c.block_bytes);
        EXPECT_EQ(b.published.units[1].size, c.second_block_bytes);
        EXPECT_EQ(b.m->GetUnparsedBytes(), c.block_bytes / 2);
    }
}

// Formats the PCM path cannot cut are refused by SetPcmFormat, and the
// stream is then not taken as PCM.
TEST(BaseDetection, UnusablePcmFormatsLeaveThePcmFlagClear)
{
    struct Case {
        const char* what;
        uint32_t media_type;
        stream_audio_format audio;
        uint32_t frame_rate_code;
    } cases[] = {
        {"no rate", PCM, Audio(0, 2, 16), 0},
        {"no channels", PCM, Audio(48000, 0, 16), 0},
        {"64-bit samples", PCM, Audio(48000, 2, 64), 0},
        {"frame-rate code 10", AES3_382M, Audio(48000, 2, 24), 10},
        {"rate outside the cadence table", BWF, Audio(22050, 2, 16), 3},
        {"not PCM", AC3, Audio(48000, 2, 16), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Base b(0);
        stream_audio_format audio = c.audio;
        qd_stream_format_t f = Declared(c.media_type, &audio);
        EXPECT_FALSE(b.m->SetPcmFormat(&f, c.frame_rate_code));
        EXPECT_EQ(b.m->GetPcmParams().pcm, 0u);
    }
    Base b(PCM);  // no audio block
    EXPECT_EQ(b.m->GetPcmParams().pcm, 0u);
    b.Write(Bytes(4000, 0));
    EXPECT_EQ(b.m->Detect(), kNotDetected);
}

// ReadBufferPM reads n bytes of another manager's queued access units and
// takes the units they cover off that queue; 0 when it holds fewer bytes.
// Read into a ring through the ring writer, the bytes arrive whole.
TEST(BaseDetection, ReadBufferPMReadsAnotherManagersUnits)
{
    Base from(0);
    Bytes bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    from.Write(bytes);
    for (int i = 0; i < 3; ++i) {
        au_struct unit = DefaultAuStruct();
        unit.valid = 1;
        unit.position = static_cast<uint64_t>(i) * 1000;
        unit.size = 1000;
        unit.payload_size = 1000;
        ASSERT_TRUE(from.m->Push(unit));
    }

    ReadBufferPM source(from.m.get());
    Bytes out(1500);
    EXPECT_EQ(source.Read(nullptr, 10), 0u);
    ASSERT_EQ(source.Read(out.data(), 1500), 1500u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
    // One and a half units: the first is popped, the second shortened.
    ASSERT_EQ(from.m->GetCount(), 2u);
    EXPECT_EQ(from.m->Peek(0)->size, 500);

    EXPECT_EQ(source.Read(out.data(), 1501), 0u);  // 1500 bytes remain
    EXPECT_EQ(from.m->GetFill(), 1500u);
    EXPECT_EQ(from.m->GetCount(), 2u);

    Base to(0);
    input_chunk chunk{};
    chunk.timestamp = -1;
    chunk.size = 1500;
    EXPECT_EQ(WriteFromSource(*to.m, to.m->Timestamps(), to.m->Chunks(), chunk, source), 1500u);
    EXPECT_EQ(from.m->GetCount(), 0u);
    ASSERT_EQ(to.m->GetFill(), 1500u);
    Bytes moved(1500);
    ASSERT_EQ(to.m->Read(moved.data(), moved.size()), 0);
    EXPECT_TRUE(std::equal(moved.begin(), moved.end(), bytes.begin() + 1500));
    EXPECT_EQ(source.Read(out.data(), 1), 0u);
}

// HEVC is detected only where its parameter sets come twice: the fixtures
// that carry them once are not, declared or probed. Detected, the manager
// parses the stream into one access unit per picture.
TEST(BaseDetection, HevcNeedsRepeatedParameterSets)
{
    for (const char* once : {"hevc/main_1280x714_headers_once.hevc", "hevc/main422_10_1440x1080_sar4x3.hevc"}) {
        for (const uint32_t declared : {0u, static_cast<uint32_t>(HEVC)}) {
            SCOPED_TRACE(std::string(once) + (declared ? " declared" : " probed"));
            Base b(declared);
            b.Write(Load(once));
            EXPECT_EQ(declared ? b.m->DetectDeclared() : b.m->Detect(), kNotDetected);
            EXPECT_FALSE(b.m->IsDetected());
        }
    }
    Base b(HEVC);
    b.Write(Load("hevc/main_1080p25_bframes_hrd_aud.hevc"));
    b.m->Finish();
    ASSERT_TRUE(b.m->IsDetected());
    EXPECT_EQ(b.published.units.size(), 12u);  // ffprobe: 12 frames
}

// Declared HEVC arriving in pieces: every attempt searches again from in
// front of the first VPS, so that the repeated header set found later is
// compared with it (an attempt that resumed 1024 bytes before the last
// window's end would take the second set for the first). The stream is
// detected once a unit behind the repeated set is whole: its data may end
// there.
TEST(BaseDetection, HevcDeclaredInPiecesKeepsTheFirstHeaderSetInReach)
{
    const Bytes stream = Load("hevc/main_1080p25_bframes_hrd_aud.hevc");
    auto of = [](unsigned type) { return [type](uint8_t h) { return (h >> 1) == type; }; };
    const size_t pps2 = FindUnit(stream, FindUnit(stream, 0, of(34)) + 3, of(34));
    const size_t sei2 = FindUnit(stream, FindUnit(stream, pps2 + 3, of(39)) + 3, of(39));
    ASSERT_LT(sei2, 40000u);  // well before the unit behind the CRA picture
    Base b(HEVC);
    size_t written = 0;
    int rc = kNotDetected;
    while (rc != kDetected && written < stream.size()) {
        const size_t n = std::min<size_t>(2048, stream.size() - written);
        b.Write(Bytes(stream.begin() + std::ptrdiff_t(written), stream.begin() + std::ptrdiff_t(written + n)));
        written += n;
        rc = b.m->DetectDeclared();
        if (rc != kDetected) {
            EXPECT_EQ(b.m->GetScanOffset(), 0u) << written;
        }
    }
    ASSERT_EQ(rc, kDetected);
    EXPECT_GE(written, sei2);
    EXPECT_LT(written, sei2 + 4 + 2048);
    ASSERT_EQ(b.published.setups.size(), 1u);
    EXPECT_EQ(b.published.setups[0].media_type, static_cast<uint32_t>(HEVC));

    // The creator's detection does not look at a last unit that the window
    // cuts: a window ending behind the NAL unit header of the second SEI is
    // detected (the cut SEI would be invalid and start the search again).
    Base cut(HEVC);
    cut.Write(Bytes(stream.begin(), stream.begin() + std::ptrdiff_t(sei2 + 5)));
    EXPECT_EQ(cut.m->DetectDeclared(), kDetected);
}

// The SPS that detection stores is parsed into a reused header: one without
// VUI behind one with VUI keeps the earlier VUI fields, and the set-up takes
// none of them (no aspect, timing, HRD or colour).
TEST(BaseDetection, HevcSetupReadsNoVuiOfAnEarlierSps)
{
    Base b(HEVC);
    b.Write(hevctest::SpsWithoutVuiAfterOneWithVui());
    ASSERT_EQ(b.m->DetectDeclared(), kDetected);
    ASSERT_EQ(b.published.setups.size(), 1u);
    const init_struct& s = b.published.setups[0];
    EXPECT_EQ(s.width, 1440u);
    EXPECT_EQ(s.height, 1080u);
    EXPECT_EQ(s.sar_present, 0u);
    EXPECT_EQ(s.frame_duration_valid, 0u);
    EXPECT_EQ(s.buffer_size_valid, 0u);
    EXPECT_EQ(s.byte_rate_valid, 0u);
    EXPECT_EQ(s.colour_primaries, 0u);
    EXPECT_EQ(s.black_ref_level, 0u);
    EXPECT_EQ(b.m->GetConsumer()->GetFrameDuration(), 0.0);
}
