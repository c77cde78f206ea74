#include "api/input/stream_setup.h"

#include <gtest/gtest.h>

#include "api/input/pcm_packer.h"
#include "engine/muxer.h"
#include "engine/mux_output_sample.h"
#include "../../spl/jpegxs_builders.h"
#include "../../spl/stream_feed_util.h"
#include "pipeline_test_util.h"
#include "spl/h264/h264_stream_descriptor.h"
#include "spl/ves/ves_stream_detector.h"

using namespace pipeline_test;

namespace {

constexpr uint32_t kXavcPreset = 0x2880;

uint32_t RegisteredStreams(mux_instance* inst)
{
    return static_cast<CMuxer*>(inst->muxer)->Statistics().stream_counts[kStatAll];
}

// Publishes an access unit of the given size to the input's subscriber.
void PublishUnit(mux_input* in, int64_t size, uint64_t position = 0)
{
    SPL::StreamState<E_GenericParserState> source;
    au_struct unit = DefaultAuStruct();
    unit.size = size;
    unit.position = position;
    SPL::BaseEventParser<au_struct> event(&unit);
    source.Subscribe(in->subscriber);
    source.NotifyEvent(GPS_AccessUnit, &event);
}

// A video manager over the whole fixture, detected once.
CParserManager* DetectFixture(Pipeline& p, mux_input* in, const char* file, uint32_t declared)
{
    in->format.media_type = declared;
    auto* m = p.AttachManager<CMXFVideoParserManager>(in);
    const Bytes bytes = Load(file);
    WriteRing(*m, bytes.data(), bytes.size());
    EXPECT_EQ(m->Detect(), 0);
    return m;
}

void PublishSetup(mux_input* in, init_struct& record)
{
    SPL::StreamState<E_GenericParserState> source;
    SPL::BaseEventParser<init_struct> event(&record);
    source.Subscribe(in->subscriber);
    source.NotifyEvent(GPS_StreamInfo, &event);
}

}  // namespace

// Each H.264 fixture, declared and undeclared, is detected by the video
// manager, registered with the engine at detection with the values ffprobe
// reports, and its pictures reach the queue (one record per ffprobe packet).
TEST(ParserManagerDetection, H264FixturesRegisterTheirStream)
{
    struct Case {
        const char* file;
        uint32_t frame_rate_code;
        uint32_t rate_num, rate_den;
        uint32_t width, height;
        uint16_t aspect_num, aspect_den;
        uint64_t bit_rate;
        uint32_t interlaced;
        uint32_t packets;
    } cases[] = {
        {"h264/high_1080p25_bframes.h264", 3, 25, 1, 1920, 1080, 16, 9, 0, 0, 10},
        {"h264/high_1080i25_mbaff_bframes.h264", 3, 25, 1, 1920, 1080, 16, 9, 0, 1, 10},
        {"h264/main_360p2997_hrd_sei.h264", 4, 30000, 1001, 640, 360, 16, 9, 299968, 0, 8},
        {"h264/high_576p25_intra_sar64x45.h264", 3, 25, 1, 720, 576, 16, 9, 0, 0, 4},
    };
    for (const Case& c : cases) {
        for (const uint32_t declared : {0u, static_cast<uint32_t>(H264)}) {
            SCOPED_TRACE(std::string(c.file) + (declared ? " declared" : " probed"));
            Pipeline p;
            mux_input* in = p.AddInput();
            CParserManager* m = DetectFixture(p, in, c.file, declared);
            ASSERT_TRUE(m->IsDetected());
            EXPECT_EQ(m->GetInitStruct().media_type, static_cast<uint32_t>(H264));
            ASSERT_TRUE(in->set_up);
            EXPECT_EQ(RegisteredStreams(p.inst), 1u);
            const mux_stream_info& s = in->stream_info;
            EXPECT_EQ(s.kind, MUX_KIND_VIDEO);
            EXPECT_EQ(s.essence_type, 13u);
            EXPECT_EQ(s.frame_rate_code, c.frame_rate_code);
            EXPECT_EQ(s.edit_rate_num, c.rate_num);
            EXPECT_EQ(s.edit_rate_den, c.rate_den);
            EXPECT_EQ(s.width, c.width);
            EXPECT_EQ(s.height, c.height);
            EXPECT_EQ(s.aspect_num, c.aspect_num);
            EXPECT_EQ(s.aspect_den, c.aspect_den);
            EXPECT_EQ(s.bit_rate, c.bit_rate);
            EXPECT_EQ(s.flags & kMuxStreamInterlaced, c.interlaced);
            EXPECT_EQ(s.queue_limit, 1000u);
            EXPECT_EQ(s.detector, m->GetDetector());
            EXPECT_TRUE(p.messages.errors.empty()) << p.messages.errors.front();

            ASSERT_EQ(m->DrainParser(0), 0);
            m->Finish();
            EXPECT_EQ(m->GetCount(), c.packets);
        }
    }

    // A lone bare codestream: detection while data may follow wants a second
    // codestream behind it; the end of the input detects it.
    Pipeline p;
    mux_input* in = p.AddInput();
    auto* m = p.AttachManager<CMXFVideoParserManager>(in);
    const Bytes bytes = Load("j2k/j2k_4096x2160_rgb24.j2c");
    WriteRing(*m, bytes.data(), bytes.size());
    EXPECT_EQ(m->Detect(), 1);
    m->Finish();
    ASSERT_TRUE(in->set_up);
    EXPECT_EQ(in->stream_info.essence_type, 16u);
    EXPECT_EQ(in->stream_info.width, 4096u);
    EXPECT_EQ(in->stream_info.height, 2160u);
    EXPECT_EQ(m->GetCount(), 1u);
}

