#pragma once
// The kidney game's controller: the flags and life-bar marks the core uses, the
// grid model stepped once a frame, and what its explosions do to the dog's toxin,
// the EXP and the block objects.
#include <bitset>
#include <cstdint>
#include <vector>

#include "core/animation/public_action.hpp"
#include "dureza/grid_model.hpp"
#include "dureza/levels.hpp"

namespace core {
class mainScript;
class vibrationScript;
}  // namespace core

namespace dureza {

class bloodBlockScript;

class mavikScript : public core::publicAction {
public:
    mavikScript();

    bool isBlock = false;          // taps blocked; a plain write counts as the death's block
    bool isAlert = false;          // the alert panel is down
    bool isBoost = false;          // the festival runs
    bool isLifeBarEffect = false;  // the gray mark shakes
    std::vector<core::Obj> menuInfomationTexts;  // the menu captions (Korean swaps them)
    float lifeBarBlack = 0, lifeBarGray = 0, lifeBarWeakerLine = 0;

    static void fields(engine::Fields& f);
    void lifeBarBlackSet(float fraction) { lifeBarBlack = fraction; }
    void lifeBarGraySet(float fraction) { lifeBarGray = fraction; }
    void lifeBarWeakerLineSet(float fraction) { lifeBarWeakerLine = fraction; }

    // Everyone who may stop the taps holds their own reason, so one owner's release
    // (the newspaper closing) does not lift another's (the death).
    enum class Reason { Death, Farewell, WakeUp, Newspaper, Kidney, Count };
    void setBlock(Reason reason, bool on);
    bool isBlocked();

    // A press on block `id`: ignored while blocked or while the alert is down.
    TapKind tap(int id);
    // One exploded block's toxin, never below the floor of now.
    void cleanToxin();

    GridModel& grid() { return grid_; }
    IncomingQueue& queue() { return queue_; }
    const LevelTables& tables() const { return tables_; }
    const std::vector<engine::Ref<bloodBlockScript>>& blocks() const { return blocks_; }
    int64_t exp = 0;  // saved under "EXP"

    void start() override;
    void update() override;

private:
    void syncBlockFlag();
    int levelGet() const;
    void applyEvents();
    void placeBlocks();
    core::mainScript* core();
    core::vibrationScript* vibration();

    LevelTables tables_ = defaultLevelTables();
    IncomingQueue queue_;
    GridModel grid_;
    std::vector<engine::Ref<bloodBlockScript>> blocks_;
    std::bitset<static_cast<size_t>(Reason::Count)> reasons_;
    bool publishedBlock_ = false;  // isBlock as last written here
    engine::Ref<core::mainScript> main_;
    float saveClock_ = 0;
    int64_t savedExp_ = 0;
};

void registerComponents();

}  // namespace dureza
