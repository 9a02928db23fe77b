#pragma once
// Where "now" comes from. The game asks a Clock so that tests and replays can
// pin the time, and so a run can ignore the player winding the device clock.
#include <functional>

#include "engine/datetime.hpp"

namespace engine {

struct Clock {
    virtual ~Clock();
    virtual DateTime now() const = 0;
};

// The device's local wall clock.
class SystemClock : public Clock {
public:
    DateTime now() const override;
};

// Only moves when told to (tests).
class ManualClock : public Clock {
public:
    explicit ManualClock(DateTime start = {}) : now_(start) {}
    void set(DateTime t) { now_ = t; }
    void advance(TimeSpan d) { now_ = now_ + d; }
    DateTime now() const override { return now_; }

private:
    DateTime now_;
};

// A chosen start time that runs on with someone else's elapsed seconds, e.g.
// the simulated frame time of a scripted run.
class OffsetClock : public Clock {
public:
    OffsetClock(DateTime start, std::function<double()> elapsedSeconds);
    DateTime now() const override;

private:
    DateTime start_;
    std::function<double()> elapsed_;
};

// Seconds on the steady (monotonic) clock from an arbitrary origin.
double steadySeconds();

// Reads the device clock once and then only counts monotonic time, so moving
// the device clock during a run changes nothing.
class TrustedClock : public Clock {
public:
    explicit TrustedClock(const Clock& device, std::function<double()> monotonicSeconds = steadySeconds);
    DateTime now() const override;

private:
    std::function<double()> monotonic_;
    DateTime anchor_;
    double monotonicAtStart_;
};

}  // namespace engine
