// Seeds of the ANC and VBI harnesses: SMPTE 436M packet sets.
#pragma once

#include "fuzz_target.h"

namespace fuzz {

// A packet set of one packet per line: count, then line, wrapping 1,
// coding 7, samples, the payload array (count, element size 1) padded to
// four bytes.
inline Bytes PacketSet436M(uint8_t lines, uint8_t samples, uint8_t fill)
{
    Bytes b{0x00, lines};
    for (uint8_t line = 0; line < lines; ++line) {
        const uint8_t padded = static_cast<uint8_t>((samples + 3) / 4 * 4);
        const Bytes packet{0x00, static_cast<uint8_t>(9 + line), 0x01, 0x07, 0x00, samples, 0x00, 0x00, 0x00,
                           padded, 0x00, 0x00, 0x00, 0x01};
        b.insert(b.end(), packet.begin(), packet.end());
        b.insert(b.end(), padded, fill);
    }
    return b;
}

inline std::vector<Bytes> PacketSetSeeds()
{
    Bytes sets;
    for (uint8_t i = 0; i < 6; ++i) {
        const Bytes set = PacketSet436M(static_cast<uint8_t>(1 + i % 3), static_cast<uint8_t>(3 + 5 * i), i);
        sets.insert(sets.end(), set.begin(), set.end());
    }
    return {Seed(0, sets), Seed(2, sets), Seed(3, PacketSet436M(1, 3, 0x41))};
}

}  // namespace fuzz
