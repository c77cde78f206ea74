// Elementary streams through the exports into a recording muxer object: the
// units handed to the engine, in order, carry every byte of the input, from
// file inputs, bufstream inputs and pushed inputs alike; bad input ends with
// a clear error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../spl/vvc/vvc_stream_fixture.h"
#include "api/input/parser_manager.h"
#include "api/mux_input.h"
#include "api/mux_instance.h"
#include "api/pipeline_tuning.h"
#include "declared_pcm.h"
#include "host_messages.h"
#include "memory_input.h"
#include "scripted_muxer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Load(const std::string& relative)
{
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScriptedMuxer* g_muxer = nullptr;
IMuxer* CreateRecording()
{
    g_muxer = new ScriptedMuxer();
    return g_muxer;
}

enum class Route { File, Bufstream, Pushed };

class MuxPipeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages_ = HostMessages{};
        const qd_callbacks_t cb = messages_.Callbacks();
        mxf_m_settings s;
        mxfMuxDefaults(&s, 0);
        inst_ = CreateMuxInstance(&cb, nullptr, &s, MuxInstanceFactory{CreateRecording, OsEventCreate});
        ASSERT_NE(inst_, nullptr);
        muxer_ = g_muxer;
    }
    void TearDown() override
    {
        mxfMuxDone(inst_, 0);
        mxfMuxFree(inst_);
    }

    // Feeds one input by the route; the result of mxfMux, or of the pushes.
    int Run(Route route, const std::string& fixture, Bytes bytes, const qd_stream_format_t* declared = nullptr)
    {
        input_ = std::make_unique<MemoryInput>(std::move(bytes));
        bufstream* bs = &input_->bs;
        switch (route) {
        case Route::File:
            EXPECT_EQ(mxfMuxAddInputFile(inst_, nullptr, (std::string(QD_TEST_DATA_DIR) + "/" + fixture).c_str()), 0);
            return mxfMux(inst_);
        case Route::Bufstream:
            EXPECT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, bs), 0);
            if (declared)
                bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, const_cast<qd_stream_format_t*>(declared), sizeof *declared);
            return mxfMux(inst_);
        case Route::Pushed: {
            EXPECT_EQ(mxfMuxAddInputStream(inst_, nullptr, bs), 0);
            if (declared)
                bs->auxinfo(bs, 0, AUXID_STREAM_FORMAT, const_cast<qd_stream_format_t*>(declared), sizeof *declared);
            uint32_t answer = 0;
            // Pieces of 1000 bytes with a time stamp each, as a capture
            // card's driver would push them.
            for (size_t at = 0; at < input_->data.size() && answer == 0; at += 1000) {
                sample_info_16 info{};
                info.size = static_cast<uint32_t>(std::min<size_t>(1000, input_->data.size() - at));
                info.timestamp = static_cast<int64_t>(at) * 27;
                answer = bs->auxinfo(bs, 0, AUXID_SAMPLE_INFO_16, &info, sizeof info);
            }
            if (answer == 0)
                answer = bs->auxinfo(bs, 0, AUXID_END_OF_STREAM, nullptr, 0);
            return answer == 0 ? 0 : 1;
        }
        }
        return 1;
    }

    Bytes Concatenated(uint32_t stream = 0) const
    {
        Bytes all;
        for (const auto& u : muxer_->units)
            if (u.stream == stream)
                all.insert(all.end(), u.bytes.begin(), u.bytes.end());
        return all;
    }
    size_t UnitCount(uint32_t stream) const
    {
        size_t n = 0;
        for (const auto& u : muxer_->units)
            n += u.stream == stream;
        return n;
    }

    HostMessages messages_;
    mux_instance* inst_ = nullptr;
    ScriptedMuxer* muxer_ = nullptr;
    std::unique_ptr<MemoryInput> input_;
};

}  // namespace

