/*
 * Keeps the process-wide list that registrations fill before main, and builds seeds by putting a
 * choice byte in front of fixture bytes.
 */
#include <fstream>
#include <iterator>

#include "fuzz_target.h"

namespace fuzz {

std::vector<Target>& Targets()
{
    // A function-local static is built on the first call, so registrations in other translation
    // units can append whatever order their static objects are initialised in.
    static std::vector<Target> targets;
    return targets;
}

Bytes Fixture(const std::string& relative, size_t limit)
{
    std::ifstream in(std::string(QD_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() > limit)
        bytes.resize(limit);
    return bytes;
}

Bytes Seed(uint8_t choices, const Bytes& stream)
{
    Bytes seed{choices};
    seed.insert(seed.end(), stream.begin(), stream.end());
    return seed;
}

}  // namespace fuzz
