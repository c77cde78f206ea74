// DTS core and DTS-HD headers, detection and the parser triples over the
// committed ffmpeg streams and hand-built units.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "spl/audio/audio_test_util.h"
#include "spl/audio/dts_builders.h"
#include "spl/dts/dts_parser.h"
#include "spl/dts/dts_stream_descriptor.h"
#include "spl/framework/parser_processor.h"

using Bytes = std::vector<std::uint8_t>;
using namespace SPL_DTS;
using spl_test::CoreSpec;
using spl_test::MakeCore;
using spl_test::MakeSubstream;
using spl_test::Outcome;
using spl_test::ParseOutcome;
using spl_test::Repeat;
using spl_test::SubstreamSpec;
using DtsProcessor = SPL::ParserProcessor<DTSParser, DTSParserConsumer, DTSStream>;
using DtsHdProcessor = SPL::ParserProcessor<DTSHDParser, DTSHDParserConsumer, DTSHDStream>;

namespace {

// Every frame of a 16-bit core stream repacked into the 14-bit form.
Bytes To14Bit(const Bytes& stream)
{
    Bytes out;
    std::size_t at = 0;
    while (at < stream.size()) {
        DTSHdr h;
        EXPECT_TRUE(h.Parse(stream.data() + at, stream.size() - at));
        const Bytes frame(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(at + h.FSIZE + 1));
        const Bytes packed = spl_test::Repack14(frame);
        out.insert(out.end(), packed.begin(), packed.end());
        at += h.FSIZE + 1;
    }
    return out;
}

}  // namespace

TEST(DTSCoreHeader, TheStandardsCases)
{
    const Bytes bytes = {0x7F, 0xFE, 0x80, 0x01, 0xFC, 0x3C, 0x7D, 0xB2, 0x75, 0xE0, 0x00, 0x00, 0x00};
    DTSHdr h;
    ASSERT_EQ(ParseOutcome(h, bytes, bytes.size()), Outcome::Valid);
    EXPECT_EQ(h.sample_rate, 48000);
    EXPECT_EQ(h.NBLKS, 15);
    EXPECT_EQ(h.FSIZE, 2011);
    EXPECT_EQ(h.AMODE, 9);
    EXPECT_EQ(h.bit_rate, 768000);
    EXPECT_EQ(h.GetFrameDuration(), 106667u);
    EXPECT_EQ(h.GetChannelCount(), 5u);
    EXPECT_EQ(h.GetStreamFrameSize(), 2012u);

    CoreSpec open;
    open.rate = 29;
    ASSERT_TRUE(h.Parse(MakeCore(open).data(), 2012));
    EXPECT_EQ(h.bit_rate, 1508995);

    struct Case {
        const char* name;
        CoreSpec spec;
        Outcome outcome;
    };
    CoreSpec nblks4, fsize94, ftype1Short30, ftype0Short30, sfreq5;
    nblks4.nblks = 4;
    fsize94.fsize = 94;
    ftype1Short30.shortCount = 30;
    ftype0Short30.ftype = 0;
    ftype0Short30.shortCount = 30;
    sfreq5.sfreq = 5;
    const Case cases[] = {
        {"NBLKS 4", nblks4, Outcome::Invalid},
        {"FSIZE 94", fsize94, Outcome::Invalid},
        {"FTYPE 1, SHORT 30", ftype1Short30, Outcome::Invalid},
        {"FTYPE 0, SHORT 30", ftype0Short30, Outcome::Valid},
        {"SFREQ 5", sfreq5, Outcome::Invalid},
    };
    for (const auto& c : cases) {
        const Bytes b = MakeCore(c.spec);
        EXPECT_EQ(ParseOutcome(h, b, b.size()), c.outcome) << c.name;
    }
    // A reserved extension audio ID: neither valid nor invalid.
    CoreSpec reserved;
    reserved.extAudio = 1;
    reserved.extAudioId = 3;
    const Bytes r = MakeCore(reserved);
    EXPECT_FALSE(h.Parse(r.data(), r.size()));
    EXPECT_FALSE(h.IsValid());
    EXPECT_FALSE(h.IsInvalid());
    EXPECT_FALSE(h.NeedsMoreData());
    EXPECT_EQ(ParseOutcome(h, bytes, 2), Outcome::NeedMoreData);
}

