/*
 * Checks the lookup that turns a profile number, a frame-rate numerator and a picture width into
 * an average and a maximum bit rate. One test walks a table of expected pairs, and the other
 * passes rate and width combinations that the lookup does not know. Both preset the outputs to
 * values that no row expects, so a result that was written can be told from one left alone.
 */
#include <gtest/gtest.h>

#include "common/avc_intra_bitrate.h"

TEST(AvcIntraBitRates, Table)
{
    struct Case {
        uint8_t profile_idc;
        uint32_t rate_num, width;
        uint32_t average, maximum;
    };
    const Case cases[] = {
        {110, 24000, 1920, 90000000, 90000000},
        {122, 24, 1920, 90000000, 90000000},
        {44, 24, 1920, 180000000, 196000000},
        {122, 25, 1920, 110000000, 110000000},
        {44, 30000, 1920, 220000000, 240000000},
        {122, 60000, 1920, 220000000, 220000000},
        {44, 50, 1920, 440000000, 480000000},
        {122, 24000, 2048, 90000000, 98000000},
        {44, 24000, 2048, 180000000, 196000000},
        {110, 30000, 2048, 110000000, 120000000},
        {44, 25, 2048, 220000000, 240000000},
        {122, 50, 2048, 220000000, 240000000},
        {44, 60000, 2048, 440000000, 480000000},
        {122, 24, 3840, 320000000, 360000000},
        {44, 24000, 4096, 640000000, 720000000},
        {122, 25, 4096, 400000000, 450000000},
        {44, 30000, 3840, 800000000, 900000000},
        {122, 50, 3840, 800000000, 900000000},
        {44, 60000, 4096, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.profile_idc) << " " << c.rate_num << " " << c.width);
        // The last row expects 0 and 0, which counts as an answer; starting from 1 shows that the
        // zeros were really written.
        uint32_t avg = 1, max = 1;
        GetAvcIntraBitRates(c.profile_idc, c.rate_num, c.width, &avg, &max);
        EXPECT_EQ(avg, c.average);
        EXPECT_EQ(max, c.maximum);
    }
}

TEST(AvcIntraBitRates, UnlistedLeavesOutputs)
{
    struct Case {
        uint32_t rate_num, width;
    };
    // At width 1920 the numerators 30000 and 60000 are known, but plain 30 and 60 are not.
    for (const Case c : {Case{24, 1280}, Case{30, 1920}, Case{60, 1920}, Case{25, 1440},
                         Case{0, 0}, Case{30001, 1920}}) {
        uint32_t avg = 7, max = 9;
        GetAvcIntraBitRates(122, c.rate_num, c.width, &avg, &max);
        EXPECT_EQ(avg, 7u) << c.rate_num << " " << c.width;
        EXPECT_EQ(max, 9u);
    }
}