// Every access unit reaches the engine, in order and with all the bytes of
// the stream; the unit counts are the frame counts ffprobe reads.
TEST_F(MuxPipeline, H264UnitsCarryTheWholeStream)
{
    struct Case {
        const char* fixture;
        size_t frames;
    };
    const Case cases[] = {
        {"h264/high_1080p25_bframes.h264", 10},
        {"h264/high_1080i25_mbaff_bframes.h264", 10},
        {"h264/high_576p25_intra_sar64x45.h264", 4},
        {"h264/main_360p2997_hrd_sei.h264", 8},
    };
    for (const Case& c : cases) {
        for (Route route : {Route::File, Route::Bufstream, Route::Pushed}) {
            SCOPED_TRACE(std::string(c.fixture) + " route " + std::to_string(static_cast<int>(route)));
            TearDown();
            SetUp();
            const Bytes stream = Load(c.fixture);
            EXPECT_EQ(Run(route, c.fixture, stream), 0);
            EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
            ASSERT_EQ(muxer_->streams.size(), 1u);
            EXPECT_EQ(muxer_->streams[0].essence_type, 13u);
            EXPECT_EQ(muxer_->units.size(), c.frames);
            EXPECT_TRUE(Concatenated() == stream);
            EXPECT_EQ(muxer_->ended_streams, std::vector<uint32_t>{0});
            EXPECT_EQ(inst_->inputs[0]->put_count, c.frames);
        }
    }
}

// Access units end where the stream's pictures end, whatever the size of
// the chunks the input comes in. The queue processor takes units out of the
// ring while the parser still works on the same window; that must not move
// the parser's place in the ring, or bytes go unparsed and every later unit
// boundary shifts. The packet offsets are ffprobe's (tests/data/h264/README.md).
TEST_F(MuxPipeline, H264UnitsEndWherePicturesEndInAnyChunking)
{
    struct Case {
        const char* fixture;
        std::vector<size_t> offsets;  // of every picture, then the end of the stream
        uint32_t piece;
        uint16_t pcm_channels;  // a PCM input beside the video, 0 for none
    };
    const std::vector<size_t> progressive = {0, 7712, 9597, 10573, 12017, 13126, 22295, 24754, 25718, 27357, 28698};
    const std::vector<size_t> mbaff = {0, 7737, 9601, 10633, 12388, 13575, 22525, 25045, 26121, 27770, 28921};
    const Case cases[] = {
        {"h264/high_1080p25_bframes.h264", progressive, 10000, 0},
        {"h264/high_1080p25_bframes.h264", progressive, 11000, 0},
        {"h264/high_1080i25_mbaff_bframes.h264", mbaff, 10000, 0},
        {"h264/high_1080p25_bframes.h264", progressive, 4000, 2},
        {"h264/high_1080i25_mbaff_bframes.h264", mbaff, 6000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " in pieces of " + std::to_string(c.piece) +
                     (c.pcm_channels ? " beside PCM" : ""));
        TearDown();
        SetUp();
        inst_->settings.framerate = FRAMERATE25;
        const Bytes stream = Load(c.fixture);
        ASSERT_EQ(stream.size(), c.offsets.back());
        MemoryInput video(stream), audio(Bytes(10 * 1920 * 3 * c.pcm_channels, 0x5A));
        video.piece = c.piece;
        audio.piece = 65536;
        DeclaredPcm declared(c.pcm_channels, 24);
        ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &video.bs), 0);
        if (c.pcm_channels) {
            ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &audio.bs), 0);
            ASSERT_EQ(declared.SendTo(&audio.bs), 0u);
        }
        EXPECT_EQ(mxfMux(inst_), 0);
        EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
        std::vector<size_t> sizes, expected;
        for (size_t i = 1; i < c.offsets.size(); ++i)
            expected.push_back(c.offsets[i] - c.offsets[i - 1]);
        for (const auto& u : muxer_->units)
            if (u.stream == 0)
                sizes.push_back(u.bytes.size());
        EXPECT_EQ(sizes, expected);
        EXPECT_TRUE(Concatenated(0) == stream);
        mxfMuxDone(inst_, 0);
    }
}

