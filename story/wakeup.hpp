#pragma once
// The good ending: in 2030 the kidney is repaired, the dog wakes in its bed,
// the robot pets it, the true end roll runs with a portrait beside five
// special lines, the story flags are saved and the game starts again.
#include <string>
#include <vector>

#include "core/scene/time_zone_script.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/ui.hpp"
#include "story/story_common.hpp"

namespace story {

class wakeup : public core::timeZoneScript {
public:
    Ref<engine::SpriteAnimator> machine;
    Obj danboll, deskLight, lightRoom;
    engine::Color roomLightColor{1, 0.9f, 0.7f, 1};
    Obj roomDoor;
    Ref<engine::SpriteRenderer> endrollSprite;
    std::vector<std::string> dogSprites;  // 5
    Obj endrollCanvas;
    Ref<engine::UiText> endrollText, titleText;
    Obj textGroup;
    std::vector<std::string> specialThanksKeys;  // 5
    const std::string machine_sleep_open = "sleep_open", bedWakeup = "bed_wakeup", bedShake = "bed_shake",
                      bedStand = "bed_stand";

    static constexpr size_t kPortraits = 5;
    static constexpr float kPlainHold = 8;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void awake() override;

    void run();
    void reset();
    void timeColorCheck();
    void lightColor(Obj obj);
    RoutineHandle textTween(Ref<engine::UiText> tweenText, std::string text, float duration);
    Routine textDisTween(Ref<engine::UiText> tweenText, float duration);
    Routine textPositionChecker();
    Routine inunade();
    Routine wake();
    // The portrait of a line: k for the line equal to specialThanksKeys[k], else -1.
    int portraitOf(const std::string& line) const;

private:
    Routine endRoll();
    void block(bool on);
    size_t portraits_ = 0;  // usable pairs of keys and pictures
};

}  // namespace story
