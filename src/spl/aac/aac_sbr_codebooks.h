/*
 * Turns the ten SBR Huffman code tables into decoding trees at compile time and offers each as an
 * SbrCodebook, a small view of one type whatever the size of its tree. That common type lets the
 * payload parser choose a book at run time by direction, resolution and balance, then hand its
 * tree and pair count to DecodeTree.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "spl/aac/aac_huffman.h"
#include "spl/aac/aac_sbr_f_huffman_env_1_5db.h"
#include "spl/aac/aac_sbr_f_huffman_env_3_0db.h"
#include "spl/aac/aac_sbr_f_huffman_env_bal_1_5db.h"
#include "spl/aac/aac_sbr_f_huffman_env_bal_3_0db.h"
#include "spl/aac/aac_sbr_t_huffman_env_1_5db.h"
#include "spl/aac/aac_sbr_t_huffman_env_3_0db.h"
#include "spl/aac/aac_sbr_t_huffman_env_bal_1_5db.h"
#include "spl/aac/aac_sbr_t_huffman_env_bal_3_0db.h"
#include "spl/aac/aac_sbr_t_huffman_noise_3_0db.h"
#include "spl/aac/aac_sbr_t_huffman_noise_bal_3_0db.h"

namespace SPL_AAC {

// An SBR codebook as its decoding tree (see MakeTree).
struct SbrCodebook {
    // Not owned; it points into one of the constexpr arrays below, which live as long as the
    // program.
    const std::int8_t* tree;
    std::size_t pairs;
};

inline constexpr auto kSbrTEnv15Tree = MakeTree(kSbrTHuffmanEnv15dB);
inline constexpr auto kSbrFEnv15Tree = MakeTree(kSbrFHuffmanEnv15dB);
inline constexpr auto kSbrTEnvBal15Tree = MakeTree(kSbrTHuffmanEnvBal15dB);
inline constexpr auto kSbrFEnvBal15Tree = MakeTree(kSbrFHuffmanEnvBal15dB);
inline constexpr auto kSbrTEnv30Tree = MakeTree(kSbrTHuffmanEnv30dB);
inline constexpr auto kSbrFEnv30Tree = MakeTree(kSbrFHuffmanEnv30dB);
inline constexpr auto kSbrTEnvBal30Tree = MakeTree(kSbrTHuffmanEnvBal30dB);
inline constexpr auto kSbrFEnvBal30Tree = MakeTree(kSbrFHuffmanEnvBal30dB);
// Noise has trees for the time direction only; the frequency direction uses the 3.0 dB envelope
// trees.
inline constexpr auto kSbrTNoise30Tree = MakeTree(kSbrTHuffmanNoise30dB);
inline constexpr auto kSbrTNoiseBal30Tree = MakeTree(kSbrTHuffmanNoiseBal30dB);

template <std::size_t M>
constexpr SbrCodebook BookOf(const std::array<std::int8_t, M>& tree)
{
    // Two array entries form one pair, so 240 entries give 120. The view keeps a bare pointer, so
    // the argument must be a lasting array and not a temporary.
    return {tree.data(), M / 2};
}

inline constexpr SbrCodebook kSbrTEnv15 = BookOf(kSbrTEnv15Tree);
inline constexpr SbrCodebook kSbrFEnv15 = BookOf(kSbrFEnv15Tree);
inline constexpr SbrCodebook kSbrTEnvBal15 = BookOf(kSbrTEnvBal15Tree);
inline constexpr SbrCodebook kSbrFEnvBal15 = BookOf(kSbrFEnvBal15Tree);
inline constexpr SbrCodebook kSbrTEnv30 = BookOf(kSbrTEnv30Tree);
inline constexpr SbrCodebook kSbrFEnv30 = BookOf(kSbrFEnv30Tree);
inline constexpr SbrCodebook kSbrTEnvBal30 = BookOf(kSbrTEnvBal30Tree);
inline constexpr SbrCodebook kSbrFEnvBal30 = BookOf(kSbrFEnvBal30Tree);
inline constexpr SbrCodebook kSbrTNoise30 = BookOf(kSbrTNoise30Tree);
inline constexpr SbrCodebook kSbrTNoiseBal30 = BookOf(kSbrTNoiseBal30Tree);

}  // namespace SPL_AAC