// The muxer's front neither probes HEVC nor takes it declared, although the
// parsing library detects it.
TEST_F(MuxPipeline, HevcIsNotTaken)
{
    const Bytes stream = Load("hevc/main_1080p25_bframes_hrd_aud.hevc");
    EXPECT_EQ(Run(Route::Bufstream, "", stream), 1);
    ASSERT_FALSE(messages_.errors.empty());
    EXPECT_EQ(messages_.errors.back(), "end_of_stream - Input stream 0 was not detected.");
    EXPECT_TRUE(muxer_->streams.empty());

    TearDown();
    SetUp();
    qd_stream_format_t hevc{};
    hevc.media_type = HEVC;
    Run(Route::Bufstream, "", stream, &hevc);
    EXPECT_NE(std::find(messages_.errors.begin(), messages_.errors.end(),
                        "MXF Error: Stream 0, Unsupported video input mediatype (13) for this multiplex type."),
              messages_.errors.end())
        << (messages_.errors.empty() ? "" : messages_.errors.back());
    EXPECT_TRUE(muxer_->streams.empty());
    EXPECT_TRUE(muxer_->units.empty());
}

// Nor does it take VVC, probed or declared.
TEST_F(MuxPipeline, VvcIsNotTaken)
{
    const Bytes stream = vvctest::EightPictures().data;
    EXPECT_EQ(Run(Route::Bufstream, "", stream), 1);
    EXPECT_TRUE(muxer_->streams.empty());

    TearDown();
    SetUp();
    qd_stream_format_t vvc{};
    vvc.media_type = VVC;
    Run(Route::Bufstream, "", stream, &vvc);
    EXPECT_NE(std::find(messages_.errors.begin(), messages_.errors.end(),
                        "MXF Error: Stream 0, Unsupported video input mediatype (42) for this multiplex type."),
              messages_.errors.end())
        << (messages_.errors.empty() ? "" : messages_.errors.back());
    EXPECT_TRUE(muxer_->streams.empty());
    EXPECT_TRUE(muxer_->units.empty());
}

// Bad input ends with a clear error and releases everything: bytes that are
// no stream, garbage declared as H.264, and a stream cut in the middle of a
// picture (which still delivers the pictures before the cut).
TEST_F(MuxPipeline, BadInputFailsCleanly)
{
    Bytes garbage(50000);
    uint32_t x = 12345;
    for (auto& b : garbage) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    qd_stream_format_t h264{};
    h264.media_type = H264;
    for (Route route : {Route::Bufstream, Route::Pushed}) {
        for (const qd_stream_format_t* declared : {static_cast<const qd_stream_format_t*>(nullptr),
                                                   static_cast<const qd_stream_format_t*>(&h264)}) {
            TearDown();
            SetUp();
            EXPECT_EQ(Run(route, "", garbage, declared), 1);
            ASSERT_FALSE(messages_.errors.empty());
            EXPECT_EQ(messages_.errors.back(), "end_of_stream - Input stream 0 was not detected.");
            EXPECT_TRUE(muxer_->units.empty());
        }
    }

    TearDown();
    SetUp();
    Bytes cut = Load("h264/high_1080p25_bframes.h264");
    cut.resize(20000);
    EXPECT_EQ(Run(Route::Bufstream, "", cut), 0);
    EXPECT_GT(muxer_->units.size(), 0u);
    EXPECT_LT(muxer_->units.size(), 10u);
    EXPECT_TRUE(Concatenated() == cut);
}

