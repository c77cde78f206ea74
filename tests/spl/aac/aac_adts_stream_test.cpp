// ADTS detection and the ADTS parser triple on the ffmpeg fixtures (frame
// tables from ffprobe -show_packets) and on hand-built runs.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_builders.h"
#include "spl/aac/aac_parser.h"
#include "spl/aac/aac_stream_descriptor.h"
#include "spl/audio/audio_test_util.h"
#include "spl/bit_test_util.h"
#include "spl/framework/parser_processor.h"

namespace {

using AdtsProcessor =
    SPL::ParserProcessor<SPL_AAC::AACParser, SPL_AAC::AACParserConsumer, SPL_AAC::AACStream>;

std::vector<std::uint8_t> Fixture(const char* name)
{
    return spl_test::ReadFile(std::string(QD_TEST_DATA_DIR) + "/aac/" + name);
}

// ffprobe -show_entries packet=pos,size
const std::vector<spl_test::ProbedFrame> kStereoPackets = {
    {0, 255},    {255, 306},  {561, 315},  {876, 293},  {1169, 327}, {1496, 342}, {1838, 329},
    {2167, 351}, {2518, 347}, {2865, 346}, {3211, 354}, {3565, 346}, {3911, 348}, {4259, 352},
    {4611, 338}, {4949, 359}, {5308, 364}, {5672, 302}, {5974, 355}, {6329, 365}, {6694, 325},
    {7019, 349}, {7368, 342}, {7710, 395}, {8105, 424}};
const std::vector<spl_test::ProbedFrame> kPcePackets = {
    {0, 895},     {895, 972},   {1867, 503},  {2370, 525},  {2895, 638},  {3533, 720},
    {4253, 742},  {4995, 805},  {5800, 792},  {6592, 689},  {7281, 728},  {8009, 740},
    {8749, 708},  {9457, 739},  {10196, 789}, {10985, 829}, {11814, 819}, {12633, 699},
    {13332, 743}, {14075, 684}, {14759, 724}, {15483, 857}, {16340, 775}};

class AdtsRecorder : public SPL::BaseNotify {
public:
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* event = dynamic_cast<SPL::BaseEventParser<SPL_AAC::AACHdr>*>(source->GetEvent());
        ASSERT_NE(event, nullptr);
        frames.push_back({event->GetPosition(), event->GetHeader()->aac_frame_length});
    }
    std::vector<spl_test::ProbedFrame> frames;
};

TEST(AacAdtsStream, OneEventPerFramePassingOverItsLength)
{
    for (const auto& [name, probed] :
         {std::pair{"aac_lc_48k_stereo.aac", kStereoPackets},
          std::pair{"aac_lc_44k1_51_pce.aac", kPcePackets}}) {
        const auto stream = Fixture(name);
        for (std::size_t chunk : spl_test::kChunkSizes) {
            AdtsProcessor processor;
            AdtsRecorder recorder;
            processor.GetStream().Subscribe(&recorder);
            spl_test::FeedInChunks(processor, stream, chunk);
            processor.GetStream().Unsubscribe(&recorder);
            ASSERT_EQ(recorder.frames.size(), probed.size()) << name << " chunk " << chunk;
            for (std::size_t i = 0; i < probed.size(); ++i) {
                EXPECT_EQ(recorder.frames[i].pos, probed[i].pos) << name << " " << i;
                EXPECT_EQ(recorder.frames[i].size, probed[i].size) << name << " " << i;
            }
        }
    }
}

using aac_test::EmptyFrame;

std::vector<std::uint8_t> Frames(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    return spl_test::Concat(parts);
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> frame)
{
    frame.resize(frame.size() / 2);
    return frame;
}

