// ADTS frame header on hand-built headers and the ffmpeg fixtures.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_hdr.h"
#include "spl/bit_test_util.h"

namespace {

// Bytes() packs these fields into 56 bits, a bare 7-byte header with no payload behind it. Length
// 300 is therefore only what the header claims, which is enough while the frame itself is not
// walked.
struct Adts {
    unsigned second = 0xF1;  // MPEG-4, no CRC
    unsigned profile = 1;
    unsigned index = 3;
    unsigned chcfg = 2;
    unsigned length = 300;
    unsigned fullness = 0x7FF;
    unsigned blocks = 0;

    std::vector<std::uint8_t> Bytes() const
    {
        spl_test::BitWriter w;
        w.Put(0xFF, 8).Put(second, 8).Put(profile, 2).Put(index, 4).Put(0, 1).Put(chcfg, 3);
        w.Put(0, 4).Put(length, 13).Put(fullness, 11).Put(blocks, 2);
        return w.bytes();
    }
};

// The result of Parse is dropped and the tests ask the header's predicates instead. A fresh header
// per call keeps one case from leaning on the one before.
SPL_AAC::AACHdr ParseOf(const std::vector<std::uint8_t>& bytes, bool full = false)
{
    SPL_AAC::AACHdr h;
    h.Parse(bytes.data(), bytes.size(), full);
    return h;
}

TEST(AacHdr, SyncLengthAndRateChecks)
{
    auto six = Adts{}.Bytes();
    six.pop_back();
    EXPECT_TRUE(ParseOf(six).NeedsMoreData());
    EXPECT_FALSE(ParseOf(six).IsInvalid());

    for (unsigned second : {0xF1u, 0xF9u}) {
        Adts a;
        a.second = second;
        EXPECT_TRUE(ParseOf(a.Bytes()).IsValid()) << second;
    }
    Adts bad;
    // 0xE1 breaks the last nibble of the 12-bit syncword, whereas 0xF1 and 0xF9 above differ only
    // in the MPEG version bit.
    bad.second = 0xE1;
    EXPECT_TRUE(ParseOf(bad.Bytes()).IsInvalid());
    EXPECT_TRUE(ParseOf(bad.Bytes()).ShouldSkip());

    for (unsigned index : {13u, 14u, 15u}) {
        Adts a;
        a.index = index;
        EXPECT_TRUE(ParseOf(a.Bytes()).IsInvalid()) << index;
    }
    Adts eight;
    eight.chcfg = 7;
    // The ceiling is 768 bytes per channel: 8 x 768 = 6144 passes and one byte more is refused.
    eight.length = 6144;
    EXPECT_TRUE(ParseOf(eight.Bytes()).IsValid());
    EXPECT_EQ(ParseOf(eight.Bytes()).channels, 8);
    eight.length = 6145;
    EXPECT_TRUE(ParseOf(eight.Bytes()).IsInvalid());

    Adts pce;
    pce.chcfg = 0;
    // Configuration 0 names no channel count, so there is nothing to derive a ceiling from and
    // 8000 passes.
    pce.length = 8000;
    EXPECT_TRUE(ParseOf(pce.Bytes()).IsValid());
    EXPECT_EQ(ParseOf(pce.Bytes()).channels, 0);

    Adts zero;
    // The length counts the header too, so a value below 7 cannot describe a frame.
    zero.length = 0;
    EXPECT_TRUE(ParseOf(zero.Bytes()).IsInvalid());
}

TEST(AacHdr, DurationsAndMeanFrameSize)
{
    Adts one;
    // 1024 samples at 48000 Hz in units of 100 ns: 10240000000 / 48000 = 213333.3, rounded down.
    EXPECT_EQ(ParseOf(one.Bytes()).frame_duration, 213333u);
    Adts two;
    two.blocks = 1;
    EXPECT_EQ(ParseOf(two.Bytes()).frame_duration, 426666u);

    Adts variable;
    auto first = ParseOf(variable.Bytes());
    first.UpdateFromNext(ParseOf(variable.Bytes()));
    // Fullness 0x7FF marks a variable rate, so no mean can be worked out and the size stays 0.
    EXPECT_EQ(first.mean_frame_size, 0);

    // Constant rate: length of the next frame plus 4 x channels x the change
    // of fullness: 300 + 4 x 2 x (110 - 100).
    Adts a;
    a.fullness = 100;
    Adts b;
    b.fullness = 110;
    auto h = ParseOf(a.Bytes());
    h.UpdateFromNext(ParseOf(b.Bytes()));
    EXPECT_EQ(h.mean_frame_size, 380);
    // Computed once, then kept.
    h.UpdateFromNext(ParseOf(a.Bytes()));
    // Working it out again from h's own fullness of 100 would give 300 + 8 x 0 = 300.
    EXPECT_EQ(h.mean_frame_size, 380);
}

TEST(AacHdr, FullParseNeedsTheWholeFrame)
{
    auto bytes = Adts{}.Bytes();
    bytes.resize(100, 0);
    // Only 100 of the 300 claimed bytes are there, which matters to the full parse alone.
    EXPECT_TRUE(ParseOf(bytes, true).NeedsMoreData());
    EXPECT_TRUE(ParseOf(bytes, false).IsValid());
}

TEST(AacHdr, CrcWithSeveralBlocksSkipsThePositionsBeforeWalking)
{
    // Protected, two blocks: one 16-bit raw_data_block_position, the CRC,
    // then a first block holding only END.
    Adts a;
    a.second = 0xF0;
    a.blocks = 1;
    // 7 header bytes, 2 of position, 2 of CRC and 1 for END make 12. If the position were not
    // skipped, the walk would start at 0xAB, whose top three bits are 5, a program config element,
    // instead of at 0xE0, whose top three bits are 7, END.
    a.length = 12;
    auto bytes = a.Bytes();
    for (std::uint8_t b : {0x12, 0x34, 0xAB, 0xCD, 0xE0})  // position, CRC, END
        bytes.push_back(b);
    const auto h = ParseOf(bytes, true);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.frame_duration, 426666u);
}

}  // namespace
