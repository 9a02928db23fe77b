#pragma once
// Local civil date and time as the player's device shows it: no time zone,
// millisecond steps, years 1..9999 of the proleptic Gregorian calendar.
// Stored as whole milliseconds so sums and differences are exact.
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TimeSpan {
public:
    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ms) : ms_(ms) {}

    // Fractional inputs are rounded to the nearest millisecond.
    static TimeSpan fromSeconds(double s);
    static TimeSpan fromMinutes(double m);
    static TimeSpan fromHours(double h);
    static TimeSpan fromDays(double d);

    constexpr int64_t milliseconds() const { return ms_; }
    constexpr double totalSeconds() const { return static_cast<double>(ms_) / 1000.0; }
    constexpr double totalMinutes() const { return static_cast<double>(ms_) / 60000.0; }
    constexpr double totalHours() const { return static_cast<double>(ms_) / 3600000.0; }
    constexpr double totalDays() const { return static_cast<double>(ms_) / 86400000.0; }

    constexpr TimeSpan operator-() const { return TimeSpan(-ms_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    int64_t ms_ = 0;
};

constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.milliseconds() + b.milliseconds()); }
constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.milliseconds() - b.milliseconds()); }

class DateTime {
public:
    // 0001-01-01 00:00:00.000.
    DateTime() = default;

    // Throws std::invalid_argument when a field is out of range (including
    // days that the month does not have).
    static DateTime make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int ms = 0);
    // Outside 0001..9999 the nearest end (logged once a run), as for every result below.
    static DateTime fromTicksMs(int64_t ticks);
    // "YYYY-MM-DD HH:MM:SS" or with 'T' in place of the space, optionally
    // followed by ".mmm"; nothing else.
    static std::optional<DateTime> parse(std::string_view text);
    // The local time of tp; utcOffsetMinutes, when given, receives the zone's distance from UTC then.
    static DateTime fromLocalTime(std::chrono::system_clock::time_point tp, int* utcOffsetMinutes = nullptr);

    int64_t ticksMs() const { return ticks_; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int dayOfWeek() const;  // 0 = Sunday
    int dayOfYear() const;  // 1 = 1 January
    DateTime date() const;  // same day at midnight

    // None of these throws: a result outside 0001..9999 stops at the nearest end (logged once a
    // run), so a device clock at either end cannot break a routine. Fractional amounts are
    // rounded to the nearest millisecond; NaN moves nothing.
    DateTime addMilliseconds(double ms) const;
    DateTime addSeconds(double s) const;
    DateTime addMinutes(double m) const;
    DateTime addHours(double h) const;
    DateTime addDays(double d) const;
    // A day the target month lacks (31st, 29 February) becomes its last day.
    DateTime addMonths(int months) const;
    DateTime addYears(int years) const;

    // "YYYY-MM-DD HH:MM:SS", with ".mmm" appended only when ms is not 0.
    std::string toString() const;

    auto operator<=>(const DateTime&) const = default;

private:
    explicit DateTime(int64_t ticks) : ticks_(ticks) {}
    std::chrono::year_month_day civil() const;
    int64_t msOfDay() const;

    int64_t ticks_ = 0;
};

DateTime operator+(DateTime t, TimeSpan d);
DateTime operator-(DateTime t, TimeSpan d);
TimeSpan operator-(DateTime a, DateTime b);

}  // namespace engine