// The HRD values of the set-up record: bit rate (4686 + 1) x 2^6, coded
// picture buffer (9374 + 1) x 2^3 bytes, frame duration 2 x 1001 / 60000 s.
TEST(ParserManagerDetection, H264SetupRecordFromTheHrd)
{
    Pipeline p;
    mux_input* in = p.AddInput();
    auto* m = p.AttachManager<CMXFVideoParserManager>(in);
    const Bytes bytes = Load("h264/main_360p2997_hrd_sei.h264");
    WriteRing(*m, bytes.data(), bytes.size());
    ASSERT_EQ(m->Detect(), 0);
    const init_struct& r = m->GetInitStruct();
    EXPECT_EQ(r.bit_rate, 299968u);
    EXPECT_EQ(r.byte_rate, 299968u / 8);
    EXPECT_EQ(r.buffer_size, 75000u);
    EXPECT_EQ(r.frame_duration, 333666);
    EXPECT_EQ(r.profile, 77u);
    EXPECT_EQ(r.level, 30u);
    EXPECT_EQ(r.progressive, 1);
}

// Bytes no creator knows leave the manager undetected without an error.
TEST(ParserManagerDetection, UnknownBytesStayUndetected)
{
    Pipeline p;
    mux_input* in = p.AddInput();
    auto* m = p.AttachManager<CMXFVideoParserManager>(in);
    Bytes noise(4096);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 7 + 3);
    WriteRing(*m, noise.data(), noise.size());
    EXPECT_EQ(m->Detect(), 1);
    EXPECT_FALSE(in->set_up);
    EXPECT_EQ(m->ParseStep(), 0);
    EXPECT_EQ(m->GetFill(), 0u);  // a step without a parser drops the bytes
}

// The profile-index rewrite and essence choice of an H.264 set-up, with the
// SPS of a long-GOP fixture (max_num_ref_frames 2) and of the AVC-Intra 100
// fixture (max_num_ref_frames 0, AVC-Intra constraint flags).
TEST(StreamSetup, AvcProfileIndexRewrite)
{
    struct Case {
        const char* file;
        uint32_t profile_in;
        uint32_t profile_out;
        uint32_t essence;
        uint32_t secondary;
        int32_t avc_class;
    } cases[] = {
        {"h264/high_1080p25_bframes.h264", 8, 12, 13, 12, 0},
        {"h264/high_1080p25_bframes.h264", 13, 15, 13, 15, 0},
        {"h264/high_1080p25_bframes.h264", 1, 1, 13, 0, 0},
        {"h264/high_1080p25_bframes.h264", 18, 18, 15, 0, 1000},
        {"h264/avci100_1080i_head.h264", 8, 9, 14, 9, 0},
        {"h264/avci100_1080i_head.h264", 1, 1, 14, 0, 0},
        {"h264/avci100_1080i_head.h264", 17, 17, 14, 0, 0},
        {"h264/avci100_1080i_head.h264", 18, 18, 15, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " P " + std::to_string(c.profile_in));
        Pipeline p;
        mux_input* in = p.AddInput();
        const Bytes bytes = Load(c.file);
        SPL_H264::H264StreamDescriptor d;
        ASSERT_TRUE(d.Detect(bytes.data(), bytes.size(), true));
        init_struct r{};
        r.media_type = H264;
        r.width = 1920;
        r.height = 1080;
        r.detector = &d;
        p.inst->engine_settings.profile_index = c.profile_in;
        ASSERT_EQ(SetupVideoStreamInfo(in, r), 0);
        const uint32_t profile_index = p.inst->engine_settings.profile_index;
        EXPECT_EQ(profile_index, c.profile_out);
        EXPECT_EQ(in->stream_info.essence_type, c.essence);
        EXPECT_EQ(in->stream_info.secondary_code, c.secondary);
        EXPECT_EQ(in->stream_info.avc_intra_class, c.avc_class);
    }
}

// AVC-Intra without a byte rate: the class comes from the first unit. A
// 1080-line class-100 picture at 25 frames/s is 559,104 bytes of coded data
// plus 9216 + 512, so 568,832 bytes give class 100; a unit that fits no class
// stops the run.
TEST(StreamSetup, AvcIntraClassAtTheFirstUnit)
{
    for (const int64_t size : {int64_t{568832}, int64_t{472576}, int64_t{10100}}) {
        SCOPED_TRACE(size);
        Pipeline p;
        mux_input* in = p.AddInput();
        auto* m = p.AttachManager<CMXFVideoParserManager>(in);
        const Bytes bytes = Load("h264/avci100_1080i_head.h264");
        WriteRing(*m, bytes.data(), bytes.size());
        ASSERT_EQ(m->Detect(), 0);
        ASSERT_TRUE(in->set_up);
        EXPECT_EQ(in->stream_info.essence_type, 14u);
        EXPECT_EQ(RegisteredStreams(p.inst), 0u);  // waits for the class
        EXPECT_FALSE(AllInputsSetUp(p.inst));

        PublishUnit(in, size);
        if (size == 10100) {
            EXPECT_TRUE(p.messages.Has("Unable to detect AVC-Intra input stream, ID 0"));
            EXPECT_TRUE(p.inst->sticky_error);
            EXPECT_EQ(RegisteredStreams(p.inst), 0u);
            continue;
        }
        EXPECT_EQ(in->stream_info.avc_intra_class, 100);
        EXPECT_EQ(in->stream_info.frame_size, static_cast<uint32_t>(size));
        EXPECT_EQ(RegisteredStreams(p.inst), 1u);
        EXPECT_TRUE(AllInputsSetUp(p.inst));
        EXPECT_EQ(OsEventWait(&p.inst->all_detected_event, 0), kOsWaitSignalled);
        EXPECT_FALSE(p.inst->sticky_error);
    }
}

