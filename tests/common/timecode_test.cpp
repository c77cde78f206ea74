#include <gtest/gtest.h>

#include <cstring>

#include "common/timecode.h"

namespace {

struct Tc {
    int drop, h, m, s, f;
};

void ExpectFields(const timecode_fields& tc, const Tc& want)
{
    EXPECT_EQ(tc.drop_frame, want.drop);
    EXPECT_EQ(tc.hours, want.h);
    EXPECT_EQ(tc.minutes, want.m);
    EXPECT_EQ(tc.seconds, want.s);
    EXPECT_EQ(tc.frames, want.f);
}

}  // namespace

TEST(Timecode, NonDrop)
{
    struct Case {
        Rational rate;
        int32_t frames;
        int32_t half;
        Tc want;
    };
    const Case cases[] = {
        {{25, 1}, 90061, 0, {0, 1, 0, 2, 11}},
        {{30000, 1001}, 1800, 0, {0, 0, 1, 0, 0}},
        {{50, 1}, 101, 1, {0, 0, 0, 2, 0}},   // halved: 50 frames at 25
        {{50, 1}, 101, 0, {0, 0, 0, 2, 1}},
        {{60000, 1001}, 3600, 1, {0, 0, 1, 0, 0}},
        {{30, 1}, 61, 1, {0, 0, 0, 2, 1}},    // the flag halves only 50 and 60000
        {{24000, 1001}, 1440, 0, {0, 0, 1, 0, 0}},
        {{25, 1}, 25 * 86400, 0, {0, 0, 0, 0, 0}},      // hours wrap at 24
        {{25, 1}, 25 * 90000 + 3, 0, {0, 1, 0, 0, 3}},
        {{1, 2}, 61, 0, {0, 0, 1, 1, 0}},     // 0.5 fps rounds to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate.num << "/" << c.rate.den << " " << c.frames);
        timecode_fields tc;
        std::memset(&tc, 0xEE, sizeof tc);
        EXPECT_EQ(FramesToTimecode(c.rate, &tc, c.frames, c.half), 0);
        ExpectFields(tc, c.want);
    }
    EXPECT_EQ(FramesToTimecode({25, 1}, nullptr, 100, 0), 0);
}

TEST(Timecode, NoTimecodeBelowOneFrameASecond)
{
    // A zero denominator, and rates that round to 0 fps, write nothing
    // (and must not divide by zero).
    for (Rational rate : {Rational{25, 0}, Rational{1, 3}, Rational{0, 1}, Rational{-25, 1}}) {
        SCOPED_TRACE(testing::Message() << rate.num << "/" << rate.den);
        timecode_fields tc;
        std::memset(&tc, 0xEE, sizeof tc);
        EXPECT_EQ(FramesToTimecode(rate, &tc, 1000, 0), 0);
        EXPECT_EQ(tc.drop_frame, 0xEE);
        EXPECT_EQ(tc.frames, 0xEE);
    }
}

TEST(Timecode, DropFrame)
{
    struct Case {
        uint32_t num;
        int32_t frames;
        uint32_t half;
        Tc want;
    };
    const Case cases[] = {
        {30000, 1800, 0, {1, 0, 1, 0, 2}},
        {30000, 17982, 0, {1, 0, 10, 0, 0}},
        {30000, 1799, 0, {1, 0, 0, 59, 29}},
        {30000, 3598, 0, {1, 0, 2, 0, 2}},
        {30000, 3597, 0, {1, 0, 1, 59, 29}},
        {30000, 17982 * 6, 0, {1, 1, 0, 0, 0}},
        {30000, 17982 * 6 * 24 + 1, 0, {1, 0, 0, 0, 1}},  // hours wrap at 24
        {30000, 1800, 1, {1, 0, 1, 0, 2}},                // flag matters only at 60000
        {60000, 3600, 1, {1, 0, 1, 0, 2}},                // halved, base 30
        {60000, 3600, 0, {1, 0, 1, 0, 4}},                // base 60
        {60000, 35964, 0, {1, 0, 10, 0, 0}},
        {60000, 3599, 0, {1, 0, 0, 59, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.num << " " << c.frames << " half " << c.half);
        timecode_fields tc{};
        EXPECT_EQ(FramesToDropFrameTimecode(c.num, &tc, c.frames, c.half), 0);
        ExpectFields(tc, c.want);
    }
    EXPECT_EQ(FramesToDropFrameTimecode(30000, nullptr, 100, 0), 0);
}
