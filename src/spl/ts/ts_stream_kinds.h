#pragma once

#include <cstdint>

// The stream kinds that descriptors of MPEG-2 systems tables name, and the
// registration descriptor's format identifiers that name one.
namespace SPL {

enum TSStreamKind : std::uint32_t {
    kStreamKindNone = 0,
    kStreamKindTag83 = 1,      // descriptor tag 0x83
    kStreamKindAC3 = 3,
    kStreamKindMpeg4Audio = 4,
    kStreamKindBSSD = 13,
    kStreamKindTag40 = 16,     // descriptor tag 0x40
    kStreamKindVC1 = 17,
    kStreamKindDvbSubtitle = 28,
    kStreamKindHEVC = 29,
    kStreamKindAC4 = 30,
};

struct RegistrationKind {
    std::uint8_t format_identifier[4];
    std::uint32_t kind;
};

inline constexpr RegistrationKind kRegistrationKinds[] = {
    {{'A', 'C', '-', '3'}, kStreamKindAC3}, {{'E', 'C', '-', '3'}, kStreamKindAC3},
    {{'a', 'c', '-', '3'}, kStreamKindAC3}, {{'e', 'c', '-', '3'}, kStreamKindAC3},
    {{'E', 'A', 'C', '3'}, kStreamKindAC3}, {{'3', '-', 'C', 'A'}, kStreamKindAC3},
    {{'B', 'S', 'S', 'D'}, kStreamKindBSSD}, {{'V', 'C', '-', '1'}, kStreamKindVC1},
    {{'H', 'E', 'V', 'C'}, kStreamKindHEVC}, {{'A', 'C', '-', '4'}, kStreamKindAC4},
};

}  // namespace SPL
