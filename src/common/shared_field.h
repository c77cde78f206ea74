// Atomic access to plain fields of records that are allocated and zeroed as
// bytes (the instance, the input records, the stream descriptions) and that
// several threads read and write without one common lock. The field stays a
// plain integer in the record; every access from more than one thread goes
// through these helpers, so it is never a data race.
#ifndef QD_COMMON_SHARED_FIELD_H
#define QD_COMMON_SHARED_FIELD_H

#include <atomic>
#include <type_traits>

template <typename T>
inline T LoadShared(const T& field)
{
    static_assert(std::is_integral_v<T>);
    // atomic_ref takes a non-const reference; a load does not write.
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}

template <typename T, typename V>
inline void StoreShared(T& field, V value)
{
    static_assert(std::is_integral_v<T>);
    std::atomic_ref<T>(field).store(static_cast<T>(value), std::memory_order_release);
}

// Stores value and returns what the field held before.
template <typename T, typename V>
inline T ExchangeShared(T& field, V value)
{
    static_assert(std::is_integral_v<T>);
    return std::atomic_ref<T>(field).exchange(static_cast<T>(value), std::memory_order_acq_rel);
}

// Adds value and returns what the field held before.
template <typename T, typename V>
inline T AddShared(T& field, V value)
{
    static_assert(std::is_integral_v<T>);
    return std::atomic_ref<T>(field).fetch_add(static_cast<T>(value), std::memory_order_acq_rel);
}

#endif
