/*
 * Checks date and time fields against a clock frozen at a chosen instant, so that exact bytes can
 * be expected. The fixture installs its FixedClock as the current source before a test and puts
 * the former one back afterwards. A test sets the instant, offset or failure flags, and the
 * function under test reads them through the callbacks. The last test has no fixture and expects
 * the system source to be in place.
 */
#include <gtest/gtest.h>

#include <array>

#include "common/clock_source.h"
#include "common/mxf_time.h"

namespace {

// A clock frozen at one instant, with a fixed local offset.
struct FixedClock {
    time_t now_sec = 0;
    long now_nsec = 0;
    int offset_seconds = 0;
    bool clock_fails = false;
    bool breakdown_fails = false;

    // The callbacks find their FixedClock through the context pointer, set to this. A copy of the
    // struct would still point at the object it was copied from.
    ClockSource source{
        [](void* ctx, timespec* out) {
            auto* self = static_cast<FixedClock*>(ctx);
            out->tv_sec = self->now_sec;
            out->tv_nsec = self->now_nsec;
            return !self->clock_fails;
        },
        [](void* ctx, time_t t, tm* out) {
            auto* self = static_cast<FixedClock*>(ctx);
            return !self->breakdown_fails && gmtime_r(&t, out) != nullptr;
        },
        [](void* ctx, time_t t, tm* out) {
            auto* self = static_cast<FixedClock*>(ctx);
            // Adding the offset and breaking the sum down as UTC keeps the machine's own time zone
            // out of the result.
            const time_t local = t + self->offset_seconds;
            return !self->breakdown_fails && gmtime_r(&local, out) != nullptr;
        },
        this};
};

class MxfTime : public testing::Test {
protected:
    void SetUp() override { previous_ = SetClockSource(&clock_.source); }
    void TearDown() override { SetClockSource(previous_); }

    std::array<uint8_t, 4> UmidDate()
    {
        std::array<uint8_t, 4> out;
        // A byte left unwritten shows up as 0xEE, so zeros in a result were really stored.
        out.fill(0xEE);
        FillUmidDate(out.data());
        return out;
    }

    FixedClock clock_;
    const ClockSource* previous_ = nullptr;
};

constexpr time_t k2000 = 946684800;    // 2000-01-01 00:00:00 UTC
constexpr time_t k2024 = 1704067200;   // 2024-01-01 00:00:00 UTC

}  // namespace

TEST_F(MxfTime, UmidDateIsBcdModifiedJulianDate)
{
    clock_.now_sec = k2000;
    // Two decimal digits per byte, lowest pair first: 51544 becomes 44, 15, 05. The fourth byte is
    // the zone code.
    EXPECT_EQ(UmidDate(), (std::array<uint8_t, 4>{0x44, 0x15, 0x05, 0x80}));  // MJD 51544
    clock_.now_sec = k2024 + 86399;  // last second of the day: still MJD 60310
    EXPECT_EQ(UmidDate(), (std::array<uint8_t, 4>{0x10, 0x03, 0x06, 0x80}));
    EXPECT_EQ(ModifiedJulianDate(1858, 11, 17), 0);
    EXPECT_EQ(ModifiedJulianDate(2000, 2, 29), 51603);
    FillUmidDate(nullptr);
}

TEST_F(MxfTime, UmidTimeZoneCodes)
{
    struct Case {
        int offset_minutes;
        uint8_t code;
    };
    // Whole hours behind UTC are BCD added to 0x80: -600 minutes gives 0x90, while 0x8A belongs to
    // -30. The last two offsets yield 0x80, the same as offset zero.
    const Case cases[] = {
        {0, 0x80},    {-60, 0x81},   {-540, 0x89},  {-600, 0x90},  {-720, 0x92},
        {60, 0xA5},   {360, 0xA0},   {-30, 0x8A},   {-210, 0x8D},  {-330, 0x8F},
        {-390, 0x9A}, {-570, 0x9D},  {90, 0xBE},    {330, 0xBA},   {390, 0xAF},
        {690, 0xAA},  {765, 0xB2},   {420, 0x80},   {-780, 0x80},
    };
    // Each offset at two times of day: noon, where local and UTC share the
    // date, and 00:20 / 23:50 UTC, where they do not.
    for (time_t utc : {k2024 + 12 * 3600, k2024 + 20 * 60, k2024 + 23 * 3600 + 50 * 60}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "utc " << utc << " offset " << c.offset_minutes);
            clock_.now_sec = utc;
            clock_.offset_seconds = c.offset_minutes * 60;
            const auto out = UmidDate();
            EXPECT_EQ(out[3], c.code);
            // The date stays the UTC date whatever the local date is.
            EXPECT_EQ(out[0], 0x10);
            EXPECT_EQ(out[1], 0x03);
            EXPECT_EQ(out[2], 0x06);
        }
    }
}

TEST_F(MxfTime, UmidDateZeroWhenClockFails)
{
    clock_.clock_fails = true;
    EXPECT_EQ(UmidDate(), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    clock_.clock_fails = false;
    clock_.breakdown_fails = true;
    EXPECT_EQ(UmidDate(), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(MxfTime, TimeOfDayUnits)
{
    struct Case {
        time_t sec;
        long nsec;
        int64_t units;
    };
    // A day has 100000000 units, so milliseconds are scaled by 125 / 108 and rounded down. The
    // third case drops the part below a millisecond first: 86399999 ms gives 99999998.8, hence
    // 99999998.
    const Case cases[] = {
        {k2024, 0, 0},
        {k2024 + 12 * 3600, 0, 50000000},
        {k2024 + 86399, 999999999, 99999998},
        {k2024 + 1, 500000, 1157},  // 1000 ms: 125000 / 108
    };
    for (const Case& c : cases) {
        clock_.now_sec = c.sec;
        clock_.now_nsec = c.nsec;
        EXPECT_EQ(GetTimeOfDayUnits(), c.units) << c.sec;
    }
    clock_.clock_fails = true;
    EXPECT_EQ(GetTimeOfDayUnits(), 0);
}

TEST_F(MxfTime, MxfTimestamp)
{
    clock_.now_sec = k2024 + 23 * 3600 + 7;
    clock_.offset_seconds = 2 * 3600;  // local time plays no part
    std::array<uint8_t, 8> out;
    out.fill(0xEE);
    GetMXFTimestampNow(out.data());
    // The year is big-endian, 0x07E8 for 2024, and the other fields are plain binary: hour 23 is
    // 0x17. Local time would read 01:00 on 2 January.
    EXPECT_EQ(out, (std::array<uint8_t, 8>{0x07, 0xE8, 0x01, 0x01, 0x17, 0x00, 0x07, 0x00}));

    clock_.breakdown_fails = true;
    out.fill(0xEE);
    GetMXFTimestampNow(out.data());
    EXPECT_EQ(out, (std::array<uint8_t, 8>{}));
}

TEST(ClockSourceDefault, SystemClockInUse)
{
    EXPECT_EQ(&GetClockSource(), &SystemClockSource());
    timespec ts{};
    EXPECT_TRUE(ClockNow(&ts));
    EXPECT_GT(ts.tv_sec, k2024);
}