TEST(AacAdtsDetection, RunSearchCases)
{
    const auto f48 = EmptyFrame(3, 2, 300);
    const auto f44 = EmptyFrame(4, 2, 310);
    SPL_AAC::AACStreamDescriptor d;

    // Not strict: one frame at the buffer start and a cut one.
    auto one = Frames({f48, Cut(f48)});
    EXPECT_TRUE(d.DetectADTS(one.data(), one.size(), false));
    EXPECT_EQ(d.GetHeader().sample_rate, 48000);
    EXPECT_EQ(d.GetConfigLength(), 300u);
    // Strict needs two.
    EXPECT_FALSE(d.DetectADTS(one.data(), one.size(), true));
    auto two = Frames({f48, f48, Cut(f48)});
    EXPECT_TRUE(d.DetectADTS(two.data(), two.size(), true));

    // The first sync 3 bytes in: two complete frames needed.
    auto late = Frames({{0, 0, 0}, f48, Cut(f48)});
    EXPECT_FALSE(d.DetectADTS(late.data(), late.size(), false));

    // The third frame changes the rate: the search restarts one byte after
    // the first frame and settles on the 44.1 kHz run.
    auto change = Frames({f48, f48, f44, f44, f44, f44, f44, f44});
    ASSERT_TRUE(d.DetectADTS(change.data(), change.size(), true));
    EXPECT_EQ(d.GetHeader().sample_rate, 44100);
    EXPECT_EQ(d.GetScanPosition(), change.data() + 600);

    // Six matching frames: accepted without reading on into garbage.
    auto six = Frames({f48, f48, f48, f48, f48, f48, {0xFF, 0xF1, 0xFF, 0xFF}});
    EXPECT_TRUE(d.DetectADTS(six.data(), six.size(), true));

    // A false sync (FF F0 with a reserved rate index) is passed over.
    auto falseSync = Frames({{0x12, 0xFF, 0xF0, 0x3C, 0x00}, f48, f48, Cut(f48)});
    ASSERT_TRUE(d.DetectADTS(falseSync.data(), falseSync.size(), true));
    EXPECT_EQ(d.GetScanPosition(), falseSync.data() + 5);
}

TEST(AacAdtsDetection, SbrDoublesTheRateAndPsMakesMonoStereo)
{
    // HE-AAC v2 mono at a 24 kHz core: an SCE, then SBR data with PS.
    const auto frame = aac_test::AdtsFrame(aac_test::SbrBlock(0), 6, 1);
    auto run = Frames({frame, frame, Cut(frame)});
    SPL_AAC::AACStreamDescriptor d;
    ASSERT_TRUE(d.DetectADTS(run.data(), run.size(), true));
    EXPECT_EQ(d.GetHeader().sample_rate, 48000);
    EXPECT_EQ(d.GetHeader().channels, 2);
    EXPECT_EQ(d.GetHeader().frame_duration, 10240000000ull / 24000);
}

TEST(AacAdtsDetection, PceOnlyInTheFirstFrameKeepsItsChannelsForTheRun)
{
    // channel_configuration 0 with the PCE in the first frame only (as
    // ffmpeg -aac_pce writes it): the run keeps 6 channels from frame 1 on.
    aac_test::BitWriter pce;
    pce.Put(5, 3);  // ID_PCE
    pce.Put(0, 4).Put(1, 2).Put(3, 4).Put(2, 4).Put(0, 4).Put(1, 4).Put(1, 2).Put(0, 3).Put(0, 4);
    pce.Put(0, 3).Put(0, 5).Put(0x11, 5).Put(0x12, 5).Put(0, 4);
    pce.Align().Put(0, 8).Put(7, 3).Align();
    const auto first = aac_test::AdtsFrame(pce.bytes(), 3, 0, 400);
    const auto later = EmptyFrame(3, 0, 400);
    auto run = Frames({first, later, later, later, later, later, later});
    SPL_AAC::AACStreamDescriptor d;
    ASSERT_TRUE(d.DetectADTS(run.data(), run.size(), true));
    EXPECT_EQ(d.GetHeader().channels, 6);
    EXPECT_EQ(d.GetScanPosition(), run.data());
}

}  // namespace
