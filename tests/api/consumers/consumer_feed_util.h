// Runs a fixture through a format's parser triple into an event consumer,
// the way a parser manager does: the set-up is published first, the bytes
// arrive in chunks of a given size, and the end of input closes the stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "../../spl/stream_feed_util.h"
#include "consumer_test_util.h"
#include "spl/framework/parser_processor.h"

#include <limits>

// A pts or dts the test does not check.
inline constexpr int64_t kAnyTime = std::numeric_limits<int64_t>::min();

// An au_struct with the fields the image-format tests check.
struct ExpectedUnit {
    uint64_t position;
    int64_t size;
    uint8_t type;
    int64_t pts;
    int64_t dts;
};

template <typename Processor, typename Consumer, typename... Args>
std::vector<au_struct> ParseIntoUnits(const std::vector<uint8_t>& data, size_t chunk, Args&&... args)
{
    TimestampRing stamps(64);
    ChunkRing chunks(64);
    Processor processor;
    Consumer consumer(&stamps, &chunks, std::forward<Args>(args)...);
    processor.GetStream().Subscribe(&consumer);
    AuCollector collector;
    consumer.Subscribe(&collector);
    init_struct info{};
    consumer.PublishStreamInfo(info);
    spl_test::FeedInChunks(processor, data, chunk);
    consumer.FlushAt(static_cast<int64_t>(data.size()));
    return collector.units;
}

inline void ExpectUnits(const std::vector<au_struct>& units, const std::vector<ExpectedUnit>& expected)
{
    ASSERT_EQ(units.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "unit " << i);
        EXPECT_EQ(units[i].position, expected[i].position);
        EXPECT_EQ(units[i].size, expected[i].size);
        EXPECT_EQ(units[i].payload_size, static_cast<uint64_t>(expected[i].size));
        EXPECT_EQ(units[i].type, expected[i].type);
        if (expected[i].pts != kAnyTime) {
            EXPECT_EQ(units[i].pts, expected[i].pts);
        }
        if (expected[i].dts != kAnyTime) {
            EXPECT_EQ(units[i].dts, expected[i].dts);
        }
    }
}

// The same units, field by field, whatever the chunking.
inline void ExpectSameUnits(const std::vector<au_struct>& a, const std::vector<au_struct>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&a[i], &b[i], sizeof(au_struct))) << "unit " << i;
}
