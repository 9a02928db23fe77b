#pragma once
// The device's vibrator: one-shot pulses of a given length. The phone provides
// the real one; the desktop build and the tests use RecordingVibrator. A device
// without a vibrator simply has none in the world's services.
#include <cstdint>
#include <vector>

namespace engine {

class Vibrator {
public:
    virtual ~Vibrator();
    virtual void vibrate(int64_t milliseconds) = 0;
};

// Keeps every pulse it is asked for and logs it.
class RecordingVibrator : public Vibrator {
public:
    void vibrate(int64_t milliseconds) override;
    const std::vector<int64_t>& pulses() const { return pulses_; }
    void clear() { pulses_.clear(); }

private:
    std::vector<int64_t> pulses_;
};

}  // namespace engine
