/*
 * Covers calendar dates, time spans and the clocks built on them, all counted in whole
 * milliseconds, with dates starting from 0001-01-01. Tests write instants as text and turn them
 * into dates through at, so they lean on parse as well as on the operation they check. Bad fields
 * are refused, by an exception from make and an empty result from parse, whereas arithmetic that
 * leaves years 1 to 9999 stops at the nearest end. The clock tests supply their own device clock
 * or elapsed seconds, except the last, which runs on real steady time.
 */
#include "engine/datetime.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/clock.hpp"

namespace engine {
namespace {

// Bad text marks the test as failed but does not stop it. The fallback to the default date keeps
// the test running without reading an empty optional.
DateTime at(const char* text) {
    auto t = DateTime::parse(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(DateTime{});
}

TEST(DateTimeTest, FieldsOfKnownDays) {
    struct Case {
        // Weekdays count from 0 for Sunday and days of the year from 1. 2024-02-29 is day 31 + 29
        // = 60, and so is 2100-03-01, 31 + 28 + 1, because 2100 has no leap day.
        int y, mo, d, h, mi, s, ms;
        int dayOfWeek, dayOfYear;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 1, 1, "0001-01-01 00:00:00"},
        {1970, 1, 1, 0, 0, 0, 0, 4, 1, "1970-01-01 00:00:00"},
        {2000, 2, 29, 6, 7, 8, 9, 2, 60, "2000-02-29 06:07:08.009"},
        {2023, 12, 31, 23, 59, 59, 0, 0, 365, "2023-12-31 23:59:59"},
        {2024, 2, 29, 12, 34, 56, 789, 4, 60, "2024-02-29 12:34:56.789"},
        {2024, 12, 31, 0, 0, 0, 0, 2, 366, "2024-12-31 00:00:00"},
        {2100, 3, 1, 0, 0, 0, 0, 1, 60, "2100-03-01 00:00:00"},
        {9999, 12, 31, 23, 59, 59, 999, 5, 365, "9999-12-31 23:59:59.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime t = DateTime::make(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        EXPECT_EQ(t.year(), c.y);
        EXPECT_EQ(t.month(), c.mo);
        EXPECT_EQ(t.day(), c.d);
        EXPECT_EQ(t.hour(), c.h);
        EXPECT_EQ(t.minute(), c.mi);
        EXPECT_EQ(t.second(), c.s);
        EXPECT_EQ(t.millisecond(), c.ms);
        EXPECT_EQ(t.dayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(t.dayOfYear(), c.dayOfYear);
        // The text carries milliseconds only when they are not zero, padded to three digits, and
        // both forms must parse back to the same instant.
        EXPECT_EQ(t.toString(), c.text);
        EXPECT_EQ(DateTime::parse(c.text), t);
        EXPECT_EQ(DateTime::fromTicksMs(t.ticksMs()), t);
    }
}

TEST(DateTimeTest, TicksCountFromYearOne) {
    EXPECT_EQ(DateTime{}, DateTime::make(1, 1, 1));
    EXPECT_EQ(DateTime::make(1, 1, 1).ticksMs(), 0);
    // One whole day is 86,400,000 ms, plus the one millisecond given.
    EXPECT_EQ(DateTime::make(1, 1, 2, 0, 0, 0, 1).ticksMs(), 86'400'001);
    // 730119 days, the figure other calendars agree on for 2000-01-01.
    EXPECT_EQ(DateTime::make(2000, 1, 1).ticksMs(), 63'082'281'600'000);
    // Outside the calendar: its nearest end.
    EXPECT_EQ(DateTime::fromTicksMs(-1), DateTime());
    EXPECT_EQ(DateTime::fromTicksMs(DateTime::make(9999, 12, 31, 23, 59, 59, 999).ticksMs() + 1),
              DateTime::make(9999, 12, 31, 23, 59, 59, 999));
}

TEST(DateTimeTest, MakeRejectsOutOfRangeFields) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
    };
    // Covers a day the month lacks, then each field just past its limits. Second 60 is refused, so
    // a leap second has no representation.
    const Case bad[] = {
        {2023, 2, 29, 0, 0, 0, 0},  {2100, 2, 29, 0, 0, 0, 0},  {2024, 4, 31, 0, 0, 0, 0},
        {2024, 2, 30, 0, 0, 0, 0},  {0, 1, 1, 0, 0, 0, 0},      {10000, 1, 1, 0, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0, 0},   {2024, 13, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0},
        {2024, 1, -1, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0, 0},  {2024, 1, 1, -1, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0},  {2024, 1, 1, 0, 0, 60, 0},  {2024, 1, 1, 0, 0, 0, 1000},
        {2024, 1, 1, 0, 0, 0, -1},
    };
    for (const Case& c : bad)
        EXPECT_THROW(DateTime::make(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), std::invalid_argument)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s << "." << c.ms;
    // 2000 is divisible by 400 and so keeps the leap day that 2100 loses.
    EXPECT_NO_THROW(DateTime::make(2000, 2, 29));
    EXPECT_NO_THROW(DateTime::make(2024, 2, 29));
}

TEST(DateTimeTest, Arithmetic) {
    struct Case {
        const char* what;
        const char* start;
        std::function<DateTime(DateTime)> op;
        const char* expected;
    };
    // Days and smaller units add a fixed length, rounded to the nearest millisecond. Months and
    // years move the calendar fields instead and, where the target month is too short, fall back
    // to its last day: 31 January plus one month is 29 February in 2024 and 28 February in 2023.
    const Case cases[] = {
        {"into leap day", "2024-02-28 10:00:00", [](DateTime t) { return t.addDays(1); }, "2024-02-29 10:00:00"},
        {"no leap day in 2023", "2023-02-28 10:00:00", [](DateTime t) { return t.addDays(1); }, "2023-03-01 10:00:00"},
        {"2100 is not leap", "2100-02-28 00:00:00", [](DateTime t) { return t.addDays(1); }, "2100-03-01 00:00:00"},
        {"2000 is leap", "2000-02-28 00:00:00", [](DateTime t) { return t.addDays(1); }, "2000-02-29 00:00:00"},
        {"back over leap day", "2024-03-01 00:00:00", [](DateTime t) { return t.addDays(-1); }, "2024-02-29 00:00:00"},
        {"half a second into new year", "2029-12-31 23:59:59.500", [](DateTime t) { return t.addSeconds(0.5); },
         "2030-01-01 00:00:00"},
        {"hours over month end", "2024-01-31 23:00:00", [](DateTime t) { return t.addHours(2); }, "2024-02-01 01:00:00"},
        {"half a day", "2024-01-01 00:00:00", [](DateTime t) { return t.addDays(0.5); }, "2024-01-01 12:00:00"},
        {"minutes", "2024-01-01 23:45:00", [](DateTime t) { return t.addMinutes(30); }, "2024-01-02 00:15:00"},
        {"0.4 ms rounds away", "2024-01-01 00:00:00", [](DateTime t) { return t.addMilliseconds(0.4); },
         "2024-01-01 00:00:00"},
        {"0.6 ms rounds up", "2024-01-01 00:00:00", [](DateTime t) { return t.addMilliseconds(0.6); },
         "2024-01-01 00:00:00.001"},
        {"tenth of a second", "2024-01-01 00:00:00", [](DateTime t) { return t.addSeconds(0.1); },
         "2024-01-01 00:00:00.100"},
        {"29 Feb + 2 years", "2028-02-29 08:00:00", [](DateTime t) { return t.addYears(2); }, "2030-02-28 08:00:00"},
        {"29 Feb + 4 years", "2028-02-29 00:00:00", [](DateTime t) { return t.addYears(4); }, "2032-02-29 00:00:00"},
        {"29 Feb - 1 year", "2024-02-29 00:00:00", [](DateTime t) { return t.addYears(-1); }, "2023-02-28 00:00:00"},
        {"31 Jan + 1 month, leap", "2024-01-31 00:00:00", [](DateTime t) { return t.addMonths(1); },
         "2024-02-29 00:00:00"},
        {"31 Jan + 1 month", "2023-01-31 00:00:00", [](DateTime t) { return t.addMonths(1); }, "2023-02-28 00:00:00"},
        {"31 Mar - 1 month", "2024-03-31 00:00:00", [](DateTime t) { return t.addMonths(-1); }, "2024-02-29 00:00:00"},
        {"back over new year", "2024-01-15 00:00:00", [](DateTime t) { return t.addMonths(-1); }, "2023-12-15 00:00:00"},
        {"back a whole year", "2024-01-15 00:00:00", [](DateTime t) { return t.addMonths(-12); }, "2023-01-15 00:00:00"},
        {"months keep the time", "2024-12-15 10:30:00.250", [](DateTime t) { return t.addMonths(13); },
         "2026-01-15 10:30:00.250"},
        {"plus span", "2024-02-28 18:00:00", [](DateTime t) { return t + TimeSpan::fromHours(30); },
         "2024-03-01 00:00:00"},
        {"minus span", "2024-03-01 00:00:00", [](DateTime t) { return t - TimeSpan(1); }, "2024-02-29 23:59:59.999"},
        {"date() drops the time", "2024-05-06 13:14:15.678", [](DateTime t) { return t.date(); },
         "2024-05-06 00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op(at(c.start)).toString(), c.expected) << c.what;
}

TEST(DateTimeTest, DifferencesAreExact) {
    // The gap is 36 hours, or 129,600,000 ms. The totals are fractions of the whole span, not
    // leftover fields, and these values are exact in a double, so plain equality holds.
    TimeSpan d = at("2024-01-02 12:00:00") - at("2024-01-01 00:00:00");
    EXPECT_EQ(d.totalDays(), 1.5);
    EXPECT_EQ(d.totalHours(), 36.0);
    EXPECT_EQ(d.totalMinutes(), 2160.0);
    EXPECT_EQ(d.totalSeconds(), 129600.0);
    EXPECT_EQ(d.milliseconds(), 129'600'000);

    EXPECT_EQ((at("2024-03-01 00:00:00") - at("2024-02-28 00:00:00")).totalDays(), 2.0);
    EXPECT_EQ((at("2023-03-01 00:00:00") - at("2023-02-28 00:00:00")).totalDays(), 1.0);
    EXPECT_EQ((at("2030-01-01 00:00:00") - at("2029-12-31 23:59:59.500")).milliseconds(), 500);
    // An earlier date minus a later one gives a negative span: -6 / 24 = -0.25.
    EXPECT_EQ((at("2024-01-01 00:00:00") - at("2024-01-01 06:00:00")).totalDays(), -0.25);

    // The widest span the calendar allows, about 3.2e14 ms, must go both ways without losing a
    // millisecond.
    DateTime a = at("0001-01-01 00:00:00"), b = at("9999-12-31 23:59:59.999");
    EXPECT_EQ(a + (b - a), b);
    EXPECT_EQ(b - (b - a), a);
}

TEST(DateTimeTest, ResultsOutsideTheCalendarStopAtItsEnds) {
    DateTime last = at("9999-12-31 23:59:59.999");
    DateTime first;
    EXPECT_EQ(last.addMilliseconds(1), last);
    EXPECT_EQ(last.addYears(1), last);
    EXPECT_EQ(first.addDays(-1), first);
    EXPECT_EQ(first.addMonths(-1), first);
    // Year 1 plus the largest int does not fit an int, so the sum must not be formed in that type.
    EXPECT_EQ(first.addYears(std::numeric_limits<int>::max()), last);
    EXPECT_EQ(first.addMonths(std::numeric_limits<int>::min()), first);
    // 1e300 has no int64_t value, and converting it directly would be undefined, so the amount has
    // to be limited before it becomes milliseconds.
    EXPECT_EQ(first.addDays(1e300), last);
    EXPECT_EQ(last.addDays(-1e300), first);
    // NaN has no integer value either; here the date stays where it was.
    EXPECT_EQ(first.addSeconds(std::numeric_limits<double>::quiet_NaN()), first);
    EXPECT_EQ(first + TimeSpan(std::numeric_limits<int64_t>::max()), last);
    // The smallest int64_t has no positive counterpart, so the subtraction cannot work by negating
    // the span first. Taking away a negative span moves forward, hence the last instant.
    EXPECT_EQ(last - TimeSpan(std::numeric_limits<int64_t>::min()), last);
    EXPECT_EQ(last - TimeSpan(std::numeric_limits<int64_t>::max()), first);
    EXPECT_EQ(DateTime::fromTicksMs(-5), first);
    // The cap of 1e18 ms lies far beyond the calendar, yet low enough under the int64_t limit of
    // about 9.2e18 that adding a date's ticks cannot overflow.
    EXPECT_EQ(TimeSpan::fromDays(1e300), TimeSpan(1'000'000'000'000'000'000LL));
    // 9999 - 9998 = 1, the first valid year, so nothing is cut off and the month, day and time
    // survive.
    EXPECT_EQ(last.addYears(-9998).toString(), "0001-12-31 23:59:59.999");
    EXPECT_EQ(last.addSeconds(-1).toString(), "9999-12-31 23:59:58.999");
}

TEST(DateTimeTest, ParseAcceptsOnlyTheThreeForms) {
    // The date and time may be joined by a space or a T, and a fraction, if present, must have
    // exactly three digits.
    EXPECT_EQ(DateTime::parse("2024-02-29 12:34:56"), DateTime::make(2024, 2, 29, 12, 34, 56));
    EXPECT_EQ(DateTime::parse("2024-02-29T12:34:56"), DateTime::make(2024, 2, 29, 12, 34, 56));
    EXPECT_EQ(DateTime::parse("2024-02-29 12:34:56.007"), DateTime::make(2024, 2, 29, 12, 34, 56, 7));

    // Besides impossible dates and times, this covers fields of the wrong width, wrong separators
    // and extra characters at either end. The entries with + and - inside a field matter because
    // common number readers accept a sign, where only digits are allowed here.
    const char* bad[] = {
        "2023-02-29 00:00:00",  "2100-02-29 00:00:00",  "2024-04-31 00:00:00",     "2024-01-01 25:00:00",
        "2024-01-01 24:00:00",  "2024-01-01 23:60:00",  "2024-01-01 23:59:60",     "0000-01-01 00:00:00",
        "2024-13-01 00:00:00",  "2024-00-10 00:00:00",  "2024-1-01 00:00:00",      "2024-01-01",
        "2024-01-01 00:00",     "2024-01-01 00:00:00.5", "2024-01-01 00:00:00.",   "2024-01-01 00:00:00.12a",
        "2024-01-01 00:00:00Z", " 2024-01-01 00:00:00", "2024/01/01 00:00:00",     "2024-01-01X00:00:00",
        "+024-01-01 00:00:00",  "2024-01-01 0-:00:00",  "2024-01-01 00:00:00,000", "",
    };
    for (const char* s : bad) EXPECT_FALSE(DateTime::parse(s).has_value()) << '"' << s << '"';
}

TEST(TimeSpanTest, ConversionsRoundToMilliseconds) {
    // 0.4 ms rounds to 0 and 0.6 ms to 1. Negative amounts round by size in the same way, so -0.6
    // ms becomes -1.
    EXPECT_EQ(TimeSpan::fromSeconds(0.0004).milliseconds(), 0);
    EXPECT_EQ(TimeSpan::fromSeconds(0.0006).milliseconds(), 1);
    EXPECT_EQ(TimeSpan::fromSeconds(-0.0006).milliseconds(), -1);
    EXPECT_EQ(TimeSpan::fromSeconds(1.25).milliseconds(), 1250);
    EXPECT_EQ(TimeSpan::fromMinutes(90), TimeSpan::fromHours(1.5));
    EXPECT_EQ(TimeSpan::fromDays(1.5).totalHours(), 36.0);
    // A third of a day has no exact double, but rounding still lands on the full 8 hours.
    EXPECT_EQ(TimeSpan::fromDays(1.0 / 3).milliseconds(), 28'800'000);
    EXPECT_GT(TimeSpan::fromDays(1e300), DateTime::make(9999, 12, 31) - DateTime());  // capped, never thrown
}

TEST(TimeSpanTest, ArithmeticAndOrder) {
    // The constructor takes raw milliseconds, and the sign is kept through sums, negation and
    // ordering.
    TimeSpan a(1500), b(-500);
    EXPECT_EQ((a + b).milliseconds(), 1000);
    EXPECT_EQ((a - b).milliseconds(), 2000);
    EXPECT_EQ(-a, TimeSpan(-1500));
    EXPECT_LT(b, a);
    EXPECT_GT(a, TimeSpan());
    EXPECT_EQ(TimeSpan().milliseconds(), 0);
}

// Pins TZ to a POSIX rule (no zone database needed) and restores it.
class LocalTimeTest : public ::testing::Test {
protected:
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // setenv changes the variable.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
    }
    // TZ belongs to the whole process, so a zone left behind would reach later tests. A variable
    // that was unset is removed again, not set to empty, and tzset makes the C library take up the
    // change.
    void TearDown() override {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // The 1 tells setenv to replace an existing value. Tests call this before each conversion that
    // depends on the zone.
    static void useZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Empty means TZ was not set before the test, which differs from being set to an empty string.
    std::optional<std::string> saved_;
};

TEST_F(LocalTimeTest, ConvertsThroughTheLocalZone) {
    using namespace std::chrono;
    // A system clock time point counts in UTC, so any shift in the results comes from the pinned
    // zone alone.
    auto tp = sys_days{2024y / February / 29} + 12h + 34min + 56s + 789ms;
    useZone("UTC0");
    EXPECT_EQ(DateTime::fromLocalTime(tp).toString(), "2024-02-29 12:34:56.789");
    // POSIX offsets are positive west of Greenwich, so EST5 is five hours behind UTC: 12:34
    // becomes 07:34.
    useZone("EST5");
    EXPECT_EQ(DateTime::fromLocalTime(tp).toString(), "2024-02-29 07:34:56.789");
    // Before 1970 the milliseconds must still count forward within the second.
    useZone("UTC0");
    // 750 ms before the epoch is second -1 plus 250 ms. Truncating towards zero would give second
    // 0 and -750 ms, which is no valid field.
    EXPECT_EQ(DateTime::fromLocalTime(sys_days{1970y / January / 1} - 750ms).toString(),
              "1969-12-31 23:59:59.250");
}

TEST(ClockTest, ManualClockMovesOnlyWhenTold) {
    ManualClock clock(at("2024-06-01 08:00:00"));
    EXPECT_EQ(clock.now(), at("2024-06-01 08:00:00"));
    clock.advance(TimeSpan::fromMinutes(90));
    EXPECT_EQ(clock.now(), at("2024-06-01 09:30:00"));
    clock.set(at("2030-01-01 00:00:00"));
    EXPECT_EQ(clock.now(), at("2030-01-01 00:00:00"));
}

TEST(ClockTest, OffsetClockRunsOnTheGivenElapsedTime) {
    double elapsed = 0;
    // The lambda captures by reference, so later changes to elapsed are seen by the clock. 1.5 s
    // after 23:59:59 crosses into the new year at half a second past midnight.
    OffsetClock clock(at("2024-12-31 23:59:59"), [&] { return elapsed; });
    EXPECT_EQ(clock.now(), at("2024-12-31 23:59:59"));
    elapsed = 1.5;
    EXPECT_EQ(clock.now(), at("2025-01-01 00:00:00.500"));
}

TEST(ClockTest, TrustedClockIgnoresDeviceClockChanges) {
    ManualClock device(at("2024-06-01 08:00:00"));
    // Starting at 1000 instead of 0 shows that only the growth since construction counts, not the
    // reading itself.
    double mono = 1000.0;
    TrustedClock trusted(device, [&] { return mono; });

    // Neither a jump forward nor a move back may show, since the device time is taken when the
    // clock is built and the other source drives it afterwards.
    device.set(at("2031-01-01 00:00:00"));
    device.advance(TimeSpan::fromDays(-400));
    EXPECT_EQ(trusted.now(), at("2024-06-01 08:00:00"));

    // 61.25 s is one minute and 1.250 s on top of the starting time.
    mono += 61.25;
    EXPECT_EQ(trusted.now(), at("2024-06-01 08:01:01.250"));
}

TEST(ClockTest, TrustedClockDefaultsToSteadyTime) {
    ManualClock device(at("2024-06-01 08:00:00"));
    // With no elapsed source given, real time runs during the test, so the result can only be
    // bounded. An hour leaves ample room for a slow machine and still catches the one-day jump of
    // the device.
    TrustedClock trusted(device);
    device.advance(TimeSpan::fromDays(1));
    DateTime now = trusted.now();
    EXPECT_GE(now, at("2024-06-01 08:00:00"));
    EXPECT_LT(now, at("2024-06-01 09:00:00"));
}

}  // namespace
}  // namespace engine
