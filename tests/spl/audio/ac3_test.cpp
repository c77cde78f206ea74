#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "spl/audio/ac3_builders.h"
#include "spl/audio/audio_test_util.h"
#include "spl/bit_test_util.h"
#include "spl/ac3/ac3_frame_size_table.h"
#include "spl/ac3/ac3_parser.h"
#include "spl/ac3/ac3_stream_descriptor.h"
#include "spl/framework/parser_processor.h"

using Bytes = std::vector<std::uint8_t>;
using SPL_AC3::AC3Hdr;
using SPL_AC3::AC3StreamDescriptor;
using spl_test::AC3Spec;
using spl_test::EAC3Spec;
using spl_test::MakeAC3;
using spl_test::MakeEAC3;
using spl_test::Repeat;
using spl_test::Swapped;
using spl_test::Outcome;
using spl_test::ParseOutcome;
using AC3Processor =
    SPL::ParserProcessor<SPL_AC3::AC3Parser, SPL_AC3::AC3ParserConsumer, SPL_AC3::AC3Stream>;

namespace {

Bytes Junk(std::size_t n)
{
    return Bytes(n, 0x5A);
}

}  // namespace

TEST(AC3Header, DerivedValuesOfTheStandardsCases)
{
    AC3Hdr h;
    // 48 kHz, 384 kbit/s (code 28), normal byte order.
    const Bytes frame = MakeAC3({});
    ASSERT_EQ(ParseOutcome(h, frame, frame.size()), Outcome::Valid);
    EXPECT_EQ(h.sample_rate, 48000);
    EXPECT_EQ(h.frame_size, 1536);
    EXPECT_EQ(h.frame_duration, 320000u);
    EXPECT_EQ(h.bit_rate, 384000u);
    EXPECT_EQ(h.normal_byte_order, 1);
    EXPECT_EQ(h.channels, 2);
    EXPECT_FALSE(h.IsEAC3());

    // The same frame with its 16-bit words byte-swapped.
    AC3Hdr swapped;
    ASSERT_TRUE(swapped.Parse(Swapped(frame).data(), frame.size()));
    EXPECT_EQ(swapped.normal_byte_order, 0);
    EXPECT_EQ(swapped.frame_size, 1536);
    EXPECT_EQ(swapped.frame_duration, 320000u);
    EXPECT_EQ(swapped.bit_rate, 384000u);
    EXPECT_FALSE(h.HasSameFormat(swapped));
    EXPECT_FALSE(h.HasSameRateAndOrder(swapped));

    // 44.1 kHz, code 1: 70 words.
    ASSERT_TRUE(h.Parse(MakeAC3({1, 1}).data(), 140));
    EXPECT_EQ(h.frame_size, 140);
    EXPECT_EQ(h.sample_rate, 44100);

    // Coding modes: 3/2 with LFE gives 6 channels, 1+1 gives 2.
    ASSERT_TRUE(h.Parse(MakeAC3({0, 28, 8, 0, 7, 1}).data(), 1536));
    EXPECT_EQ(h.channels, 6);
    ASSERT_TRUE(h.Parse(MakeAC3({0, 28, 8, 0, 0, 0}).data(), 1536));
    EXPECT_EQ(h.channels, 2);
}

TEST(AC3Header, EAC3Syntax)
{
    AC3Hdr h;
    EAC3Spec half;
    half.fscod = 3;
    half.fscod2 = 1;
    ASSERT_TRUE(h.Parse(MakeEAC3(half).data(), 768));
    EXPECT_TRUE(h.IsEAC3());
    EXPECT_EQ(h.sample_rate, 22050);
    EXPECT_EQ(h.frame_duration, 696598u);  // six blocks: 1536 x 10^7 / 22050
    EXPECT_EQ(h.frame_size, 768);

    EAC3Spec one;
    one.numblkscod = 0;
    ASSERT_TRUE(h.Parse(MakeEAC3(one).data(), 768));
    EXPECT_EQ(h.frame_duration, 53333u);  // one block at 48 kHz
    EXPECT_EQ(h.bit_rate, 1152000u);  // 48000 / 256 x 768 x 8

    // bsid 12, between the two families, is read with the E-AC-3 syntax.
    EAC3Spec reserved;
    reserved.bsid = 12;
    reserved.substreamid = 5;
    ASSERT_TRUE(h.Parse(MakeEAC3(reserved).data(), 768));
    EXPECT_EQ(h.substreamid, 5);
    EXPECT_EQ(h.frame_size, 768);

    EAC3Spec dependent;
    dependent.strmtyp = 1;
    dependent.chanmap = 0x0200;
    ASSERT_TRUE(h.Parse(MakeEAC3(dependent).data(), 768));
    EXPECT_TRUE(h.IsDependentSubstream());
    EXPECT_EQ(h.chanmape, 1);
    EXPECT_EQ(h.chanmap, 0x0200);
}

