#include "engine/clock.hpp"

#include <chrono>
#include <utility>

namespace engine {

Clock::~Clock() = default;

DateTime SystemClock::now() const { return DateTime::fromLocalTime(std::chrono::system_clock::now()); }

OffsetClock::OffsetClock(DateTime start, std::function<double()> elapsedSeconds)
    : start_(start), elapsed_(std::move(elapsedSeconds)) {}

DateTime OffsetClock::now() const { return start_.addSeconds(elapsed_()); }

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TrustedClock::TrustedClock(const Clock& device, std::function<double()> monotonicSeconds)
    : monotonic_(std::move(monotonicSeconds)), anchor_(device.now()), monotonicAtStart_(monotonic_()) {}

DateTime TrustedClock::now() const { return anchor_.addSeconds(monotonic_() - monotonicAtStart_); }

}  // namespace engine
