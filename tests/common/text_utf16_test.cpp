#include <gtest/gtest.h>

#include <vector>

#include "common/text_utf16.h"

using Bytes = std::vector<uint8_t>;
using Cps = std::vector<uint32_t>;

TEST(Utf8, Decode)
{
    struct Case {
        Bytes in;
        Cps out;
    };
    const Case cases[] = {
        {{0xC3, 0xA9}, {0xE9}},
        {{0x41, 0xF8, 0x42}, {}},                         // 0xF8 and up empties everything
        {{0xE2, 0x82, 0xAC}, {0x20AC}},
        {{0xF0, 0x9F, 0x98, 0x80}, {0x1F600}},
        {{0x80, 0x41}, {0x80, 0x41}},                     // stray continuation stands for itself
        {{0x41, 0xC3}, {0x41, 0xC0}},                     // missing continuation = zero bits
        {{0xED, 0xA0, 0x80}, {0xFFFD}},                   // encoded surrogate U+D800
        {{0xF4, 0x90, 0x80, 0x80}, {0xFFFD}},             // U+110000
        {{0xF7, 0xBF, 0xBF, 0xBF}, {0xFFFD}},             // U+1FFFFF
        {{0xF4, 0x8F, 0xBF, 0xBF}, {0x10FFFF}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.in.data(), c.in.size()), c.out);
}

TEST(Utf16, AppendBigEndian)
{
    struct Case {
        Cps in;
        Bytes out;
    };
    const Case cases[] = {
        {{0x1F600}, {0xD8, 0x3D, 0xDE, 0x00}},
        {{0xE9}, {0x00, 0xE9}},
        {{0x10FFFF}, {0xDB, 0xFF, 0xDF, 0xFF}},
        {{0x10000}, {0xD8, 0x00, 0xDC, 0x00}},
        {{0xFFFF}, {0xFF, 0xFF}},
        {{0x110000}, {0xFF, 0xFD}},   // beyond UTF-16: replacement, never a bad pair
        {{0xD800}, {0xFF, 0xFD}},     // a lone surrogate would be invalid UTF-16
        {{0xDFFF}, {0xFF, 0xFD}},
        {{0xFFFFFFFF}, {0xFF, 0xFD}},
    };
    for (const Case& c : cases) {
        Bytes out{0x12};
        AppendUtf16BE(out, c.in);
        Bytes want{0x12};  // appends after what is there
        want.insert(want.end(), c.out.begin(), c.out.end());
        EXPECT_EQ(out, want);
    }
}

TEST(Utf16, AssignReplacesContents)
{
    Bytes out{1, 2, 3};
    AssignUtf16BE(out, "A\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(out, (Bytes{0x00, 0x41, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}));
    AssignUtf16BE(out, "");
    EXPECT_TRUE(out.empty());
    out = {1};
    AssignUtf16BE(out, nullptr);
    EXPECT_TRUE(out.empty());
}
