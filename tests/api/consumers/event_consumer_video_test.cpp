#include "api/consumers/event_consumer_video.h"

#include <gtest/gtest.h>

#include <vector>

#include "consumer_test_util.h"

namespace {

struct Expected {
    int16_t display_index;
    int64_t pts;
    int64_t dts;
};

struct VideoRun {
    TimestampRing stamps{2000};
    AuCollector out;
    ToyVideoConsumer consumer;

    VideoRun(bool by_display, bool accumulate, double frame_duration, bool published = true)
        : consumer(&stamps, by_display, accumulate, frame_duration)
    {
        consumer.Subscribe(&out);
        if (published)
            consumer.MarkStreamInfoPublished();
    }
    // Pictures at positions 0, 100, 200 ...; the stream ends after the last.
    void Feed(const std::vector<ToyPicture>& pictures, bool flush = true)
    {
        int64_t position = 0;
        for (const ToyPicture& p : pictures) {
            consumer.Picture(position, p);
            position += 100;
        }
        if (flush)
            consumer.FlushAt(position);
    }
    void Check(const std::vector<Expected>& expected) const
    {
        ASSERT_EQ(out.units.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(out.units[i].display_index, expected[i].display_index) << "unit " << i;
            EXPECT_EQ(out.units[i].pts, expected[i].pts) << "unit " << i;
            EXPECT_EQ(out.units[i].dts, expected[i].dts) << "unit " << i;
        }
    }
};

constexpr uint8_t I = 1, P = 2, B = 3;

}  // namespace

TEST(EventConsumerVideo, ReordersAnMpegStyleGroupAndDerivesDecodingTimes)
{
    // Decoding order I0 P3 B1 B2 P6 B4 B5, frame duration 1,080,000, one input
    // time stamp of 0 on I0.
    VideoRun run(true, false, 1080000.0);
    run.stamps.Push(Stamp(0, 0));
    run.Feed({{I, 0}, {P, 3}, {B, 1}, {B, 2}, {P, 6}}, false);
    // The start-up phase ended at P3 with a reorder delay of one picture.
    EXPECT_EQ(run.consumer.GetReorderDelay(), 1080000.0);
    run.Check({{0, 0, -1080000}});
    run.consumer.Picture(500, {B, 4});  // closes P6: P3, B1, B2 go out
    run.Check({{0, 0, -1080000}, {3, 3240000, 0}, {1, 1080000, 1080000}, {2, 2160000, 2160000}});
    run.consumer.Picture(600, {B, 5});
    run.consumer.FlushAt(700);
    run.Check({{0, 0, -1080000},
               {3, 3240000, 0},
               {1, 1080000, 1080000},
               {2, 2160000, 2160000},
               {6, 6480000, 3240000},
               {4, 4320000, 4320000},
               {5, 5400000, 5400000}});
    for (size_t i = 0; i < run.out.units.size(); ++i) {
        EXPECT_EQ(run.out.units[i].size, 100);
        EXPECT_EQ(run.out.units[i].valid, 0);
        EXPECT_EQ(run.out.units[i].type, i == 0 ? I : (run.out.units[i].display_index % 3 == 0 ? P : B));
    }
    EXPECT_EQ(run.out.units[1].position, 100u);
    EXPECT_EQ(run.out.units[6].position, 600u);
}

TEST(EventConsumerVideo, AnchorJumpsAndFirstAnchorWithoutDuration)
{
    struct Case {
        double frame_duration;
        int64_t first_dts;
        int64_t jump_dts;
    } cases[] = {
        {900900.0, -900900, 60000000 - 3 * 900900},
        {0.0, -1080000, 60000000 - 3240000},
    };
    for (const Case& c : cases) {
        VideoRun run(true, false, c.frame_duration);
        run.stamps.Push(Stamp(0, 0));
        run.stamps.Push(Stamp(100, 1080000));
        run.stamps.Push(Stamp(200, 2160000));
        run.stamps.Push(Stamp(300, 60000000));  // more than a second later
        run.Feed({{I, 0}, {P, 1}, {P, 2}, {P, 3}});
        run.Check({{0, 0, c.first_dts}, {1, 1080000, 0}, {2, 2160000, 1080000}, {3, 60000000, c.jump_dts}});
    }
}

TEST(EventConsumerVideo, IntraOnlyStreamGoesOutOnePictureBehind)
{
    VideoRun run(false, false, 1000.0);
    run.Feed({{I, 0}, {I, 0}, {I, 0}}, false);
    // Three pictures opened, two closed: only the first is out.
    run.Check({{0, 0, -1000}});
    run.consumer.Picture(300, {I, 0});
    run.Check({{0, 0, -1000}, {0, 1000, 0}});
    run.consumer.FlushAt(400);
    run.Check({{0, 0, -1000}, {0, 1000, 0}, {0, 2000, 1000}, {0, 3000, 2000}});
}

TEST(EventConsumerVideo, FourteenthNonBPictureEndsTheAnchorSearch)
{
    std::vector<ToyPicture> pictures;
    for (int16_t i = 0; i < 16; ++i)
        pictures.push_back({P, i});
    VideoRun run(false, false, 1000.0);
    std::vector<ToyPicture> first15(pictures.begin(), pictures.begin() + 15);
    run.Feed(first15, false);
    // 14 pictures closed: 13 leading ones and the anchor, still collecting.
    EXPECT_TRUE(run.out.units.empty());
    EXPECT_FALSE(run.consumer.IsSteady());
    run.consumer.Picture(1500, pictures[15]);
    EXPECT_TRUE(run.consumer.IsSteady());
    ASSERT_EQ(run.out.units.size(), 14u);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(run.out.units[i].display_index, i);
}

TEST(EventConsumerVideo, PicturesWaitForTheStreamSetUpAndKeepTheirOrder)
{
    // An open group of pictures: two B pictures before the first I picture.
    VideoRun run(true, false, 1000.0, false);
    run.Feed({{B, -2}, {B, -1}, {I, 0}, {P, 3}, {B, 1}, {B, 2}, {P, 6}}, false);
    EXPECT_TRUE(run.out.units.empty());
    run.consumer.MarkStreamInfoPublished();
    run.consumer.Picture(700, {B, 4});  // closes P6: everything held goes out
    ASSERT_EQ(run.out.units.size(), 6u);
    const int16_t order[] = {-2, -1, 0, 3, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(run.out.units[i].display_index, order[i]) << i;
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(run.out.units[i].position, run.out.units[i - 1].position + 100);
}

TEST(EventConsumerVideo, AccumulatedDecodingClockKeepsItsDistanceAcrossRandomAccess)
{
    // H.264-like: pictures counted in picture-order-count steps of 2, random
    // access at each I picture, frame duration 1000, time stamps on the two
    // I pictures only.
    VideoRun run(true, true, 1000.0);
    run.stamps.Push(Stamp(0, 5000));
    run.stamps.Push(Stamp(700, 20000));
    run.Feed({{I, 0, 1}, {P, 6}, {B, 2}, {B, 4}, {P, 12}, {B, 8}, {B, 10}, {I, 0, 1}, {P, 4}});
    run.Check({{0, 5000, 4000},
               {6, 8000, 5000},
               {2, 6000, 6000},
               {4, 7000, 7000},
               {12, 11000, 8000},
               {8, 9000, 9000},
               {10, 10000, 10000},
               {0, 20000, 19000},
               {4, 21000, 20000}});
}
