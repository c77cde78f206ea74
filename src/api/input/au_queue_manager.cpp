/*
 * Holds the access units of one input in a fixed ring and hides the case where that ring could not
 * be allocated. Without a ring, pushes, replacements and pops return false, counts read 0 and Peek
 * gives the default record, so callers need no null check. ConsumeBytes works on the head only,
 * popping or shortening records in arrival order.
 */
#include "api/input/au_queue_manager.h"

CAUQueueManager::CAUQueueManager(uint32_t capacity) : default_record_(DefaultAuStruct())
{
    ring_.reset(new (std::nothrow) RecordRing<au_struct>(capacity));
    if (ring_ && !ring_->IsAllocated())
        ring_.reset();
}

CAUQueueManager::~CAUQueueManager() = default;

bool CAUQueueManager::Push(const au_struct& record)
{
    return ring_ && ring_->Push(record);
}

const au_struct* CAUQueueManager::Peek(uint32_t index) const
{
    const au_struct* record = ring_ ? ring_->Peek(index) : nullptr;
    return record != nullptr ? record : &default_record_;
}

bool CAUQueueManager::Replace(const au_struct& record, uint32_t index)
{
    au_struct* slot = ring_ ? ring_->Peek(index) : nullptr;
    if (slot == nullptr)
        return false;
    *slot = record;
    return true;
}

uint32_t CAUQueueManager::GetCount() const
{
    return ring_ ? ring_->GetCount() : 0;
}

uint32_t CAUQueueManager::GetTotalPushed() const
{
    return ring_ ? ring_->GetTotalPushed() : 0;
}

uint32_t CAUQueueManager::GetCapacity() const
{
    return ring_ ? ring_->GetCapacity() : 0;
}

bool CAUQueueManager::PopHead()
{
    return ring_ && ring_->Pop();
}

void CAUQueueManager::ConsumeBytes(uint64_t n)
{
    while (n > 0 && ring_) {
        au_struct* head = ring_->Peek(0);
        if (head == nullptr || head->valid == 0)
            return;
        // With n = 700 and sizes 300 and 500, the first record is popped, n drops to 400 and the
        // second stays with size 100. A size of 0 or less is popped without using up n.
        if (head->size <= 0 || static_cast<uint64_t>(head->size) <= n) {
            n -= head->size > 0 ? static_cast<uint64_t>(head->size) : 0;
            ring_->Pop();
        } else {
            head->size -= static_cast<int64_t>(n);
            head->payload_size = static_cast<uint64_t>(head->size);
            return;
        }
    }
}
