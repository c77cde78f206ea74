/*
 * Exercises the recursive lock, the event and BaseLock, mostly by letting a second thread show
 * what the first one's state permits. Shared counters reveal lost updates, and short sleeps and
 * elapsed times tell blocking calls from those that return at once. Lock and event creation report
 * success as 0, and a wait gives 0 when signalled and 258 on time-out. Threads are joined before
 * the object they use is deleted or closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/base_lock.h"
#include "common/os_sync.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast cuts off fractions, so 29.9 ms counts as 29. A lower bound on the result therefore
// holds for the real time too.
long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Whether another thread can take the lock right now.
bool LockFreeForOtherThread(OsCriticalSection* cs)
{
    bool got = false;
    // The try has to come from a new thread: the lock is recursive, so its owner would succeed
    // even while holding it. The join makes got readable here.
    std::thread t([&] {
        if (pthread_mutex_trylock(&cs->mutex) == 0) {
            got = true;
            pthread_mutex_unlock(&cs->mutex);
        }
    });
    t.join();
    return got;
}

}  // namespace

TEST(OsLock, RecursiveEnterNeedsMatchingLeaves)
{
    OsCriticalSection cs;
    EXPECT_EQ(OsLockInit(&cs), 0);
    OsLockEnter(&cs);
    OsLockEnter(&cs);  // the owner may enter again without blocking
    OsLockLeave(&cs);
    EXPECT_FALSE(LockFreeForOtherThread(&cs));
    OsLockLeave(&cs);
    EXPECT_TRUE(LockFreeForOtherThread(&cs));
    OsLockDelete(&cs);
}

TEST(OsLock, ExcludesOtherThreads)
{
    OsCriticalSection cs;
    OsLockInit(&cs);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                OsLockEnter(&cs);
                // A plain, non-atomic increment: without mutual exclusion, updates could get lost
                // and the total fall short of 4 * 20000.
                ++counter;
                OsLockLeave(&cs);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    OsLockDelete(&cs);
}

TEST(OsLock, ScopedLockReleasedWhenExceptionLeavesBlock)
{
    OsCriticalSection cs;
    EXPECT_EQ(InitStaticLock(&cs), &cs);
    try {
        ScopedLock guard(&cs);
        EXPECT_FALSE(LockFreeForOtherThread(&cs));
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    // Unwinding has destroyed guard by now, and its destructor gave the lock back.
    EXPECT_TRUE(LockFreeForOtherThread(&cs));

    ScopedLockGuard g{};
    EXPECT_EQ(AcquireScopedLock(&g, &cs), &g);
    EXPECT_EQ(g.lock, &cs);
    ReleaseScopedLock(&g);
    EXPECT_TRUE(LockFreeForOtherThread(&cs));
    DeleteStaticLock(&cs);
}

TEST(OsEvent, CreateCloseAndEmptySlot)
{
    OsEventHandle ev = nullptr;
    ASSERT_EQ(OsEventCreate(&ev, 1, 0), 0);
    EXPECT_NE(ev, nullptr);
    OsEventClose(&ev);
    EXPECT_EQ(ev, nullptr);

    // An empty slot is never dereferenced: waits time out, sets fail.
    EXPECT_EQ(OsEventWait(&ev, 0), 258);
    // A time-out of -1 means waiting without limit, yet with an empty slot the call still returns.
    EXPECT_EQ(OsEventWait(&ev, -1), 258);
    // Set reports the other way round from create: 0 is failure, non-zero success.
    EXPECT_EQ(OsEventSet(&ev), 0);
    OsEventReset(&ev);
    // Close has already cleared the slot, so closing it a second time must do no harm.
    OsEventClose(&ev);
    EXPECT_EQ(OsEventWait(nullptr, 0), 258);
}

TEST(OsEvent, ManualResetStaysSignalledUntilReset)
{
    OsEventHandle ev = nullptr;
    ASSERT_EQ(OsEventCreate(&ev, 1, 0), 0);

    auto start = Clock::now();
    EXPECT_EQ(OsEventWait(&ev, 0), 258);  // clear: time-out 0 returns at once
    EXPECT_LT(ElapsedMs(start), 200);
    start = Clock::now();
    EXPECT_EQ(OsEventWait(&ev, 30), 258);
    EXPECT_GE(ElapsedMs(start), 30);

    EXPECT_NE(OsEventSet(&ev), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OsEventWait(&ev, 0), 0);  // every waiter sees it

    OsEventReset(&ev);
    EXPECT_EQ(OsEventWait(&ev, 0), 258);
    OsEventClose(&ev);

    ASSERT_EQ(OsEventCreate(&ev, 1, 1), 0);  // created signalled
    EXPECT_EQ(OsEventWait(&ev, 0), 0);
    EXPECT_EQ(OsEventWait(&ev, 0), 0);
    OsEventClose(&ev);
}

TEST(OsEvent, SetWakesEveryBlockedWaiter)
{
    OsEventHandle ev = nullptr;
    ASSERT_EQ(OsEventCreate(&ev, 1, 0), 0);
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (OsEventWait(&ev, -1) == 0)
                ++woke;
        });
    // Gives the waiters time to block. One that comes later still gets through, because a
    // manual-reset event stays set; with auto-reset, a single set would not release all four and
    // the joins could hang.
    OsSleep(20);
    OsEventSet(&ev);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woke.load(), 4);
    OsEventClose(&ev);
}

TEST(OsEvent, AutoResetReleasesOneWait)
{
    OsEventHandle ev = nullptr;
    ASSERT_EQ(OsEventCreate(&ev, 0, 1), 0);
    EXPECT_EQ(OsEventWait(&ev, 0), 0);
    // The first wait consumed the signal the event was created with, so this one times out.
    EXPECT_EQ(OsEventWait(&ev, 0), 258);
    OsEventClose(&ev);
}

TEST(OsSleep, SleepsAtLeastTheTime)
{
    auto start = Clock::now();
    OsSleep(15);
    EXPECT_GE(ElapsedMs(start), 15);
}

TEST(BaseLock, LocksUnlessNoLock)
{
    // With locking, a second thread's Lock waits for Unlock; with no_lock it
    // returns at once although the first thread "holds" the lock.
    struct Case {
        bool no_lock;
        bool other_waits;
    };
    // The first case expects the other thread to be kept out, the second to get in. The second
    // polls for up to 400 sleeps of 5 ms, about two seconds, so a slow thread start does not fail
    // it.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.no_lock);
        BaseLock* lock = new BaseLock(c.no_lock);
        EXPECT_EQ(lock->NoLock(), c.no_lock);
        lock->Lock();
        std::atomic<bool> other_in{false};
        std::thread t([&] {
            lock->Lock();
            other_in = true;
            lock->Unlock();
        });
        if (c.other_waits) {
            OsSleep(30);
            EXPECT_FALSE(other_in.load());
        } else {
            // Must get in while this thread still "holds" the lock.
            for (int i = 0; i < 400 && !other_in.load(); ++i)
                OsSleep(5);
            EXPECT_TRUE(other_in.load());
        }
        // Unlock must come before the join: in the locking case the other thread is still waiting
        // in Lock and could not finish otherwise.
        lock->Unlock();
        t.join();
        EXPECT_TRUE(other_in.load());
        delete lock;  // frees the lock block and deletes its critical section
    }
}

TEST(BaseLock, SerialisesThreads)
{
    BaseLock lock(false);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.Lock();
                // As in the OsLock test, the unprotected increment relies on the lock alone, here
                // taken through BaseLock with locking switched on.
                ++counter;
                lock.Unlock();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}
