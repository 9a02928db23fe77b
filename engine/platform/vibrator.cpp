/*
 * Stores positive pulse lengths in call order and logs them; zero or negative ones leave a warning
 * and are not recorded.
 */
#include "engine/platform/vibrator.hpp"

#include "engine/log.hpp"

namespace engine {

Vibrator::~Vibrator() = default;

void RecordingVibrator::vibrate(int64_t milliseconds) {
    if (milliseconds <= 0) {
        logWarning("[RecordingVibrator] a pulse of ", milliseconds, " ms is ignored");
        return;
    }
    pulses_.push_back(milliseconds);
    logInfo("vibrator: ", milliseconds, " ms");
}

}  // namespace engine
