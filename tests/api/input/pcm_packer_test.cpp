// PCM packer: block sizes by cadence table and tick count, the declared
// formats it refuses, and the AES3/wave layout conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "../consumers/consumer_test_util.h"
#include "api/consumers/event_consumer_pcm.h"
#include "api/input/pcm_block_format.h"
#include "api/input/pcm_packer.h"

namespace {

struct PcmFormat {
    uint32_t media_type;
    uint32_t rate;
    uint16_t channels;
    uint32_t bits;
    uint16_t tag = 0;  // output packing of the block; 0: the packer's own
};

// A packer with its consumer and a listener on it.
struct PackerRig {
    stream_audio_format audio{};
    qd_stream_format_t declared{};
    CPcmPacker packer;
    std::unique_ptr<CEventConsumerPCM> consumer;
    AuCollector collector;

    PackerRig(const PcmFormat& f, uint32_t output_packing, bool split = false)
        : audio(MakeAudio(f)),
          declared(MakeDeclared(f, &audio)),
          packer(0, output_packing, 0, 1u << 22, 1u << 16, nullptr, &declared, split, 1000)
    {
        consumer = packer.CreateConsumer();
        consumer->Subscribe(&collector);
        packer.SetConsumer(consumer.get());
    }

    static stream_audio_format MakeAudio(const PcmFormat& f)
    {
        stream_audio_format a{};
        a.format_tag = f.tag;
        a.channels = f.channels;
        a.samples_per_sec = f.rate;
        a.bits_per_sample = f.bits;
        return a;
    }
    static qd_stream_format_t MakeDeclared(const PcmFormat& f, stream_audio_format* audio)
    {
        qd_stream_format_t d{};
        d.media_type = f.media_type;
        d.pbFormat = audio;
        return d;
    }

    void Feed(uint64_t n)
    {
        std::vector<uint8_t> bytes(n, 0x5A);
        uint64_t done = 0;
        while (done < n) {
            RingWindow w;
            packer.GetWriteWindow(w);
            const uint64_t step = std::min<uint64_t>(w.length, n - done);
            ASSERT_GT(step, 0u);
            std::memcpy(w.data, bytes.data() + done, step);
            w.Release();
            ASSERT_EQ(packer.CommitWrite(step), 0);
            done += step;
        }
    }

    std::vector<int64_t> BlockSizes() const
    {
        std::vector<int64_t> sizes;
        for (const au_struct& au : collector.units)
            sizes.push_back(au.size);
        return sizes;
    }
};

std::vector<int64_t> Times(std::vector<int64_t> cycle, int repeats)
{
    std::vector<int64_t> out;
    for (int i = 0; i < repeats; ++i)
        out.insert(out.end(), cycle.begin(), cycle.end());
    return out;
}

struct CadenceCase {
    uint32_t rate;
    uint32_t code;
    std::vector<int64_t> samples;  // one five-frame cycle
};

}  // namespace

// Stereo 16-bit AES3 input and output: one block per video frame, sized by
// the cadence table, cut back to back through two whole cycles.
TEST(PcmPacker, CadenceBlocksFollowTheTable)
{
    const CadenceCase cases[] = {
        {48000, 4, {1602, 1601, 1602, 1601, 1602}},
        {48000, 7, {801, 801, 800, 801, 801}},
        {48000, 1, {2002, 2002, 2002, 2002, 2002}},
        {44100, 1, {1839, 1840, 1839, 1840, 1839}},
        {44100, 4, {1471, 1472, 1471, 1472, 1471}},
        {44100, 9, {919, 919, 918, 919, 919}},
        {32000, 4, {1068, 1068, 1067, 1068, 1068}},
        {32000, 8, {533, 534, 533, 534, 533}},
        {96000, 3, {3840, 3840, 3840, 3840, 3840}},
        {96000, 4, {3204, 3202, 3204, 3202, 3204}},
    };
    for (const CadenceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, code " << c.code);
        PackerRig rig({AES3_382M, c.rate, 2, 16}, AES3_382M);
        ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, c.code)) << rig.packer.GetFormatError();
        const std::vector<int64_t> samples = Times(c.samples, 2);
        const int64_t total = std::accumulate(samples.begin(), samples.end(), int64_t{0}) * 4;
        rig.Feed(static_cast<uint64_t>(total) + 3);  // a few bytes short of the next block
        rig.packer.PushPcmBlocks(0);
        std::vector<int64_t> expected;
        for (int64_t s : samples)
            expected.push_back(s * 4);
        EXPECT_EQ(rig.BlockSizes(), expected);
        uint64_t position = 0;
        for (const au_struct& au : rig.collector.units) {
            EXPECT_EQ(au.position, position);
            EXPECT_EQ(au.type, 4);
            position += static_cast<uint64_t>(au.size);
        }
        EXPECT_EQ(rig.packer.GetUnparsedBytes(), 3u);
    }
}