// The 14-bit packing gives the same frames and values as its 16-bit source.
TEST(DTSCoreHeader, FourteenBitFormReadsAsItsSource)
{
    const Bytes source = spl_test::ReadFixture("dts/dts_48k_51.dts");
    const Bytes packed = To14Bit(source);
    ASSERT_TRUE(DTSHdr::Is14BitSync(packed.data()));
    DTSHdr a, b;
    ASSERT_TRUE(a.Parse(source.data(), source.size()));
    ASSERT_TRUE(b.Parse(packed.data(), packed.size()));
    EXPECT_EQ(b.fourteen_bit, 1);
    EXPECT_EQ(b.FSIZE, a.FSIZE);
    EXPECT_EQ(b.sample_rate, a.sample_rate);
    EXPECT_EQ(b.bit_rate, a.bit_rate);
    EXPECT_EQ(b.AMODE, a.AMODE);
    EXPECT_EQ(b.LFF, a.LFF);
    EXPECT_EQ(b.PCMR, a.PCMR);
    EXPECT_EQ(b.GetStreamFrameSize(), (std::uint64_t{a.FSIZE} + 1) * 8 / 14 * 2 + ((a.FSIZE + 1) * 8 % 14 ? 2 : 0));

    DTSStreamDescriptor d;
    ASSERT_TRUE(d.Detect(packed.data(), packed.size(), true));
    EXPECT_EQ(d.GetHeader().FSIZE, a.FSIZE);
    for (std::size_t chunk : spl_test::kChunkSizes) {
        DtsProcessor p;
        spl_test::FrameEventRecorder<DTSHdr> r;
        p.GetStream().Subscribe(&r);
        spl_test::FeedInChunks(p, packed, chunk);
        EXPECT_EQ(r.positions.size(), 19u) << chunk;
        p.GetStream().Unsubscribe(&r);
    }
}

TEST(DTSHDFrame, SubstreamsAndFrames)
{
    const Bytes core = MakeCore({});
    SubstreamSpec s0;
    const Bytes sub0 = MakeSubstream(s0);
    DTSHDSubStreamHeader sh;
    ASSERT_TRUE(sh.Parse(sub0.data(), sub0.size()));
    EXPECT_EQ(sh.nuExtSSFsize, 512u);
    EXPECT_EQ(sh.nuExtSSHeaderSize, 32u);
    EXPECT_EQ(sh.reference_clock, 48000);
    EXPECT_EQ(sh.assets[0].nuTotalNumChs, 2);
    EXPECT_EQ(sh.assets[0].nuBitResolution, 24);
    EXPECT_EQ(sh.assets[0].nuMaxSampleRate, 48000u);
    EXPECT_EQ(sh.assets[0].nuCodingMode, 1);

    // A core, substream 0, the next core: one frame of FSIZE + 1 + nuExtSSFsize.
    DTSHDFrame f;
    Bytes coreSub = spl_test::Concat({core, sub0, core});
    ASSERT_TRUE(f.Parse(coreSub.data(), coreSub.size()));
    EXPECT_EQ(f.GetFrameSize(), 2012u + 512u);
    EXPECT_EQ(f.GetFrameDuration(), 106667u);
    // Core-only frames end at the next core; one that fills the buffer
    // exactly needs more data.
    Bytes twoCores = Repeat(core, 2);
    ASSERT_TRUE(f.Parse(twoCores.data(), twoCores.size()));
    EXPECT_EQ(f.GetFrameSize(), 2012u);
    EXPECT_FALSE(f.Parse(core.data(), core.size()));
    EXPECT_TRUE(f.NeedsMoreData());
    // Substreams alone: the frame ends when index 0 comes back; code 3 at
    // 48 kHz is 2048 samples.
    Bytes onlySubs = Repeat(sub0, 2);
    ASSERT_TRUE(f.Parse(onlySubs.data(), onlySubs.size()));
    EXPECT_FALSE(f.core.IsValid());
    EXPECT_EQ(f.GetFrameDuration(), 426667u);
    EXPECT_EQ(f.GetSampleRate(), 48000u);
    // A file chunk behind the frame ends it.
    Bytes beforeChunk = spl_test::Concat({sub0, spl_test::Chunk("STRMDATA", {})});
    ASSERT_TRUE(f.Parse(beforeChunk.data(), beforeChunk.size()));
    // A substream index going backwards: no flag.
    SubstreamSpec s1 = s0;
    s1.index = 1;
    Bytes backwards = spl_test::Concat({MakeSubstream(s1), sub0, sub0});
    EXPECT_FALSE(f.Parse(backwards.data(), backwards.size()));
    EXPECT_FALSE(f.IsValid() || f.IsInvalid() || f.NeedsMoreData());
}

