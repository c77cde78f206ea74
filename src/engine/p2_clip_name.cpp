#include "engine/p2_clip_name.h"

#include <cstdio>

#include "common/profile_index.h"

char Base36Digit(uint32_t value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

std::string MakeP2ClipName(uint32_t profile, std::string_view clip_name, uint16_t file_number,
                           const uint8_t* umid)
{
    // AVC Ultra cards take eight characters of the host's name and make up
    // none; DVCPRO and AVC-Intra cards take six.
    if (profile == kProfileP2AvcUltra)
        return std::string(clip_name.substr(0, 8));
    if (!clip_name.empty())
        return std::string(clip_name.substr(0, 6));
    // The material number as eight little-endian 16-bit words, folded by
    // exclusive-or; modulo 1291 it has two base-36 digits (at most "ZU").
    uint32_t v = 0;
    for (int i = 0; i < 8 && umid; ++i)
        v ^= static_cast<uint32_t>(umid[16 + 2 * i]) | static_cast<uint32_t>(umid[17 + 2 * i]) << 8;
    v %= 1291;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(file_number % 10000));
    return std::string(digits) + Base36Digit(v / 36) + Base36Digit(v % 36);
}
