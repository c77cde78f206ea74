// The fuzzing harnesses of the library. Each harness file registers one
// target with QD_FUZZ_TARGET: its entry, which takes any bytes and must
// neither crash nor leak nor trip a sanitizer, and its seeds, made from the
// test fixtures. scripts/fuzz.sh builds every harness with clang as a
// libFuzzer program of its own; test program test_fuzz runs every entry
// over its seeds and over damaged copies of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;
using Entry = void (*)(const uint8_t* data, size_t size);
using SeedMaker = std::vector<Bytes> (*)();

struct Target {
    const char* name;
    Entry entry;
    SeedMaker seeds;
};

std::vector<Target>& Targets();

struct Registration {
    Registration(const char* name, Entry entry, SeedMaker seeds) { Targets().push_back({name, entry, seeds}); }
};

// A fixture below tests/data, cut to at most limit bytes (seeds stay small
// so that the fuzzer runs fast on them); empty when it cannot be read.
Bytes Fixture(const std::string& relative, size_t limit = 128 * 1024);
// The seed: a leading byte that the harness reads as its choices, then the
// stream.
Bytes Seed(uint8_t choices, const Bytes& stream);

}  // namespace fuzz

#define QD_FUZZ_TARGET(name, entry, seeds) static const ::fuzz::Registration name##_registration(#name, entry, seeds)