TEST(DTSHDFrame, HeaderChecksAndAssets)
{
    SubstreamSpec bad;
    bad.badCrc = true;
    const Bytes b = MakeSubstream(bad);
    DTSHDSubStreamHeader sh;
    EXPECT_FALSE(sh.Parse(b.data(), b.size()));
    EXPECT_FALSE(sh.IsValid() || sh.IsInvalid() || sh.NeedsMoreData());

    // Two assets: the second descriptor is read where the first one's size points.
    SubstreamSpec two;
    two.headerSize = 48;
    spl_test::AssetSpec second;
    second.channels = 6;
    second.bitResolution = 16;
    second.codingMode = 0;
    second.descriptorSize = 9;
    two.assets = {spl_test::AssetSpec{}, second};
    const Bytes t = MakeSubstream(two);
    ASSERT_TRUE(sh.Parse(t.data(), t.size()));
    EXPECT_EQ(sh.nuNumAssets, 2);
    EXPECT_EQ(sh.assets[1].nuTotalNumChs, 6);
    EXPECT_EQ(sh.assets[1].nuBitResolution, 16);
    EXPECT_EQ(sh.assets[1].nuCodingMode, 0);
    EXPECT_EQ(sh.assets[1].nuCoreExtensionMask, 1);

    // A low-bit-rate asset with format info 2 behind the header.
    SubstreamSpec lbr;
    lbr.assets[0].codingMode = 2;
    lbr.assetData = {0x0A, 0x80, 0x19, 0x21, 0x02, 0x0C, 0x00, 0x0F, 0x00, 0x02, 0x55, 0x12, 0x34, 0x56, 0x78, 0x9A};
    const Bytes l = MakeSubstream(lbr);
    ASSERT_TRUE(sh.Parse(l.data(), l.size()));
    EXPECT_EQ(sh.lbr_present, 1);
    EXPECT_EQ(sh.lbr_sample_rate_code, 0x0C);
    EXPECT_EQ(sh.lbr_speaker_mask, 0x000F);
    EXPECT_EQ(sh.lbr_version, 0x0002);
    EXPECT_EQ(sh.lbr_compressed_flags, 0x55);
    EXPECT_EQ(sh.lbr_bit_rate_msb, 0x12);
    EXPECT_EQ(sh.lbr_original_bit_rate, 0x3456);
    EXPECT_EQ(sh.lbr_scaled_bit_rate, 0x789A);
    EXPECT_EQ(SpeakerMaskChannels(0x000F), 6u);  // C, L/R, Ls/Rs, LFE
}

