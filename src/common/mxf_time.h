// Time values written into MXF: the date half of a UMID's time/date field,
// a time-of-day clock for UMID instance numbers and the MXF timestamp. All
// read the clock through the installed ClockSource.
#ifndef QD_COMMON_MXF_TIME_H
#define QD_COMMON_MXF_TIME_H

#include <cstdint>
#include <ctime>

// Today's Modified Julian Date (UTC) as six BCD digits in out[0..2], lowest
// digit pair first, and in out[3] the time-zone code of the local offset
// with bit 7 set. Nothing happens for a null out; all four bytes are 0 when
// the time cannot be read or broken down.
void FillUmidDate(uint8_t* out);

// The current UTC time of day in units of 1/100,000,000 of a day
// (milliseconds since midnight x 125 / 108, truncated); 0 when the clock
// cannot be read.
int64_t GetTimeOfDayUnits();

// The current UTC time as an 8-byte MXF timestamp: u16 year (big-endian),
// month, day, hour, minute, second, 0 quarter-milliseconds. All 8 bytes are
// 0 when the time cannot be read or broken down.
void GetMXFTimestampNow(uint8_t* out);

// Building blocks, exposed for reuse and tests.
// Modified Julian Date of a proleptic Gregorian date (month 1-12).
int32_t ModifiedJulianDate(int32_t year, int32_t month, int32_t day);
// Time-zone code (without bit 7) of a local-minus-UTC offset in minutes.
uint8_t UmidTimeZoneCode(int32_t offset_minutes);
// Local-minus-UTC offset in minutes of two breakdowns of one instant.
int32_t LocalOffsetMinutes(const tm& local, const tm& utc);

#endif
