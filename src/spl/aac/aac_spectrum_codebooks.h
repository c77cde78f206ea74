#pragma once

#include <cstddef>
#include <cstdint>

#include "spl/aac/aac_huffman.h"
#include "spl/aac/aac_spectrum_codebook_1.h"
#include "spl/aac/aac_spectrum_codebook_10.h"
#include "spl/aac/aac_spectrum_codebook_11.h"
#include "spl/aac/aac_spectrum_codebook_2.h"
#include "spl/aac/aac_spectrum_codebook_3.h"
#include "spl/aac/aac_spectrum_codebook_4.h"
#include "spl/aac/aac_spectrum_codebook_5.h"
#include "spl/aac/aac_spectrum_codebook_6.h"
#include "spl/aac/aac_spectrum_codebook_7.h"
#include "spl/aac/aac_spectrum_codebook_8.h"
#include "spl/aac/aac_spectrum_codebook_9.h"

namespace SPL_AAC {

// The walk table of a spectral codebook and how its codewords are read: the
// values per codeword, whether sign bits follow and the largest value (the
// unsigned books count values from 0, the signed ones from -max).
struct SpectrumCodebook {
    const std::uint32_t* walk;
    std::size_t limit;  // 2 x codewords - 1 entries
    std::uint8_t tupleSize;
    std::uint8_t hasSignBits;
    std::uint8_t modulo;   // values per position (3, 9, 8, 13 or 17)
    std::uint8_t offset;   // subtracted from each position's digit
};

inline constexpr auto kSpectrumWalk1 = MakeWalkTable(kSpectrumCodebook1);
inline constexpr auto kSpectrumWalk2 = MakeWalkTable(kSpectrumCodebook2);
inline constexpr auto kSpectrumWalk3 = MakeWalkTable(kSpectrumCodebook3);
inline constexpr auto kSpectrumWalk4 = MakeWalkTable(kSpectrumCodebook4);
inline constexpr auto kSpectrumWalk5 = MakeWalkTable(kSpectrumCodebook5);
inline constexpr auto kSpectrumWalk6 = MakeWalkTable(kSpectrumCodebook6);
inline constexpr auto kSpectrumWalk7 = MakeWalkTable(kSpectrumCodebook7);
inline constexpr auto kSpectrumWalk8 = MakeWalkTable(kSpectrumCodebook8);
inline constexpr auto kSpectrumWalk9 = MakeWalkTable(kSpectrumCodebook9);
inline constexpr auto kSpectrumWalk10 = MakeWalkTable(kSpectrumCodebook10);
inline constexpr auto kSpectrumWalk11 = MakeWalkTable(kSpectrumCodebook11);

// Codebooks 1 to 11 at positions 1 to 11 (0 is the zero codebook).
inline constexpr SpectrumCodebook kSpectrumCodebooks[12] = {
    {nullptr, 0, 0, 0, 0, 0},
    {kSpectrumWalk1.data(), kSpectrumWalk1.size(), 4, 0, 3, 1},
    {kSpectrumWalk2.data(), kSpectrumWalk2.size(), 4, 0, 3, 1},
    {kSpectrumWalk3.data(), kSpectrumWalk3.size(), 4, 1, 3, 0},
    {kSpectrumWalk4.data(), kSpectrumWalk4.size(), 4, 1, 3, 0},
    {kSpectrumWalk5.data(), kSpectrumWalk5.size(), 2, 0, 9, 4},
    {kSpectrumWalk6.data(), kSpectrumWalk6.size(), 2, 0, 9, 4},
    {kSpectrumWalk7.data(), kSpectrumWalk7.size(), 2, 1, 8, 0},
    {kSpectrumWalk8.data(), kSpectrumWalk8.size(), 2, 1, 8, 0},
    {kSpectrumWalk9.data(), kSpectrumWalk9.size(), 2, 1, 13, 0},
    {kSpectrumWalk10.data(), kSpectrumWalk10.size(), 2, 1, 13, 0},
    {kSpectrumWalk11.data(), kSpectrumWalk11.size(), 2, 1, 17, 0},
};

}  // namespace SPL_AAC
