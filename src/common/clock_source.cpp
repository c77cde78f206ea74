/*
 * Routes time queries through one atomic pointer to a table of functions, which starts at the
 * system clock and can be exchanged at run time.
 */
#include "common/clock_source.h"

#include <atomic>

namespace {

bool SystemNow(void*, timespec* out)
{
    return clock_gettime(CLOCK_REALTIME, out) == 0;
}

bool SystemToUtc(void*, time_t t, tm* out)
{
    return gmtime_r(&t, out) != nullptr;
}

bool SystemToLocal(void*, time_t t, tm* out)
{
    return localtime_r(&t, out) != nullptr;
}

const ClockSource kSystemClock{SystemNow, SystemToUtc, SystemToLocal, nullptr};

std::atomic<const ClockSource*> g_source{&kSystemClock};

}  // namespace

const ClockSource& SystemClockSource()
{
    return kSystemClock;
}

const ClockSource& GetClockSource()
{
    return *g_source.load(std::memory_order_acquire);
}

const ClockSource* SetClockSource(const ClockSource* source)
{
    // Null is replaced before the exchange, so readers can dereference the pointer unchecked.
    return g_source.exchange(source ? source : &kSystemClock, std::memory_order_acq_rel);
}

bool ClockNow(timespec* out)
{
    // Loaded once, so the function and its ctx come from the same source even during an exchange.
    const ClockSource& s = GetClockSource();
    return s.now(s.ctx, out);
}

bool ClockToUtc(time_t t, tm* out)
{
    const ClockSource& s = GetClockSource();
    return s.to_utc(s.ctx, t, out);
}

bool ClockToLocal(time_t t, tm* out)
{
    const ClockSource& s = GetClockSource();
    return s.to_local(s.ctx, t, out);
}