TEST(DTSDetection, CoreRuns)
{
    const Bytes f = MakeCore({});
    DTSStreamDescriptor d;
    // Seven matching frames with room behind them: accepted at the seventh,
    // which is the configuration.
    Bytes seven = spl_test::Concat({Repeat(f, 7), Bytes(5 * f.size(), 0x5A)});
    ASSERT_TRUE(d.Detect(seven.data(), seven.size(), true));
    EXPECT_EQ(d.GetEndPosition(), seven.data() + 6 * f.size());
    EXPECT_EQ(d.GetConfigLength(), f.size());
    // Three frames with less than two frame sizes left.
    Bytes three = Repeat(f, 3);
    EXPECT_TRUE(d.Detect(three.data(), three.size(), true));
    // A cut last frame: the configuration is what the buffer holds of it
    // (an exact heap copy, so a read past it is reported).
    Bytes cut = spl_test::Concat({f, Bytes(f.begin(), f.begin() + 100)});
    ASSERT_TRUE(d.Detect(cut.data(), cut.size(), false));
    EXPECT_EQ(d.GetConfigLength(), 100u);
    // An FSIZE change: strict refuses, loose counts on.
    CoreSpec other;
    other.fsize = 1023;
    Bytes change = spl_test::Concat({f, Repeat(MakeCore(other), 8)});
    EXPECT_FALSE(d.Detect(change.data(), change.size(), true));
    EXPECT_TRUE(d.Detect(change.data(), change.size(), false));
    // A buffer that begins inside a frame.
    Bytes mid(three.begin() + 500, three.end());
    EXPECT_TRUE(d.Detect(mid.data(), mid.size(), false));
}

TEST(DTSDetection, DTSHDFrames)
{
    const Bytes core = MakeCore({});
    const Bytes sub0 = MakeSubstream({});
    DTSHDStreamDescriptor d;
    for (bool strict : {false, true}) {
        Bytes coreSub = spl_test::Concat({core, sub0, core, sub0});
        ASSERT_TRUE(d.Detect(coreSub.data(), coreSub.size(), strict));
        EXPECT_EQ(d.GetFrame().GetFrameSize(), 2012u + 512u);
        EXPECT_TRUE(d.GetFrame().GetFirstSubStream().IsValid());
    }
    // Core only, strict: five frames at exact spacing.
    Bytes five = Repeat(core, 6);
    EXPECT_TRUE(d.Detect(five.data(), five.size(), true));
    Bytes four = Repeat(core, 4);
    EXPECT_FALSE(d.Detect(four.data(), four.size(), true));
    EXPECT_TRUE(d.Detect(four.data(), four.size(), false));
}

TEST(DTSDetection, FixturesAsFfprobeReportsThem)
{
    struct Case {
        const char* file;
        unsigned rate, channels;
        std::int32_t bitRate;
        std::size_t frames;
        std::uint64_t frameSize;
    };
    const Case cases[] = {
        {"dts/dts_48k_stereo.dts", 48000, 2, 1411200, 19, 1884},
        {"dts/dts_48k_51.dts", 48000, 6, 1411200, 19, 1884},
        {"dts/dts_44k1_stereo.dts", 44100, 2, 1411200, 18, 2048},
    };
    for (const auto& c : cases) {
        const Bytes s = spl_test::ReadFixture(c.file);
        DTSStreamDescriptor d;
        ASSERT_TRUE(d.Detect(s.data(), s.size(), true)) << c.file;
        const DTSHdr& h = d.GetHeader();
        EXPECT_EQ(h.sample_rate, c.rate) << c.file;
        EXPECT_EQ(h.GetChannelCount() + ((h.LFF == 1 || h.LFF == 2) ? 1 : 0), c.channels) << c.file;
        EXPECT_EQ(h.bit_rate, c.bitRate) << c.file;
        for (std::size_t chunk : spl_test::kChunkSizes) {
            spl_test::ExpectFramesInChunks<DtsProcessor, DTSHdr>(s, spl_test::EvenFrames(c.frames, c.frameSize),
                                                                 chunk);
        }
    }
}
