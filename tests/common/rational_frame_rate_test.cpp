#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "common/frame_rate.h"
#include "common/media_type.h"
#include "common/rational.h"

TEST(Rational, GcdAndReduction)
{
    struct Case {
        Rational in;
        int32_t gcd;
        Rational reduced;
    };
    const Case cases[] = {
        {{-12, 18}, 6, {-2, 3}},
        {{0, -7}, 7, {0, -1}},
        {{0, 0}, 0, {0, 0}},  // no reduced form: unchanged, no division
        {{16, 9}, 1, {16, 9}},
        {{1920, 1080}, 120, {16, 9}},
        {{-4, 6}, 2, {-2, 3}},
        {{1024, 768}, 256, {4, 3}},  // common factors of two
        {{40, 33}, 1, {40, 33}},
        {{7, 0}, 7, {1, 0}},
        {{INT32_MAX, INT32_MAX}, INT32_MAX, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.num << "/" << c.in.den);
        EXPECT_EQ(RationalGcd(&c.in), c.gcd);
        const Rational r = ReduceRational(&c.in);
        EXPECT_EQ(r.num, c.reduced.num);
        EXPECT_EQ(r.den, c.reduced.den);
        EXPECT_EQ(ReduceRationalPacked(&c.in), PackRational(c.reduced));
    }
}

TEST(Rational, PackedFormHasNumeratorLow)
{
    const Rational r{1920, 1080};
    EXPECT_EQ(ReduceRationalPacked(&r), 0x0000000900000010ull);
    const Rational neg{-4, 6};
    EXPECT_EQ(ReduceRationalPacked(&neg), 0x00000003FFFFFFFEull);
    const Rational back = UnpackRational(0x00000003FFFFFFFEull);
    EXPECT_EQ(back.num, -2);
    EXPECT_EQ(back.den, 3);
}

TEST(FrameRate, LookupByRatio)
{
    struct Case {
        int32_t num, den, code;
    };
    const Case cases[] = {
        {24000, 1001, 1}, {24, 1, 2},    {25, 1, 3},     {30000, 1001, 4}, {30, 1, 5},
        {48, 1, 9},       {50, 1, 6},    {60000, 1001, 7}, {60, 1, 8},     {2997, 100, 4},
        {120, 5, 2},      {29, 1, 0},    {0, 1001, 0},   {30000, 0, 0},    {-24, 1, 0},
        {24, -1, 0},      {100, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupFrameRateByRatio(c.num, c.den, nullptr), c.code) << c.num << "/" << c.den;
}

TEST(FrameRate, LookupByFpsAndCode)
{
    struct Case {
        float fps;
        int32_t code;
    };
    const Case cases[] = {
        {23.98f, 1}, {24.005f, 2}, {29.0f, 0},   {25.0f, 3}, {29.97f, 4}, {47.995f, 9},
        {59.95f, 7}, {60.0f, 8},   {0.0f, 0},    {-25.0f, 0}, {NAN, 0},   {24.02f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupFrameRateByFps(c.fps, nullptr), c.code) << c.fps;

    for (int32_t code = 1; code <= 9; ++code)
        EXPECT_EQ(LookupFrameRateByCode(code, nullptr), code);
    for (int32_t code : {0, 10, -1})
        EXPECT_EQ(LookupFrameRateByCode(code, nullptr), 0);
}

TEST(FrameRate, FillsRecordOnlyOnSuccess)
{
    mux_stream_info info;
    std::memset(&info, 0xAB, sizeof info);
    mux_stream_info before = info;

    EXPECT_EQ(LookupFrameRateByRatio(0, 1001, &info), 0);
    EXPECT_EQ(LookupFrameRateByRatio(30000, 0, &info), 0);
    EXPECT_EQ(LookupFrameRateByFps(29.0f, &info), 0);
    EXPECT_EQ(LookupFrameRateByCode(12, &info), 0);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);

    EXPECT_EQ(LookupFrameRateByRatio(48, 1, &info), 9);
    EXPECT_EQ(info.frame_rate, 48.0);
    EXPECT_EQ(info.frame_period, 1.0 / 48.0);
    EXPECT_EQ(info.edit_rate_num, 48u);
    EXPECT_EQ(info.edit_rate_den, 1u);
    EXPECT_EQ(info.frame_rate_code, 9u);
    EXPECT_EQ(info.frame_rate_num, 48u);
    EXPECT_EQ(info.frame_rate_den, 1u);
    EXPECT_EQ(info.id, before.id);  // other fields untouched

    EXPECT_EQ(LookupFrameRateByFps(23.98f, &info), 1);
    // The rate is the table's float value widened, not the exact quotient.
    EXPECT_EQ(info.frame_rate, static_cast<double>(24000.0f / 1001.0f));
    EXPECT_EQ(info.frame_period, 1.0 / static_cast<double>(24000.0f / 1001.0f));
    EXPECT_EQ(info.edit_rate_num, 24000u);
    EXPECT_EQ(info.edit_rate_den, 1001u);
    EXPECT_EQ(info.frame_rate_code, 1u);

    EXPECT_EQ(LookupFrameRateByCode(7, &info), 7);
    EXPECT_EQ(info.frame_rate_num, 60000u);
    EXPECT_EQ(info.frame_rate_den, 1001u);
}

TEST(MediaType, Predicates)
{
    struct Case {
        int32_t type;
        bool video, audio, vbi;
    };
    const Case cases[] = {
        {1, false, false, false},  {2, true, false, false},   {10, true, false, false},
        {127, true, false, false}, {128, false, false, false}, {200, false, false, false},
        {201, false, true, false}, {214, false, true, false},  {258, false, true, false},
        {259, false, false, false}, {299, false, false, false}, {300, false, false, true},
        {301, false, false, false}, {-2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(IsVideoMediaType(c.type), c.video);
        EXPECT_EQ(IsAudioMediaType(c.type), c.audio);
        EXPECT_EQ(IsVbiMediaType(c.type), c.vbi);
    }
}

TEST(MediaType, InterlacedStream)
{
    EXPECT_FALSE(IsInterlacedStream(nullptr));
    mux_stream_info info{};
    EXPECT_FALSE(IsInterlacedStream(&info));
    info.flags = 0x2;
    EXPECT_FALSE(IsInterlacedStream(&info));
    info.flags = 0x3;
    EXPECT_TRUE(IsInterlacedStream(&info));

    // A track record reaches the flag through the stream record it points to.
    struct Track {
        uint32_t id;
        mux_stream_info* stream;
    };
    const Track noStream{1, nullptr};
    const Track interlaced{2, &info};
    EXPECT_FALSE(IsInterlacedStream(static_cast<const Track*>(nullptr)));
    EXPECT_FALSE(IsInterlacedStream(&noStream));
    EXPECT_TRUE(IsInterlacedStream(&interlaced));
    info.flags = 0x2;
    EXPECT_FALSE(IsInterlacedStream(&interlaced));
}