TEST(AC3Header, Refusals)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t length;
        Outcome outcome;
    };
    Bytes bsid17 = MakeAC3({});
    bsid17[5] = static_cast<std::uint8_t>((17 << 3) | (bsid17[5] & 7));
    const std::vector<Case> cases = {
        {"nine bytes", MakeAC3({}), 9, Outcome::NeedMoreData},
        {"bad sync", Bytes(32, 0x0B), 32, Outcome::Invalid},
        {"frmsizecod 38", MakeAC3({0, 38}), 64, Outcome::Invalid},
        {"fscod 3 in AC-3", MakeAC3({3, 28}), 64, Outcome::Invalid},
        {"bsid 17", bsid17, 1536, Outcome::Invalid},
    };
    for (const auto& c : cases) {
        AC3Hdr h;
        EXPECT_EQ(ParseOutcome(h, c.bytes, c.length), c.outcome) << c.name;
    }
    // E-AC-3 with fscod 3 and the reserved fscod2 3.
    EAC3Spec reserved;
    reserved.fscod = 3;
    reserved.fscod2 = 3;
    AC3Hdr h;
    EXPECT_EQ(ParseOutcome(h, MakeEAC3(reserved), 768), Outcome::Invalid);
    // An E-AC-3 bsi with mixing data, cut inside it.
    EAC3Spec mixing;
    mixing.mixdeflen = 31;
    EXPECT_EQ(ParseOutcome(h, MakeEAC3(mixing), 20), Outcome::NeedMoreData);
}

// A byte-swapped E-AC-3 frame whose bsi carries 33 bytes of mixing data: its
// header lies beyond the first 32 bytes, so it must be unswapped further.
TEST(AC3Header, ByteSwappedLongBsiIsRead)
{
    EAC3Spec s;
    s.mixdeflen = 31;
    const Bytes frame = MakeEAC3(s);
    AC3Hdr normal, swapped;
    ASSERT_TRUE(normal.Parse(frame.data(), frame.size()));
    ASSERT_TRUE(swapped.Parse(Swapped(frame).data(), frame.size()));
    EXPECT_EQ(swapped.normal_byte_order, 0);
    EXPECT_EQ(swapped.frame_size, normal.frame_size);
    EXPECT_EQ(swapped.mixdef, 3);
    // Never more than the data: a short swapped buffer needs more data.
    EXPECT_EQ(ParseOutcome(swapped, Swapped(frame), 40), Outcome::NeedMoreData);
}

// Every bit rate the encoder offers at the three sample rates: each frame's
// size equals the distance to the next sync word, and the bit rate is the
// one asked for.
TEST(AC3Header, FrameSizeTableAgainstEncodedFrames)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp ? tmp : "/tmp");
    const unsigned rates[] = {48000, 44100, 32000};
    const unsigned kbps[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                             192, 224, 256, 320, 384, 448, 512, 576, 640};
    for (unsigned rate : rates) {
        for (unsigned k : kbps) {
            const std::string path = dir + "/qd_ac3_" + std::to_string(rate) + "_" +
                                     std::to_string(k) + "_" + std::to_string(getpid()) + ".ac3";
            const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i sine=r=" +
                                    std::to_string(rate) + ":d=0.25 -ac 2 -c:a ac3 -b:a " +
                                    std::to_string(k) + "k -f ac3 " + path;
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            const Bytes s = spl_test::ReadFile(path);
            std::remove(path.c_str());
            ASSERT_FALSE(s.empty()) << path;
            std::size_t at = 0;
            int frames = 0;
            while (at < s.size()) {
                AC3Hdr h;
                ASSERT_TRUE(h.Parse(s.data() + at, s.size() - at)) << path << " at " << at;
                EXPECT_EQ(h.sample_rate, rate);
                EXPECT_EQ(h.bit_rate, k * 1000) << path;
                at += h.frame_size;
                ++frames;
                ASSERT_TRUE(at == s.size() || (s[at] == 0x0B && s[at + 1] == 0x77))
                    << path << ": frame " << frames << " of " << h.frame_size << " bytes";
            }
            EXPECT_GE(frames, 4) << path;
        }
    }
}

