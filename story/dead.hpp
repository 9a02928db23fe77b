#pragma once
// The bad ending: the man strokes the dying dog at night while the kidney
// turns gray, then stands at its grave in autumn; the game starts again.
#include <string>

#include "core/scene/time_zone_script.hpp"
#include "story/story_common.hpp"

namespace story {

class sleepMachinePartsScript;

class dead : public core::timeZoneScript {
public:
    Obj aki, kan, deskLight, lightRoom, isu, danboll;
    engine::Color roomLightColor{1, 0.9f, 0.7f, 1};
    Ref<sleepMachinePartsScript> partsScript;
    const std::string vib = "bed_vib", backNade = "back_squat_dognade";

    static constexpr float kGray = 0.75f;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run();
    void reset() {}  // the scene ends only by the reload
    void timeColorCheck();
    void lightColor(Obj obj);
    Routine heIsDead();
    Routine bloodBlack();
};

}  // namespace story
