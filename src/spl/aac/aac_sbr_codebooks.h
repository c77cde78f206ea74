#pragma once

#include <cstddef>
#include <cstdint>

#include "spl/aac/aac_huffman.h"
#include "spl/aac/aac_sbr_t_huffman_env_1_5db.h"

namespace SPL_AAC {

// An SBR codebook as its decoding tree (see MakeTree). A book of 0 pairs has
// no listing in this library yet: decoding through it fails, which ends the
// SBR data of that frame.
struct SbrCodebook {
    const std::int8_t* tree;
    std::size_t pairs;
};

inline constexpr auto kSbrTEnv15Tree = MakeTree(kSbrTHuffmanEnv15dB);
inline constexpr std::int8_t kSbrNoTree[2] = {0, 0};

inline constexpr SbrCodebook kSbrTEnv15{kSbrTEnv15Tree.data(), kSbrTEnv15Tree.size() / 2};
inline constexpr SbrCodebook kSbrFEnv15{kSbrNoTree, 0};
inline constexpr SbrCodebook kSbrTEnvBal15{kSbrNoTree, 0};
inline constexpr SbrCodebook kSbrFEnvBal15{kSbrNoTree, 0};
inline constexpr SbrCodebook kSbrTEnv30{kSbrNoTree, 0};
inline constexpr SbrCodebook kSbrFEnv30{kSbrNoTree, 0};
inline constexpr SbrCodebook kSbrTEnvBal30{kSbrNoTree, 0};
inline constexpr SbrCodebook kSbrFEnvBal30{kSbrNoTree, 0};
inline constexpr SbrCodebook kSbrTNoise30{kSbrNoTree, 0};
inline constexpr SbrCodebook kSbrTNoiseBal30{kSbrNoTree, 0};

}  // namespace SPL_AAC