// With a signalled byte rate the class comes from one picture's share of
// it: 1080-line class 100 at 29.97 is 462,848 + 9728 bytes a picture,
// 14,163,116 bytes/s; class 200 952,832 bytes, 28,556,403 bytes/s; class 100
// at 25 frames/s 568,832 bytes, 14,220,800 bytes/s.
TEST(StreamSetup, AvcIntraClassFromTheSignalledByteRate)
{
    struct Case {
        uint32_t frame_rate_code;
        uint64_t byte_rate;
        int32_t avc_class;
        uint32_t frame_size;
    } cases[] = {
        {4, 14163116, 100, 472576},
        {4, 28556403, 200, 952832},
        {3, 14220800, 100, 568832},
    };
    const Bytes bytes = Load("h264/avci100_1080i_head.h264");
    SPL_H264::H264StreamDescriptor d;
    ASSERT_TRUE(d.Detect(bytes.data(), bytes.size(), true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte_rate);
        Pipeline p;
        p.inst->settings.framerate = c.frame_rate_code;
        mux_input* in = p.AddInput();
        init_struct r{};
        r.media_type = H264;
        r.width = 1920;
        r.height = 1080;
        r.byte_rate = c.byte_rate;
        r.byte_rate_valid = 1;
        r.detector = &d;
        ASSERT_EQ(SetupVideoStreamInfo(in, r), 0);
        EXPECT_EQ(in->stream_info.essence_type, 14u);
        EXPECT_EQ(in->stream_info.avc_intra_class, c.avc_class);
        EXPECT_EQ(in->stream_info.frame_size, c.frame_size);
    }
}

TEST(StreamSetup, AvcIntraFrameSizeAndClassTables)
{
    struct Case {
        uint32_t width, den;
        uint64_t estimate;
        uint32_t size;
        int32_t avc_class;
    } cases[] = {
        {960, 1001, 0, 111104, 50},      {960, 1, 0, 135168, 50},
        {1440, 1001, 0, 223232, 50},     {1440, 1, 0, 271360, 50},
        {1280, 1, 0, 0, 0},              {1280, 1001, 230912 + 5632, 230912, 100},
        {1280, 1001, 230913 + 5632, 471040, 200}, {1280, 1, 279040 + 5632, 279040, 100},
        {1280, 1, 279041 + 5632, 566784, 200},    {1920, 1001, 462848 + 9728, 462848, 100},
        {1920, 1001, 462849 + 9728, 943104, 200}, {1920, 1, 559104 + 9728, 559104, 100},
        {1920, 1, 559105 + 9728, 1134592, 200},   {1920, 1, 0, 0, 0},
        {720, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.den << " " << c.estimate);
        const uint32_t size = AvcIntraFrameSize(c.width, c.den, c.estimate);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(AvcIntraClassFromSize(size), c.avc_class);
    }
    EXPECT_EQ(AvcIntraDefaultFrameSize(2048), 462848u);
    EXPECT_EQ(AvcIntraDefaultFrameSize(3840), 1999872u);
}

// The 4:2:2 intra-only fixture carries the D-10 picture coding (10-bit DC,
// non-linear quantiser, intra VLC, field DCT, top field first): with a GOP
// setting of 1 it is D-10 (essence 11), with 12 plain MPEG-2 (10).
TEST(StreamSetup, Mpeg2IntraIsD10OnlyWithGopBelowTwo)
{
    for (const uint32_t gop : {1u, 12u}) {
        SCOPED_TRACE(gop);
        Pipeline p;
        p.inst->settings.gop = gop;
        mux_input* in = p.AddInput();
        const Bytes bytes = Load("mpeg2/m2v_576i25_422_intra.m2v");
        SPL_VES::VESStreamDetector d;
        ASSERT_TRUE(d.Detect(bytes.data(), bytes.size(), true));
        init_struct r{};
        r.media_type = MPEG2V;
        r.profile = d.seq_ext.profile;
        r.level = d.seq_ext.level;
        r.width = 720;
        r.height = 576;
        r.frame_rate_code = d.seq_hdr.frame_rate_code;
        r.frame_duration = static_cast<int64_t>(d.seq_hdr.frame_duration);
        r.detector = &d;
        ASSERT_EQ(SetupVideoStreamInfo(in, r), 0);
        EXPECT_EQ(in->stream_info.essence_type, gop == 1 ? 11u : 10u);
        EXPECT_EQ(in->stream_info.aspect_num, 4);
        EXPECT_EQ(in->stream_info.aspect_den, 3);
        EXPECT_EQ(in->stream_info.frame_rate_code, 3u);
    }
}

