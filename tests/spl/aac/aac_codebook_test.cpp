// The Huffman codebooks as ISO/IEC 14496-3 lists them: each listing is a
// complete prefix code, and every codeword decodes through the stored walk
// table or tree to its own index.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spl/aac/aac_huffman.h"
#include "spl/aac/aac_sbr_codebooks.h"
#include "spl/aac/aac_scalefactor_codebook.h"
#include "spl/aac/aac_spectrum_codebooks.h"
#include "spl/bit_test_util.h"

namespace {

using SPL_AAC::HuffmanCode;

// Sum of 2^-length over the listing, in units of 2^-32: a complete code
// sums to exactly 2^32. Also checks that no codeword is a prefix of another.
template <std::size_t N>
void ExpectCompletePrefixCode(const HuffmanCode (&codes)[N], const char* name)
{
    // 64 bits wide because the complete sum, 2^32, does not fit in 32 bits.
    std::uint64_t kraft = 0;
    for (std::size_t i = 0; i < N; ++i) {
        // Checked first, since a length above 32 would break the shift by 32 - length below. A
        // failed ASSERT leaves only this helper, so the macros still go on to the decode check.
        ASSERT_LE(codes[i].length, 32) << name << " " << i;
        ASSERT_LT(codes[i].code, std::uint64_t(1) << codes[i].length) << name << " " << i;
        // A 1-bit codeword adds 2^31, half of the total, and a 32-bit one adds 1.
        kraft += std::uint64_t(1) << (32 - codes[i].length);
        for (std::size_t j = 0; j < N; ++j) {
            // Only codewords at least as long can have this one as a prefix, and a shorter one
            // would make the shift count negative. Equal lengths stay in: the shift is then 0, so
            // duplicate codewords are caught too.
            if (i == j || codes[j].length < codes[i].length)
                continue;
            EXPECT_NE(codes[j].code >> (codes[j].length - codes[i].length), codes[i].code)
                << name << ": " << i << " is a prefix of " << j;
        }
    }
    // With no prefix clashes the sum cannot exceed 2^32; a smaller one means some bit sequence
    // matches no codeword.
    EXPECT_EQ(kraft, std::uint64_t(1) << 32) << name;
}

std::vector<std::uint8_t> CodeBytes(const HuffmanCode& c)
{
    spl_test::BitWriter w;
    w.Put(c.code, c.length);
    w.Put(0, 7);  // padding the decoder must not reach
    return w.bytes();
}

template <std::size_t N, std::size_t M>
void ExpectWalkDecodesListing(const HuffmanCode (&codes)[N],
                              const std::array<std::uint32_t, M>& walk, const char* name)
{
    // A binary tree with N leaves and no one-child nodes has N - 1 inner nodes, and the walk holds
    // one entry for each node, root included: 3 codewords need 5 entries.
    static_assert(M == 2 * N - 1);
    for (std::size_t i = 0; i < N; ++i) {
        const auto bytes = CodeBytes(codes[i]);
        SPL::BitstreamReader reader;
        reader.Init(bytes.data(), bytes.size());
        EXPECT_EQ(SPL_AAC::DecodeWalk(reader, walk.data(), walk.size()), static_cast<int>(i))
            << name << " index " << i;
        // The index alone could be right after reading too far into the padding, so the bits
        // consumed must match as well.
        EXPECT_EQ(reader.GetBitPosition(), codes[i].length) << name << " index " << i;
    }
}

template <std::size_t N, std::size_t M>
void ExpectTreeDecodesListing(const HuffmanCode (&codes)[N], const std::array<std::int8_t, M>& tree,
                              const char* name)
{
    // Here the root has no entry of its own: each of the N - 1 inner nodes takes a pair of
    // entries, so 3 codewords need 4. DecodeTree is given the number of pairs, hence size() / 2.
    static_assert(M == 2 * (N - 1));
    for (std::size_t i = 0; i < N; ++i) {
        const auto bytes = CodeBytes(codes[i]);
        SPL::BitstreamReader reader;
        reader.Init(bytes.data(), bytes.size());
        EXPECT_EQ(SPL_AAC::DecodeTree(reader, tree.data(), tree.size() / 2), static_cast<int>(i))
            << name << " index " << i;
        EXPECT_EQ(reader.GetBitPosition(), codes[i].length) << name << " index " << i;
    }
}

// Arguments are bare names: the macro adds SPL_AAC:: itself, and #codes puts the listing's name
// into failure messages.
#define EXPECT_WALK_BOOK(codes, walk)                                                      \
    do {                                                                                   \
        ExpectCompletePrefixCode(SPL_AAC::codes, #codes);                                  \
        ExpectWalkDecodesListing(SPL_AAC::codes, SPL_AAC::walk, #codes);                   \
    } while (0)

TEST(AacCodebooks, ScalefactorAndSpectrumListingsAreCompleteAndDecodeThroughTheirWalks)
{
    EXPECT_WALK_BOOK(kScalefactorCodebook, kScalefactorWalk);
    EXPECT_WALK_BOOK(kSpectrumCodebook1, kSpectrumWalk1);
    EXPECT_WALK_BOOK(kSpectrumCodebook2, kSpectrumWalk2);
    EXPECT_WALK_BOOK(kSpectrumCodebook3, kSpectrumWalk3);
    EXPECT_WALK_BOOK(kSpectrumCodebook4, kSpectrumWalk4);
    EXPECT_WALK_BOOK(kSpectrumCodebook5, kSpectrumWalk5);
    EXPECT_WALK_BOOK(kSpectrumCodebook6, kSpectrumWalk6);
    EXPECT_WALK_BOOK(kSpectrumCodebook7, kSpectrumWalk7);
    EXPECT_WALK_BOOK(kSpectrumCodebook8, kSpectrumWalk8);
    EXPECT_WALK_BOOK(kSpectrumCodebook9, kSpectrumWalk9);
    EXPECT_WALK_BOOK(kSpectrumCodebook10, kSpectrumWalk10);
    EXPECT_WALK_BOOK(kSpectrumCodebook11, kSpectrumWalk11);
}

TEST(AacCodebooks, WalkTablesHaveTheirNodeLimitsAndLeafForm)
{
    // 2 x 121 - 1 entries for 121 scale factor codewords; codebook 11 has 289, giving 577.
    EXPECT_EQ(SPL_AAC::kScalefactorWalk.size(), 241u);
    EXPECT_EQ(SPL_AAC::kSpectrumWalk11.size(), 577u);
    // Entry 0 of the scale factor walk is an inner node; the single 1-bit
    // codeword (index 60, delta 0) is the leaf right behind it.
    EXPECT_LT(SPL_AAC::kScalefactorWalk[0], SPL_AAC::kHuffmanLeaf);
    // A leaf is stored as kHuffmanLeaf plus its codeword index, so inner entries must stay below
    // kHuffmanLeaf to be told apart.
    EXPECT_EQ(SPL_AAC::kScalefactorWalk[1], SPL_AAC::kHuffmanLeaf + 60);
}

TEST(AacCodebooks, SbrListingsAreCompleteAndDecodeThroughTheirTrees)
{
#define EXPECT_TREE_BOOK(codes, tree)                                 \
    do {                                                              \
        ExpectCompletePrefixCode(SPL_AAC::codes, #codes);             \
        ExpectTreeDecodesListing(SPL_AAC::codes, SPL_AAC::tree, #codes); \
    } while (0)
    EXPECT_TREE_BOOK(kSbrTHuffmanEnv15dB, kSbrTEnv15Tree);
    EXPECT_TREE_BOOK(kSbrFHuffmanEnv15dB, kSbrFEnv15Tree);
    EXPECT_TREE_BOOK(kSbrTHuffmanEnvBal15dB, kSbrTEnvBal15Tree);
    EXPECT_TREE_BOOK(kSbrFHuffmanEnvBal15dB, kSbrFEnvBal15Tree);
    EXPECT_TREE_BOOK(kSbrTHuffmanEnv30dB, kSbrTEnv30Tree);
    EXPECT_TREE_BOOK(kSbrFHuffmanEnv30dB, kSbrFEnv30Tree);
    EXPECT_TREE_BOOK(kSbrTHuffmanEnvBal30dB, kSbrTEnvBal30Tree);
    EXPECT_TREE_BOOK(kSbrFHuffmanEnvBal30dB, kSbrFEnvBal30Tree);
    // Noise has only time-direction books here; in the frequency direction the standard reuses the
    // 3.0 dB envelope books checked above.
    EXPECT_TREE_BOOK(kSbrTHuffmanNoise30dB, kSbrTNoise30Tree);
    EXPECT_TREE_BOOK(kSbrTHuffmanNoiseBal30dB, kSbrTNoiseBal30Tree);
}

}  // namespace
