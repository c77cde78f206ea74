// The fuzzing harnesses of the library. Each registers its targets with a
// Registration: an entry, which takes any bytes and must neither crash nor
// leak nor trip a sanitizer, and seeds made from the test fixtures.
// scripts/fuzz.sh builds one libFuzzer program per target with clang (the
// program's QD_FUZZ_NAME picks the target); test program test_fuzz runs
// every entry over its seeds and over damaged copies of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

struct Target {
    std::string name;
    std::function<void(const uint8_t* data, size_t size)> entry;
    std::function<std::vector<Bytes>()> seeds;
};

std::vector<Target>& Targets();

struct Registration {
    explicit Registration(std::vector<Target> targets)
    {
        for (Target& t : targets)
            Targets().push_back(std::move(t));
    }
};

// A fixture below tests/data, cut to at most limit bytes (seeds stay small
// so that the fuzzer runs fast on them); empty when it cannot be read.
Bytes Fixture(const std::string& relative, size_t limit = 128 * 1024);
// The seed: a leading byte that the harness reads as its choices, then the
// stream.
Bytes Seed(uint8_t choices, const Bytes& stream);

}  // namespace fuzz