// AES3_331M input carries eight 4-byte words per sample frame and a 4-byte
// element header per block: 4 + 1920 x 32 bytes at 25 frames per second.
TEST(PcmPacker, Aes331mBlocksCarryTheirHeader)
{
    PackerRig rig({AES3_331M, 48000, 8, 24}, AES3_331M);
    ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 3));
    EXPECT_EQ(rig.packer.GetBlockParams().block_size, 61444u);
    rig.Feed(2 * 61444);
    rig.packer.PushPcmBlocks(0);
    EXPECT_EQ(rig.BlockSizes(), (std::vector<int64_t>{61444, 61444}));
    EXPECT_EQ(rig.consumer->GetBlockFormat().extra_bytes, 4);
}

// Wave in and wave out: cut by the running tick count, 1601.6 samples per
// frame on average at 48 kHz and 29.97 frames per second.
TEST(PcmPacker, WaveToWaveCutsByTicks)
{
    PackerRig rig({BWF, 48000, 2, 24}, BWF);
    ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 4));
    const std::vector<int64_t> samples = Times({1602, 1602, 1601, 1602, 1601}, 2);
    const int64_t total = std::accumulate(samples.begin(), samples.end(), int64_t{0}) * 6;
    rig.Feed(static_cast<uint64_t>(total) + 600);
    rig.packer.PushPcmBlocks(0);
    std::vector<int64_t> expected;
    for (int64_t s : samples)
        expected.push_back(s * 6);
    EXPECT_EQ(rig.BlockSizes(), expected);
    // The rest, shorter than a block, goes out as the last block at the end.
    rig.packer.Finish();
    ASSERT_EQ(rig.collector.units.size(), expected.size() + 1);
    EXPECT_EQ(rig.collector.units.back().size, 600);
    EXPECT_TRUE(rig.packer.IsFinished());
}

TEST(PcmPacker, FinishSendsTheShortRest)
{
    PackerRig rig({AES3_382M, 48000, 2, 16}, AES3_382M);
    ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 3));
    rig.Feed(1000);
    rig.packer.PushPcmBlocks(0);
    EXPECT_TRUE(rig.collector.units.empty());
    rig.packer.Finish();
    EXPECT_EQ(rig.BlockSizes(), (std::vector<int64_t>{1000}));
    EXPECT_EQ(rig.packer.GetUnparsedBytes(), 0u);
}

// An input that ends inside a sample frame: the last block keeps the whole
// sample frames, and the split conversion of P2 takes it (a block of a part
// frame could not be converted and stopped the run).
TEST(PcmPacker, FinishKeepsWholeSampleFrames)
{
    struct Case {
        PcmFormat format;
        uint32_t output;
        bool split;
        uint64_t fed, last;
    };
    const Case cases[] = {
        {{BWF, 48000, 2, 24}, AES3_382M, true, 11520 + 2432, 2430},  // 6-byte frames
        {{BWF, 48000, 2, 24}, BWF, false, 1003, 1002},
        {{AES3_382M, 48000, 2, 16}, AES3_382M, false, 1002, 1000},   // 4-byte frames
        {{BWF, 48000, 2, 24}, BWF, false, 5, 0},                     // no whole frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fed);
        PackerRig rig(c.format, c.output, c.split);
        ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 3));
        rig.Feed(c.fed);
        rig.packer.PushPcmBlocks(0);
        rig.packer.Finish();
        ASSERT_FALSE(rig.collector.units.empty() && c.last != 0);
        if (c.last == 0) {
            EXPECT_TRUE(rig.collector.units.empty());
            continue;
        }
        EXPECT_EQ(rig.collector.units.back().size, static_cast<int64_t>(c.last));
        std::vector<uint8_t> block(c.last, 0x5A);
        EXPECT_FALSE(rig.packer.FormatBlock(block.data(), block.size()));
    }
}

