#include "api/input/au_queue_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

au_struct Unit(int64_t size, uint64_t position = 0)
{
    au_struct au = DefaultAuStruct();
    au.valid = 1;
    au.size = size;
    au.payload_size = static_cast<uint64_t>(size);
    au.position = position;
    return au;
}

}  // namespace

TEST(AuQueue, HoldsOneRecordLessThanItsCapacity)
{
    struct Case {
        uint32_t capacity;
        uint32_t accepted;
    } cases[] = {{1000, 999}, {500, 499}, {2, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        CAUQueueManager queue(c.capacity);
        uint32_t accepted = 0;
        for (uint32_t i = 0; i < c.capacity + 1; ++i)
            accepted += queue.Push(Unit(i + 1, i)) ? 1 : 0;
        EXPECT_EQ(accepted, c.accepted) << c.capacity;
        EXPECT_EQ(queue.GetCount(), c.accepted);
        EXPECT_EQ(queue.GetTotalPushed(), c.accepted);
        // A refused push leaves the queue as it was.
        if (c.accepted > 0) {
            EXPECT_EQ(queue.Peek(0)->size, 1);
            EXPECT_EQ(queue.Peek(c.accepted - 1)->size, c.accepted);
        }
        // Past the held records: the default record.
        EXPECT_EQ(queue.Peek(c.accepted)->type, 4);
        EXPECT_EQ(queue.Peek(c.accepted)->second_field_type, 4);
        EXPECT_EQ(queue.Peek(c.accepted)->valid, 0);
    }
}

TEST(AuQueue, WrapsAroundWithPopsAndReplace)
{
    CAUQueueManager queue(4);
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(queue.Push(Unit(100 + round)));
        ASSERT_TRUE(queue.Push(Unit(200 + round)));
        EXPECT_TRUE(queue.Replace(Unit(300 + round), 1));
        EXPECT_FALSE(queue.Replace(Unit(1), 2));
        EXPECT_EQ(queue.Peek(0)->size, 100 + round);
        EXPECT_EQ(queue.Peek(1)->size, 300 + round);
        EXPECT_TRUE(queue.PopHead());
        EXPECT_TRUE(queue.PopHead());
        EXPECT_FALSE(queue.PopHead());
    }
    EXPECT_EQ(queue.GetTotalPushed(), 20u);
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST(AuQueue, ConsumedBytesPopCoveredUnits)
{
    // Units of 100, 50 and 30 bytes, then a record that is not valid (size 40).
    struct Case {
        uint64_t consumed;
        uint32_t left;      // records still queued, the invalid one included
        int64_t head_size;  // size of the head record
    } cases[] = {
        {0, 4, 100},
        {50, 4, 50},    // part of the first unit
        {100, 3, 50},   // exactly the first unit
        {125, 3, 25},   // one and a half units: first popped, second shortened
        {150, 2, 30},
        {180, 1, 40},   // the invalid record stops the walk
        {1000, 1, 40},
    };
    for (const Case& c : cases) {
        CAUQueueManager queue(10);
        queue.Push(Unit(100));
        queue.Push(Unit(50));
        queue.Push(Unit(30));
        au_struct invalid = Unit(40);
        invalid.valid = 0;
        queue.Push(invalid);
        queue.ConsumeBytes(c.consumed);
        EXPECT_EQ(queue.GetCount(), c.left) << c.consumed;
        EXPECT_EQ(queue.Peek(0)->size, c.head_size) << c.consumed;
        EXPECT_EQ(queue.Peek(0)->payload_size, static_cast<uint64_t>(c.head_size));
    }
}
