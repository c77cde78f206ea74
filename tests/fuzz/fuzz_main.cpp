// The libFuzzer entry of a harness program (built by scripts/fuzz.sh with
// QD_FUZZ_PROGRAM defined, from one harness file and the support files).
// With QD_FUZZ_WRITE_SEEDS set to a directory, the program writes its seeds
// there and exits.
#ifdef QD_FUZZ_PROGRAM

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* dir = std::getenv("QD_FUZZ_WRITE_SEEDS");
    if (!dir || fuzz::Targets().size() != 1)
        return 0;
    int n = 0;
    for (const fuzz::Bytes& seed : fuzz::Targets()[0].seeds()) {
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
    fuzz::Targets()[0].entry(data, size);
    return 0;
}

#endif
