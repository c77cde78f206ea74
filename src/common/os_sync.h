// Locks, events and sleep: the only synchronisation primitives of the library.
//
// A lock (OsCriticalSection) is a recursive mutex held in place inside its
// owner: the thread that owns it may enter it again, and every enter is
// matched by one leave. An event lives behind a handle slot that holds null
// while no event exists; events may be manual-reset (a signal stays set for
// every waiter until reset) or auto-reset (one waiter takes the signal).
#ifndef QD_COMMON_OS_SYNC_H
#define QD_COMMON_OS_SYNC_H

#include <pthread.h>
#include <cstdint>

struct OsCriticalSection {
    pthread_mutex_t mutex;
};

struct OsEventObject;
using OsEventHandle = OsEventObject*;

// Result of OsEventWait when the event was not signalled in time (also for a
// failed wait or an empty slot).
inline constexpr int32_t kOsWaitTimeout = 258;
// Result of OsEventWait when the event was signalled.
inline constexpr int32_t kOsWaitSignalled = 0;
// Time-out argument of OsEventWait that waits without limit.
inline constexpr int32_t kOsWaitInfinite = -1;

// Always 0.
int32_t OsLockInit(OsCriticalSection* lock);
void OsLockDelete(OsCriticalSection* lock);
void OsLockEnter(OsCriticalSection* lock);
void OsLockLeave(OsCriticalSection* lock);

// 0 when the event was created (the slot receives it), 1 when it could not be
// (the slot holds null).
int32_t OsEventCreate(OsEventHandle* slot, uint64_t manual_reset, uint64_t initial_state);
// Closes the event and leaves null in the slot.
void OsEventClose(OsEventHandle* slot);
// Non-zero on success, 0 when the slot holds no event.
int32_t OsEventSet(OsEventHandle* slot);
void OsEventReset(OsEventHandle* slot);
// 0 when the event is signalled within timeout_ms (negative: no limit),
// 258 otherwise.
int32_t OsEventWait(OsEventHandle* slot, int32_t timeout_ms);

void OsSleep(uint32_t ms);

// A scoped guard holds the lock it entered.
struct ScopedLockGuard {
    OsCriticalSection* lock;
};

ScopedLockGuard* AcquireScopedLock(ScopedLockGuard* guard, OsCriticalSection* lock);
void ReleaseScopedLock(ScopedLockGuard* guard);

// Initialises a lock in place (for static locks) and returns it.
OsCriticalSection* InitStaticLock(OsCriticalSection* lock);
// Deletes a lock made by InitStaticLock.
void DeleteStaticLock(OsCriticalSection* lock);

// RAII form of the scoped guard: the lock is left on every way out of the
// block, exceptions included.
class ScopedLock {
public:
    explicit ScopedLock(OsCriticalSection* lock) { AcquireScopedLock(&guard_, lock); }
    ~ScopedLock() { ReleaseScopedLock(&guard_); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    ScopedLockGuard guard_{};
};

#endif
