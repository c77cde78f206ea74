/*
 * Converts UTF-8 text to big-endian UTF-16 bytes in two steps: the bytes become a vector of code
 * points, and the code points are then written as one or two 16-bit units. Both steps apply the
 * same filter, so a list that did not come from the decoder cannot put a lone surrogate into the
 * output either.
 */
#include "common/text_utf16.h"

#include <cstring>

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

uint32_t Representable(uint32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

void PutUnit(std::vector<uint8_t>& out, uint32_t unit)
{
    out.push_back(static_cast<uint8_t>(unit >> 8));
    out.push_back(static_cast<uint8_t>(unit));
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(const uint8_t* text, uint64_t length)
{
    std::vector<uint32_t> cps;
    if (!text)
        return cps;
    uint64_t i = 0;
    while (i < length) {
        const uint8_t lead = text[i++];
        if (lead < 0xC0) {
            cps.push_back(lead);
            continue;
        }
        if (lead >= 0xF8) {
            cps.clear();
            return cps;
        }
        int extra;
        uint32_t cp;
        if (lead < 0xE0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead < 0xF0) {
            extra = 2;
            cp = lead & 0x0F;
        } else {
            extra = 3;
            cp = lead & 0x07;
        }
        // The euro sign E2 82 AC starts with cp = 2; the next bytes add 0x02 and 0x2C, giving 0x82
        // and then 0x20AC.
        for (int k = 0; k < extra; ++k) {
            const uint32_t bits = i < length ? (text[i++] & 0x3F) : 0;
            cp = (cp << 6) | bits;
        }
        cps.push_back(Representable(cp));
    }
    return cps;
}

void AppendUtf16BE(std::vector<uint8_t>& out, const std::vector<uint32_t>& code_points)
{
    for (uint32_t cp : code_points) {
        cp = Representable(cp);
        if (cp < 0x10000) {
            PutUnit(out, cp);
        } else {
            // U+1F600 leaves v = 0xF600, which splits into 0xD800 + 0x3D = 0xD83D and 0xDC00 +
            // 0x200 = 0xDE00.
            const uint32_t v = cp - 0x10000;
            PutUnit(out, 0xD800 + (v >> 10));
            PutUnit(out, 0xDC00 + (v & 0x3FF));
        }
    }
}

void AssignUtf16BE(std::vector<uint8_t>& out, const char* text)
{
    out.clear();
    if (!text || !*text)
        return;
    AppendUtf16BE(out, DecodeUtf8(reinterpret_cast<const uint8_t*>(text), std::strlen(text)));
}
