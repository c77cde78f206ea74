/*
 * Checks bit-level reading and raw byte appending against values worked out by hand.
 * BitstreamReader reports trouble through a sticky error flag next to an ordinary return value,
 * while ThrowingBitstreamReader wraps a pointer to such a reader and raises Underflow or
 * CorruptedData instead. Both share the one reader's position, so calling Init() on the reader
 * also restarts the wrapper. Much of the input is placed at chosen offsets from a 4-byte boundary,
 * because escape removal and long reads must give the same result wherever a word begins.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bit_test_util.h"
#include "spl/framework/bitstream_reader.h"
#include "spl/framework/throwing_bitstream_reader.h"

using SPL::BitstreamReader;
using SPL::ThrowingBitstreamReader;
using spl_test::AlignedCopy;
using spl_test::Bits;
using Bytes = std::vector<std::uint8_t>;

namespace {

// removal is handed to the reader's constructor. With it off, expected equals input, which shows
// that 00 00 03 passes through untouched.
struct UnescapeCase {
    const char* name;
    bool removal;
    Bytes input;
    Bytes expected;
};

// Emulation-prevention removal, worked out by hand from the NAL unit rule:
// an 03 that follows two zero bytes is dropped, and the zero count restarts
// after it.
const UnescapeCase kUnescapeCases[] = {
    {"double", true, {0x00, 0x00, 0x03, 0x00, 0x00, 0x03}, {0x00, 0x00, 0x00, 0x00}},
    {"before01", true, {0x00, 0x00, 0x03, 0x01}, {0x00, 0x00, 0x01}},
    {"removalOff", false, {0x00, 0x00, 0x03}, {0x00, 0x00, 0x03}},
    {"removalOffDouble", false, {0x00, 0x00, 0x03, 0x00, 0x00, 0x03},
     {0x00, 0x00, 0x03, 0x00, 0x00, 0x03}},
    {"second03Stays", true, {0x00, 0x00, 0x03, 0x03}, {0x00, 0x00, 0x03}},
    {"zeroRunRestarts", true, {0x00, 0x00, 0x03, 0x00, 0x03}, {0x00, 0x00, 0x00, 0x03}},
    {"threeZeros", true, {0x00, 0x00, 0x00, 0x03}, {0x00, 0x00, 0x00}},
    {"singleZeroKeeps03", true, {0x11, 0x00, 0x03, 0x22}, {0x11, 0x00, 0x03, 0x22}},
    {"mixed", true,
     {0x11, 0x00, 0x00, 0x03, 0x22, 0x00, 0x03, 0x33, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x44},
     {0x11, 0x00, 0x00, 0x22, 0x00, 0x03, 0x33, 0x00, 0x00, 0x00, 0x00, 0x44}},
    {"trailing", true, {0x55, 0x66, 0x00, 0x00, 0x03}, {0x55, 0x66, 0x00, 0x00}},
};

}  // namespace

// Every case at every position relative to the reader's 4-byte words: the
// data start 0..3 bytes past an aligned address and are preceded by 0..3
// bytes of 0xAB inside the buffer.
TEST(BitstreamReader, EmulationPreventionAtEveryAlignment)
{
    // Ten cases at four alignments and four lead lengths make 160 runs, so each escape sequence
    // meets the word boundaries in each possible way.
    for (const auto& c : kUnescapeCases) {
        for (unsigned misalign = 0; misalign < 4; ++misalign) {
            for (unsigned lead = 0; lead < 4; ++lead) {
                // The lead bytes are nonzero, so they shift the sequence without adding to its run
                // of zeros.
                Bytes input(lead, 0xAB);
                input.insert(input.end(), c.input.begin(), c.input.end());
                // A nonzero byte after the sequence shows that reading resumes at the right place
                // even when the case ends in a dropped 03.
                input.push_back(0xCD);
                Bytes expected(lead, 0xAB);
                expected.insert(expected.end(), c.expected.begin(), c.expected.end());
                expected.push_back(0xCD);

                SCOPED_TRACE(testing::Message() << c.name << " misalign " << misalign
                                                << " lead " << lead);
                AlignedCopy buf(input, misalign);
                BitstreamReader r(c.removal);
                r.Init(buf.data(), input.size());
                for (std::size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(r.ReadBits(8), expected[i]) << "byte " << i;
                EXPECT_FALSE(r.HasError());
                // Dropped bytes must not be counted as still readable, or the remaining count
                // would stay above zero here.
                EXPECT_EQ(r.GetRemainingBits(), 0u);
                // A read past the end returns 1 and not 0, so the value alone does not reveal the
                // failure; HasError() does.
                EXPECT_EQ(r.ReadBits(1), 1u);
                EXPECT_TRUE(r.HasError());
            }
        }
    }
}

// Both 03 bytes fall within a single 32-bit read, so that read has to draw on six input bytes. Of
// the seven bytes five remain after removal: 32 zero bits, then 0x80 with its one bit and 7 left
// over.
TEST(BitstreamReader, DoubleEscapeReadsAs32ZeroBits)
{
    const Bytes seq = {0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x80};
    for (unsigned misalign = 0; misalign < 4; ++misalign) {
        AlignedCopy buf(seq, misalign);
        BitstreamReader r(true);
        r.Init(buf.data(), seq.size());
        EXPECT_EQ(r.ReadBits(32), 0u) << misalign;
        EXPECT_EQ(r.ReadBits(1), 1u) << misalign;
        EXPECT_EQ(r.GetRemainingBits(), 7u) << misalign;
        EXPECT_FALSE(r.HasError());
    }
}

TEST(BitstreamReader, EscapeAtStartCountsLikeAnyOther)
{
    // Three head bytes before the first aligned address are 00 00 03.
    const Bytes seq = {0x00, 0x00, 0x03, 0x01, 0x02};
    AlignedCopy buf(seq, 1);
    BitstreamReader r(true);
    r.Init(buf.data(), seq.size());
    // The escape lies in the unaligned head and is already deducted after Init(), before any read:
    // 40 bits minus 8 leaves 32.
    EXPECT_EQ(r.GetRemainingBits(), 8u * seq.size() - 8);
    EXPECT_EQ(r.ReadBits(32), 0x00000102u);
}

TEST(BitstreamReader, ReadsAcrossWordsAndAtTheEnd)
{
    const Bytes data = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11};
    for (unsigned misalign = 0; misalign < 4; ++misalign) {
        AlignedCopy buf(data, misalign);
        BitstreamReader r;
        r.Init(buf.data(), data.size());
        EXPECT_EQ(r.GetBitPosition(), 0u);
        EXPECT_EQ(r.ReadBits(0), 0u);
        EXPECT_EQ(r.ReadBits(4), 0x1u);
        EXPECT_EQ(r.GetBitPosition(), 4u);
        EXPECT_EQ(r.PeekBits(12), 0x234u);
        // Starting at bit 4, a 32-bit read crosses a word boundary at each alignment. PeekBits()
        // before it must not have moved the position, or the leading 2 would be lost.
        EXPECT_EQ(r.ReadBits(32), 0x23456789u);
        EXPECT_EQ(r.ReadBit(), 1u);  // A = 1010
        // The position is 37 here and moves up to 40, the start of BC. Skipping 16 bits then
        // passes BC and DE, so the last read gets F0 11.
        r.ByteAlign();
        EXPECT_EQ(r.GetBitPosition(), 40u);
        r.SkipBits(16);
        EXPECT_EQ(r.ReadBits(16), 0xF011u);
        EXPECT_EQ(r.GetRemainingBits(), 0u);
        EXPECT_FALSE(r.HasError());
    }
}

TEST(BitstreamReader, OverrunSetsStickyError)
{
    const Bytes one = {0xFF};
    BitstreamReader r;
    r.Init(one.data(), 1);
    // Nine bits are asked of eight. The read fails as a whole: it returns 1, and the eight bits
    // that were there are used up too.
    EXPECT_EQ(r.ReadBits(9), 1u);
    EXPECT_TRUE(r.HasError());
    EXPECT_EQ(r.GetRemainingBits(), 0u);
    // The flag stays set until the next Init() with data. Until then fixed-width reads keep giving
    // 1 and ReadUE() gives 0.
    EXPECT_EQ(r.ReadBits(1), 1u);
    EXPECT_EQ(r.ReadUE(), 0u);

    // Init with data clears the flag; Init with nothing leaves every read
    // overrunning.
    r.Init(one.data(), 1);
    EXPECT_FALSE(r.HasError());
    EXPECT_EQ(r.ReadBits(8), 0xFFu);
    r.Init(nullptr, 0);
    EXPECT_EQ(r.GetRemainingBits(), 0u);
    EXPECT_EQ(r.ReadBits(3), 1u);
    EXPECT_TRUE(r.HasError());
    r.SkipBits(100);
    // Skipping past the end leaves the remaining count at 0; it must not wrap to a huge unsigned
    // number.
    EXPECT_EQ(r.GetRemainingBits(), 0u);
}

TEST(BitstreamReader, ExpGolomb)
{
    // 1 010 011 00100 = A6 40: codes 0, 1, 2, 3.
    const Bytes codes = {0xA6, 0x40};
    BitstreamReader r;
    r.Init(codes.data(), codes.size());
    for (std::uint32_t expected : {0u, 1u, 2u, 3u})
        EXPECT_EQ(r.ReadUE(), expected);
    r.Init(codes.data(), codes.size());
    // The same four codes read as signed: odd code numbers are positive and even ones negative, so
    // 1, 2 and 3 become 1, -1 and 2.
    for (std::int32_t expected : {0, 1, -1, 2})
        EXPECT_EQ(r.ReadSE(), expected);
    EXPECT_FALSE(r.HasError());

    // Longest code: 31 zeros, a one and 31 info bits of ones = 2^32 - 2.
    const auto longest = Bits(std::string(31, '0') + "1" + std::string(31, '1'));
    r.Init(longest.data(), longest.size());
    EXPECT_EQ(r.ReadUE(), 0xFFFFFFFEu);
    EXPECT_FALSE(r.HasError());
    r.Init(longest.data(), longest.size());
    // The even code number 4294967294 maps to minus its half, which just fits in 32 bits. Halving
    // has to happen before the conversion to signed.
    EXPECT_EQ(r.ReadSE(), -2147483647);

    BitstreamReader empty;
    empty.Init(codes.data(), 0);
    // 0 is also the value of the shortest valid code, so HasError() is what tells an empty buffer
    // from a real zero.
    EXPECT_EQ(empty.ReadUE(), 0u);
    EXPECT_TRUE(empty.HasError());
}

// A zero run longer than any ue(v) code is corrupt data: the reader sets its
// error flag instead of asking for more than 32 bits at once.
TEST(BitstreamReader, ExpGolombRejectsOverlongZeroRun)
{
    for (unsigned zeros : {32u, 40u, 63u}) {
        // As many info bits as zeros are supplied, so the data do not run out; the error comes
        // from the length of the run alone.
        const auto bits = Bits(std::string(zeros, '0') + "1" + std::string(zeros, '1'));
        BitstreamReader r;
        r.Init(bits.data(), bits.size());
        EXPECT_EQ(r.ReadUE(), 0u) << zeros;
        EXPECT_TRUE(r.HasError()) << zeros;
        // Init() clears the flag raised by ReadUE(), so the check below sees the error set by
        // ReadSE() itself.
        r.Init(bits.data(), bits.size());
        EXPECT_EQ(r.ReadSE(), 0) << zeros;
        EXPECT_TRUE(r.HasError()) << zeros;
    }
}

TEST(ThrowingBitstreamReader, ExpGolombLimits)
{
    // 33 zeros then a one: CorruptedData.
    const auto tooLong = Bits(std::string(33, '0') + "1" + std::string(40, '0'));
    BitstreamReader r;
    r.Init(tooLong.data(), tooLong.size());
    // The wrapper keeps the pointer, so each r.Init() below gives it new data, even after an
    // exception.
    ThrowingBitstreamReader t(&r);
    EXPECT_THROW(t.ReadUE(), ThrowingBitstreamReader::CorruptedData);

    // Data ending inside the zero run: Underflow.
    const Bytes zeros = {0x00, 0x00};
    r.Init(zeros.data(), zeros.size());
    EXPECT_THROW(t.ReadUE(), ThrowingBitstreamReader::Underflow);

    // 32 zeros: the value is the 32 info bits themselves.
    const auto k32 = Bits(std::string(32, '0') + "1" + "10000000000000000000000000000101");
    r.Init(k32.data(), k32.size());
    EXPECT_EQ(t.ReadUE(), 0x80000005u);

    // Info bits cut short: Underflow.
    const Bytes cut = {0x08};  // 0000 1 then 4 info bits, only 3 left
    r.Init(cut.data(), 1);
    EXPECT_THROW(t.ReadUE(), ThrowingBitstreamReader::Underflow);
    // The code takes 7 of the 8 bits, so one bit is left and the two-bit read below underflows.
    const Bytes fits = {0x1F};  // 000 1 111 = 7 + 7
    r.Init(fits.data(), 1);
    EXPECT_EQ(t.ReadUE(), 14u);
    EXPECT_THROW(t.ReadBits(2), ThrowingBitstreamReader::Underflow);
}

// Both limits of a range are inclusive: for -2 to 5 the limits themselves are returned, while -3
// and 6 are CorruptedData even though their codes are well formed.
TEST(ThrowingBitstreamReader, RangeChecks)
{
    struct SeCase {
        const char* code;
        std::int32_t value;
        bool corrupt;
    };
    // se(v) codes for ReadSE(-2, 5): c = 2|v| - (v > 0).
    const SeCase cases[] = {
        {"00111", -3, true},   // c = 6
        {"0001100", 6, true},  // c = 11
        {"00101", -2, false},  // c = 4
        {"0001010", 5, false}, // c = 9
        {"1", 0, false},
    };
    for (const auto& c : cases) {
        // Padding with ones makes a read that runs past the code visible in the result. For
        // corrupt rows the value just documents what the code stands for.
        const auto bytes = Bits(c.code, true);
        BitstreamReader r;
        r.Init(bytes.data(), bytes.size());
        ThrowingBitstreamReader t(&r);
        if (c.corrupt)
            EXPECT_THROW(t.ReadSE(-2, 5), ThrowingBitstreamReader::CorruptedData) << c.code;
        else
            EXPECT_EQ(t.ReadSE(-2, 5), c.value) << c.code;
    }

    for (unsigned v = 0; v < 8; ++v) {
        // v fills the top three bits. For v = 5 the byte is 0xA0: three bits give 5, above the
        // maximum 4, so it throws; two bits give 2.
        const Bytes byte = {std::uint8_t(v << 5)};
        BitstreamReader r;
        ThrowingBitstreamReader t(&r);
        r.Init(byte.data(), 1);
        if (v >= 5)
            EXPECT_THROW(t.ReadBitsMax(3, 4), ThrowingBitstreamReader::CorruptedData) << v;
        else
            EXPECT_EQ(t.ReadBitsMax(3, 4), v);
        // The first read consumed bits or threw, so the reader must be restarted. A maximum of 3
        // admits every two-bit value, so this read cannot be rejected for its range.
        r.Init(byte.data(), 1);
        EXPECT_EQ(t.ReadBitsMax(2, 3), v >> 1);
    }

    const Bytes one = {0x00};
    BitstreamReader r;
    r.Init(one.data(), 1);
    ThrowingBitstreamReader t(&r);
    t.SkipBits(6);
    // Six of eight bits are gone, so a skip of three exceeds the two left; skipping is checked
    // like reading.
    EXPECT_THROW(t.SkipBits(3), ThrowingBitstreamReader::Underflow);
}

// Raw bytes start at index byteCount, here 2, and the pending bit count is cleared without taking
// up a byte of its own: 2 + 3 gives 5. The byte before the start, out[1], must stay untouched.
TEST(ByteWriter, AppendRawBytes)
{
    std::uint8_t out[8] = {};
    SPL::ByteWriter w;
    w.buffer = out;
    w.byteCount = 2;
    w.bitCount = 5;
    const std::uint8_t src[] = {1, 2, 3};
    SPL::AppendRawBytes(w, src, 3);
    EXPECT_EQ(w.byteCount, 5u);
    EXPECT_EQ(w.bitCount, 0u);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[4], 3);
}
