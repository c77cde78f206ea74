// AC-3 / E-AC-3 and MPEG audio consumers over the committed fixtures and
// hand-built streams: which frames form one access unit, their durations in
// 27 MHz ticks, and the bit-rate and configuration changes they signal.
#include <gtest/gtest.h>

#include "../../spl/audio/ac3_builders.h"
#include "api/consumers/event_consumer_ac3.h"
#include "api/consumers/event_consumer_aes.h"
#include "api/consumers/event_consumer_dts.h"
#include "../../spl/audio/dts_builders.h"
#include "spl/dts/dts_parser.h"
#include "consumer_feed_util.h"
#include "spl/ac3/ac3_parser.h"
#include "spl/aes/aes_parser.h"

using Ac3Processor = SPL::ParserProcessor<SPL_AC3::AC3Parser, SPL_AC3::AC3ParserConsumer, SPL_AC3::AC3Stream>;
using DtsProcessor = SPL::ParserProcessor<SPL_DTS::DTSParser, SPL_DTS::DTSParserConsumer, SPL_DTS::DTSStream>;
using DtsHdProcessor =
    SPL::ParserProcessor<SPL_DTS::DTSHDParser, SPL_DTS::DTSHDParserConsumer, SPL_DTS::DTSHDStream>;
using AesProcessor = SPL::ParserProcessor<SPL_AES::AESParser, SPL_AES::AESParserConsumer, SPL_AES::AESStream>;

namespace {

// Units of equal size and duration from byte 0, without input time stamps.
std::vector<ExpectedUnit> EvenUnits(size_t count, int64_t size, int64_t ticks)
{
    std::vector<ExpectedUnit> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back({i * static_cast<uint64_t>(size), size, 4, static_cast<int64_t>(i) * ticks, kAnyTime});
    return out;
}

template <typename Processor, typename Consumer>
void CheckInEveryChunking(const std::vector<uint8_t>& data, const std::vector<ExpectedUnit>& expected)
{
    for (size_t chunk : {size_t{1}, size_t{188}, size_t{65536}}) {
        SCOPED_TRACE(testing::Message() << "chunk " << chunk);
        ExpectUnits(ParseIntoUnits<Processor, Consumer>(data, chunk), expected);
    }
}

// Keeps the bit-rate and configuration-change events a consumer publishes.
struct ChangeRecorder : SPL::BaseNotify {
    std::vector<uint32_t> bit_rates;
    std::vector<uint64_t> header_positions;
    void Notify(SPL::StreamStateHelper* source) override
    {
        auto* state = static_cast<SPL::StreamState<E_GenericParserState>*>(source);
        if (state->GetState() == GPS_BitrateChange)
            bit_rates.push_back(
                static_cast<SPL::BaseEventParser<bitrate_change_t>*>(source->GetEvent())->GetHeader()->bit_rate);
        if (state->GetState() == GPS_HeaderChange)
            header_positions.push_back(source->GetEvent()->GetPosition());
    }
};

template <typename Processor, typename Consumer>
std::pair<std::vector<au_struct>, ChangeRecorder> RunWithChanges(const std::vector<uint8_t>& data)
{
    TimestampRing stamps(64);
    ChunkRing chunks(64);
    Processor processor;
    Consumer consumer(&stamps, &chunks);
    processor.GetStream().Subscribe(&consumer);
    AuCollector units;
    ChangeRecorder changes;
    consumer.Subscribe(&units);
    consumer.Subscribe(&changes);
    spl_test::FeedInChunks(processor, data, 4096);
    consumer.FlushAt(static_cast<int64_t>(data.size()));
    return {units.units, changes};
}

}  // namespace

// Frame sizes from ffprobe's packets; 1152 samples at 48 kHz are 648,000
// ticks, 576 at 24 kHz too.
TEST(EventConsumerAudio, MpegAudioFixtures)
{
    // 1152 samples at 44.1 kHz: 705,306.12 ticks, summed before truncation.
    std::vector<ExpectedUnit> mp3 = {{0, 417, 4, 0, kAnyTime}};
    double pts = 0.0;
    for (int i = 1; i < 13; ++i) {
        pts += 1152 * 27000000.0 / 44100;
        mp3.push_back({417 + static_cast<uint64_t>(i - 1) * 418, 418, 4, static_cast<int64_t>(pts), kAnyTime});
    }
    CheckInEveryChunking<AesProcessor, CEventConsumerAES>(spl_test::ReadFixture("mpa/mp2_48k_stereo_192k.mp2"),
                                                          EvenUnits(13, 576, 648000));
    CheckInEveryChunking<AesProcessor, CEventConsumerAES>(spl_test::ReadFixture("mpa/mp2_24k_stereo_64k.mp2"),
                                                          EvenUnits(7, 384, 1296000));
    CheckInEveryChunking<AesProcessor, CEventConsumerAES>(spl_test::ReadFixture("mpa/mp3_44k1_stereo_128k.mp3"),
                                                          mp3);
    // MPEG-2.5 layer III frames carry 576 samples: 1,944,000 ticks at 8 kHz.
    CheckInEveryChunking<AesProcessor, CEventConsumerAES>(spl_test::ReadFixture("mpa/mp3_8k_mono_8k.mp3"),
                                                          EvenUnits(9, 72, 1944000));
}