// Two inputs pulled by mxfMux on one thread: the first fills its access-unit
// queue while the second still needs more bytes to be detected. The first
// returns to the loop (it cannot wait for a thread that is itself), the
// second gets its bytes and is set up, and then both drain completely.
TEST_F(MuxPipeline, FullQueueLetsTheOtherPulledInputsRun)
{
    const Bytes tiny = Load("h264/black_64x64_2000frames.h264");
    Bytes late(5 * 4096, 0);
    const Bytes stream = Load("h264/high_576p25_intra_sar64x45.h264");
    late.insert(late.end(), stream.begin(), stream.end());
    MemoryInput first(tiny), second(late);
    ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &first.bs), 0);
    ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &second.bs), 0);
    EXPECT_EQ(mxfMux(inst_), 0);
    EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
    bool waited = false;
    for (const auto& m : messages_.infos)
        waited = waited || m.rfind("write_and_parse - Stream 0 - parser queue size", 0) == 0;
    EXPECT_TRUE(waited);
    EXPECT_EQ(UnitCount(0), 2000u);
    EXPECT_EQ(UnitCount(1), 4u);
    EXPECT_TRUE(Concatenated(0) == tiny);
    EXPECT_TRUE(Concatenated(1) == late);
    mxfMuxDone(inst_, 0);
}

// A mono 16-bit PCM input has a ring of 2,000,000 bytes. Once the input is
// set up, a pushed chunk of more than half of it still goes in: without a
// time stamp piece by piece as the ring drains, with one whole once the
// drained ring holds it. A time-stamped chunk larger than the whole ring is
// refused with a message instead of waiting for room that never comes.
TEST_F(MuxPipeline, ChunksLargerThanTheRing)
{
    DeclaredPcm mono(1, 16);
    Bytes samples(3840 + 1536000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 31 + i / 7);
    for (int64_t second_timestamp : {INT64_MAX, int64_t{0}}) {
        SCOPED_TRACE(second_timestamp);
        inst_->settings.framerate = FRAMERATE25;
        MemoryInput pushed(samples);
        pushed.piece = 1536000;
        bufstream* bs = &pushed.bs;
        ASSERT_EQ(mxfMuxAddInputStream(inst_, nullptr, bs), 0);
        ASSERT_EQ(mono.SendTo(bs), 0u);
        for (uint32_t size : {3840u, 1536000u}) {
            sample_info_16 info{};
            info.size = size;
            info.timestamp = size == 3840u ? INT64_MAX : second_timestamp;
            ASSERT_EQ(bs->auxinfo(bs, 0, AUXID_SAMPLE_INFO_16, &info, sizeof info), 0u);
            ASSERT_TRUE(inst_->inputs[0]->set_up);
        }
        ASSERT_EQ(bs->auxinfo(bs, 0, AUXID_END_OF_STREAM, nullptr, 0), 0u);
        EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
        EXPECT_EQ(UnitCount(0), 401u);  // 1920 samples (3840 bytes) per frame
        EXPECT_TRUE(Concatenated(0) == samples);
        TearDown();  // before the host's bufstream goes
        SetUp();
    }

    MemoryInput big(Bytes(2500000, 0));
    bufstream* bs = &big.bs;
    ASSERT_EQ(mxfMuxAddInputStream(inst_, nullptr, bs), 0);
    ASSERT_EQ(mono.SendTo(bs), 0u);
    sample_info_16 info{};
    info.size = 2500000;
    info.timestamp = 0;
    EXPECT_EQ(bs->auxinfo(bs, 0, AUXID_SAMPLE_INFO_16, &info, sizeof info), 0xFFFFFFFFu);
    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_EQ(messages_.errors[0],
              "Stream 0 - a time-stamped chunk of 2500000 bytes does not fit into the input buffer. Terminating");
    TearDown();  // before the host's bufstream goes
    SetUp();
}

