#pragma once
// The cold-sleep machine's build progress in the room: parts on the desk,
// beside it and, from the sixth day, the big parts of the last work. Never
// stored: recomputed from the first start and the clock at every set-up.
#include <string>
#include <vector>

#include "engine/datetime.hpp"
#include "engine/render/components.hpp"
#include "story/story_common.hpp"

namespace story {

class sleepMachinePartsScript : public engine::Component {
public:
    Ref<engine::SpriteRenderer> deskParts;
    Obj leftParts, rightParts, lastWorkParts;
    std::vector<std::string> partsSprites;  // 0..8 used
    Obj danboll;

    static constexpr size_t kDeskPictures = 9;

    static void fields(engine::Fields& f);
    void awake() override;

    void setup();
    void partsSetup(int level);
    void deskPartsSet(int sprNum);
    // The light tint of each of the desk, left and right parts that is shown starts (or stops).
    void lightReflection(bool on);

    // Evening hours (20 and 21) begun since the first start, the current one excluded.
    static int eveningCount(engine::DateTime startDate, engine::DateTime now);
    // The level setup shows: the count capped at 11, and 12 from the sixth day on.
    static int levelAt(engine::DateTime startDate, engine::DateTime now, int sinceTheDay);

private:
    bool checked_ = false;
};

}  // namespace story