// XAVC counts the channels of all audio inputs whatever lies between them.
TEST(StreamSetup, XavcAudioChannelsSumOverAllAudioInputs)
{
    struct Case {
        std::vector<uint32_t> kinds;  // channels for audio, 0 for video, 99 for ANC
        bool pass;
    } cases[] = {
        {{0, 8, 8}, true},
        {{8, 0, 8}, true},       // audio, video, audio
        {{0, 8, 99}, true},      // video, 8-channel audio, ANC
        {{0, 4, 99, 4}, true},
        {{0, 8, 4}, false},
        {{0, 99}, false},
    };
    for (const Case& c : cases) {
        Pipeline p(kXavcPreset);
        for (const uint32_t k : c.kinds) {
            mux_input* in = p.AddInput();
            in->stream_info.kind = k == 0 ? MUX_KIND_VIDEO : k == 99 ? MUX_KIND_ANC : MUX_KIND_AUDIO;
            in->stream_info.channels = static_cast<uint8_t>(k == 99 ? 0 : k);
        }
        EXPECT_EQ(CheckXavcAudioChannels(p.inst), c.pass) << c.kinds.size();
    }
    Pipeline other;
    EXPECT_TRUE(CheckXavcAudioChannels(other.inst));
}

// A declared type the library cannot set up is refused at once, before any
// byte is buffered for it; PCM is taken as wave audio.
TEST(StreamSetup, DeclaredTypesWithoutSetupAreRefused)
{
    for (const uint32_t type : {143u, 131u, 270u, 288u, 128u, 513u}) {
        SCOPED_TRACE(type);
        Pipeline p;
        mux_input* in = p.AddInput();
        const qd_stream_format_t f = Declared(type);
        EXPECT_EQ(DeclareStreamFormat(&f, p.inst, in), 1);
        EXPECT_TRUE(p.inst->sticky_error);
        EXPECT_TRUE(p.messages.Has("MXF Error: Stream 0, Unsupported input mediatype (" + std::to_string(type) +
                                   ") for this multiplex type."));
    }
    for (const uint32_t type : {static_cast<uint32_t>(H264), static_cast<uint32_t>(ANC_Data)}) {
        Pipeline p;
        mux_input* in = p.AddInput();
        const qd_stream_format_t f = Declared(type);
        EXPECT_EQ(DeclareStreamFormat(&f, p.inst, in), 0);
        EXPECT_FALSE(p.inst->sticky_error);
    }
    Pipeline p;
    mux_input* in = p.AddInput();
    stream_audio_format audio{};
    audio.channels = 2;
    audio.samples_per_sec = 48000;
    audio.bits_per_sample = 24;
    const qd_stream_format_t f = Declared(PCM, &audio);
    ASSERT_EQ(DeclareStreamFormat(&f, p.inst, in), 0);
    EXPECT_EQ(in->format.media_type, static_cast<uint32_t>(BWF));
    EXPECT_EQ(in->audio_declared, 1);
    EXPECT_EQ(static_cast<const stream_audio_format*>(in->format.pbFormat)->format_tag, 214);
    EXPECT_EQ(in->stream_info.channels, 2);
    EXPECT_EQ(in->stream_info.audio_sampling_rate_num, 48000u);
}

TEST(StreamSetup, SetupRecordOfAnotherContainerStopsTheRun)
{
    Pipeline p;
    mux_input* in = p.AddInput();
    init_struct r{};
    r.media_type = H264;
    r.container_type = 1;
    PublishSetup(in, r);
    EXPECT_TRUE(p.messages.Has("Unsupported stream"));
    EXPECT_TRUE(p.inst->sticky_error);
    EXPECT_FALSE(in->set_up);
}

// Data streams: fixed-size elements by the stream flag; the ANC element
// limit and the edit rate of the first video input once all are set up.
TEST(StreamSetup, DataStreamsTakeTheVideoRateAndTheAncLimit)
{
    Pipeline p(0, false, [](mxf_m_settings& s) { s.mplex_type = MXF_MUX_TYPE_DEFAULT; });
    mux_input* video = p.AddInput();
    mux_input* anc = p.AddInput(MXF_STREAM_FLAG_FIXED_SIZE_DATA);
    video->media_type = H264;
    video->stream_info.kind = MUX_KIND_VIDEO;
    video->stream_info.edit_rate_num = 30000;
    video->stream_info.edit_rate_den = 1001;
    init_struct r{};
    r.media_type = ANC_Data;
    r.element_size = 1234;
    ASSERT_EQ(SetupAncStreamInfo(anc, r), 0);
    EXPECT_EQ(anc->stream_info.essence_type, 41u);
    EXPECT_EQ(anc->stream_info.frame_size, 1234u);
    EXPECT_EQ(anc->stream_info.stream_flags & 0x4, 0x4u);
    FixDataStreamRates(p.inst);
    EXPECT_EQ(anc->stream_info.edit_rate_num, 30000u);
    EXPECT_EQ(anc->stream_info.edit_rate_den, 1001u);
    EXPECT_EQ(anc->anc_element_limit, 0);
    p.inst->settings.mplex_type = MXF_MUX_TYPE_XAVC_SXS;
    FixDataStreamRates(p.inst);
    EXPECT_EQ(anc->anc_element_limit, 11756);
}

