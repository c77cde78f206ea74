// UTF-8 text to UTF-16BE bytes, as MXF strings are stored.
#ifndef QD_COMMON_TEXT_UTF16_H
#define QD_COMMON_TEXT_UTF16_H

#include <cstdint>
#include <vector>

// Decodes UTF-8 bytes into code points. A byte below 0xC0 stands for itself;
// a lead byte takes the low 6 bits of the 1 to 3 bytes after it (missing
// bytes at the end count as zero bits). A lead byte of 0xF8 or above empties
// the result. Code points above U+10FFFF or in the surrogate range become
// U+FFFD.
std::vector<uint32_t> DecodeUtf8(const uint8_t* text, uint64_t length);

// Appends the code points as UTF-16BE (surrogate pairs from U+10000 up), no
// byte-order mark, no terminator. Code points that UTF-16 cannot carry
// become U+FFFD.
void AppendUtf16BE(std::vector<uint8_t>& out, const std::vector<uint32_t>& code_points);

// Replaces the contents with the UTF-16BE form of a NUL-terminated UTF-8
// text; empty for a null or empty text.
void AssignUtf16BE(std::vector<uint8_t>& out, const char* text);

#endif
