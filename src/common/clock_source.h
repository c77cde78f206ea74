// Where the library takes the current time and its local-time breakdown
// from. The system source reads clock_gettime, gmtime_r and localtime_r;
// tests install a fixed source so that dates, UMIDs and timestamps come out
// byte-identical from run to run.
#ifndef QD_COMMON_CLOCK_SOURCE_H
#define QD_COMMON_CLOCK_SOURCE_H

#include <ctime>

struct ClockSource {
    // The current real time; false when the clock cannot be read.
    bool (*now)(void* ctx, timespec* out);
    // Breakdown of t as UTC and as local time; false when it fails.
    bool (*to_utc)(void* ctx, time_t t, tm* out);
    bool (*to_local)(void* ctx, time_t t, tm* out);
    void* ctx;
};

// The source in use (the system clock unless one was installed).
const ClockSource& GetClockSource();
// Installs a source (null: back to the system clock) and returns the one it
// replaces. The source must outlive its use.
const ClockSource* SetClockSource(const ClockSource* source);
// The system clock source.
const ClockSource& SystemClockSource();

// Convenience wrappers over the source in use.
bool ClockNow(timespec* out);
bool ClockToUtc(time_t t, tm* out);
bool ClockToLocal(time_t t, tm* out);

#endif
