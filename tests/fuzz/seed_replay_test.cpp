// Every harness over its seeds and over damaged copies of them (cut short,
// bytes flipped, a block zeroed): what the fuzzers start from runs clean
// under the sanitizers of the normal test build too.
#ifndef QD_FUZZ_PROGRAM

#include <gtest/gtest.h>

#include "fuzz_target.h"

TEST(FuzzSeeds, EveryHarnessTakesItsSeedsAndDamagedCopies)
{
    ASSERT_GE(fuzz::Targets().size(), 2u);
    for (const fuzz::Target& target : fuzz::Targets()) {
        SCOPED_TRACE(target.name);
        const std::vector<fuzz::Bytes> seeds = target.seeds();
        EXPECT_FALSE(seeds.empty());
        for (const fuzz::Bytes& seed : seeds) {
            target.entry(seed.data(), seed.size());
            if (seed.size() < 16)
                continue;
            fuzz::Bytes cut(seed.begin(), seed.begin() + static_cast<long>(seed.size() / 3));
            target.entry(cut.data(), cut.size());
            fuzz::Bytes flipped = seed;
            for (size_t i = 1; i < flipped.size(); i += 97)
                flipped[i] ^= 0x5A;
            target.entry(flipped.data(), flipped.size());
            fuzz::Bytes zeroed = seed;
            std::fill(zeroed.begin() + static_cast<long>(zeroed.size() / 2),
                      zeroed.begin() + static_cast<long>(std::min(zeroed.size(), zeroed.size() / 2 + 512)), 0);
            target.entry(zeroed.data(), zeroed.size());
        }
        target.entry(nullptr, 0);
    }
}

#endif
