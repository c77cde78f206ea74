// The byte ring in which one input's bytes wait until they are parsed and
// taken out again as access units.
//
// Three cursors: the write position (where new bytes are appended), the parse
// position (how far the parser has looked) and the read position (up to where
// access units have been taken out). Data runs from the read position to the
// write position and continues at the head room when it reaches the end of the
// buffer. The head-room area in front of the data lets a parser see one
// contiguous window across the wrap: the tail of the upper part is copied just
// below the head room. One byte always stays free so that a full ring differs
// from an empty one, except while the data starts at the head room and does
// not wrap.
#pragma once

#include <cstdint>

#include "common/base_lock.h"

// A view into the ring that holds the ring's window lock until it is released
// (or destroyed). Taking a window into a record that still holds a lock
// releases the old lock first.
struct RingWindow {
    uint8_t* data = nullptr;
    uint64_t length = 0;
    uint64_t position = 0;  // stream position of data[0]
    BaseLock* lock = nullptr;

    RingWindow() = default;
    RingWindow(const RingWindow&) = delete;
    RingWindow& operator=(const RingWindow&) = delete;
    ~RingWindow() { Release(); }

    void Release()
    {
        if (lock != nullptr) {
            BaseLock* held = lock;
            lock = nullptr;
            held->Unlock();
        }
    }
};

class CRingBufferBase : public BaseLock {
public:
    // size: bytes of the whole buffer (end); head_room: bytes reserved in
    // front of the data; no_lock: both locks do nothing. A failed allocation
    // leaves a null buffer (HasBuffer() is false).
    CRingBufferBase(uint64_t size, uint64_t head_room, bool no_lock);
    ~CRingBufferBase() override;
    CRingBufferBase(const CRingBufferBase&) = delete;
    CRingBufferBase& operator=(const CRingBufferBase&) = delete;

    // Forgets every byte: counters 0, all positions at the head room. False.
    virtual bool Reset();
    // Copies size bytes from the read position into destination and takes
    // them out of the ring. 0, or 1 (nothing changes) when size is 0 or more
    // than the ring holds, or destination is null.
    virtual int Read(uint8_t* destination, uint64_t size);

    bool HasBuffer() const { return buffer_ != nullptr; }

    uint64_t GetFreeSpace();
    uint64_t GetUnparsedBytes();

    // The free bytes at the write position that can be written contiguously.
    // Always false.
    bool GetWriteWindow(RingWindow& window);
    // Appends n bytes written through the write window. 0, or 1 when n is
    // larger than the free space.
    int CommitWrite(uint64_t n);

    // The unparsed bytes from the parse position, contiguous across the wrap
    // when fewer than head-room bytes remain before the end. wrapped (when
    // given) tells that the window stops at the end of the buffer and more
    // bytes follow at the head room. 0, or 1 when the parse position had left
    // the data (it is put back at the read position; the window is empty).
    int GetReadWindow(RingWindow& window, bool* wrapped = nullptr);
    // 0, or 1 when the parse position would pass the write position.
    int AdvanceParsePosition(uint64_t n);

    // Drops up to n bytes at the read position; returns the bytes dropped.
    uint64_t Skip(uint64_t n);

    // Enlarges the buffer by extra bytes while the result stays below
    // maximum; new_head_room 0 keeps the head room. The data is linearised
    // from the head room on. True when grown.
    bool Grow(uint64_t extra, uint64_t maximum, uint64_t new_head_room);

    uint64_t GetConsumed();
    uint64_t GetFill();
    uint64_t GetEnd();
    uint64_t GetHeadRoom();
    // Stream position of the parse position.
    uint64_t GetParseStreamPosition();

    // Cursor offsets into the buffer (for checks and diagnostics).
    uint64_t ReadPos();
    uint64_t WritePos();
    uint64_t ParsePos();

private:
    bool Wrapped() const { return write_ < read_; }
    // Distance from the read position to the parse position along the data;
    // puts the parse position back at the read position when it lies outside.
    uint64_t ParseDistance();
    uint64_t FreeSpaceLocked() const;
    // The head-room copy: when the data wraps and fewer than head-room bytes
    // remain from the parse position to the end, those bytes are copied to
    // just below the head room and the parse position moves there.
    void ApplyHeadRoomCopy();
    // Advances the read position by n bytes of data (n <= fill).
    void AdvanceRead(uint64_t n);

    uint64_t consumed_ = 0;
    uint64_t fill_ = 0;
    uint64_t end_ = 0;
    uint64_t head_room_ = 0;
    uint64_t read_ = 0;
    uint64_t write_ = 0;
    uint64_t parse_ = 0;
    uint8_t* buffer_ = nullptr;
    BaseLock window_lock_;
};
