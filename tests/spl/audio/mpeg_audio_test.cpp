/*
 * Exercises MPEG audio parsing at three levels: single four-byte headers, stream detection over
 * runs of frames, and the full processor fed in chunks. Synthetic input starts as raw header
 * codes, becomes a header, is zero-filled to the size the header parser computes, and is then
 * repeated into a run. The detection tests join such runs with padding, junk or format changes,
 * while the last tests check fixtures against ffprobe's figures. Frame building relies on the
 * parser's own size calculation, so the literal sizes in the header table are its independent
 * check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "spl/audio/audio_test_util.h"
#include "spl/aes/aes_parser.h"
#include "spl/aes/aes_stream_descriptor.h"
#include "spl/framework/parser_processor.h"

using Bytes = std::vector<std::uint8_t>;
using SPL_AES::AESHdr;
using SPL_AES::AESStreamDescriptor;
using spl_test::Outcome;
using spl_test::ParseOutcome;
using AESProcessor =
    SPL::ParserProcessor<SPL_AES::AESParser, SPL_AES::AESParserConsumer, SPL_AES::AESStream>;

namespace {

// Fields are raw header codes, not decoded values: version 3 is MPEG-1, 2 is MPEG-2 and 0 is
// MPEG-2.5, while layer counts backwards, 1 for layer III and 3 for layer I. The tests fill it by
// position, so reordering the fields would silently change their cases.
struct HeaderSpec {
    unsigned version = 3, layer = 1, bitrateIndex = 9, sf = 0, padding = 0, mode = 0;
    unsigned copyright = 0;
};

// The 4-byte frame header, protection bit set (no CRC).
Bytes MakeHeader(const HeaderSpec& s)
{
    Bytes b(4);
    b[0] = 0xFF;
    // The defaults give FF FB 90 00. Codes are not masked, so one too wide for its field would
    // spill into its neighbour: sf 4 would alter the bit rate index.
    b[1] = static_cast<std::uint8_t>(0xE0 | (s.version << 3) | (s.layer << 1) | 1);
    b[2] = static_cast<std::uint8_t>((s.bitrateIndex << 4) | (s.sf << 2) | (s.padding << 1));
    b[3] = static_cast<std::uint8_t>((s.mode << 6) | (s.copyright << 3));
    return b;
}

// A whole frame: the header and zero bytes up to the frame size.
Bytes MakeFrame(const HeaderSpec& s)
{
    Bytes b = MakeHeader(s);
    AESHdr h;
    // The spec must describe a valid header, as frame_size is taken from this parse. A fatal
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(h.Parse(b.data(), b.size()));
    b.resize(h.frame_size, 0);
    return b;
}

Bytes Frames(const HeaderSpec& s, int n)
{
    Bytes out;
    const Bytes f = MakeFrame(s);
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

}  // namespace

TEST(MPEGAudioHeader, SizesAndDurations)
{
    struct Case {
        const char* name;
        HeaderSpec spec;
        std::uint32_t size;
        std::uint64_t duration;
        std::int32_t rate;
        std::uint32_t bitRate;
    };
    const Case cases[] = {
        {"MPEG-1 L3 128k 44.1", {3, 1, 9, 0, 0}, 417, 261224, 44100, 128000},
        {"MPEG-1 L3 128k 44.1 padded", {3, 1, 9, 0, 1}, 418, 261224, 44100, 128000},
        {"MPEG-1 L2 192k 48", {3, 2, 10, 1, 0}, 576, 240000, 48000, 192000},
        {"MPEG-1 L1 32k 32", {3, 3, 1, 2, 0}, 48, 120000, 32000, 32000},
        {"MPEG-2 L3 64k 22.05", {2, 1, 8, 0, 0}, 208, 261224, 22050, 64000},
        {"MPEG-2.5 L3 8k 8", {0, 1, 1, 2, 0}, 72, 720000, 8000, 8000},
        {"MPEG-2 L2 64k 24", {2, 2, 8, 1, 0}, 384, 480000, 24000, 64000},
        {"MPEG-2 L1 256k 24", {2, 3, 14, 1, 1}, 516, 160000, 24000, 256000},
    };
    for (const auto& c : cases) {
        AESHdr h;
        ASSERT_EQ(ParseOutcome(h, MakeHeader(c.spec), 4), Outcome::Valid) << c.name;
        EXPECT_EQ(h.frame_size, c.size) << c.name;
        EXPECT_EQ(h.frame_duration, c.duration) << c.name;
        EXPECT_EQ(h.sample_rate, c.rate) << c.name;
        EXPECT_EQ(h.bit_rate, c.bitRate) << c.name;
    }
}

TEST(MPEGAudioHeader, Refusals)
{
    struct Case {
        const char* name;
        Bytes bytes;
        Outcome outcome;
    };
    // C2 lacks the eleventh sync bit, which E2 has. The three-byte input starts like a good
    // header, so it must ask for more data rather than be refused.
    const Case cases[] = {
        {"free format", MakeHeader({3, 1, 0, 0, 0}), Outcome::Invalid},
        {"bit rate index 15", MakeHeader({3, 1, 15, 0, 0}), Outcome::Invalid},
        {"reserved version", MakeHeader({1, 1, 9, 0, 0}), Outcome::Invalid},
        {"reserved layer", MakeHeader({3, 0, 9, 0, 0}), Outcome::Invalid},
        {"reserved rate", MakeHeader({3, 1, 9, 3, 0}), Outcome::Invalid},
        {"FF C2", Bytes{0xFF, 0xC2, 0x90, 0x00}, Outcome::Invalid},
        {"FF E2 (MPEG-2.5 sync)", Bytes{0xFF, 0xE2, 0x10, 0x00}, Outcome::Valid},
        {"three bytes", Bytes{0xFF, 0xFB, 0x90}, Outcome::NeedMoreData},
    };
    for (const auto& c : cases) {
        AESHdr h;
        EXPECT_EQ(ParseOutcome(h, c.bytes, c.bytes.size()), c.outcome) << c.name;
    }
}

TEST(MPEGAudioHeader, DiffersFrom)
{
    AESHdr a, b;
    ASSERT_TRUE(a.Parse(MakeHeader({3, 1, 9, 0, 0}).data(), 4));
    ASSERT_TRUE(b.Parse(MakeHeader({3, 1, 5, 1, 1, 3}).data(), 4));  // rate, bit rate, mode
    EXPECT_FALSE(a.DiffersFrom(b));
    ASSERT_TRUE(b.Parse(MakeHeader({3, 2, 9, 0, 0}).data(), 4));
    EXPECT_TRUE(a.DiffersFrom(b));
    ASSERT_TRUE(b.Parse(MakeHeader({3, 1, 9, 0, 0, 0, 1}).data(), 4));
    EXPECT_TRUE(a.DiffersFrom(b));
    // A header that was never parsed counts as different.
    AESHdr invalid;
    EXPECT_TRUE(a.DiffersFrom(invalid));
}

TEST(MPEGAudioDescriptor, StrictAndLooseRuns)
{
    AESStreamDescriptor d;
    const HeaderSpec l3{3, 1, 9, 0, 0};
    HeaderSpec padded = l3;
    padded.padding = 1;

    // Loose: one frame filling the buffer from its first byte.
    Bytes one = MakeFrame(l3);
    EXPECT_TRUE(d.Detect(one.data(), one.size(), false));
    ASSERT_EQ(d.GetConfigLength(), 4u);
    EXPECT_EQ(std::memcmp(d.GetConfig(), one.data(), 4), 0);
    // Loose: the first frame 10 bytes in.
    Bytes late = spl_test::Concat({Bytes(10, 0), Frames(l3, 3)});
    // Three good frames follow, but loose detection does not search past the leading bytes.
    EXPECT_FALSE(d.Detect(late.data(), late.size(), false));
    // Strict finds it wherever it starts.
    Bytes lateSeven = spl_test::Concat({Bytes(10, 0), Frames(l3, 8)});
    EXPECT_TRUE(d.Detect(lateSeven.data(), lateSeven.size(), true));
    EXPECT_EQ(d.GetFirstFrame(), lateSeven.data() + 10);

    // Strict: seven frames of 417 and 418 bytes at exact spacing, then more.
    Bytes seven;
    // Alternating padding means each step must use the size of the frame just read, not that of
    // the first.
    for (int i = 0; i < 8; ++i) {
        const Bytes f = MakeFrame(i % 2 ? padded : l3);
        seven.insert(seven.end(), f.begin(), f.end());
    }
    EXPECT_TRUE(d.Detect(seven.data(), seven.size(), true));
    // One junk byte between two of them breaks a strict run, not a loose one.
    Bytes junk = seven;
    // Offset 835 is the boundary between the second and third frames.
    junk.insert(junk.begin() + 417 + 418, 0x00);
    EXPECT_FALSE(d.Detect(junk.data(), junk.size(), true));
    EXPECT_TRUE(d.Detect(junk.data(), junk.size(), false));
    // Strict: four good frames, then the buffer ends.
    Bytes four = Frames(l3, 4);
    EXPECT_FALSE(d.Detect(four.data(), four.size(), true));
    // The descriptor has just accepted another buffer, so this also shows that a failed call
    // replaces the old end position.
    EXPECT_EQ(d.GetEndPosition(), four.data());
}

TEST(MPEGAudioDescriptor, ReferenceHeaderFollowsTheRun)
{
    AESStreamDescriptor d;
    // Layer II, then layer III frames: the reference header changes to layer
    // III and the matches go on counting.
    Bytes change = spl_test::Concat({MakeFrame({3, 2, 10, 1, 0}), Frames({3, 1, 9, 1, 0}, 8)});
    ASSERT_TRUE(d.Detect(change.data(), change.size(), true));
    EXPECT_EQ(d.GetHeader().layer, AESHdr::kLayerIII);
    // Frames that differ only in sample rate match.
    Bytes rates = spl_test::Concat({Frames({3, 1, 9, 0, 0}, 4), Frames({3, 1, 9, 1, 0}, 4)});
    // Neither half has seven frames, so the run must continue across the change from 417 to 384
    // bytes. The reference stays with the first frame, hence 44100 below.
    ASSERT_TRUE(d.Detect(rates.data(), rates.size(), true));
    EXPECT_EQ(d.GetHeader().sample_rate, 44100);
}

TEST(MPEGAudioDescriptor, FixturesAsFfprobeReportsThem)
{
    struct Case {
        const char* file;
        std::int32_t rate;
        // mode3 is a flag: 1 where the header's mode code should be 3, single channel.
        std::uint32_t bitRate, layer, version, mode3;
    };
    const Case cases[] = {
        {"mpa/mp2_48k_stereo_192k.mp2", 48000, 192000, AESHdr::kLayerII, AESHdr::kMPEG1, 0},
        {"mpa/mp2_24k_stereo_64k.mp2", 24000, 64000, AESHdr::kLayerII, AESHdr::kMPEG2, 0},
        {"mpa/mp3_44k1_stereo_128k.mp3", 44100, 128000, AESHdr::kLayerIII, AESHdr::kMPEG1, 0},
        {"mpa/mp3_22k05_stereo_64k.mp3", 22050, 64000, AESHdr::kLayerIII, AESHdr::kMPEG2, 0},
        {"mpa/mp3_8k_mono_8k.mp3", 8000, 8000, AESHdr::kLayerIII, AESHdr::kMPEG25, 1},
    };
    for (const auto& c : cases) {
        const Bytes s = spl_test::ReadFixture(c.file);
        for (bool strict : {false, true}) {
            // A fresh descriptor for each mode keeps the strict pass from seeing results of the
            // loose one.
            AESStreamDescriptor d;
            ASSERT_TRUE(d.Detect(s.data(), s.size(), strict)) << c.file;
            EXPECT_EQ(d.GetHeader().sample_rate, c.rate) << c.file;
            EXPECT_EQ(d.GetHeader().bit_rate, c.bitRate) << c.file;
            EXPECT_EQ(d.GetHeader().layer, c.layer) << c.file;
            EXPECT_EQ(d.GetHeader().version, c.version) << c.file;
            EXPECT_EQ(d.GetHeader().mode == 3, c.mode3 == 1) << c.file;
        }
    }
}

TEST(MPEGAudioProcessor, FramesInEveryChunking)
{
    // Only the first frame is unpadded, so later ones start at 417, 835, 1253 and so on. The 22.05
    // kHz list follows the same pattern with 208 and 209.
    std::vector<spl_test::ProbedFrame> mp3 = {{0, 417}};
    for (std::uint64_t i = 1; i < 13; ++i)
        mp3.push_back({417 + (i - 1) * 418, 418});
    std::vector<spl_test::ProbedFrame> half = {{0, 208}};
    for (std::uint64_t i = 1; i < 14; ++i)
        half.push_back({208 + (i - 1) * 209, 209});
    struct Case {
        const char* file;
        std::vector<spl_test::ProbedFrame> frames;
    };
    const Case cases[] = {
        {"mpa/mp2_48k_stereo_192k.mp2", spl_test::EvenFrames(13, 576)},
        {"mpa/mp3_44k1_stereo_128k.mp3", mp3},
        {"mpa/mp3_22k05_stereo_64k.mp3", half},
        {"mpa/mp3_8k_mono_8k.mp3", spl_test::EvenFrames(9, 72)},
    };
    for (const auto& c : cases) {
        const Bytes s = spl_test::ReadFixture(c.file);
        // One-byte chunks split every header, while 65536 holds all the listed frames at once;
        // positions and sizes must come out the same.
        for (std::size_t chunk : spl_test::kChunkSizes)
            spl_test::ExpectFramesInChunks<AESProcessor, AESHdr>(s, c.frames, chunk);
    }
}
