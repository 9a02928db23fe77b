#pragma once
// The farewell, the fifth last-work stage: the man lifts the sleeping dog into
// the running machine, the first end roll and the title run to the morning
// music, the kidney goes to sleep and the cold-sleep dream begins.
#include <string>
#include <vector>

#include "engine/ui/ui.hpp"
#include "story/last_work_base.hpp"

namespace story {

class sleep;

class lastWork_4 : public timeZoneLastWorkScript {
public:
    Ref<engine::SpriteAnimator> machine;
    Obj danboll, isu;
    const std::string dogGet = "dog_get", dogMachineIn = "dog_machine_in";
    Ref<sleep> isSleepObject;
    Obj endrollCanvas;
    Ref<engine::UiText> endrollText, titleText;
    Obj textGroup;

    static constexpr float kPlainHold = 6;
    static constexpr const char* kTitle = "_ mavik _\ntolvane";

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset();

    Routine goodbye();
    RoutineHandle textTween(Ref<engine::UiText> tweenText, std::string text, float duration);
    Routine textDisTween(Ref<engine::UiText> tweenText, float duration);
    Routine textPositionChecker();

private:
    Routine endRoll();
    void block(bool on);
};

}  // namespace story