TEST(StreamSetup, EngineErrorTexts)
{
    Pipeline p;
    PrintEngineError(p.inst, -22);
    PrintEngineError(p.inst, -30);
    PrintEngineError(p.inst, -5);
    ASSERT_EQ(p.messages.errors.size(), 2u);
    EXPECT_EQ(p.messages.errors[0], "M014: Incorrect input video type for this (8) profile");
    EXPECT_EQ(p.messages.errors[1], "M001: Bad parameter");
    EXPECT_EQ(PcmPackingForProfile(28, 0), 213u);
    EXPECT_EQ(PcmPackingForProfile(251, 0), 214u);
    EXPECT_EQ(PcmPackingForProfile(300, 0), 214u);
    EXPECT_EQ(PcmPackingForProfile(300, 0x100), 212u);
    EXPECT_EQ(PcmPackingForProfile(53, 0), 212u);
}

// The other video fixtures, declared and probed: the set-up record's format,
// the essence type, picture size, rate, display aspect and picture count
// as ffprobe reports them (the DVCPRO HD raster, not its sampled width, and
// width : height where the stream carries no aspect), the fixed frame size
// of DV and DNxHD frames (ffprobe's packet size), and the registration. A
// bare codestream declared as JPEG 2000 comes through the JP2 creator's
// failure. The GOP setting of 12 keeps the intra 4:2:2 fixture plain MPEG-2.
// A file of one picture is detected only at the end of the input: while
// data may follow, detection wants a second picture behind the first.
TEST(ParserManagerDetection, VideoFixturesRegisterTheirStream)
{
    struct Case {
        const char* file;
        uint32_t media;
        uint32_t essence;
        uint32_t width, height;
        uint32_t frame_rate_code;
        uint32_t rate_num, rate_den;
        uint16_t aspect_num, aspect_den;
        uint32_t frame_size;
        uint32_t packets;
        bool at_end;
    } cases[] = {
        {"mpeg2/m2v_1080i25_420_closed.m2v", MPEG2V, 10, 1920, 1080, 3, 25, 1, 16, 9, 0, 6, false},
        {"mpeg2/m2v_1080i25_420_open.m2v", MPEG2V, 10, 1920, 1080, 3, 25, 1, 16, 9, 0, 6, false},
        {"mpeg2/m2v_1080i2997_422_closed.m2v", MPEG2V, 10, 1920, 1080, 4, 30000, 1001, 16, 9, 0, 6, false},
        {"mpeg2/m2v_1080i2997_422_open.m2v", MPEG2V, 10, 1920, 1080, 4, 30000, 1001, 16, 9, 0, 6, false},
        {"mpeg2/m2v_576i25_422_intra.m2v", MPEG2V, 10, 720, 576, 3, 25, 1, 4, 3, 0, 3, false},
        {"dv/dv25_576i25.dv", DV, 17, 720, 576, 3, 25, 1, 4, 3, 144000, 2, false},
        {"dv/dv25_480i2997_169.dv", DV, 17, 720, 480, 4, 30000, 1001, 16, 9, 120000, 2, false},
        {"dv/dv50_576i25.dv", DV, 17, 720, 576, 3, 25, 1, 16, 9, 288000, 2, false},
        {"dv/dvhd_1080i25.dv", DV, 17, 1920, 1080, 3, 25, 1, 16, 9, 576000, 1, false},
        {"dv/dvhd_720p5994.dv", DV, 17, 1280, 720, 7, 60000, 1001, 16, 9, 240000, 2, false},
        {"j2k/jp2_1920x1080_yuv420p_2frames.jp2", J2K, 16, 1920, 1080, 3, 25, 1, 16, 9, 0, 2, false},
        {"j2k/jp2_2048x1080_rgb16.jp2", J2K, 16, 2048, 1080, 3, 25, 1, 256, 135, 0, 1, false},
        {"j2k/j2k_2048x1080_yuv422p10.j2c", J2K, 16, 2048, 1080, 3, 25, 1, 256, 135, 0, 3, false},
        {"j2k/j2k_2048x1080_cinema2k_xyz12.j2c", J2K, 16, 2048, 1080, 3, 25, 1, 256, 135, 0, 2, false},
        {"j2k/j2k_4096x2160_rgb24.j2c", J2K, 16, 4096, 2160, 3, 25, 1, 256, 135, 0, 1, true},
        {"vc3/vc3_1280x720_cid1274.dnxhd", VC3, 18, 1280, 720, 3, 25, 1, 16, 9, 0, 2, false},
        {"vc3/vc3_1920x1080_cid1274.dnxhd", VC3, 18, 1920, 1080, 3, 25, 1, 16, 9, 0, 1, true},
        {"vc3/vc3_1920x1080_cid1253.dnxhd", VC3, 18, 1920, 1080, 3, 25, 1, 16, 9, 188416, 1, true},
        {"vc3/vc3_256x144_cid1270.dnxhd", VC3, 18, 256, 144, 3, 25, 1, 16, 9, 0, 1, true},
    };
    for (const Case& c : cases) {
        for (const uint32_t declared : {0u, c.media}) {
            SCOPED_TRACE(std::string(c.file) + (declared ? " declared" : " probed"));
            Pipeline p(0, false, [](mxf_m_settings& s) { s.gop = 12; });
            mux_input* in = p.AddInput();
            in->format.media_type = declared;
            auto* m = p.AttachManager<CMXFVideoParserManager>(in);
            const Bytes bytes = Load(c.file);
            WriteRing(*m, bytes.data(), bytes.size());
            EXPECT_EQ(m->Detect(), c.at_end ? 1 : 0);
            ASSERT_EQ(m->DrainParser(0), 0);
            m->Finish();
            ASSERT_TRUE(m->IsDetected());
            EXPECT_EQ(m->GetInitStruct().media_type, c.media);
            ASSERT_TRUE(in->set_up) << (p.messages.errors.empty() ? "" : p.messages.errors.front());
            EXPECT_EQ(RegisteredStreams(p.inst), 1u);
            const mux_stream_info& s = in->stream_info;
            EXPECT_EQ(s.kind, MUX_KIND_VIDEO);
            EXPECT_EQ(s.essence_type, c.essence);
            EXPECT_EQ(s.width, c.width);
            EXPECT_EQ(s.height, c.height);
            EXPECT_EQ(s.frame_rate_code, c.frame_rate_code);
            EXPECT_EQ(s.edit_rate_num, c.rate_num);
            EXPECT_EQ(s.edit_rate_den, c.rate_den);
            EXPECT_EQ(s.aspect_num, c.aspect_num);
            EXPECT_EQ(s.aspect_den, c.aspect_den);
            EXPECT_EQ(s.frame_size, c.frame_size);
            EXPECT_EQ(m->GetCount(), c.packets);
        }
    }
}

