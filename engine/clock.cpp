/*
 * Supplies the current date and time, either from the system clock or from a start time plus
 * counted seconds, and spots jumps in a device clock. The counting clocks add elapsed seconds to a
 * stored start, so their time follows the supplied counter alone. ClockWatch carries the last UTC
 * reading and its real time from one call to the next.
 */
#include "engine/clock.hpp"

#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

namespace engine {

Clock::~Clock() = default;

ClockReading SystemClock::read() const {
    ClockReading r;
    r.local = DateTime::fromLocalTime(std::chrono::system_clock::now(), &r.utcOffsetMinutes);
    return r;
}

DateTime SystemClock::now() const { return read().local; }

OffsetClock::OffsetClock(DateTime start, std::function<double()> elapsedSeconds, int utcOffsetMinutes)
    : start_(start), elapsed_(std::move(elapsedSeconds)), offset_(utcOffsetMinutes) {}

DateTime OffsetClock::now() const { return start_.addSeconds(elapsed_()); }

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double bootSeconds() {
#ifdef CLOCK_BOOTTIME
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
#endif
    return steadySeconds();
}

// Members initialise in declaration order, so monotonic_ is already set when monotonicAtStart_
// calls it.
TrustedClock::TrustedClock(const Clock& device, std::function<double()> monotonicSeconds)
    : monotonic_(std::move(monotonicSeconds)), anchor_(device.now()), monotonicAtStart_(monotonic_()) {}

DateTime TrustedClock::now() const { return anchor_.addSeconds(monotonic_() - monotonicAtStart_); }

TimeSpan ClockWatch::observe(const ClockReading& reading, double realSeconds) {
    const DateTime utc = reading.utc();
    TimeSpan jump;
    if (started_) {
        // 3600 s on the device over 10 real seconds leaves 3590 s, a jump; 12 s over 10 leaves 2
        // s, within the tolerance.
        const TimeSpan moved = (utc - lastUtc_) - TimeSpan::fromSeconds(realSeconds - lastReal_);
        if (std::fabs(moved.totalSeconds()) > kToleranceSeconds) jump = moved;
    }
    started_ = true;
    lastUtc_ = utc;
    lastReal_ = realSeconds;
    return jump;
}

}  // namespace engine