// A video input and 2 s of 16-bit stereo PCM pulled by mxfMux in either
// order. The first input to end sets the count of units the others must
// reach before they end too; it is counted once its end has handed over
// what the parser still held (its last frames, and all of them when the
// input came in one piece before it could be detected). Every video frame
// reaches the engine and the PCM covers all of them.
TEST_F(MuxPipeline, InputsEndOnlyOnceTheyCoverTheFirstToEnd)
{
    Bytes pcm(2 * 48000 * 4);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<uint8_t>(i * 7 + i / 3);
    DeclaredPcm stereo(2, 16);
    struct Case {
        const char* fixture;
        size_t frames;
        uint32_t video_piece, pcm_piece;
        bool video_first;
    };
    const Case cases[] = {
        {"h264/high_1080p25_bframes.h264", 10, 1u << 20, 65536, true},
        {"h264/high_1080p25_bframes.h264", 10, 1u << 20, 65536, false},
        {"h264/high_1080p25_bframes.h264", 10, 8192, 16384, true},
        {"mpeg2/m2v_1080i25_420_open.m2v", 6, 1u << 20, 16384, true},
        {"vc3/vc3_1280x720_cid1274.dnxhd", 2, 1u << 20, 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " pieces " + std::to_string(c.video_piece) + "/" +
                     std::to_string(c.pcm_piece) + (c.video_first ? " video first" : " PCM first"));
        TearDown();
        SetUp();
        inst_->settings.framerate = FRAMERATE25;
        MemoryInput video(Load(c.fixture)), audio(pcm);
        video.piece = c.video_piece;
        audio.piece = c.pcm_piece;
        for (MemoryInput* in : c.video_first ? std::vector{&video, &audio} : std::vector{&audio, &video})
            ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &in->bs), 0);
        ASSERT_EQ(stereo.SendTo(&audio.bs), 0u);
        EXPECT_EQ(mxfMux(inst_), 0);
        EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
        const uint32_t video_id = c.video_first ? 0 : 1;
        EXPECT_EQ(UnitCount(video_id), c.frames);
        EXPECT_TRUE(Concatenated(video_id) == video.data);
        EXPECT_GE(UnitCount(1 - video_id), c.frames);
        mxfMuxDone(inst_, 0);
    }
}

// PCM shorter than the video and pulled in pieces that end inside a block:
// the piece that ends the PCM completes the block that the piece before left
// open, so every byte reaches the engine in whole blocks of one frame and one
// short block at the very end, even when the video has ended first (in one
// piece, and undetected until then) or is longer than the PCM. With no frame
// rate set, PCM that has all arrived before the video is detected waits for
// the video's rate instead of ending undetected.
TEST_F(MuxPipeline, ShortPcmReachesTheEngineWhole)
{
    struct Case {
        const char* fixture;
        uint16_t bits;
        uint32_t samples;     // stereo sample frames at 48 kHz
        uint32_t block_size;  // bytes of one 25 fps block
        uint32_t pcm_piece;
        uint32_t framerate;  // of the settings; 0: the video's
    };
    const Case cases[] = {
        {"h264/high_1080p25_bframes.h264", 24, 6 * 1920, 11520, 65536, FRAMERATE25},
        {"h264/high_1080p25_bframes.h264", 24, 6 * 1920, 11520, 16384, FRAMERATE25},
        {"h264/high_1080p25_bframes.h264", 24, 6 * 1920, 11520, 65536, 0},
        {"mpeg2/m2v_1080i25_420_closed.m2v", 16, 9609, 7680, 65536, FRAMERATE25},
        {"mpeg2/m2v_1080i25_420_closed.m2v", 16, 9609, 7680, 5000, FRAMERATE25},
        {"mpeg2/m2v_1080i25_420_closed.m2v", 16, 9609, 7680, 65536, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.samples) + " samples, pieces of " +
                     std::to_string(c.pcm_piece) + ", rate " + std::to_string(c.framerate));
        TearDown();
        SetUp();
        inst_->settings.framerate = c.framerate;
        Bytes pcm(static_cast<size_t>(c.samples) * 2 * (c.bits / 8));
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<uint8_t>(i * 5 + i / 7);
        MemoryInput video(Load(c.fixture)), audio(pcm);
        video.piece = 65536;
        audio.piece = c.pcm_piece;
        ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &video.bs), 0);
        ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &audio.bs), 0);
        DeclaredPcm declared(2, c.bits);
        ASSERT_EQ(declared.SendTo(&audio.bs), 0u);
        EXPECT_EQ(mxfMux(inst_), 0);
        EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
        std::vector<size_t> sizes, expected(pcm.size() / c.block_size, c.block_size);
        if (pcm.size() % c.block_size != 0)
            expected.push_back(pcm.size() % c.block_size);
        for (const auto& u : muxer_->units)
            if (u.stream == 1)
                sizes.push_back(u.bytes.size());
        EXPECT_EQ(sizes, expected);
        EXPECT_TRUE(Concatenated(1) == pcm);
        mxfMuxDone(inst_, 0);
    }
}

