#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "spl/framework/bitstream_reader.h"

namespace SPL_AAC {

// One entry of a Huffman codebook as ISO/IEC 14496-3 prints it: the codeword
// length in bits and the codeword, right-aligned. The entry's position in its
// array is the codebook index.
struct HuffmanCode {
    std::uint8_t length;
    std::uint32_t code;
};

// Walk tables of the scale factor and spectral codebooks. Walked from entry 0:
// a 0 bit moves to the next entry, a 1 bit moves forward by the entry's value,
// until an entry of kHuffmanLeaf or more is reached, which is kHuffmanLeaf
// plus the codebook index. A prefix that no codeword completes holds
// kHuffmanInvalidLeaf. A complete code of N codewords takes 2N - 1 entries.
inline constexpr std::uint32_t kHuffmanLeaf = 10000;
inline constexpr std::uint32_t kHuffmanInvalidLeaf = 19999;

namespace huffman_detail {

// True when the first `depth` bits of code (of length `length`) equal prefix.
constexpr bool StartsWith(const HuffmanCode& c, std::uint32_t prefix, unsigned depth)
{
    return c.length >= depth && (depth == 0 || (c.code >> (c.length - depth)) == prefix);
}

template <std::size_t N, std::size_t M>
constexpr std::size_t BuildWalk(const HuffmanCode (&codes)[N], std::array<std::uint32_t, M>& out,
                                std::size_t at, std::uint32_t prefix, unsigned depth)
{
    if (at >= M)
        return at;  // an over-full code: the static_assert of the caller fires
    bool any = false;
    for (std::size_t i = 0; i < N; ++i) {
        if (codes[i].length == depth && codes[i].code == prefix) {
            out[at] = kHuffmanLeaf + static_cast<std::uint32_t>(i);
            return at + 1;
        }
        any = any || StartsWith(codes[i], prefix, depth);
    }
    if (!any || depth >= 32) {
        out[at] = kHuffmanInvalidLeaf;
        return at + 1;
    }
    const std::size_t one = BuildWalk(codes, out, at + 1, prefix << 1, depth + 1);
    out[at] = static_cast<std::uint32_t>(one - at);
    return BuildWalk(codes, out, one, (prefix << 1) | 1u, depth + 1);
}

template <std::size_t N, std::size_t M>
constexpr std::size_t BuildTree(const HuffmanCode (&codes)[N], std::array<std::int8_t, M>& out,
                                std::size_t& next, std::uint32_t prefix, unsigned depth)
{
    // Returns the entry for the node `prefix`: a leaf (negative) or the index
    // of the pair that holds its two branches.
    for (std::size_t i = 0; i < N; ++i)
        if (codes[i].length == depth && codes[i].code == prefix)
            return static_cast<std::size_t>(-static_cast<int>(i) - 1) & 0xFF;
    const std::size_t pair = next++;
    if (2 * pair + 1 >= M || depth >= 32)
        return 0;
    const auto zero = BuildTree(codes, out, next, prefix << 1, depth + 1);
    const auto one = BuildTree(codes, out, next, (prefix << 1) | 1u, depth + 1);
    out[2 * pair] = static_cast<std::int8_t>(static_cast<std::uint8_t>(zero));
    out[2 * pair + 1] = static_cast<std::int8_t>(static_cast<std::uint8_t>(one));
    return pair;
}

}  // namespace huffman_detail

// The walk table of a complete codebook of N codewords (2N - 1 entries).
template <std::size_t N>
constexpr std::array<std::uint32_t, 2 * N - 1> MakeWalkTable(const HuffmanCode (&codes)[N])
{
    std::array<std::uint32_t, 2 * N - 1> out{};
    huffman_detail::BuildWalk(codes, out, 0, 0, 0);
    return out;
}

// Decodes one codeword through a walk table of `limit` entries. Returns the
// codebook index, or -1 for an invalid codeword or a walk past the table.
// Past the end of the data the reader returns 1 bits, so a walk ends within
// the table's depth.
inline int DecodeWalk(SPL::BitstreamReader& reader, const std::uint32_t* table, std::size_t limit)
{
    std::size_t at = 0;
    while (at < limit && table[at] < kHuffmanLeaf)
        at += reader.ReadBit() ? table[at] : 1;
    if (at >= limit || table[at] == kHuffmanInvalidLeaf)
        return -1;
    return static_cast<int>(table[at] - kHuffmanLeaf);
}

// The SBR codebooks as binary trees: one pair of signed bytes per inner
// node, the entry of the branch for bit 0 and then for bit 1. A non-negative
// entry is the index of the next pair, a negative entry -(i + 1) ends the
// codeword with codebook index i. A complete code of N codewords has N - 1
// pairs.
template <std::size_t N>
constexpr std::array<std::int8_t, 2 * (N - 1)> MakeTree(const HuffmanCode (&codes)[N])
{
    static_assert(N <= 128, "tree entries are signed bytes");
    std::array<std::int8_t, 2 * (N - 1)> out{};
    std::size_t next = 0;
    huffman_detail::BuildTree(codes, out, next, 0, 0);
    return out;
}

// Decodes one codeword through a tree of `pairs` pairs; returns the codebook
// index, or -1 when the walk leaves the tree.
inline int DecodeTree(SPL::BitstreamReader& reader, const std::int8_t* tree, std::size_t pairs)
{
    if (pairs == 0)
        return -1;
    int node = 0;
    for (unsigned depth = 0; depth < 32; ++depth) {
        node = tree[2 * node + (reader.ReadBit() ? 1 : 0)];
        if (node < 0)
            return -node - 1;
        if (static_cast<std::size_t>(node) >= pairs)
            return -1;
    }
    return -1;
}

}  // namespace SPL_AAC
