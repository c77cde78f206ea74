// The access-unit queue of one input: a fixed ring of au_struct records that
// the stream subscriber fills and the queue processor drains.
#pragma once

#include <cstdint>
#include <memory>

#include "api/input/record_ring.h"
#include "common/au_struct.h"

class CAUQueueManager {
public:
    // Queue size of an input's parser manager.
    static constexpr uint32_t kInputQueueSize = 1000;

    explicit CAUQueueManager(uint32_t capacity);
    virtual ~CAUQueueManager();
    CAUQueueManager(const CAUQueueManager&) = delete;
    CAUQueueManager& operator=(const CAUQueueManager&) = delete;

    // False when there is no ring or it already holds capacity - 1 records.
    bool Push(const au_struct& record);
    // The record index places after the head, or the default record when
    // there is none.
    const au_struct* Peek(uint32_t index) const;
    // Overwrites the record index places after the head; false when there is
    // no such record.
    bool Replace(const au_struct& record, uint32_t index);
    uint32_t GetCount() const;
    uint32_t GetTotalPushed() const;
    uint32_t GetCapacity() const;

    // Clears the head record and takes it off; false when empty.
    bool PopHead();
    // Accounts for n bytes read out of the input's ring: from the head on,
    // records covered completely are popped, a record covered partly keeps
    // the rest of its size. A record whose valid byte is 0 stops the walk.
    void ConsumeBytes(uint64_t n);

private:
    std::unique_ptr<RecordRing<au_struct>> ring_;
    au_struct default_record_;
};
