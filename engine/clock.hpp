#pragma once
// Where "now" comes from. The game asks a Clock so that tests and replays can
// pin the time, and so a run can ignore the player winding the device clock.
#include <functional>

#include "engine/datetime.hpp"

namespace engine {

// One look at a clock: its local time and how far that zone is from UTC, so
// that spans between two readings hold across zone changes and daylight saving.
struct ClockReading {
    DateTime local;
    int utcOffsetMinutes = 0;
    DateTime utc() const { return local - TimeSpan(static_cast<int64_t>(utcOffsetMinutes) * 60'000); }
};

// The real time from a to b, whatever zones the two were read in.
inline TimeSpan realSpan(const ClockReading& a, const ClockReading& b) { return b.utc() - a.utc(); }

struct Clock {
    virtual ~Clock();
    virtual DateTime now() const = 0;
    // Clocks that know no zone read as UTC.
    virtual ClockReading read() const { return {now(), 0}; }
};

// The device's local wall clock.
class SystemClock : public Clock {
public:
    DateTime now() const override;
    ClockReading read() const override;
};

// Only moves when told to (tests).
class ManualClock : public Clock {
public:
    explicit ManualClock(DateTime start = {}) : now_(start) {}
    void set(DateTime t) { now_ = t; }
    // A zone change or a daylight-saving switch: the local time moves with the offset.
    void set(DateTime t, int utcOffsetMinutes) {
        now_ = t;
        offset_ = utcOffsetMinutes;
    }
    void advance(TimeSpan d) { now_ = now_ + d; }
    DateTime now() const override { return now_; }
    ClockReading read() const override { return {now_, offset_}; }

private:
    DateTime now_;
    int offset_ = 0;
};

// A chosen start time that runs on with someone else's elapsed seconds, e.g.
// the simulated frame time of a scripted run.
class OffsetClock : public Clock {
public:
    OffsetClock(DateTime start, std::function<double()> elapsedSeconds, int utcOffsetMinutes = 0);
    DateTime now() const override;
    ClockReading read() const override { return {now(), offset_}; }

private:
    DateTime start_;
    std::function<double()> elapsed_;
    int offset_;
};

// Seconds on the steady (monotonic) clock from an arbitrary origin.
double steadySeconds();
// Seconds since the machine started, counting time spent suspended (a phone asleep
// in a pocket); the steady clock where the system has no such clock.
double bootSeconds();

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

// Tells the device clock being set from time passing. Each reading of the device
// clock is compared with the real (monotonic) seconds since the reading before:
// a difference beyond the tolerance, either way, is the clock being changed
// (by hand, by a battery reset, by the network), not time passing.
class ClockWatch {
public:
    static constexpr double kToleranceSeconds = 5;

    // How far the device clock moved beyond the real time since the last reading;
    // zero within the tolerance, and at the first reading after construction or restart().
    TimeSpan observe(const ClockReading& reading, double realSeconds);
    // The next reading starts afresh (after time the watch could not see, such as a pause).
    void restart() { started_ = false; }

private:
    bool started_ = false;
    DateTime lastUtc_;
    double lastReal_ = 0;
};

}  // namespace engine
