#include "common/mxf_time.h"

#include <cmath>
#include <cstring>

#include "common/clock_source.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

uint8_t Bcd(int32_t two_digits)
{
    return static_cast<uint8_t>(((two_digits / 10) % 10) << 4 | (two_digits % 10));
}

}  // namespace

int32_t ModifiedJulianDate(int32_t year, int32_t month, int32_t day)
{
    double y = year;
    double m = month;
    if (month <= 2) {
        y -= 1;
        m += 12;
    }
    const double a = std::floor(y / 100.0);
    const double b = 2.0 - a + std::floor(a / 4.0);
    const double jd = std::floor(365.25 * (y + 4716.0)) + std::floor(30.6001 * (m + 1.0)) + day +
                      b - 1524.5;
    return static_cast<int32_t>(jd - 2400000.5);
}

int32_t LocalOffsetMinutes(const tm& local, const tm& utc)
{
    // The whole local-minus-UTC difference, so that an offset that crosses
    // midnight is not mistaken for a difference of 20-odd hours.
    const int64_t day_diff = DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) -
                             DaysFromCivil(utc.tm_year + 1900LL, utc.tm_mon + 1, utc.tm_mday);
    const int64_t minutes = day_diff * 1440 + (local.tm_hour - utc.tm_hour) * 60LL +
                            (local.tm_min - utc.tm_min);
    return static_cast<int32_t>(minutes);
}

uint8_t UmidTimeZoneCode(int32_t offset_minutes)
{
    // Hours and minutes carry the sign of the offset (-3:30 is h -3, m -30).
    const int32_t h = offset_minutes / 60;
    const int32_t m = offset_minutes % 60;
    if (m == 0) {
        if (h >= -9 && h <= 0)
            return static_cast<uint8_t>(-h);
        if (h >= -12 && h <= -10)
            return static_cast<uint8_t>(6 - h);
        if (h >= 1 && h <= 6)
            return static_cast<uint8_t>(38 - h);
        return 0;
    }
    if (h >= -5 && h <= 0)
        return static_cast<uint8_t>(10 - h);
    if (h >= -11 && h <= -6)
        return static_cast<uint8_t>(20 - h);
    if (h >= 1 && h <= 5)
        return static_cast<uint8_t>(63 - h);
    if (h >= 6 && h <= 11)
        return static_cast<uint8_t>(53 - h);
    if (m == 45 && h == 12)
        return 50;
    return 0;
}

void FillUmidDate(uint8_t* out)
{
    if (!out)
        return;
    timespec now{};
    tm utc{};
    tm local{};
    if (!ClockNow(&now) || !ClockToUtc(now.tv_sec, &utc) || !ClockToLocal(now.tv_sec, &local)) {
        std::memset(out, 0, 4);
        return;
    }
    const int32_t mjd = ModifiedJulianDate(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    out[0] = Bcd(mjd % 100);
    out[1] = Bcd((mjd / 100) % 100);
    out[2] = Bcd((mjd / 10000) % 100);
    out[3] = static_cast<uint8_t>(0x80 | UmidTimeZoneCode(LocalOffsetMinutes(local, utc)));
}

int64_t GetTimeOfDayUnits()
{
    timespec now{};
    if (!ClockNow(&now))
        return 0;
    int64_t seconds = static_cast<int64_t>(now.tv_sec) % 86400;
    if (seconds < 0)
        seconds += 86400;
    const int64_t ms = seconds * 1000 + now.tv_nsec / 1000000;
    return ms * 125 / 108;
}

void GetMXFTimestampNow(uint8_t* out)
{
    if (!out)
        return;
    timespec now{};
    tm utc{};
    if (!ClockNow(&now) || !ClockToUtc(now.tv_sec, &utc)) {
        std::memset(out, 0, 8);
        return;
    }
    const int32_t year = utc.tm_year + 1900;
    out[0] = static_cast<uint8_t>(year >> 8);
    out[1] = static_cast<uint8_t>(year);
    out[2] = static_cast<uint8_t>(utc.tm_mon + 1);
    out[3] = static_cast<uint8_t>(utc.tm_mday);
    out[4] = static_cast<uint8_t>(utc.tm_hour);
    out[5] = static_cast<uint8_t>(utc.tm_min);
    out[6] = static_cast<uint8_t>(utc.tm_sec);
    out[7] = 0;
}
