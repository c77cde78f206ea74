/*
 * Turns the constant word tables into sorted maps, lends them out by reference and wraps any of
 * them as a CLI11 validator. A colour standard needs a second step: the map gives one packed
 * number, which is then split by its decimal digits into three codes.
 */
#include "config/config_vocabulary.h"

#include <CLI/CLI.hpp>

#include "config/config_vocabulary_tables.h"

namespace qd_config {
namespace {

template <size_t N>
NameMap MakeMap(const ConfigName (&table)[N])
{
    // emplace keeps the first entry if a table lists a name twice; two names may share a number.
    NameMap map;
    for (const ConfigName& entry : table)
        map.emplace(entry.name, entry.value);
    return map;
}

const NameMap kProfiles = MakeMap(kProfileNames);
const NameMap kFrameRates = MakeMap(kFrameRateNames);
const NameMap kOperationalPatterns = MakeMap(kOperationalPatternNames);
const NameMap kMultiplexTypes = MakeMap(kMultiplexTypeNames);
const NameMap kMajorTypes = MakeMap(kMajorTypeNames);
const NameMap kColourStandards = MakeMap(kColourStandardNames);
const NameMap kMediaTypes = MakeMap(kMediaTypeNames);

}  // namespace

const NameMap& ProfileNameMap() { return kProfiles; }
const NameMap& FrameRateNameMap() { return kFrameRates; }
const NameMap& OperationalPatternNameMap() { return kOperationalPatterns; }
const NameMap& MultiplexTypeNameMap() { return kMultiplexTypes; }
const NameMap& MajorTypeNameMap() { return kMajorTypes; }
const NameMap& ColourStandardNameMap() { return kColourStandards; }
const NameMap& MediaTypeNameMap() { return kMediaTypes; }

CLI::Validator VocabularyTransformer(const NameMap& map)
{
    // The map is read through its address: it outlives every parser.
    return CLI::CheckedTransformer(&map);
}

ColourCodes SplitColourStandard(int32_t n)
{
    // 1699 gives transfer 16, primaries 9 and matrix 9. 565 takes the other branch and gives
    // transfer 6 from the tens, primaries 5 from the hundreds and matrix 5.
    ColourCodes c{};
    if (n >= 999) {
        c.transfer_characteristics = static_cast<uint32_t>((n / 100) % 100);
        c.color_primaries = static_cast<uint32_t>((n / 10) % 10);
    } else {
        c.transfer_characteristics = static_cast<uint32_t>((n / 10) % 10);
        c.color_primaries = static_cast<uint32_t>((n / 100) % 10);
    }
    c.matrix_coefficients = static_cast<uint32_t>(n % 10);
    return c;
}

}  // namespace qd_config