// A stream of a single frame has no second frame to confirm its format
// while bytes still come; at its end it is detected all the same and its
// frame handed over whole, by every route. A frame behind more than a
// mebibyte of other bytes (as large as the largest single frames) is found
// too, although the bytes before it were probed already.
TEST_F(MuxPipeline, SingleFrameStreamsAreDetectedAtTheirEnd)
{
    const char* const fixtures[] = {
        "vc3/vc3_1920x1080_cid1253.dnxhd",
        "vc3/vc3_256x144_cid1270.dnxhd",
        "j2k/j2k_4096x2160_rgb24.j2c",
    };
    for (const char* fixture : fixtures) {
        for (Route route : {Route::File, Route::Bufstream, Route::Pushed}) {
            SCOPED_TRACE(std::string(fixture) + " route " + std::to_string(static_cast<int>(route)));
            TearDown();
            SetUp();
            const Bytes frame = Load(fixture);
            EXPECT_EQ(Run(route, fixture, frame), 0);
            EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
            ASSERT_EQ(muxer_->units.size(), 1u);
            EXPECT_TRUE(muxer_->units[0].bytes == frame);
            EXPECT_EQ(muxer_->ended_streams, std::vector<uint32_t>{0});
        }
    }

    TearDown();
    SetUp();
    const Bytes frame = Load("vc3/vc3_1920x1080_cid1253.dnxhd");
    Bytes late(1300000, 0);
    late.insert(late.end(), frame.begin(), frame.end());
    MemoryInput input(late);
    input.piece = 65536;
    ASSERT_EQ(mxfMuxAddInputFileBS(inst_, nullptr, &input.bs), 0);
    EXPECT_EQ(mxfMux(inst_), 0);
    EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
    ASSERT_EQ(muxer_->units.size(), 1u);
    EXPECT_EQ(muxer_->units[0].bytes.size(), frame.size());
    EXPECT_TRUE(muxer_->units[0].bytes == frame);
    mxfMuxDone(inst_, 0);
}

