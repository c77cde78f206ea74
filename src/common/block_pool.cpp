/*
 * Hands out memory blocks with a header in front and takes them back for reuse. Acquire picks a
 * size class, takes a kept block or falls back to malloc, and records pool, capacity and class in
 * the header. ReleaseBlock gets only the payload pointer, steps back to that header and passes the
 * block to GiveBack, which keeps or frees it. One mutex guards the free lists and their byte
 * count. Each block handed out holds a reference, so the last Unref deletes the pool.
 */
#include "common/block_pool.h"

#include <cstdlib>
#include <new>

namespace {

// In front of every block; 64 bytes keep the payload cache-line aligned.
struct BlockHeader {
    CBlockPool* pool;
    uint64_t capacity;
    uint32_t size_class;
};
constexpr size_t kHeaderSize = 64;
static_assert(sizeof(BlockHeader) <= kHeaderSize, "block header too large");

// Size classes: 4 KiB, then four steps per power of two up to 1 GiB, so
// that a block wastes at most a quarter of its size. Larger blocks are not
// kept.
constexpr uint32_t kMinShift = 12;
constexpr uint32_t kMaxShift = 30;
constexpr uint32_t kClassCount = 1 + (kMaxShift - kMinShift) * 4;
constexpr uint32_t kUnpooled = 0xFFFFFFFFu;

uint32_t HighBit(uint64_t v)
{
    return 63u - static_cast<uint32_t>(__builtin_clzll(v));
}

// The class of a request and the capacity that class gives.
uint32_t ClassOf(uint64_t size, uint64_t* capacity)
{
    if (size <= (1ull << kMinShift)) {
        *capacity = 1ull << kMinShift;
        return 0;
    }
    // Taking size - 1 keeps an exact power of two in the lower range; 1 GiB thus has p = 29 and
    // lands in class 72, the last one.
    const uint32_t p = HighBit(size - 1);  // 2^p < size <= 2^(p+1)
    if (p >= kMaxShift) {
        *capacity = size;
        return kUnpooled;
    }
    const uint64_t step = 1ull << (p - 2);
    const uint64_t k = (size - (1ull << p) + step - 1) / step;  // 1..4
    *capacity = (1ull << p) + k * step;
    return 1 + (p - kMinShift) * 4 + static_cast<uint32_t>(k - 1);
}

BlockHeader* HeaderOf(const void* bytes)
{
    return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes)) - kHeaderSize);
}

}  // namespace

CBlockPool* CBlockPool::Create(uint64_t cache_limit) noexcept
{
    CBlockPool* pool = new (std::nothrow) CBlockPool(cache_limit);
    if (!pool)
        return nullptr;
    try {
        // All lists exist from here on, so Acquire and GiveBack index them without a check.
        pool->free_.resize(kClassCount);
    } catch (const std::bad_alloc&) {
        delete pool;
        return nullptr;
    }
    return pool;
}

CBlockPool::~CBlockPool()
{
    // No lock is needed: the last reference is gone, so no block is still out.
    for (auto& list : free_)
        for (uint8_t* header : list)
            std::free(header);
}

void CBlockPool::Drop() noexcept { Unref(); }

void CBlockPool::Unref() noexcept
{
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

uint8_t* CBlockPool::Acquire(uint64_t size) noexcept
{
    uint64_t capacity = 0;
    const uint32_t size_class = ClassOf(size, &capacity);
    uint8_t* header = nullptr;
    if (size_class != kUnpooled) {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<uint8_t*>& list = free_[size_class];
        if (!list.empty()) {
            header = list.back();
            list.pop_back();
            cached_bytes_ -= capacity;
        }
    }
    if (!header) {
        // Keeps the sum passed to malloc from wrapping round.
        if (capacity > SIZE_MAX - kHeaderSize)
            return nullptr;
        header = static_cast<uint8_t*>(std::malloc(capacity + kHeaderSize));
        if (!header)
            return nullptr;
        heap_allocations_.fetch_add(1, std::memory_order_relaxed);
    }
    auto* h = reinterpret_cast<BlockHeader*>(header);
    h->pool = this;
    h->capacity = capacity;
    h->size_class = size_class;
    // Matched by the Unref at the end of GiveBack.
    references_.fetch_add(1, std::memory_order_relaxed);
    return header + kHeaderSize;
}

OwnedBytes CBlockPool::AcquireOwned(uint64_t size) noexcept
{
    return OwnedBytes(Acquire(size), &CBlockPool::ReleaseBlock);
}

void CBlockPool::GiveBack(uint8_t* header, uint32_t size_class) noexcept
{
    const uint64_t capacity = reinterpret_cast<BlockHeader*>(header)->capacity;
    bool kept = false;
    if (size_class != kUnpooled) {
        std::lock_guard<std::mutex> guard(lock_);
        if (cached_bytes_ + capacity <= cache_limit_) {
            try {
                free_[size_class].push_back(header);
                // Counted after push_back, so a failed push leaves the count unchanged and the
                // block is freed below.
                cached_bytes_ += capacity;
                kept = true;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    if (!kept)
        std::free(header);
    // Must come last, with the lock released, since it may delete the pool.
    Unref();
}

void CBlockPool::ReleaseBlock(void* bytes) noexcept
{
    if (!bytes)
        return;
    BlockHeader* h = HeaderOf(bytes);
    h->pool->GiveBack(reinterpret_cast<uint8_t*>(h), h->size_class);
}

CBlockPool* CBlockPool::PoolOf(const void* bytes, ReleaseFn release) noexcept
{
    // Only this release function implies a header in front of the bytes; without the test, foreign
    // memory would be read.
    if (!bytes || release != &CBlockPool::ReleaseBlock)
        return nullptr;
    return HeaderOf(bytes)->pool;
}

OwnedBytes AcquireLike(const void* bytes, ReleaseFn release, uint64_t size) noexcept
{
    if (CBlockPool* pool = CBlockPool::PoolOf(bytes, release))
        return pool->AcquireOwned(size);
    if (size > SIZE_MAX)
        return MakeEmptyBytes();
    // malloc(0) may return null, which would look like a lack of memory.
    return OwnedBytes(static_cast<uint8_t*>(std::malloc(size ? size : 1)), &ReleaseWithFree);
}

uint64_t CBlockPool::CachedBytes() const noexcept
{
    std::lock_guard<std::mutex> guard(lock_);
    return cached_bytes_;
}
