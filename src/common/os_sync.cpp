#include "common/os_sync.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <new>

int32_t OsLockInit(OsCriticalSection* lock)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&lock->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return 0;
}

void OsLockDelete(OsCriticalSection* lock)
{
    pthread_mutex_destroy(&lock->mutex);
}

void OsLockEnter(OsCriticalSection* lock)
{
    pthread_mutex_lock(&lock->mutex);
}

void OsLockLeave(OsCriticalSection* lock)
{
    pthread_mutex_unlock(&lock->mutex);
}

struct OsEventObject {
    std::mutex mutex;
    std::condition_variable cond;
    bool signalled = false;
    bool manual_reset = true;
};

int32_t OsEventCreate(OsEventHandle* slot, uint64_t manual_reset, uint64_t initial_state)
{
    if (!slot)
        return 1;
    OsEventObject* ev = new (std::nothrow) OsEventObject;
    if (!ev) {
        *slot = nullptr;
        return 1;
    }
    ev->manual_reset = manual_reset != 0;
    ev->signalled = initial_state != 0;
    *slot = ev;
    return 0;
}

void OsEventClose(OsEventHandle* slot)
{
    if (!slot)
        return;
    delete *slot;
    *slot = nullptr;
}

int32_t OsEventSet(OsEventHandle* slot)
{
    if (!slot || !*slot)
        return 0;
    OsEventObject* ev = *slot;
    {
        std::lock_guard<std::mutex> g(ev->mutex);
        ev->signalled = true;
    }
    if (ev->manual_reset)
        ev->cond.notify_all();
    else
        ev->cond.notify_one();
    return 1;
}

void OsEventReset(OsEventHandle* slot)
{
    if (!slot || !*slot)
        return;
    OsEventObject* ev = *slot;
    std::lock_guard<std::mutex> g(ev->mutex);
    ev->signalled = false;
}

int32_t OsEventWait(OsEventHandle* slot, int32_t timeout_ms)
{
    if (!slot || !*slot)
        return kOsWaitTimeout;
    OsEventObject* ev = *slot;
    std::unique_lock<std::mutex> g(ev->mutex);
    auto ready = [ev] { return ev->signalled; };
    if (timeout_ms < 0) {
        ev->cond.wait(g, ready);
    } else if (!ev->cond.wait_for(g, std::chrono::milliseconds(timeout_ms), ready)) {
        return kOsWaitTimeout;
    }
    if (!ev->manual_reset)
        ev->signalled = false;
    return kOsWaitSignalled;
}

void OsSleep(uint32_t ms)
{
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR)
        req = rem;
}

ScopedLockGuard* AcquireScopedLock(ScopedLockGuard* guard, OsCriticalSection* lock)
{
    guard->lock = lock;
    OsLockEnter(lock);
    return guard;
}

void ReleaseScopedLock(ScopedLockGuard* guard)
{
    if (guard->lock)
        OsLockLeave(guard->lock);
}

OsCriticalSection* InitStaticLock(OsCriticalSection* lock)
{
    OsLockInit(lock);
    return lock;
}

void DeleteStaticLock(OsCriticalSection* lock)
{
    OsLockDelete(lock);
}
