#pragma once
// The four working stages of the last work: squatting at the machine's back
// fetching parts (stage 0), filling the machine and working by its monitor
// (stage 1), the running machine (stage 2) and stroking the dog by it (stage 3).
#include <string>
#include <vector>

#include "story/last_work_base.hpp"

namespace story {

class lastWork_0 : public timeZoneLastWorkScript {
public:
    Ref<sleepMachinePartsScript> partsScript;
    Obj danboll, isu, machine;
    const std::string work = "back_squat_work_", danbollGet = "danboll_get";
    // Each burst's state and sound number, in order (tests read them).
    std::vector<int> burstStates, burstSounds;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset() { stageReset(); }
    Routine lastwork();
};

class lastWork_1 : public timeZoneLastWorkScript {
public:
    Ref<engine::SpriteAnimator> machine;
    Obj danboll, isu;
    const std::string work = "back_squat_work_", danbollGet = "danboll_get", machineBottleIn = "machineBottle_in",
                      readSetumeisho = "setumeisho";
    Obj bottle_fill;
    std::vector<Obj> bottles_empty;  // 7
    Obj setumeisho;

    static constexpr size_t kBottles = 7;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void awake() override;
    void run();
    void loop();
    void reset() { stageReset(); }
    Routine liquidIn();
    Routine monitorCheck();

private:
    void setupAfterFilling();
    std::vector<Obj> bottles_;
};

class lastWork_2 : public timeZoneLastWorkScript {
public:
    Ref<engine::SpriteAnimator> machine;
    Obj danboll, isu;
    const std::string readSetumeisho = "setumeisho";
    Obj setumeisho;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset() { stageReset(); }
    Routine monitorCheck();
};

class lastWork_3 : public timeZoneLastWorkScript {
public:
    Ref<engine::SpriteAnimator> machine;
    Obj danboll, isu;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset() { stageReset(); }
};

}  // namespace story
