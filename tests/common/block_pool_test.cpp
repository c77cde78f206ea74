#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "common/block_pool.h"

namespace {

struct PoolHolder {
    CBlockPool* pool = CBlockPool::Create();
    ~PoolHolder() { pool->Drop(); }
};

}  // namespace

// Every size gets a block it can fill completely (ASan reports a block that
// is too small), around each class boundary.
TEST(BlockPool, BlocksHoldTheSizeAsked)
{
    PoolHolder h;
    ASSERT_NE(h.pool, nullptr);
    for (uint64_t size : {1ull, 4095ull, 4096ull, 4097ull, 5120ull, 5121ull, 65536ull, 65537ull, 100000ull,
                          (1ull << 20) + 1, 3ull << 20, (1ull << 20) * 7 + 3}) {
        uint8_t* b = h.pool->Acquire(size);
        ASSERT_NE(b, nullptr) << size;
        std::memset(b, 0xA5, size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u) << size;
        CBlockPool::ReleaseBlock(b);
    }
}

TEST(BlockPool, ReleasedBlocksComeBackForRequestsOfTheirClass)
{
    PoolHolder h;
    uint8_t* first = h.pool->Acquire(100000);
    CBlockPool::ReleaseBlock(first);
    EXPECT_GT(h.pool->CachedBytes(), 100000u);
    // Same class (98,305 .. 114,688 bytes): the same block again.
    uint8_t* second = h.pool->Acquire(110000);
    EXPECT_EQ(second, first);
    EXPECT_EQ(h.pool->CachedBytes(), 0u);
    // Another class: a block of its own.
    uint8_t* other = h.pool->Acquire(90000);
    EXPECT_NE(other, first);
    EXPECT_EQ(h.pool->HeapAllocations(), 2u);
    CBlockPool::ReleaseBlock(second);
    CBlockPool::ReleaseBlock(other);
    // A run of units of one size takes no new memory.
    for (int i = 0; i < 100; ++i)
        CBlockPool::ReleaseBlock(h.pool->Acquire(100000 + i));
    EXPECT_EQ(h.pool->HeapAllocations(), 2u);
}

TEST(BlockPool, KeepsNoMoreThanItsLimit)
{
    CBlockPool* pool = CBlockPool::Create(200000);
    uint8_t* a = pool->Acquire(100000);
    uint8_t* b = pool->Acquire(100000);
    CBlockPool::ReleaseBlock(a);
    CBlockPool::ReleaseBlock(b);  // beyond the limit: back to the heap
    EXPECT_EQ(pool->CachedBytes(), 114688u);
    pool->Drop();
}

// Blocks may outlive the pool's owner: the pool goes with the last block.
// ASan reports a use after free or a leak otherwise.
TEST(BlockPool, OutlivesItsOwnerUntilTheLastBlockIsBack)
{
    CBlockPool* pool = CBlockPool::Create();
    OwnedBytes kept = pool->AcquireOwned(5000);
    uint8_t* loose = pool->Acquire(70000);
    CBlockPool::ReleaseBlock(loose);
    EXPECT_EQ(CBlockPool::PoolOf(kept.get(), kept.get_deleter()), pool);
    pool->Drop();
    std::memset(kept.get(), 1, 5000);
    kept.reset();
}

TEST(BlockPool, TellsItsBlocksFromOtherBytes)
{
    PoolHolder h;
    OwnedBytes block = h.pool->AcquireOwned(10);
    EXPECT_EQ(CBlockPool::PoolOf(block.get(), &CBlockPool::ReleaseBlock), h.pool);
    uint8_t other[16] = {};
    EXPECT_EQ(CBlockPool::PoolOf(other, &ReleaseNothing), nullptr);
    EXPECT_EQ(CBlockPool::PoolOf(nullptr, &CBlockPool::ReleaseBlock), nullptr);
    CBlockPool::ReleaseBlock(nullptr);
}

// Blocks are taken on the inputs' threads and given back on the output's.
TEST(BlockPool, TakesAndGivesBackFromManyThreads)
{
    CBlockPool* pool = CBlockPool::Create(1ull << 20);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([pool, t] {
            std::vector<uint8_t*> held;
            for (int i = 0; i < 400; ++i) {
                uint8_t* b = pool->Acquire(static_cast<uint64_t>(1000 + (i * 7919 + t) % 300000));
                ASSERT_NE(b, nullptr);
                b[0] = static_cast<uint8_t>(i);
                held.push_back(b);
                if (held.size() > 8) {
                    CBlockPool::ReleaseBlock(held.front());
                    held.erase(held.begin());
                }
            }
            for (uint8_t* b : held)
                CBlockPool::ReleaseBlock(b);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_LE(pool->CachedBytes(), 1ull << 20);
    pool->Drop();
}