// A declared H.264 input that holds MPEG-2 video is found by the probe chain.
TEST(ParserManagerDetection, WrongDeclarationFallsBackToTheProbeChain)
{
    Pipeline p;
    mux_input* in = p.AddInput();
    in->format.media_type = H264;
    auto* m = p.AttachManager<CMXFVideoParserManager>(in);
    const Bytes bytes = Load("mpeg2/m2v_576i25_422_intra.m2v");
    WriteRing(*m, bytes.data(), bytes.size());
    ASSERT_EQ(m->Detect(), 0);
    EXPECT_EQ(m->GetInitStruct().media_type, static_cast<uint32_t>(MPEG2V));
    EXPECT_TRUE(in->set_up);
}

// A declared 48 kHz, 2-channel, 24-bit wave input with its packer at 25
// frames per second (the test clears in->parser_manager before the packer
// goes).
std::unique_ptr<CPcmPacker> WavePacker(Pipeline& p, mux_input* in)
{
    stream_audio_format audio{};
    audio.channels = 2;
    audio.samples_per_sec = 48000;
    audio.bits_per_sample = 24;
    const qd_stream_format_t f = Declared(BWF, &audio);
    EXPECT_EQ(DeclareStreamFormat(&f, p.inst, in), 0);
    auto packer = std::make_unique<CPcmPacker>(0, 214, 3, 1u << 22, 1u << 16, in->subscriber, &in->format, false, 1000);
    in->parser_manager = packer.get();
    return packer;
}

// A declared wave input: the packer publishes its set-up at detection and
// the stream is registered as wave sound with the rates of the video
// frame-rate code; its blocks of one frame (1920 samples at 25 frames/s and
// 48 kHz) reach the queue.
TEST(ParserManagerDetection, PcmPackerRegistersWaveSound)
{
    Pipeline p;
    mux_input* in = p.AddInput();
    std::unique_ptr<CPcmPacker> packer = WavePacker(p, in);
    EXPECT_EQ(packer->Detect(), 1);  // no format handed over yet
    ASSERT_TRUE(packer->SetPcmFormat(&in->format, 3));
    const Bytes samples(1920 * 6 * 3 + 100, 0x11);
    WriteRing(*packer, samples.data(), samples.size());
    ASSERT_EQ(packer->Detect(), 0);
    ASSERT_TRUE(in->set_up);
    EXPECT_EQ(RegisteredStreams(p.inst), 1u);
    const mux_stream_info& s = in->stream_info;
    EXPECT_EQ(s.kind, MUX_KIND_AUDIO);
    EXPECT_EQ(s.essence_type, 23u);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.bits_per_sample, 24u);
    EXPECT_EQ(s.bytes_per_sample, 3u);
    EXPECT_EQ(s.sample_rate, 48000.0);
    EXPECT_EQ(s.edit_rate_num, 25u);
    EXPECT_EQ(s.edit_rate_den, 1u);
    EXPECT_EQ(in->media_type, 214u);
    packer->PushPcmBlocks(0);
    ASSERT_EQ(packer->GetCount(), 3u);
    EXPECT_EQ(packer->Peek(0)->size, 1920 * 6);
    EXPECT_EQ(in->chunk_size, 1920u * 6);
    in->parser_manager = nullptr;
}

namespace {

// One SMPTE 436M packet set with a single packet: count, then line 9,
// wrapping 1, coding 7, 3 samples, 4 array entries of one byte, payload.
Bytes PacketSet436M(uint8_t fill)
{
    return {0x00, 0x01, 0x00, 0x09, 0x01, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04,
            0x00, 0x00, 0x00, 0x01, fill, fill, fill, fill};
}

}  // namespace

