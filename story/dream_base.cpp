/*
 * Sets up what the dreams share at the start and keeps the zone's colour in step with the clock.
 * timeColorChecker calls timeColorCheck again and again, and that calls the zone only when the
 * painted hour differs from nowHour. parentReset clears nowHour, so the next run paints afresh.
 */
#include "story/dream_base.hpp"

#include "core/color_adjustment.hpp"
#include "core/camera_target.hpp"
#include "core/main_script.hpp"

namespace story {

void timeZoneDreamScript::fields(engine::Fields& f) { timeZoneScript::fields(f); }

// The base start runs first, so the choices made here stand over its own.
void timeZoneDreamScript::parentStart() {
    timeZoneScript::parentStart();
    if (over2030 && main) {
        // A dream never shows the robot.
        if (main->robotAnimation) main->robotAnimation->setEnabled(false);
        if (main->fatherAnimation) main->fatherAnimation->setEnabled(true);
        fatherAni = main->fatherAnimation;
    }
    dogWeaker = false;
}

void timeZoneDreamScript::parentReset(bool dreamParent) {
    timeZoneScript::parentReset(dreamParent);
    nowHour = -1;
}

// 23 takes entry 1, which is 8; 2 takes entry 2 + 24 - 22 = 4, which is 16. Hours 5 to 21 give -1
// outside the cold sleep.
int timeZoneDreamScript::paintedHour(int hour, bool coldSleep) const {
    if (coldSleep) return hour;
    if (hour >= 22) return colors[static_cast<size_t>(hour - 22)];
    if (hour <= 4 && hour >= 0) return colors[static_cast<size_t>(hour + 24 - 22)];
    return -1;  // only the seconds of a hand-over after 4:59: the colour stays
}

void timeZoneDreamScript::timeColorCheck() {
    if (!main) return;
    const int painted = paintedHour(main->now.hour(), main->isSleep);
    // Midnight and 1 o'clock are both painted as 12, so the zone is not called again between them.
    if (painted < 0 || painted == nowHour) return;
    nowHour = painted;
    if (core::ColorAdjustmentScript* zone = core::findColorAdjustment(world())) zone->timeZoneChange(painted);
}

// Checks before it waits, so the colour is right at once; a new hour shows within about five
// seconds.
Routine timeZoneDreamScript::timeColorChecker() {
    for (;;) {
        timeColorCheck();
        co_await engine::seconds(5);
    }
}

const engine::MessageTable* dreamPlaceholder::messages() const {
    static const engine::MessageTable table{{"run", &dreamPlaceholder::run}, {"reset", &dreamPlaceholder::reset}};
    return &table;
}

void dreamPlaceholder::run() {
    mark(*this, "run");
    backgroundSet(true, false);
    proCameraStart(dog);
    cameraOffset(0, -3, 0);
    timeColorCheck();
}

void dreamPlaceholder::reset() { parentReset(false); }

}  // namespace story