TEST(EventConsumerAudio, MpegAudioSamplesPerFrame)
{
    struct Case {
        uint32_t version, layer;
        unsigned samples;
    };
    const Case cases[] = {{3, 3, 384},  {3, 2, 1152}, {3, 1, 1152}, {2, 3, 384},
                          {2, 2, 1152}, {2, 1, 576},  {0, 1, 576}};
    for (const auto& c : cases) {
        SPL_AES::AESHdr h;
        h.version = c.version;
        h.layer = c.layer;
        EXPECT_EQ(CEventConsumerAES::SamplesPerFrame(h), c.samples) << c.version << "/" << c.layer;
    }
}

// 1536 samples at 48 kHz: 864,000 ticks.
TEST(EventConsumerAudio, Ac3Fixtures)
{
    CheckInEveryChunking<Ac3Processor, CEventConsumerAC3>(spl_test::ReadFixture("ac3/ac3_48k_stereo_384k.ac3"),
                                                          EvenUnits(10, 1536, 864000));
    CheckInEveryChunking<Ac3Processor, CEventConsumerAC3>(spl_test::ReadFixture("ac3/eac3_48k_51_384k.eac3"),
                                                          EvenUnits(10, 1536, 864000));
}

// Independent substream 0, a dependent substream, independent substream 0
// again: the first two frames are one access unit.
TEST(EventConsumerAudio, Eac3DependentJoinsItsUnit)
{
    spl_test::EAC3Spec independent, dependent;
    dependent.strmtyp = 1;
    dependent.frmsiz = 191;
    dependent.chanmap = 0x0200;
    const auto i0 = spl_test::MakeEAC3(independent), d = spl_test::MakeEAC3(dependent);
    const auto stream = spl_test::Concat({i0, d, i0, d, i0});
    const auto [units, changes] = RunWithChanges<Ac3Processor, CEventConsumerAC3>(stream);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].position, 0u);
    EXPECT_EQ(units[0].size, 768 + 384);
    EXPECT_EQ(units[1].position, 768u + 384u);
    EXPECT_EQ(units[1].size, 768 + 384);
    EXPECT_EQ(units[2].size, 768);
    // The first frame's header is a change of configuration from nothing;
    // the dependent frame's format differs from the independent one's.
    ASSERT_GE(changes.header_positions.size(), 1u);
    EXPECT_EQ(changes.header_positions[0], 0u);
}

// 384 kbit/s frames, then 192 kbit/s frames: the change is signalled once,
// with the new unit bit rate.
TEST(EventConsumerAudio, Ac3BitRateChangeBetweenUnits)
{
    const auto fast = spl_test::MakeAC3({0, 28}), slow = spl_test::MakeAC3({0, 20});
    const auto stream = spl_test::Concat({spl_test::Repeat(fast, 3), spl_test::Repeat(slow, 3)});
    const auto [units, changes] = RunWithChanges<Ac3Processor, CEventConsumerAC3>(stream);
    EXPECT_EQ(units.size(), 6u);
    ASSERT_EQ(changes.bit_rates.size(), 1u);
    EXPECT_EQ(changes.bit_rates[0], 192000u);
    // Same coding mode and rate throughout: only the first frame is a change.
    EXPECT_EQ(changes.header_positions, std::vector<uint64_t>{0});
}

// NBLKS 15 at 48 kHz: 512 samples, 288,000 ticks; ffprobe's packets.
TEST(EventConsumerAudio, DtsFixtures)
{
    CheckInEveryChunking<DtsProcessor, CEventConsumerDTS>(spl_test::ReadFixture("dts/dts_48k_51.dts"),
                                                          EvenUnits(19, 1884, 288000));
}

// Substreams alone: the duration comes from the frame-duration code (code 3
// at 48 kHz: 2048 samples, 1,152,000 ticks).
TEST(EventConsumerAudio, DtsHdSubstreamOnlyDurations)
{
    const auto sub = spl_test::MakeSubstream({});
    const auto stream = spl_test::Repeat(sub, 4);
    std::vector<ExpectedUnit> expected;
    for (int i = 0; i < 4; ++i)
        expected.push_back({static_cast<uint64_t>(i) * 512, 512, 4, i * 1152000, kAnyTime});
    CheckInEveryChunking<DtsHdProcessor, CEventConsumerDTSHD>(stream, expected);
}

// Inside a DTS-HD file the units lie in the stream data: frames past it
// publish nothing, and the last unit ends where the stream data end, not
// where the input does.
TEST(EventConsumerAudio, DtsHdFileWindowEndsTheLastUnit)
{
    const auto core = spl_test::MakeCore({});
    const auto sub = spl_test::MakeSubstream({});
    const auto frames = spl_test::Concat({core, sub, core, sub, core, sub});
    const auto header = spl_test::Chunk("DTSHDHDR", std::vector<uint8_t>(16, 0));
    const auto tail = spl_test::Chunk("BUILDVER", std::vector<uint8_t>(40, 'v'));
    const auto file = spl_test::Concat({header, spl_test::Chunk("STRMDATA", frames), tail});
    const uint64_t start = header.size() + 16;

    TimestampRing stamps(64);
    ChunkRing chunks(64);
    DtsHdProcessor processor;
    CEventConsumerDTSHD consumer(&stamps, &chunks);
    consumer.SetDataWindow(start, frames.size());
    processor.GetStream().Subscribe(&consumer);
    AuCollector units;
    consumer.Subscribe(&units);
    const std::vector<uint8_t> stream(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
    processor.Process(start, stream.data(), stream.size(), 0);
    consumer.FlushAt(static_cast<int64_t>(file.size()));
    ASSERT_EQ(units.units.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(units.units[i].position, start + i * (2012 + 512));
        EXPECT_EQ(units.units[i].size, 2012 + 512);
    }
}