TEST(AC3Descriptor, FixturesAsFfprobeReportsThem)
{
    struct Case {
        const char* file;
        unsigned rate, channels, bitRate, frameSize;
        bool eac3;
    };
    const Case cases[] = {
        {"ac3/ac3_48k_stereo_384k.ac3", 48000, 2, 384000, 1536, false},
        {"ac3/ac3_48k_51_448k.ac3", 48000, 6, 448000, 1792, false},
        {"ac3/ac3_44k1_stereo_192k.ac3", 44100, 2, 192000, 834, false},
        {"ac3/ac3_32k_stereo_96k.ac3", 32000, 2, 96000, 576, false},
        {"ac3/eac3_48k_stereo_192k.eac3", 48000, 2, 192000, 768, true},
        {"ac3/eac3_48k_51_384k.eac3", 48000, 6, 384000, 1536, true},
    };
    for (const auto& c : cases) {
        for (bool swap : {false, true}) {
            for (bool strict : {false, true}) {
                Bytes s = spl_test::ReadFixture(c.file);
                if (swap)
                    s = Swapped(s);
                AC3StreamDescriptor d;
                ASSERT_TRUE(d.Detect(s.data(), s.size(), strict)) << c.file << " swap " << swap;
                EXPECT_TRUE(d.IsDetected());
                EXPECT_EQ(d.GetHeader().sample_rate, c.rate) << c.file;
                EXPECT_EQ(d.GetChannels(), c.channels) << c.file;
                EXPECT_EQ(d.GetTotalBitRate(), c.bitRate) << c.file;
                EXPECT_EQ(d.GetHeader().bit_rate, c.bitRate) << c.file;
                EXPECT_EQ(d.GetTotalFrameSize(), c.frameSize) << c.file;
                EXPECT_EQ(d.GetHeader().IsEAC3(), c.eac3) << c.file;
                EXPECT_EQ(d.GetHeader().normal_byte_order, swap ? 0 : 1);
                ASSERT_EQ(d.GetConfigLength(), 20u);
                EXPECT_EQ(std::memcmp(d.GetConfig(), s.data(), 20), 0);
            }
        }
    }
}

TEST(AC3Descriptor, CountingAndRuns)
{
    const Bytes f = MakeAC3({});
    AC3StreamDescriptor d;
    // Seven frames followed by enough junk that the near-the-end rule stays off.
    Bytes seven = spl_test::Concat({Repeat(f, 7), Junk(4 * f.size())});
    EXPECT_TRUE(d.Detect(seven.data(), seven.size(), true));
    // Three frames alone: the third lies less than two frame sizes from the end.
    Bytes three = Repeat(f, 3);
    EXPECT_TRUE(d.Detect(three.data(), three.size(), true));
    // Three frames and junk: runs from the first and the second frame count
    // 2 + 1, never more than five.
    Bytes threeJunk = spl_test::Concat({Repeat(f, 3), Junk(4 * f.size())});
    EXPECT_FALSE(d.Detect(threeJunk.data(), threeJunk.size(), true));
    // Four frames and junk: the counts of the abandoned runs add up (3 + 2 + 1).
    Bytes fourJunk = spl_test::Concat({Repeat(f, 4), Junk(4 * f.size())});
    EXPECT_TRUE(d.Detect(fourJunk.data(), fourJunk.size(), true));

    // A 48 kHz frame followed by 44.1 kHz frames: the first run stops at the
    // rate change, and the stream is found from the second frame on.
    Bytes mixed = spl_test::Concat({f, Repeat(MakeAC3({1, 1}), 3)});
    ASSERT_TRUE(d.Detect(mixed.data(), mixed.size(), true));
    EXPECT_EQ(d.GetHeader().sample_rate, 44100);
    EXPECT_EQ(d.GetFirstFrame(), mixed.data());  // the first frame stays the first seen

    // A leading dependent substream frame is passed over.
    EAC3Spec dep;
    dep.strmtyp = 1;
    EAC3Spec ind;
    Bytes leading = spl_test::Concat({MakeEAC3(dep), Repeat(MakeEAC3(ind), 3)});
    ASSERT_TRUE(d.Detect(leading.data(), leading.size(), true));
    EXPECT_EQ(d.GetFirstFrame(), leading.data() + 768);
}

