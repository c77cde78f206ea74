#pragma once

#include <cstdint>

namespace SPL_TS {

// CRC-32/MPEG-2 (initial value 0xFFFFFFFF, no reflection, no final XOR)
// of length bytes.
std::uint32_t Crc32Mpeg2(const std::uint8_t* bytes, std::uint64_t length);

// True when the CRC over all the bytes, the section's own CRC_32 field
// included, ends at 0. False for length 0.
bool CheckCrc32Mpeg2(const std::uint8_t* bytes, std::uint64_t length);

}  // namespace SPL_TS
