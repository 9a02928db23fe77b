/*
 * Implements calendar dates as a count of milliseconds from the start of year 1, with conversion
 * from text, from fields and from the system clock. Field getters split the count into a day
 * number and the milliseconds within that day, then let the chrono calendar types work out year,
 * month and day. Arithmetic rounds its amount to whole milliseconds first and then shifts the
 * count with a range check. All paths keep the count between 0 and kMaxTicks, which the overflow
 * checks and the divisions depend on.
 */
#include "engine/datetime.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "engine/log.hpp"

namespace engine {

namespace {

using namespace std::chrono;
namespace cr = std::chrono;  // member functions year()/month()/day() hide the types

constexpr int64_t kMsPerDay = 86'400'000;
constexpr sys_days kFirstDay{year{1} / January / 1};
// The last millisecond of the last day: the day difference plus one counts that day in full, and
// minus one steps back from the following midnight.
constexpr int64_t kMaxTicks = ((sys_days{year{9999} / December / 31} - kFirstDay).count() + 1) * kMsPerDay - 1;

// A clock at the end of year 9999 or a span of 1e300 days must not end a routine:
// results outside the calendar stop at its first or last millisecond, said once a run.
void reportClamp(const char* what) {
    static std::atomic<bool> reported{false};
    // exchange lets exactly one caller see false, so the message appears once even when several
    // threads clamp together.
    if (!reported.exchange(true))
        logWarning("date-time: ", what, " lies outside 0001-01-01 .. 9999-12-31; kept at the nearest end",
                   " (further cases are not logged)");
}

int64_t clampedTicks(int64_t ticks) {
    if (ticks >= 0 && ticks <= kMaxTicks) return ticks;
    reportClamp("a result");
    return ticks < 0 ? 0 : kMaxTicks;
}

// Amounts this large are far past year 9999 anyway; capping them here keeps
// llround away from values it cannot represent. NaN moves nothing.
int64_t roundedMs(double amount, double msPerUnit) {
    double ms = amount * msPerUnit;
    if (std::isnan(ms)) {
        reportClamp("an amount of NaN");
        return 0;
    }
    // Infinity takes this branch too and keeps its sign, so it ends at the matching end of the
    // calendar.
    if (!(std::fabs(ms) <= 1e18)) {
        reportClamp("an amount");
        return ms < 0 ? -1'000'000'000'000'000'000LL : 1'000'000'000'000'000'000LL;
    }
    return std::llround(ms);
}

int64_t shifted(int64_t ticks, int64_t deltaMs) {
    // Compares the shift with the room left instead of adding first, since the sum could overflow.
    // With ticks = 1000, a shift of -1500 is below -1000 and stops at 0. This needs ticks to be in
    // range already.
    if (deltaMs > kMaxTicks - ticks) return clampedTicks(kMaxTicks + 1);
    if (deltaMs < -ticks) return clampedTicks(-1);
    return ticks + deltaMs;
}

bool validFields(int y, int mo, int d, int h, int mi, int s, int ms) {
    // The ranges come first because chrono's month and day types hold only small numbers and a
    // larger one would not survive the conversion. The final ok() then rejects days such as 30
    // February.
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    return year_month_day{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}}.ok();
}

int64_t ticksOf(year_month_day ymd, int64_t msOfDay) {
    return (sys_days{ymd} - kFirstDay).count() * kMsPerDay + msOfDay;
}

// Reads n digits at pos; -1 when any of them is not a digit.
int digitsAt(std::string_view s, size_t pos, size_t n) {
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

TimeSpan TimeSpan::fromSeconds(double s) { return TimeSpan(roundedMs(s, 1000.0)); }
TimeSpan TimeSpan::fromMinutes(double m) { return TimeSpan(roundedMs(m, 60000.0)); }
TimeSpan TimeSpan::fromHours(double h) { return TimeSpan(roundedMs(h, 3600000.0)); }
TimeSpan TimeSpan::fromDays(double d) { return TimeSpan(roundedMs(d, 86400000.0)); }

DateTime DateTime::make(int y, int mo, int d, int h, int mi, int s, int ms) {
    if (!validFields(y, mo, d, h, mi, s, ms)) throw std::invalid_argument("invalid date or time field");
    year_month_day ymd{cr::year{y}, cr::month{static_cast<unsigned>(mo)}, cr::day{static_cast<unsigned>(d)}};
    // 01:02:03.004 becomes ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004 ms into the day.
    return DateTime(ticksOf(ymd, ((h * 60LL + mi) * 60 + s) * 1000 + ms));
}

DateTime DateTime::fromTicksMs(int64_t ticks) { return DateTime(clampedTicks(ticks)); }

std::optional<DateTime> DateTime::parse(std::string_view s) {
    // Only these two lengths pass, so every fixed position read below lies inside the text.
    if (s.size() != 19 && s.size() != 23) return std::nullopt;
    if (s[4] != '-' || s[7] != '-' || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    int ms = 0;
    if (s.size() == 23) {
        if (s[19] != '.') return std::nullopt;
        ms = digitsAt(s, 20, 3);
    }
    int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    int h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
    // A non-digit came back as -1, which is out of range for every field, so this one check also
    // covers bad characters and make cannot throw here.
    if (!validFields(y, mo, d, h, mi, sec, ms)) return std::nullopt;
    return make(y, mo, d, h, mi, sec, ms);
}

DateTime DateTime::fromLocalTime(std::chrono::system_clock::time_point tp, int* utcOffsetMinutes) {
    // floor rounds downwards even before 1970, so the millisecond remainder stays in 0..999: -1 ms
    // is second -1 plus 999 ms.
    auto ms = floor<milliseconds>(tp.time_since_epoch());
    auto secs = floor<seconds>(ms);
    std::time_t tt = static_cast<std::time_t>(secs.count());
    std::tm tm{};
    // Written up front so that the caller has a defined offset even if the conversion fails.
    if (utcOffsetMinutes) *utcOffsetMinutes = 0;
    if (!localtime_r(&tt, &tm)) {
        reportClamp("the system clock");
        return DateTime(tt < 0 ? 0 : kMaxTicks);
    }
    // tm_gmtoff is in seconds, positive east of UTC.
    if (utcOffsetMinutes) *utcOffsetMinutes = static_cast<int>(tm.tm_gmtoff / 60);
    const int64_t year = static_cast<int64_t>(tm.tm_year) + 1900;
    if (year < 1 || year > 9999) {
        reportClamp("the system clock");
        return DateTime(year < 1 ? 0 : kMaxTicks);
    }
    // A leap second reads as the last ordinary second of its minute.
    return make(static_cast<int>(year), tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59),
                static_cast<int>((ms - secs).count()));
}

// The count is never negative, so plain division gives the day number and the remainder gives the
// time within the day.
year_month_day DateTime::civil() const { return year_month_day{kFirstDay + days{ticks_ / kMsPerDay}}; }
int64_t DateTime::msOfDay() const { return ticks_ % kMsPerDay; }

int DateTime::year() const { return static_cast<int>(civil().year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(civil().month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(civil().day())); }
int DateTime::hour() const { return static_cast<int>(msOfDay() / 3600000); }
int DateTime::minute() const { return static_cast<int>(msOfDay() / 60000 % 60); }
int DateTime::second() const { return static_cast<int>(msOfDay() / 1000 % 60); }
int DateTime::millisecond() const { return static_cast<int>(msOfDay() % 1000); }

int DateTime::dayOfWeek() const {
    return static_cast<int>(weekday{kFirstDay + days{ticks_ / kMsPerDay}}.c_encoding());
}

int DateTime::dayOfYear() const {
    year_month_day ymd = civil();
    return static_cast<int>((sys_days{ymd} - sys_days{ymd.year() / January / 1}).count()) + 1;
}

DateTime DateTime::date() const { return DateTime(ticks_ - msOfDay()); }

DateTime DateTime::addMilliseconds(double ms) const { return DateTime(shifted(ticks_, roundedMs(ms, 1.0))); }
DateTime DateTime::addSeconds(double s) const { return DateTime(shifted(ticks_, roundedMs(s, 1000.0))); }
DateTime DateTime::addMinutes(double m) const { return DateTime(shifted(ticks_, roundedMs(m, 60000.0))); }
DateTime DateTime::addHours(double h) const { return DateTime(shifted(ticks_, roundedMs(h, 3600000.0))); }
DateTime DateTime::addDays(double d) const { return DateTime(shifted(ticks_, roundedMs(d, 86400000.0))); }

DateTime DateTime::addMonths(int months) const {
    year_month_day ymd = civil();
    // Counts months from year 0, so January of year 1 is 12. For 31 January 2024 plus one month
    // the total is 24289, which splits into year 2024 and month 2; the day is then cut to 29.
    int64_t total = static_cast<int>(ymd.year()) * 12LL + (static_cast<unsigned>(ymd.month()) - 1) + months;
    if (total < 12) return DateTime(clampedTicks(-1));
    if (total >= 10000 * 12) return DateTime(clampedTicks(kMaxTicks + 1));
    int64_t y = total / 12;
    year_month ym{cr::year{static_cast<int>(y)}, cr::month{static_cast<unsigned>(total - y * 12 + 1)}};
    cr::day last = year_month_day_last{ym.year(), month_day_last{ym.month()}}.day();
    return DateTime(ticksOf(ym / std::min(ymd.day(), last), msOfDay()));
}

DateTime DateTime::addYears(int years) const {
    // Via months so that 29 February lands on the 28th in ordinary years.
    return addMonths(std::clamp(years, -10000, 10000) * 12);
}

std::string DateTime::toString() const {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year(), month(), day(), hour(),
                          minute(), second());
    if (millisecond() != 0) std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ".%03d", millisecond());
    return buf;
}

DateTime operator+(DateTime t, TimeSpan d) { return DateTime::fromTicksMs(shifted(t.ticksMs(), d.milliseconds())); }

DateTime operator-(DateTime t, TimeSpan d) {
    // Checked without negating d, which could overflow.
    int64_t ms = d.milliseconds();
    // Subtracting more than the whole count would land before year 1; the next test catches a
    // negative span that would pass the last millisecond.
    if (ms > t.ticksMs()) return DateTime::fromTicksMs(-1);
    if (ms < t.ticksMs() - kMaxTicks) return DateTime::fromTicksMs(kMaxTicks + 1);
    return DateTime::fromTicksMs(t.ticksMs() - ms);
}

// Both counts lie within the calendar, so the difference cannot overflow.
TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticksMs() - b.ticksMs()); }

}  // namespace engine
