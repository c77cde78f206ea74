/*
 * Pins the message text of each listed mux error code and the values of the named constants. The
 * texts are compared as stored, with %d still in place, and codes outside the table must give
 * null.
 */
#include <gtest/gtest.h>

#include "common/error_codes.h"

TEST(ErrorCodes, TextsOfEveryCode)
{
    struct Case {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {-18, "M017: Incorrect bitrate of input video stream for this (%d) profile"},
        {-20, "M016: Incorrect frame rate for this video type"},
        {-21, "M015: Incorrect image sizes for this (%d) profile"},
        {-22, "M014: Incorrect input video type for this (%d) profile"},
        {-23, "M013: Incorrect count of input streams for this (%d) profile"},
        {-24, "M012: Wrong operational pattern"},
        {-25, "M006: Wrong i/o mode"},
        {-26, "M005: Not implemented"},
        {-27, "M004: Value not found"},
        {-28, "M003: Bad value"},
        {-29, "M002: Out of memory"},
        {-30, "M001: Bad parameter"},
        {-88, "M011: Wrong output stream"},
        {-89, "M010: Stream write failed"},
        {-90, "M009: Stream read failed"},
        {-117, "M017: Cannot mux ANC or VBI Data without a video track present"},
        {-118, "M017: No video or audio stream present"},
        {-119, "M008: Unsupported data type for current profile"},
        {-120, "M007: Unsupported profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_NE(MuxErrorText(c.code), nullptr);
        EXPECT_STREQ(MuxErrorText(c.code), c.text);
    }
    // These are mostly neighbours of listed codes, so a range check that is off by one shows up.
    // Positive 20 and 21 make sure the sign is not ignored.
    for (int32_t none : {0, 1, -1, -19, -31, -87, -91, -116, -121, 20, 21})
        EXPECT_EQ(MuxErrorText(none), nullptr) << none;

    EXPECT_EQ(MUX_E_BAD_PARAMETER, -30);
    EXPECT_EQ(MUX_E_NO_MEMORY, -29);
    EXPECT_EQ(MUX_E_BAD_VALUE, -28);
    EXPECT_EQ(MUX_E_READ_FAILED, -90);
    // The flag matches the text: the message for -18 contains %d and needs a profile number to be
    // formatted, while the one for -20 has no placeholder.
    EXPECT_TRUE(MuxErrorTextTakesProfile(-18));
    EXPECT_FALSE(MuxErrorTextTakesProfile(-20));
}
