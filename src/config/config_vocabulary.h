// The seven name maps of the configuration text, built from their tables
// once when the library is loaded and read-only afterwards, so any number
// of parses may read them at once.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace CLI {
class Validator;
}

namespace qd_config {

using NameMap = std::map<std::string, int32_t>;

const NameMap& ProfileNameMap();
const NameMap& FrameRateNameMap();
const NameMap& OperationalPatternNameMap();
const NameMap& MultiplexTypeNameMap();
const NameMap& MajorTypeNameMap();
const NameMap& ColourStandardNameMap();
const NameMap& MediaTypeNameMap();

// The check of an option that takes a word of a map: a name becomes its
// number, one of the map's numbers (as CLI11 writes it) passes unchanged,
// anything else fails the parse.
CLI::Validator VocabularyTransformer(const NameMap& map);

struct ColourCodes {
    uint32_t transfer_characteristics;
    uint32_t color_primaries;
    uint32_t matrix_coefficients;
};

// Splits a colour-standard number into its three codes: from 999 on the
// transfer characteristics take the hundreds and thousands digits and the
// primaries the tens; below, the transfer characteristics take the tens
// and the primaries the hundreds. The units are the matrix coefficients.
ColourCodes SplitColourStandard(int32_t n);

}  // namespace qd_config
