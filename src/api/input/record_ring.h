// A fixed-capacity ring of records with one producer and one consumer.
//
// All records are allocated at construction. The held count is the only
// field both sides change; it moves by atomic increments and decrements. The
// write index and the pushed counter belong to the producer, the read index
// to the consumer. A ring of capacity N holds at most N - 1 records.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

template <typename T>
class RecordRing {
public:
    explicit RecordRing(uint32_t capacity)
    {
        if (capacity > 1) {
            records_ = new (std::nothrow) T[capacity]();
            if (records_ != nullptr)
                capacity_ = capacity;
        }
    }
    ~RecordRing() { delete[] records_; }
    RecordRing(const RecordRing&) = delete;
    RecordRing& operator=(const RecordRing&) = delete;

    bool IsAllocated() const { return records_ != nullptr; }
    uint32_t GetCapacity() const { return capacity_; }
    uint32_t GetCount() const { return held_.load(std::memory_order_acquire); }
    uint32_t GetTotalPushed() const { return pushed_; }
    bool IsEmpty() const { return GetCount() == 0; }

    // False when full (capacity - 1 records held) or not allocated.
    bool Push(const T& record)
    {
        if (records_ == nullptr || GetCount() >= capacity_ - 1)
            return false;
        records_[write_] = record;
        write_ = (write_ + 1) % capacity_;
        ++pushed_;
        held_.fetch_add(1, std::memory_order_acq_rel);
        return true;
    }

    // The record index places after the head, or null.
    T* Peek(uint32_t index)
    {
        if (records_ == nullptr || index >= GetCount())
            return nullptr;
        return &records_[(read_ + index) % capacity_];
    }
    const T* Peek(uint32_t index) const { return const_cast<RecordRing*>(this)->Peek(index); }

    // Clears the head record and takes it off; false when empty.
    bool Pop()
    {
        if (records_ == nullptr || GetCount() == 0)
            return false;
        records_[read_] = T{};
        read_ = (read_ + 1) % capacity_;
        held_.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }

private:
    T* records_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t pushed_ = 0;
    uint32_t write_ = 0;
    uint32_t read_ = 0;
    std::atomic<uint32_t> held_{0};
};