// ANC and VBI inputs: the data manager detects the packet sets of the
// declared type, the stream is registered with its element size (fixed by
// the stream flag), and every packet set becomes one unit.
TEST(ParserManagerDetection, DataManagerRegistersAncAndVbi)
{
    struct Case {
        uint32_t media;
        uint32_t stream_flags;
        uint32_t kind, essence, frame_size;
    } cases[] = {
        {ANC_Data, 0, MUX_KIND_ANC, 40, 0},
        {ANC_Data, MXF_STREAM_FLAG_FIXED_SIZE_DATA, MUX_KIND_ANC, 41, 20},
        {VBI_Data, 0, MUX_KIND_VBI, 50, 0},
        {VBI_Data, MXF_STREAM_FLAG_FIXED_SIZE_DATA, MUX_KIND_VBI, 51, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.media << " " << c.stream_flags);
        Pipeline p;
        mux_input* in = p.AddInput(c.stream_flags);
        const qd_stream_format_t f = Declared(c.media);
        ASSERT_EQ(DeclareStreamFormat(&f, p.inst, in), 0);
        auto* m = p.AttachManager<CMXFDataParserManager>(in);
        Bytes bytes = PacketSet436M(0x41);
        const Bytes second = PacketSet436M(0x42);
        bytes.insert(bytes.end(), second.begin(), second.end());
        WriteRing(*m, bytes.data(), bytes.size());
        ASSERT_EQ(m->Detect(), 0);
        ASSERT_TRUE(in->set_up);
        EXPECT_EQ(RegisteredStreams(p.inst), 1u);
        EXPECT_EQ(m->GetInitStruct().element_size, 20u);
        EXPECT_EQ(in->stream_info.kind, c.kind);
        EXPECT_EQ(in->stream_info.essence_type, c.essence);
        EXPECT_EQ(in->stream_info.frame_size, c.frame_size);
        EXPECT_EQ(in->media_type, c.media);
        m->DrainParser(0);
        m->Finish();
        ASSERT_EQ(m->GetCount(), 2u);
        EXPECT_EQ(m->Peek(0)->size, 20);
        EXPECT_EQ(m->Peek(1)->position, 20u);
    }
    // The data manager knows no other type.
    Pipeline p;
    mux_input* in = p.AddInput();
    in->format.media_type = H264;
    auto* m = p.AttachManager<CMXFDataParserManager>(in);
    const Bytes bytes = Load("h264/high_576p25_intra_sar64x45.h264");
    WriteRing(*m, bytes.data(), bytes.size());
    EXPECT_EQ(m->Detect(), 1);
}

// A corrupt packet set (wrapping type 0) in an ANC or VBI input stops the
// run with a message instead of ending the input silently; the set before
// it is still queued.
TEST(ParserManagerDetection, CorruptPacketSetStopsTheRun)
{
    for (const uint32_t media : {static_cast<uint32_t>(ANC_Data), static_cast<uint32_t>(VBI_Data)}) {
        SCOPED_TRACE(media);
        Pipeline p;
        mux_input* in = p.AddInput();
        const qd_stream_format_t f = Declared(media);
        ASSERT_EQ(DeclareStreamFormat(&f, p.inst, in), 0);
        auto* m = p.AttachManager<CMXFDataParserManager>(in);
        Bytes bytes = PacketSet436M(0x41);
        Bytes corrupt = PacketSet436M(0x42);
        corrupt[4] = 0x00;
        bytes.insert(bytes.end(), corrupt.begin(), corrupt.end());
        const Bytes third = PacketSet436M(0x43);
        bytes.insert(bytes.end(), third.begin(), third.end());
        WriteRing(*m, bytes.data(), bytes.size());
        ASSERT_EQ(m->Detect(), 0);
        EXPECT_FALSE(p.inst->sticky_error);
        m->DrainParser(0);
        EXPECT_TRUE(p.messages.Has("MXF Error: Stream 0, corrupt packet set at byte 20."));
        EXPECT_TRUE(p.inst->sticky_error);
        m->Finish();
        ASSERT_EQ(m->GetCount(), 1u);
        EXPECT_EQ(m->Peek(0)->size, 20);
    }
}

// Once every stream is registered the subscriber hands each block to the
// engine as soon as it is published; the blocks still follow each other
// without a gap (reading a block out of the ring must not move the parse
// position a second time).
TEST(ParserManagerDetection, PcmBlocksReachTheEngineBackToBack)
{
    Pipeline p(0, true);
    mux_input* in = p.AddInput();
    std::unique_ptr<CPcmPacker> packer = WavePacker(p, in);
    ASSERT_TRUE(packer->SetPcmFormat(&in->format, 3));
    Bytes samples;
    for (uint8_t block = 0; block < 4; ++block)
        samples.insert(samples.end(), 1920 * 6, static_cast<uint8_t>(0x30 + block));
    WriteRing(*packer, samples.data(), samples.size());
    ASSERT_EQ(packer->Detect(), 0);
    packer->PushPcmBlocks(0);
    ASSERT_EQ(p.fake->puts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.fake->puts[i].position, i * 1920 * 6) << i;
        EXPECT_EQ(p.fake->puts[i].bytes, Bytes(1920 * 6, static_cast<uint8_t>(0x30 + i))) << i;
    }
    in->parser_manager = nullptr;
}

