// Reused payload blocks.
//
// Every access unit's bytes travel in a block from the input's ring through
// the engine to the host's output and are released there, on whichever
// thread finishes with them. Taking each block from the heap anew costs a
// malloc, a free and, for blocks of video frames, fresh pages from the
// kernel on every unit. A pool keeps released blocks by size class and
// hands them out again.
//
// A block carries its pool in a small header in front of its bytes, so that
// the plain release function `CBlockPool::ReleaseBlock` (a `ReleaseFn`) can
// give it back. The pool lives until its owner has dropped it and the last
// of its blocks has come back, so blocks may outlive the owner.
#ifndef QD_COMMON_BLOCK_POOL_H
#define QD_COMMON_BLOCK_POOL_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/owned_bytes.h"

class CBlockPool {
public:
    // Bytes of released blocks the pool keeps at most; blocks released
    // beyond it go back to the heap.
    static constexpr uint64_t kDefaultCacheLimit = 96ull << 20;

    // A pool with one reference, its owner's; null when out of memory.
    static CBlockPool* Create(uint64_t cache_limit = kDefaultCacheLimit) noexcept;
    // Drops the owner's reference; the pool goes once every block is back.
    void Drop() noexcept;

    // A block with room for at least size bytes (contents undefined), or
    // null when out of memory. Release it with ReleaseBlock.
    uint8_t* Acquire(uint64_t size) noexcept;
    // As Acquire, with the bytes owned by the result.
    OwnedBytes AcquireOwned(uint64_t size) noexcept;

    // The ReleaseFn of blocks from Acquire; null is ignored.
    static void ReleaseBlock(void* bytes) noexcept;
    // The pool of bytes released by `release`, or null when they are not a
    // pool's block.
    static CBlockPool* PoolOf(const void* bytes, ReleaseFn release) noexcept;

    // Counters for tests and measurements.
    uint64_t CachedBytes() const noexcept;
    uint64_t HeapAllocations() const noexcept { return heap_allocations_.load(std::memory_order_relaxed); }

    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

private:
    explicit CBlockPool(uint64_t cache_limit) : cache_limit_(cache_limit) {}
    ~CBlockPool();

    void GiveBack(uint8_t* header, uint32_t size_class) noexcept;
    void Unref() noexcept;

    const uint64_t cache_limit_;
    std::atomic<uint64_t> references_{1};
    std::atomic<uint64_t> heap_allocations_{0};
    mutable std::mutex lock_;
    uint64_t cached_bytes_ = 0;
    std::vector<std::vector<uint8_t*>> free_;  // by size class: headers of released blocks
};

// Bytes for a copy made from `bytes`: from the same pool when they are a
// pool's block, else from the heap (released with free). Empty when out of
// memory.
OwnedBytes AcquireLike(const void* bytes, ReleaseFn release, uint64_t size) noexcept;

#endif
