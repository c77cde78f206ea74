#pragma once

// Helpers shared by the HEVC tests: the outcome of a header parse, and
// parsing a hand-built unit from an exactly sized heap copy.

#include <cstdint>

#include "spl/header_outcome.h"
#include "spl/hevc/hevc_builders.h"

namespace hevctest {

using Outcome = spl_test::HeaderOutcome;
using spl_test::ExactBuffer;
using spl_test::OutcomeOf;

// Parses the first `size` bytes of unit (all by default) into h.
template <typename H>
Outcome Parse(H& h, const Bytes& unit, std::size_t size = ~std::size_t(0))
{
    return spl_test::ParseExact(h, unit, size);
}

}  // namespace hevctest