// The set-up values of 24-bit stereo at 48 kHz and 25 frames per second.
TEST(PcmPacker, SetUpValues)
{
    PackerRig rig({AES3_382M, 48000, 2, 24}, BWF);
    ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 3));
    init_struct info{};
    rig.packer.FillInitStruct(info);
    EXPECT_EQ(info.samples_per_frame, 1920u * 6);
    EXPECT_EQ(info.byte_rate, 288000u);
    EXPECT_EQ(info.frame_duration, 400000);  // 40 ms in 100 ns units
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bits_per_sample, 24);
    EXPECT_EQ(info.sample_rate, 48000u);
    EXPECT_EQ(info.audio_frame_rate_code, 3);
    // 201 is taken as wave; the block's own tag names the output packing.
    PackerRig pcm({PCM, 48000, 2, 16, AES3_382M}, BWF);
    ASSERT_TRUE(pcm.packer.SetPcmFormat(&pcm.declared, 3));
    EXPECT_EQ(pcm.packer.GetInputPacking(), static_cast<uint32_t>(BWF));
    EXPECT_EQ(pcm.packer.GetOutputPacking(), static_cast<uint32_t>(AES3_382M));
}

// Input time stamps inside a block are used up by it; later ones wait.
TEST(PcmPacker, BlocksUseUpTheirTimeStamps)
{
    PackerRig rig({AES3_382M, 48000, 2, 16}, AES3_382M);
    ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 3));  // 7680-byte blocks
    rig.packer.Timestamps().Push(Stamp(0, 0));
    rig.packer.Timestamps().Push(Stamp(4000, 100));
    rig.packer.Timestamps().Push(Stamp(7680, 200));
    rig.Feed(7680 + 10);
    rig.packer.PushPcmBlocks(0);
    ASSERT_EQ(rig.collector.units.size(), 1u);
    ASSERT_EQ(rig.packer.Timestamps().GetCount(), 1u);
    EXPECT_EQ(rig.packer.Timestamps().Peek(0)->position, 7680u);
}

// Declared formats the packer cannot cut are refused with a reason instead
// of dividing by zero, sizing an empty sample frame, overrunning the
// conversion buffer (rates above the table) or silently taking the 48 kHz
// cadence (other rates).
TEST(PcmPacker, RefusesFormatsItCannotCut)
{
    const struct {
        PcmFormat format;
        uint32_t code;
    } refused[] = {
        {{AES3_382M, 0, 2, 24}, 3},        // no sample rate
        {{AES3_382M, 192000, 2, 24}, 3},   // beyond the table
        {{AES3_382M, 88200, 2, 24}, 3},    // not in the table
        {{AES3_382M, 22050, 2, 16}, 3},
        {{BWF, 48000, 0, 24}, 3},          // no channels
        {{BWF, 48000, 2, 8}, 3},           // widths other than 16, 20, 24
        {{BWF, 48000, 2, 32}, 3},
        {{BWF, 48000, 2, 0}, 3},
        {{BWF, 48000, 200, 24}, 3},        // a sample frame of 600 bytes
        {{BWF, 48000, 2, 24}, 0},          // frame-rate codes outside 1..9
        {{BWF, 48000, 2, 24}, 10},
        {{AES3_302M, 48000, 2, 24}, 3},    // other PCM media types
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << r.format.media_type << " " << r.format.rate << " Hz "
                                        << r.format.channels << " ch " << r.format.bits << " bits code "
                                        << r.code);
        PackerRig rig(r.format, AES3_382M);
        EXPECT_FALSE(rig.packer.SetPcmFormat(&rig.declared, r.code));
        EXPECT_FALSE(rig.packer.GetFormatError().empty());
        EXPECT_EQ(rig.packer.GetBlockParams().pcm, 0);
        rig.Feed(20000);
        rig.packer.PushPcmBlocks(0);
        rig.packer.Finish();
        EXPECT_TRUE(rig.collector.units.empty());
    }
    PackerRig no_block({BWF, 48000, 2, 24}, AES3_382M);
    no_block.declared.pbFormat = nullptr;
    EXPECT_FALSE(no_block.packer.SetPcmFormat(&no_block.declared, 3));
    EXPECT_FALSE(no_block.packer.SetPcmFormat(nullptr, 3));
}

