// The libFuzzer entry of a harness program (built by scripts/fuzz.sh with
// QD_FUZZ_PROGRAM defined and QD_FUZZ_NAME the name of its target). With
// QD_FUZZ_WRITE_SEEDS set to a directory, the program writes the target's
// seeds there and exits.
#ifdef QD_FUZZ_PROGRAM

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_target.h"

namespace {

const fuzz::Target* g_target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const fuzz::Target& t : fuzz::Targets())
        if (t.name == QD_FUZZ_NAME)
            g_target = &t;
    if (!g_target) {
        std::fprintf(stderr, "no fuzzing target named %s\n", QD_FUZZ_NAME);
        std::exit(2);
    }
    const char* dir = std::getenv("QD_FUZZ_WRITE_SEEDS");
    if (!dir)
        return 0;
    int n = 0;
    for (const fuzz::Bytes& seed : g_target->seeds()) {
        const std::string path = std::string(dir) + "/seed_" + std::to_string(n++);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(seed.data(), 1, seed.size(), f);
            std::fclose(f);
        }
    }
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_target->entry(data, size);
    return 0;
}

#endif
