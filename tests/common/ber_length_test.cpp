#include <gtest/gtest.h>

#include <vector>

#include "common/ber_length.h"
#include "common/rational.h"

TEST(BerLength, Encodings)
{
    struct Case {
        uint64_t value;
        uint32_t n;
        std::vector<uint8_t> bytes;  // empty: must fail
    };
    const Case cases[] = {
        {300, 4, {0x83, 0x00, 0x01, 0x2C}},
        {300, 8, {0x87, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x2C}},
        {0, 4, {0x83, 0x00, 0x00, 0x00}},
        {0x7F, 1, {0x7F}},
        {0, 1, {0x00}},
        {0x80, 1, {}},            // no short form for 0x80 and up
        {0xFF, 2, {0x81, 0xFF}},
        {0x100, 2, {}},           // does not fit one byte
        {0xFFFFFF, 4, {0x83, 0xFF, 0xFF, 0xFF}},
        {0x1000000, 4, {}},       // would be truncated to 00 00 00
        {0xFFFFFFFFFFFFFFFFull, 9, {0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xFFFFFFFFFFFFFFFFull, 8, {}},
        {0x00FFFFFFFFFFFFFFull, 8, {0x87, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {1, 0, {}},
        {1, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " on " << c.n);
        std::vector<uint8_t> out(12, 0xEE);
        const int32_t r = EncodeBERLength(out.data(), c.value, c.n);
        if (c.bytes.empty()) {
            EXPECT_LT(r, 0);
            EXPECT_EQ(out, std::vector<uint8_t>(12, 0xEE));  // nothing written
        } else {
            ASSERT_EQ(r, static_cast<int32_t>(c.n));
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.n), c.bytes);
            EXPECT_EQ(out[c.n], 0xEE);
        }
    }
    EXPECT_LT(EncodeBERLength(nullptr, 1, 4), 0);
}

TEST(BerLength, ExceedsU32)
{
    EXPECT_FALSE(ExceedsU32(0xFFFFFFFFull));
    EXPECT_TRUE(ExceedsU32(0x100000000ull));
    EXPECT_FALSE(ExceedsU32(0));
    // On a packed edit rate it tells whether the denominator is set.
    EXPECT_TRUE(ExceedsU32(PackRational({25, 1})));
    EXPECT_FALSE(ExceedsU32(PackRational({25, 0})));
}

// The usual four-byte length holds up to 0xFFFFFF; anything longer needs
// the eight-byte form.
TEST(BerLength, SizeForValue)
{
    struct Case {
        uint64_t value;
        uint8_t size, expected;
    } cases[] = {{0xFFFFFF, 4, 4}, {0x1000000, 4, 8}, {0x1000000, 8, 8}, {0xFFFF, 3, 3},
                 {0x10000, 3, 8},  {0xFFFFFFFFFFull, 8, 8}, {0, 4, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(BERLengthSizeForValue(c.value, c.size), c.expected) << c.value << " " << int{c.size};
}