TEST(PcmPacker, ConversionBufferIsSizedFromTheLargestBlock)
{
    PackerRig rig({AES3_382M, 96000, 8, 24}, BWF);
    ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 1));  // 4004 samples per block
    EXPECT_GE(rig.packer.GetScratchSize(), 4004u * 24);
    std::vector<uint8_t> block(rig.packer.GetScratchSize() + 24, 0);
    EXPECT_TRUE(rig.packer.FormatBlock(block.data(), block.size()));  // larger than any block
    EXPECT_FALSE(rig.packer.FormatBlock(block.data(), 4004u * 24));
}

namespace {

// Byte b of sample i of channel c, distinct for every (c, i, b) of a block.
uint8_t SampleByte(uint32_t c, uint32_t i, uint32_t b)
{
    return static_cast<uint8_t>(c * 37 + i * 5 + b + 1);
}

std::vector<uint8_t> Planar(uint32_t channels, uint32_t frames, uint32_t sample_bytes)
{
    std::vector<uint8_t> v;
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t b = 0; b < sample_bytes; ++b)
                v.push_back(SampleByte(c, i, b));
    return v;
}

std::vector<uint8_t> Interleaved(uint32_t channels, uint32_t frames, uint32_t sample_bytes)
{
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t b = 0; b < sample_bytes; ++b)
                v.push_back(SampleByte(c, i, b));
    return v;
}

}  // namespace

// The Part's own example: 16-bit stereo wave L0 R0 L1 R1 becomes the AES3
// layout L0 L1 R0 R1 when split into one track per channel.
TEST(PcmBlockFormat, WaveStereoToSplitAes3)
{
    PackerRig rig({BWF, 48000, 2, 16}, AES3_382M, true);
    ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 3));
    uint8_t block[] = {0x10, 0x11, 0x20, 0x21, 0x12, 0x13, 0x22, 0x23};
    ASSERT_FALSE(rig.packer.FormatBlock(block, sizeof(block)));
    const uint8_t expected[] = {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23};
    EXPECT_EQ(0, std::memcmp(block, expected, sizeof(block)));
}

// Both directions byte-exactly for 16 and 24 bits, 2 and 8 channels, through
// the packer's decision on the packings.
TEST(PcmBlockFormat, ConvertsBothWays)
{
    for (uint32_t bits : {16u, 24u})
        for (uint16_t channels : {uint16_t{2}, uint16_t{8}}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << channels << " channels");
            const uint32_t sb = bits / 8;
            const uint32_t frames = 1920;
            const std::vector<uint8_t> planar = Planar(channels, frames, sb);
            const std::vector<uint8_t> interleaved = Interleaved(channels, frames, sb);

            PackerRig to_wave({AES3_382M, 48000, channels, bits}, BWF);
            ASSERT_TRUE(to_wave.packer.SetPcmFormat(&to_wave.declared, 3));
            std::vector<uint8_t> block = planar;
            ASSERT_FALSE(to_wave.packer.FormatBlock(block.data(), block.size()));
            EXPECT_EQ(block, interleaved);

            PackerRig to_aes({BWF, 48000, channels, bits}, AES3_382M, true);
            ASSERT_TRUE(to_aes.packer.SetPcmFormat(&to_aes.declared, 3));
            ASSERT_FALSE(to_aes.packer.FormatBlock(block.data(), block.size()));
            EXPECT_EQ(block, planar);
        }
}