// JPEG XS, from hand-built streams: bare codestreams (44) are registered with
// the picture size of their header; jxes frames (43) are detected with their
// box values, and the media check of every multiplex type refuses them.
TEST(ParserManagerDetection, JpegXsStreams)
{
    using jpegxs_test::Lcod;
    using jpegxs_test::MakeCodestream;
    const Bytes bare = spl_test::Concat({MakeCodestream(Lcod(200)), MakeCodestream(Lcod(150)), MakeCodestream(Lcod(180))});
    for (const uint32_t declared : {0u, static_cast<uint32_t>(JPEGXS)}) {
        SCOPED_TRACE(declared);
        Pipeline p;
        mux_input* in = p.AddInput();
        in->format.media_type = declared;
        auto* m = p.AttachManager<CMXFVideoParserManager>(in);
        WriteRing(*m, bare.data(), bare.size());
        ASSERT_EQ(m->Detect(), 0);
        EXPECT_EQ(m->GetInitStruct().media_type, static_cast<uint32_t>(JPEGXS));
        ASSERT_TRUE(in->set_up);
        EXPECT_EQ(in->stream_info.essence_type, 19u);
        EXPECT_EQ(in->stream_info.width, 1920u);
        EXPECT_EQ(in->stream_info.height, 1080u);
        EXPECT_EQ(RegisteredStreams(p.inst), 1u);
    }

    jpegxs_test::JxesSpec box;
    box.frat = 0x01000019;  // progressive 25/1
    const Bytes frame = spl_test::Concat({jpegxs_test::MakeJxes(box), MakeCodestream(Lcod(200))});
    const Bytes jxes = spl_test::Concat({frame, frame, frame});
    Pipeline p;
    mux_input* in = p.AddInput();
    in->format.media_type = JPEGXS_JXES;
    auto* m = p.AttachManager<CMXFVideoParserManager>(in);
    WriteRing(*m, jxes.data(), jxes.size());
    ASSERT_EQ(m->Detect(), 0);
    const init_struct& r = m->GetInitStruct();
    EXPECT_EQ(r.media_type, static_cast<uint32_t>(JPEGXS_JXES));
    EXPECT_EQ(r.bit_rate, 600000000u);
    EXPECT_EQ(r.frame_duration, 400000);
    EXPECT_EQ(r.progressive, 1);
    EXPECT_FALSE(in->set_up);
    EXPECT_TRUE(p.messages.Has("MXF Error: Stream 0, Unsupported video input mediatype (43) for this multiplex type."));
    EXPECT_TRUE(p.messages.Has("Unable to setup video stream info"));
}

// Past 1 MiB of undetected bytes a probe runs again only once the buffer has
// doubled: a stream behind 2 MiB of noise is found when 4 MiB are buffered,
// not at every chunk in between.
TEST(ParserManagerDetection, ProbesOfALargeBufferWaitForItToDouble)
{
    Pipeline p;
    mux_input* in = p.AddInput();
    auto* m = p.AttachManager<CMXFVideoParserManager>(in, 16u << 20);
    Bytes noise(2u << 20);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    WriteRing(*m, noise.data(), noise.size());
    EXPECT_EQ(m->Detect(), 1);
    const Bytes stream = Load("h264/high_576p25_intra_sar64x45.h264");
    WriteRing(*m, stream.data(), stream.size());
    EXPECT_EQ(m->Detect(), 1);  // not due yet
    WriteRing(*m, noise.data(), noise.size());
    EXPECT_EQ(m->Detect(), 0);
    EXPECT_EQ(m->GetInitStruct().media_type, static_cast<uint32_t>(H264));
}

// Wave input written as AES3 (the default multiplex type with the AES3 flag)
// with one track per channel: each block reaches the engine converted from
// interleaved to planar samples, the 16-bit left samples L0 L1 ... first,
// then the right ones.
TEST(ParserManagerDetection, PcmBlocksAreConvertedOnTheirWayToTheEngine)
{
    Pipeline p(0, true, [](mxf_m_settings& s) { s.flags |= MXF_MUX_FLAG_PCM_AES3_382M; });
    mux_input* in = p.AddInput();
    stream_audio_format audio{};
    audio.channels = 2;
    audio.samples_per_sec = 48000;
    audio.bits_per_sample = 16;
    const qd_stream_format_t f = Declared(BWF, &audio);
    ASSERT_EQ(DeclareStreamFormat(&f, p.inst, in), 0);
    EXPECT_EQ(static_cast<const stream_audio_format*>(in->format.pbFormat)->format_tag, 212);
    auto packer = std::make_unique<CPcmPacker>(0, 212, 3, 1u << 22, 1u << 16, in->subscriber, &in->format, true, 1000);
    in->parser_manager = packer.get();
    ASSERT_TRUE(packer->SetPcmFormat(&in->format, 3));
    Bytes samples;
    for (uint32_t i = 0; i < 1920; ++i)
        samples.insert(samples.end(), {static_cast<uint8_t>(i), 0x4C, static_cast<uint8_t>(i), 0x52});
    WriteRing(*packer, samples.data(), samples.size());
    ASSERT_EQ(packer->Detect(), 0);
    EXPECT_EQ(in->stream_info.essence_type, 21u);
    packer->PushPcmBlocks(0);
    ASSERT_EQ(p.fake->puts.size(), 1u);
    const Bytes& block = p.fake->puts[0].bytes;
    ASSERT_EQ(block.size(), 1920u * 4);
    for (uint32_t i = 0; i < 1920; ++i) {
        EXPECT_EQ(block[2 * i], static_cast<uint8_t>(i));
        EXPECT_EQ(block[2 * i + 1], 0x4C) << i;
        EXPECT_EQ(block[3840 + 2 * i + 1], 0x52) << i;
    }
    in->parser_manager = nullptr;
}