TEST(AC3Descriptor, SubstreamsAndTheirTotals)
{
    EAC3Spec s0, s1;
    s1.substreamid = 1;
    s1.frmsiz = 191;  // 384 bytes
    const Bytes a = MakeEAC3(s0), b = MakeEAC3(s1);
    Bytes alternating = spl_test::Concat({a, b, a, b, a, Junk(8 * a.size())});
    AC3StreamDescriptor d;
    ASSERT_TRUE(d.Detect(alternating.data(), alternating.size(), true));
    EXPECT_EQ(d.GetSubstreams().size(), 2u);
    EXPECT_EQ(d.GetSelectedId(), 0);
    EXPECT_EQ(d.GetTotalFrameSize(), 768u + 384u);
    EXPECT_EQ(d.GetTotalBitRate(), 192000u + 96000u);
    EXPECT_TRUE(d.SelectSubstream(1));
    EXPECT_EQ(d.GetHeader().substreamid, 1);
    EXPECT_FALSE(d.SelectSubstream(4));
    EXPECT_EQ(d.GetSelectedId(), 1);

    // An AC-3 core (3/2 + LFE) followed by E-AC-3 dependents carrying Lrs/Rrs.
    EAC3Spec dep;
    dep.strmtyp = 1;
    dep.acmod = 2;
    dep.chanmap = 0x0200;
    const Bytes core = MakeAC3({0, 28, 8, 0, 7, 1});
    const Bytes d1 = MakeEAC3(dep);
    Bytes coreDep = spl_test::Concat({core, d1, core, d1, core, d1, Junk(8 * core.size())});
    ASSERT_TRUE(d.Detect(coreDep.data(), coreDep.size(), true));
    EXPECT_TRUE(d.HasAC3WithDependents());
    EXPECT_EQ(d.GetChannels(), 8);
    EXPECT_EQ(d.GetTotalFrameSize(), 1536u + 768u);
}

// Custom channel map locations: pairs count two channels, single locations
// one; LFE2 (location 14) is a single channel.
TEST(AC3Descriptor, ChannelMapLocations)
{
    EXPECT_EQ(AC3StreamDescriptor::kChanmapPairs, 0x0674);
    struct Case {
        std::uint16_t chanmap;
        unsigned added;
    };
    const Case cases[] = {
        {0x0400, 2},  // Lc/Rc
        {0x0200, 2},  // Lrs/Rrs
        {0x0100, 1},  // Cs
        {0x0004, 2},  // Lts/Rts
        {0x0002, 1},  // LFE2
        {0x0001, 1},  // LFE
        {0xA000, 0},  // L, R: carried by the 2/0 core already
    };
    for (const auto& c : cases) {
        EAC3Spec ind, dep;
        dep.strmtyp = 1;
        dep.chanmap = c.chanmap;
        const Bytes i = MakeEAC3(ind), de = MakeEAC3(dep);
        Bytes s = spl_test::Concat({i, de, i, de, i, de});
        AC3StreamDescriptor d;
        ASSERT_TRUE(d.Detect(s.data(), s.size(), true)) << std::hex << c.chanmap;
        EXPECT_EQ(d.GetChannels(), 2 + c.added) << std::hex << c.chanmap;
    }
}

TEST(AC3Processor, FramesInEveryChunking)
{
    struct Case {
        const char* file;
        std::vector<spl_test::ProbedFrame> frames;
    };
    std::vector<spl_test::ProbedFrame> f441 = {{0, 834}};
    for (std::uint64_t i = 1; i < 9; ++i)
        f441.push_back({834 + (i - 1) * 836, 836});
    const Case cases[] = {
        {"ac3/ac3_48k_stereo_384k.ac3", spl_test::EvenFrames(10, 1536)},
        {"ac3/ac3_44k1_stereo_192k.ac3", f441},
        {"ac3/eac3_48k_51_384k.eac3", spl_test::EvenFrames(10, 1536)},
    };
    for (const auto& c : cases) {
        const Bytes s = spl_test::ReadFixture(c.file);
        for (std::size_t chunk : spl_test::kChunkSizes)
            spl_test::ExpectFramesInChunks<AC3Processor, AC3Hdr>(s, c.frames, chunk);
    }
}