TEST(PcmBlockFormat, WhichPackingsConvert)
{
    const struct {
        uint32_t in, out;
        bool split;
        PcmConversion expected;
    } cases[] = {
        {AES3_382M, BWF, false, PcmConversion::PlanarToInterleaved},
        {AES3_382M, BWF, true, PcmConversion::PlanarToInterleaved},
        {BWF, AES3_382M, true, PcmConversion::InterleavedToPlanar},
        {BWF, AES3_382M, false, PcmConversion::None},
        {AES3_382M, AES3_382M, false, PcmConversion::PlanarToInterleaved},
        {AES3_382M, AES3_382M, true, PcmConversion::None},
        {BWF, BWF, false, PcmConversion::None},
        {AES3_331M, AES3_382M, false, PcmConversion::None},
        {AES3_331M, BWF, true, PcmConversion::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChoosePcmConversion(c.in, c.out, c.split), c.expected) << c.in << " " << c.out << " " << c.split;
}

TEST(PcmBlockFormat, FailsWhatItCannotConvert)
{
    // 20-bit samples go from planar to interleaved, not back.
    std::vector<uint8_t> planar = Planar(2, 4, 3);
    std::vector<uint8_t> out(planar.size());
    EXPECT_EQ(PcmPlanarToInterleaved(planar.data(), out.data(), planar.size(), 2, 20), planar.size());
    EXPECT_EQ(out, Interleaved(2, 4, 3));
    PackerRig rig({BWF, 48000, 2, 20}, AES3_382M, true);
    ASSERT_TRUE(rig.packer.SetPcmFormat(&rig.declared, 3));
    EXPECT_TRUE(rig.packer.FormatBlock(planar.data(), planar.size()));
    // A block that is not whole sample frames.
    PackerRig odd({AES3_382M, 48000, 2, 24}, BWF);
    ASSERT_TRUE(odd.packer.SetPcmFormat(&odd.declared, 3));
    std::vector<uint8_t> block(14, 1);
    EXPECT_TRUE(odd.packer.FormatBlock(block.data(), block.size()));
    EXPECT_EQ(block, std::vector<uint8_t>(14, 1));
}

// A block cut by the manager: 1924 bytes with a 4-byte header and 6 bytes
// per sample frame at 48 kHz hold 320 samples, 180,000 ticks, which time the
// next block when it has no input time stamp.
TEST(EventConsumerPcm, PushBlockTimesTheNextBlock)
{
    TimestampRing stamps(16);
    stamps.Push(Stamp(0, 1000));
    CEventConsumerPCM consumer(&stamps, nullptr);
    AuCollector collector;
    consumer.Subscribe(&collector);
    pcm_block_params format{};
    format.bytes_per_sample_frame = 6;
    format.extra_bytes = 4;
    format.audio.samples_per_sec = 48000;
    uint64_t position = 0;
    for (int i = 0; i < 3; ++i) {
        au_struct au = DefaultAuStruct();
        au.position = position;
        au.size = 1924;
        consumer.PushBlock(au, format);
        position += 1924;
    }
    ASSERT_EQ(collector.units.size(), 3u);
    EXPECT_EQ(collector.units[0].pts, 1000);
    EXPECT_EQ(collector.units[1].pts, 181000);
    EXPECT_EQ(collector.units[2].pts, 361000);
    for (const au_struct& au : collector.units) {
        EXPECT_EQ(au.dts, au.pts);
        EXPECT_EQ(au.payload_size, 1924u);
        EXPECT_EQ(au.type, 4);
    }
    EXPECT_EQ(consumer.GetFrameDuration(), 180000.0);
    // The end of input publishes the bytes after the last block, valid.
    EXPECT_TRUE(consumer.FlushAt(static_cast<int64_t>(position)));
    EXPECT_FALSE(consumer.FlushAt(static_cast<int64_t>(position) + 100));
    ASSERT_EQ(collector.units.size(), 4u);
    EXPECT_EQ(collector.units[3].valid, 1);
    EXPECT_EQ(collector.units[3].position, position);
    EXPECT_EQ(collector.units[3].size, 100);
    EXPECT_EQ(collector.units[3].pts, 541000);
}

// A block format without a sample rate gives no block duration (instead of
// dividing by zero); the next block's pts then repeats the last one.
TEST(EventConsumerPcm, BlockFormatWithoutSampleRate)
{
    CEventConsumerPCM consumer(nullptr, nullptr);
    AuCollector collector;
    consumer.Subscribe(&collector);
    pcm_block_params format{};
    format.bytes_per_sample_frame = 4;
    for (uint64_t position : {0u, 400u}) {
        au_struct au = DefaultAuStruct();
        au.position = position;
        au.size = 400;
        consumer.PushBlock(au, format);
    }
    EXPECT_EQ(consumer.GetFrameDuration(), 0.0);
    ASSERT_EQ(collector.units.size(), 2u);
    EXPECT_EQ(collector.units[1].pts, 0);
}
