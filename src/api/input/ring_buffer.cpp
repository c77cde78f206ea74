/*
 * Stores one input's bytes in a circular buffer, where a writer appends, a parser looks ahead and
 * a reader takes bytes out. Bytes enter by GetWriteWindow and CommitWrite, are scanned by
 * GetReadWindow and AdvanceParsePosition, and leave by Read or Skip. One lock guards cursors and
 * counters; a second, held by a handed-out window, keeps the buffer in place. Code that needs both
 * takes the window lock first.
 */
#include "api/input/ring_buffer.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// Ring memory. The write position walks once around the whole ring before
// any page is reused, so a video ring of 120 MB in small pages costs some
// 30,000 page faults per run. Large rings are therefore mapped and asked
// for huge pages (a few dozen faults); the pages are still touched only as
// data arrives. Sanitizer builds keep heap arrays, whose bounds the
// sanitizer checks.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kMappedRingMinimum = UINT64_MAX;
#else
constexpr uint64_t kMappedRingMinimum = 8ull << 20;
#endif

uint8_t* AllocateRing(uint64_t size)
{
    if (size < kMappedRingMinimum)
        return new (std::nothrow) uint8_t[size];
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE);  // advice only: small pages still work
#endif
    return static_cast<uint8_t*>(p);
}

// The size decides how the memory is released, so it must be the one given to AllocateRing.
void FreeRing(uint8_t* buffer, uint64_t size)
{
    if (buffer == nullptr)
        return;
    if (size < kMappedRingMinimum)
        delete[] buffer;
    else
        munmap(buffer, size);
}

class Hold {
public:
    explicit Hold(BaseLock& lock) : lock_(lock) { lock_.Lock(); }
    ~Hold() { lock_.Unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    BaseLock& lock_;
};

}  // namespace

// A head room that is not smaller than the size leaves no room for data, so no buffer is
// allocated.
CRingBufferBase::CRingBufferBase(uint64_t size, uint64_t head_room, bool no_lock)
    : BaseLock(no_lock), end_(size), head_room_(head_room), read_(head_room), write_(head_room),
      parse_(head_room), window_lock_(no_lock)
{
    if (head_room < size)
        buffer_ = AllocateRing(size);
}

CRingBufferBase::~CRingBufferBase()
{
    FreeRing(buffer_, end_);
}

bool CRingBufferBase::Reset()
{
    Hold hold(*this);
    consumed_ = 0;
    fill_ = 0;
    read_ = write_ = parse_ = head_room_;
    return false;
}

uint64_t CRingBufferBase::FreeSpaceLocked() const
{
    if (buffer_ == nullptr)
        return 0;
    uint64_t free = end_ - head_room_ - fill_;
    // With end 100 and head room 10, an empty ring has 90 bytes free while the read position is
    // 10, but 89 once it is 30. Without the spare byte a full wrapped ring would have equal
    // cursors, like an empty one.
    if (!(write_ >= read_ && read_ == head_room_) && free > 0)
        --free;
    return free;
}

uint64_t CRingBufferBase::GetFreeSpace()
{
    Hold hold(*this);
    return FreeSpaceLocked();
}

// Also repairs the cursor, so even the getters that call it can move parse_, and the lock must be
// held.
uint64_t CRingBufferBase::ParseDistance()
{
    uint64_t distance = 0;
    bool inside = false;
    if (parse_ < head_room_) {
        // An alias of the bytes just below the end: the head-room copy.
        const uint64_t alias = end_ - (head_room_ - parse_);
        // With end 100, head room 10 and read position 80, parse position 7 stands for offset 97,
        // a distance of 17.
        if (Wrapped() && alias >= read_) {
            distance = alias - read_;
            inside = true;
        }
    } else if (Wrapped()) {
        if (parse_ >= read_) {
            distance = parse_ - read_;
            inside = true;
        } else if (parse_ <= write_) {
            distance = (end_ - read_) + (parse_ - head_room_);
            inside = true;
        }
    } else if (parse_ >= read_ && parse_ <= write_) {
        distance = parse_ - read_;
        inside = true;
    }
    if (!inside || distance > fill_) {
        parse_ = read_;
        return 0;
    }
    return distance;
}

uint64_t CRingBufferBase::GetUnparsedBytes()
{
    Hold hold(*this);
    return fill_ - ParseDistance();
}

bool CRingBufferBase::GetWriteWindow(RingWindow& window)
{
    window.Release();
    // The window keeps this lock after the return, so Grow cannot free the memory behind
    // window.data; the cursor lock ends with the function.
    window_lock_.Lock();
    window.lock = &window_lock_;
    Hold hold(*this);
    if (buffer_ == nullptr) {
        window.data = nullptr;
        window.length = 0;
        window.position = consumed_ + fill_;
        return false;
    }
    // A write position left at the end while the data began at the head room can wrap once reading
    // has freed space there.
    if (write_ == end_ && read_ != head_room_)
        write_ = head_room_;
    window.data = buffer_ + write_;
    window.position = consumed_ + fill_;
    if (read_ <= write_)
        window.length = end_ - write_;
    else
        window.length = read_ - write_ - 1;
    return false;
}

int CRingBufferBase::CommitWrite(uint64_t n)
{
    Hold hold(*this);
    if (n > FreeSpaceLocked())
        return 1;
    write_ += n;
    // A full ring that starts at the head room keeps its write position at the end; wrapping it
    // would make it equal the read position.
    if (write_ > end_ || (write_ == end_ && read_ != head_room_))
        write_ = head_room_ + (write_ - end_);
    fill_ += n;
    return 0;
}

