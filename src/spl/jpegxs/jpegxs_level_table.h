#pragma once

#include <cstdint>

namespace SPL_JPEGXS {

// Limit of a JPEG XS level and sublevel (the high and low byte of Plev).
// Throws std::runtime_error "Unsupported JPEG XS level" for a pair that is
// not in the table; callers catch it and fall back to a limit of their own.
std::uint32_t LookupLevelLimit(std::uint8_t level, std::uint8_t sublevel);

// The same lookup without an exception: false, and *limit untouched, for a
// pair that is not in the table.
bool TryLookupLevelLimit(std::uint8_t level, std::uint8_t sublevel, std::uint32_t* limit) noexcept;

}  // namespace SPL_JPEGXS
