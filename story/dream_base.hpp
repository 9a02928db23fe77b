#pragma once
// The base of the six dreams: a dream always draws the man as a man and the
// dog as healthy, and paints the night hours with day colours (the real hour's
// during the cold sleep).
#include <array>

#include "core/scene/time_zone_script.hpp"
#include "story/story_common.hpp"

namespace story {

class timeZoneDreamScript : public core::timeZoneScript {
public:
    int nowHour = -1;
    std::array<int, 7> colors{6, 8, 12, 12, 16, 17, 18};  // painted hours for 22, 23, 0, 1, 2, 3, 4

    static void fields(engine::Fields& f);
    void parentStart() override;
    void parentReset(bool dreamParent) override;

    void timeColorCheck();
    Routine timeColorChecker();
    // The hour whose zone a dream shows at `hour`; -1 where the table has none.
    int paintedHour(int hour, bool coldSleep) const;
};

// Stands in for a dream until its own scene is built: the background, the
// camera on the dog and one colour check.
class dreamPlaceholder : public timeZoneDreamScript {
public:
    static void fields(engine::Fields& f) { timeZoneDreamScript::fields(f); }
    const engine::MessageTable* messages() const override;
    void run();
    void reset();
};

}  // namespace story
