// The name a P2 card gives a clip: the host's name cut to the profile's
// length, or, without one, the file number in four digits and two base-36
// digits made from the material package's number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A base-36 digit: 0-9 as '0'-'9', 10-35 as 'A'-'Z'.
char Base36Digit(uint32_t value);

// profile: the profile index; umid: the 32-byte material package UMID (its
// bytes 16 to 31 make the two characters), may be null.
std::string MakeP2ClipName(uint32_t profile, std::string_view clip_name, uint16_t file_number,
                           const uint8_t* umid);