void CRingBufferBase::ApplyHeadRoomCopy()
{
    if (!Wrapped() || parse_ < read_ || parse_ < head_room_)
        return;
    const uint64_t remaining = end_ - parse_;
    if (remaining >= head_room_)
        return;
    // With end 100, head room 10 and parse position 96, four bytes go to offsets 6 to 9 and
    // parsing goes on at 6, straight into the data at 10.
    const uint64_t target = head_room_ - remaining;
    if (remaining > 0)
        std::memmove(buffer_ + target, buffer_ + parse_, remaining);
    parse_ = target;
}

int CRingBufferBase::GetReadWindow(RingWindow& window, bool* wrapped)
{
    window.Release();
    if (wrapped != nullptr)
        *wrapped = false;
    window_lock_.Lock();
    window.lock = &window_lock_;
    Hold hold(*this);
    const uint64_t before = parse_;
    uint64_t distance = ParseDistance();
    window.data = nullptr;
    window.length = 0;
    window.position = consumed_ + distance;
    if (buffer_ == nullptr)
        return 0;
    if (parse_ != before && before != read_) {
        window.Release();
        return 1;
    }
    ApplyHeadRoomCopy();
    window.data = buffer_ + parse_;
    if (Wrapped() && parse_ >= read_) {
        // Upper part of wrapped data, at least head-room bytes before the end.
        window.length = end_ - parse_;
        if (wrapped != nullptr)
            *wrapped = true;
    } else {
        window.length = write_ - parse_;
    }
    return 0;
}

int CRingBufferBase::AdvanceParsePosition(uint64_t n)
{
    Hold hold(*this);
    const uint64_t distance = ParseDistance();
    if (n > fill_ - distance)
        return 1;
    // The parse position is in the copy here, so from 6 an advance of 4 lands exactly on the head
    // room.
    if (parse_ < head_room_) {
        parse_ += n;  // the copy runs contiguously into the lower part
    } else if (Wrapped() && parse_ >= read_) {
        const uint64_t to_end = end_ - parse_;
        parse_ = n >= to_end ? head_room_ + (n - to_end) : parse_ + n;
    } else {
        parse_ += n;
    }
    ApplyHeadRoomCopy();
    return 0;
}

void CRingBufferBase::AdvanceRead(uint64_t n)
{
    // Measured before the read position moves, since the distance counts from there.
    const uint64_t distance = ParseDistance();
    const uint64_t to_end = end_ - read_;
    read_ = n >= to_end ? head_room_ + (n - to_end) : read_ + n;
    fill_ -= n;
    consumed_ += n;
    // Otherwise the write position would stay at the end with the read position at the head room,
    // as if the ring were full.
    if (fill_ == 0 && write_ == end_)
        write_ = read_;  // an emptied full ring starts over at the head room
    if (distance <= n)
        parse_ = read_;  // the parse position never stays behind the data
}

int CRingBufferBase::Read(uint8_t* destination, uint64_t size)
{
    Hold hold(*this);
    if (size == 0 || size > fill_ || destination == nullptr || buffer_ == nullptr)
        return 1;
    // Data that wraps takes two copies: up to the end, then from the head room.
    const uint64_t first = end_ - read_ < size ? end_ - read_ : size;
    std::memcpy(destination, buffer_ + read_, first);
    if (first < size)
        std::memcpy(destination + first, buffer_ + head_room_, size - first);
    AdvanceRead(size);
    return 0;
}

uint64_t CRingBufferBase::Skip(uint64_t n)
{
    Hold hold(*this);
    const uint64_t skipped = n < fill_ ? n : fill_;
    if (skipped > 0)
        AdvanceRead(skipped);
    return skipped;
}

bool CRingBufferBase::Grow(uint64_t extra, uint64_t maximum, uint64_t new_head_room)
{
    Hold window_hold(window_lock_);
    Hold hold(*this);
    if (buffer_ == nullptr)
        return false;
    const uint64_t head = new_head_room != 0 ? new_head_room : head_room_;
    // Testing extra against the maximum first keeps the sum from overflowing for a huge extra.
    if (extra > maximum || end_ + extra >= maximum)
        return false;
    const uint64_t size = end_ + extra;
    if (size < head || size - head < fill_)
        return false;
    uint8_t* grown = AllocateRing(size);
    if (grown == nullptr)
        return false;
    // Distance and first piece are taken from the old layout, before the cursors are rewritten.
    const uint64_t distance = ParseDistance();
    const uint64_t first = end_ - read_ < fill_ ? end_ - read_ : fill_;
    std::memcpy(grown + head, buffer_ + read_, first);
    if (first < fill_)
        std::memcpy(grown + head + first, buffer_ + head_room_, fill_ - first);
    // Must come before end_ changes, because FreeRing needs the old size.
    FreeRing(buffer_, end_);
    buffer_ = grown;
    end_ = size;
    head_room_ = head;
    read_ = head;
    write_ = head + fill_;
    parse_ = head + distance;
    return true;
}

uint64_t CRingBufferBase::GetConsumed()
{
    Hold hold(*this);
    return consumed_;
}

uint64_t CRingBufferBase::GetFill()
{
    Hold hold(*this);
    return fill_;
}

uint64_t CRingBufferBase::GetEnd()
{
    Hold hold(*this);
    return end_;
}

uint64_t CRingBufferBase::GetHeadRoom()
{
    Hold hold(*this);
    return head_room_;
}

uint64_t CRingBufferBase::GetParseStreamPosition()
{
    Hold hold(*this);
    return consumed_ + ParseDistance();
}

uint64_t CRingBufferBase::ReadPos()
{
    Hold hold(*this);
    return read_;
}

uint64_t CRingBufferBase::WritePos()
{
    Hold hold(*this);
    return write_;
}

uint64_t CRingBufferBase::ParsePos()
{
    Hold hold(*this);
    return parse_;
}