// Bytes in front of the first frame of a VC-3 or JPEG 2000 stream belong to
// no frame: the first unit starts at the first frame header, and every
// frame reaches the engine as it is in the stream.
TEST_F(MuxPipeline, BytesBeforeTheFirstFrameBelongToNoFrame)
{
    struct Case {
        const char* fixture;
        size_t frames;
    };
    const Case cases[] = {
        {"vc3/vc3_1280x720_cid1274.dnxhd", 2},
        {"j2k/j2k_2048x1080_yuv422p10.j2c", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TearDown();
        SetUp();
        const Bytes stream = Load(c.fixture);
        Bytes late(1000, 0);
        late.insert(late.end(), stream.begin(), stream.end());
        EXPECT_EQ(Run(Route::Bufstream, "", late), 0);
        EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
        EXPECT_EQ(muxer_->units.size(), c.frames);
        EXPECT_TRUE(Concatenated() == stream);
    }
}

// Detection of an input that arrives in small pieces (188 bytes, as many
// hosts push transport-stream packets) probes the buffered bytes again only
// after they have grown by an eighth (at least 4 KiB): the probes of 1 MB
// that matches no format stay a few dozen (one per piece would be 5,578),
// and a stream detected that way gives the same set-up and the same units
// as one pushed in large pieces.
TEST_F(MuxPipeline, DetectionProbesStayFewInSmallPieces)
{
    SetPipelineTuning(PipelineTuning{0, true});  // no second of waiting at the end

    // Pushes bytes in pieces; the probes run until the end of the input.
    auto push = [this](const Bytes& bytes, uint32_t piece, uint32_t* probes) {
        MemoryInput input(bytes);
        input.piece = piece;
        bufstream* bs = &input.bs;
        EXPECT_EQ(mxfMuxAddInputStream(inst_, nullptr, bs), 0);
        uint32_t answer = 0;
        for (size_t at = 0; at < bytes.size() && answer == 0; at += piece) {
            sample_info_16 info{};
            info.size = static_cast<uint32_t>(std::min<size_t>(piece, bytes.size() - at));
            info.timestamp = INT64_MAX;
            answer = bs->auxinfo(bs, 0, AUXID_SAMPLE_INFO_16, &info, sizeof info);
        }
        EXPECT_EQ(answer, 0u);
        *probes = inst_->inputs[0]->parser_manager->GetProbeCount();
        answer = bs->auxinfo(bs, 0, AUXID_END_OF_STREAM, nullptr, 0);
        mxfMuxDone(inst_, 0);  // before the bufstream goes
        return answer;
    };
    auto next = [this] {
        TearDown();
        SetUp();
    };

    Bytes garbage(1000000);
    uint32_t state = 12345;
    for (uint8_t& b : garbage) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>((state >> 16) | 0x80);  // never a start code
    }
    uint32_t probes = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(push(garbage, 188, &probes), 0xFFFFFFFFu);
    next();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ benchmark ] 1 MB matching no format in 188-byte pieces: %lld ms, %u probes\n",
                static_cast<long long>(ms), probes);
    // 8 probes 4 KiB apart up to 32 KiB, then one per growth by 8/7.
    EXPECT_GE(probes, 8u);
    EXPECT_LE(probes, 40u);

    // Two VC-3 frames: detected once the second frame starts.
    const Bytes frame = Load("vc3/vc3_1920x1080_cid1253.dnxhd");
    Bytes two = frame;
    two.insert(two.end(), frame.begin(), frame.end());
    std::vector<std::vector<ScriptedMuxer::Unit>> units;
    std::vector<mux_stream_info> streams;
    for (uint32_t piece : {65536u, 188u}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(push(two, piece, &probes), 0u);
        EXPECT_TRUE(messages_.errors.empty()) << (messages_.errors.empty() ? "" : messages_.errors[0]);
        ASSERT_EQ(muxer_->streams.size(), 1u);
        streams.push_back(muxer_->streams[0]);
        units.push_back(muxer_->units);
        if (piece == 188) {
            EXPECT_LE(probes, 30u);
        }
        next();
    }
    ASSERT_EQ(units[0].size(), 2u);
    ASSERT_EQ(units[1].size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(units[1][i].bytes == frame && units[0][i].bytes == frame);
    for (const mux_stream_info& st : streams) {
        EXPECT_EQ(st.essence_type, 18u);
        EXPECT_EQ(st.width, 1920u);
        EXPECT_EQ(st.height, 1080u);
        EXPECT_EQ(st.frame_size, streams[0].frame_size);
        EXPECT_EQ(st.compression_id, streams[0].compression_id);
        EXPECT_EQ(st.bit_rate, streams[0].bit_rate);
        EXPECT_EQ(st.edit_rate_num, streams[0].edit_rate_num);
    }
    SetPipelineTuning(PipelineTuning{});
}
