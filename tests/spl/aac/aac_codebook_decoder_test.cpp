// The scale factor and spectral Huffman codebooks checked against an
// independent decoder: every codeword of our listings is put into a frame,
// Debian's ffmpeg decodes the frames, and the spectral values it puts out
// must be the ones the codeword's index stands for. The expected values come
// from the decoder, not from our tables.
//
// Each spectral codeword is followed by its sign bits, its escape sequences
// and a marker codeword of the same book, so a codeword whose length, sign
// bit count or escape use is wrong moves the marker and shows as well.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_decoder_oracle.h"
#include "spl/aac/aac_scalefactor_codebook.h"
#include "spl/aac/aac_spectrum_codebooks.h"

namespace {

using SPL_AAC::HuffmanCode;
using namespace aac_oracle;

// A spectral codebook as the standard describes it: values per codeword,
// signed or unsigned (sign bits follow), largest absolute value.
struct BookCase {
    unsigned number;
    const HuffmanCode* codes;
    unsigned size;
    unsigned dimension;
    bool isUnsigned;
    int largest;
    // The tuple of the marker codeword that follows the one under test.
    std::vector<int> marker;
};

// Index of a tuple: the values (offset by the largest for signed books) as
// digits of base 2 x largest + 1 (signed) or largest + 1 (unsigned).
unsigned IndexOf(const BookCase& b, const std::vector<int>& tuple)
{
    const int base = b.isUnsigned ? b.largest + 1 : 2 * b.largest + 1;
    unsigned index = 0;
    for (int v : tuple)
        index = index * base + static_cast<unsigned>(b.isUnsigned ? std::abs(v) : v + b.largest);
    return index;
}

std::vector<int> TupleOf(const BookCase& b, unsigned index)
{
    const int base = b.isUnsigned ? b.largest + 1 : 2 * b.largest + 1;
    std::vector<int> tuple(b.dimension);
    for (unsigned i = b.dimension; i-- > 0;) {
        tuple[i] = static_cast<int>(index % base) - (b.isUnsigned ? 0 : b.largest);
        index /= base;
    }
    return tuple;
}

// Writes the codeword of `index`, then (unsigned books) one sign bit per
// non-zero value, alternating negative and positive, then an escape
// sequence per 16 of codebook 11 (21 for the first, 35 for the second).
// Returns the values the decoder should put out.
std::vector<int> PutCodeword(BitString& w, const BookCase& b, unsigned index)
{
    const HuffmanCode& c = b.codes[index];
    w.Put(c.code, c.length);
    std::vector<int> values = TupleOf(b, index);
    if (!b.isUnsigned)
        return values;
    bool negative = true;
    for (int& v : values) {
        if (v == 0)
            continue;
        w.Put(negative ? 1 : 0, 1);
        v = negative ? -v : v;
        negative = !negative;
    }
    bool first = true;
    for (int& v : values) {
        if (std::abs(v) != 16)
            continue;
        const int magnitude = first ? 21 : 35;  // 16 + 0101 and 32 + 00011
        if (first)
            w.Put(0b0'0101, 5);
        else
            w.Put(0b10'00011, 7);
        v = v < 0 ? -magnitude : magnitude;
        first = false;
    }
    return values;
}

// Reads a spectral value back: p = sign(q) |q|^(4/3); -999 when p is no such
// value.
int Quantised(double p)
{
    const double q = std::pow(std::fabs(p), 0.75);
    const long r = std::lround(q);
    if (std::fabs(q - static_cast<double>(r)) > 1e-3)
        return -999;
    return p < 0 ? -static_cast<int>(r) : static_cast<int>(r);
}

std::vector<BookCase> Books()
{
    using namespace SPL_AAC;
    return {
        {1, kSpectrumCodebook1, 81, 4, false, 1, {1, 0, -1, 0}},
        {2, kSpectrumCodebook2, 81, 4, false, 1, {1, 0, -1, 0}},
        {3, kSpectrumCodebook3, 81, 4, true, 2, {1, 0, 2, 0}},
        {4, kSpectrumCodebook4, 81, 4, true, 2, {1, 0, 2, 0}},
        {5, kSpectrumCodebook5, 81, 2, false, 4, {1, -2}},
        {6, kSpectrumCodebook6, 81, 2, false, 4, {1, -2}},
        {7, kSpectrumCodebook7, 64, 2, true, 7, {1, 2}},
        {8, kSpectrumCodebook8, 64, 2, true, 7, {1, 2}},
        {9, kSpectrumCodebook9, 169, 2, true, 12, {1, 2}},
        {10, kSpectrumCodebook10, 169, 2, true, 12, {1, 2}},
        {11, kSpectrumCodebook11, 289, 2, true, 16, {1, 2}},
    };
}

TEST(AacCodebookDecoder, EverySpectrumCodewordDecodesToItsIndexInFfmpeg)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const Projector<8> project;
    for (const BookCase& b : Books()) {
        SCOPED_TRACE("codebook " + std::to_string(b.number));
        // Quadruple books: the codeword fills band 0 (lines 0-3), the marker
        // band 1. Pair books: codeword and marker share band 0.
        const bool quad = b.dimension == 4;
        const unsigned marker = IndexOf(b, b.marker);
        std::vector<std::vector<std::uint8_t>> blocks;
        std::vector<std::vector<int>> expected;
        for (unsigned i = 0; i < b.size; ++i) {
            BitString w;
            std::vector<int> values = PutCodeword(w, b, i);
            const std::vector<int> tail = PutCodeword(w, b, marker);
            values.insert(values.end(), tail.begin(), tail.end());
            values.resize(8, 0);
            std::vector<Band> bands(quad ? 2 : 1, Band{b.number});
            blocks.push_back(SceBlock(200, bands, w));
            expected.push_back(values);
        }
        std::string log;
        const auto pcm = Decode(Stream(blocks), &log);
        ASSERT_EQ(pcm.size(), (1 + 2 * blocks.size()) * kHop) << log;
        for (unsigned i = 0; i < b.size; ++i) {
            const auto p = project(pcm, FrameStart(i));
            std::vector<int> got(8);
            for (unsigned k = 0; k < 8; ++k)
                got[k] = Quantised(p[k]);
            EXPECT_EQ(got, expected[i]) << "index " << i << " {" << unsigned(b.codes[i].length)
                                        << ", 0x" << std::hex << b.codes[i].code << "}";
        }
    }
}

TEST(AacCodebookDecoder, EveryScalefactorCodewordGivesItsDifferenceInFfmpeg)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    // Three bands of codebook 1, each the quadruple (1, 0, 0, 0): band 0 at
    // global_gain, band 1 behind the codeword under test, band 2 behind the
    // one-bit codeword of difference 0. The level of a band is
    // 2^((sf - 200) / 4), so band 1 over band 0 gives the difference and
    // band 2 must equal band 1 (the codeword's length kept the bits in step).
    const HuffmanCode one = SPL_AAC::kSpectrumCodebook1[2 * 27 + 9 + 3 + 1];
    const unsigned globalGain = 140;
    std::vector<std::vector<std::uint8_t>> blocks;
    for (const HuffmanCode& c : SPL_AAC::kScalefactorCodebook) {
        BitString w;
        for (int band = 0; band < 3; ++band)
            w.Put(one.code, one.length);
        std::vector<Band> bands = {Band{1}, Band{1, c.length, c.code}, Band{1}};
        blocks.push_back(SceBlock(globalGain, bands, w));
    }
    std::string log;
    const auto pcm = Decode(Stream(blocks), &log);
    ASSERT_EQ(pcm.size(), (1 + 2 * blocks.size()) * kHop) << log;
    const Projector<12> project;
    for (unsigned i = 0; i < blocks.size(); ++i) {
        const auto p = project(pcm, FrameStart(i));
        const double band0 = p[0];
        EXPECT_NEAR(band0 / std::pow(2.0, (int(globalGain) - 200) / 4.0), 1.0, 1e-3) << "index " << i;
        const double difference = 4.0 * std::log2(p[4] / band0);
        EXPECT_NEAR(difference, int(i) - 60, 0.05) << "index " << i;
        EXPECT_NEAR(p[8] / p[4], 1.0, 1e-3) << "index " << i;
    }
}

}  // namespace
