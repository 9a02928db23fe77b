#pragma once
// The kidney game's controller (tag "Mavik"). The grid's state and timing live in
// the grid model, stepped once a frame here; this class turns the model's events
// into what the player sees and what the story feels: toxin cleaned, particles,
// EXP, the queue's tube, the shop, the ad block and its newspaper, the festival
// and the sleep blocks. Its operations are spread over mavik_*.cpp by concern.
#include <array>
#include <bitset>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dureza/common.hpp"
#include "dureza/grid_model.hpp"
#include "dureza/levels.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/ui.hpp"

namespace core {
class mainScript;
class vibrationScript;
}  // namespace core

namespace dureza {

class bloodBlockScript;
class toxinScript;

class mavikScript : public core::publicAction {
public:
    mavikScript();

    // ---- flags the core and the story use
    bool isBlock = false;          // taps blocked; a plain write counts as the death's block
    bool isAlert = false;          // the alert panel is down
    bool isBoost = false;          // the festival runs (scene data gives the start value)
    bool isLifeBarEffect = false;  // the gray mark shakes; the core leaves it alone meanwhile
    bool callMenuSwitch = false;   // the shop menu is open

    // ---- scene data: what the controller talks to
    Ref<core::mainScript> main;  // found by the tag "Main" when not set
    Ref<core::vibrationScript> vib;  // found on the core's object when not set
    Obj panel;  // the kidney panel (resting local (0, 64)); the festival shakes it

    // ---- grid (mavik_script.cpp)
    // Sprites per colour 0..3, normal and pressed; joints per colour number.
    std::vector<std::string> blockSprites, pushBlockSprites, jointSprites, pushJointSprites;
    std::vector<std::string> hibiSurfaceSprites;   // 36: stage x 4 + variant, stage 0 the heaviest
    std::vector<std::string> toxinSurfaceSprites;  // 28: stage x 4 + variant, stage 0 the heaviest
    std::vector<Ref<bloodBlockScript>> blocks;     // the 24 blocks (the kidney's descendants when empty)

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void awake() override;
    void start() override;
    void update() override;

    // Everyone who may stop the taps holds their own reason, so one owner's release
    // (the newspaper closing) does not lift another's (the death).
    enum class Reason { Death, Farewell, WakeUp, Newspaper, Kidney, Count };
    void setBlock(Reason reason, bool on);
    bool isBlocked();

    // A press on block `id` and a touch sliding onto it, with the tap guards.
    TapKind tap(int id);
    TapKind slide(int id);
    // Applies the model's pending events to the blocks (after a tap and after each step).
    void applyEvents();
    // One exploded block's toxin, never below the floor of now.
    void cleanToxin();
    // After an explosion: 0.03 s, then the explosion's touch sound.
    Routine explosionSe();

    GridModel& grid() { return grid_; }
    const LevelTables& tables() const { return tables_; }
    bloodBlockScript* block(int id) const;  // null (logged) for an unknown id
    core::mainScript* core();
    core::vibrationScript* vibration();
    void vibrationTouch();
    void vibrationBreak();

    // ---- incoming queue, tube and EXP (mavik_queue.cpp)
    std::vector<Ref<engine::SpriteRenderer>> incodeBalls;  // 10, element i drawn at place i; rotated as balls move
    std::vector<engine::Vec2> incodePositions;             // resting local positions of the places (set-up)
    std::vector<std::string> bloodBallSprites;             // 24: colour x 5 + shade, 23 the ad and sleep ball
    float incodeDuration = 0.1f;
    bool pixelPerfectEnabled = false;
    std::vector<Obj> pixelObjects;  // snapped while the tube moves
    std::vector<engine::Vec3> cashPositions;
    int debugBlockLevel = -1;
    int64_t exp = 0;  // saved under "EXP"
    Ref<engine::UiText> expText;

    IncomingQueue& queue() { return queue_; }
    int blockLevelGet() const;
    void incodeColorStart();
    QueueEntry blockGet();
    void incodeBallChengeSprite(engine::SpriteRenderer& spr, int num);
    void incodeColorUpdate();
    Routine incodeColorFlowing(int count);
    void addExp(int64_t sendExp);
    void setExp();
    void saveExp();
    Routine expSaving();
    std::string expShorten(int64_t expValue) const;
    // While the tube moves, pixelObjects are drawn at whole units and put back after drawing.
    void lateUpdate() override;
    void afterDraw() override;
    // A missing scene object or a bad tuning value, logged once per controller.
    void reportOnce(const std::string& what) const;
    mutable std::set<std::string> reported_;
    int flowingCount_ = 0;  // tube animations running; they may overlap

    // ---- blood-power shop (mavik_shop.cpp)
    int parameterLevels = 0;  // saved as "PARAMETER_LEVELS"
    Obj menuGroup;            // the sliding menu (a UI rect; resting local y -400)
    std::vector<Obj> menuInfomationTexts;  // [0] the title (Korean swaps the objects)
    std::vector<Ref<engine::UiText>> menuPlaceTexts;  // [0] the next level's price
    std::vector<Obj> menuIcons;                       // [0] the entry's icon (a UI image)
    std::vector<Obj> menuLevelGageSprites;            // 46 gauge marks (UI images)
    engine::Color menuLevelLightColor{1, 1, 1, 1}, menuLevelDarkColor{0.3f, 0.3f, 0.3f, 1};
    Ref<engine::SpriteAnimator> menuEffect;  // "Default" and "run"; its object hidden when idle
    bool isCallMenu = false;
    bool expBuyEnabled = false;
    bool firstBuyInformed_ = false;  // the first-buy information is shown once a run
    RoutineHandle menuCheckerHandle, buyButtonEffectHandle;

    float power() const { return grid_.power; }
    int64_t blockPlaceGet(int level) const;
    void menuStart();
    void menuSetup();
    void menuLevelGageSetup();
    void callMenu();
    Routine _callMenu(bool open);
    Routine menuChecker();
    void buyEnabledCheck();
    void menuButtonDown();
    Routine buyButtonEffect();
    bool expBuyEnabledCheck() const;
    Routine expBuyEnableEffectChecker();
    void saveParameter();
    // Routines end with the object: a menu move cut short must not leave the button dead.
    void onDisable() override;

    // ---- toxin particles and the life bar (mavik_toxin.cpp)
    static constexpr int toxinLength = 300;
    Obj toxinTemplate;  // a particle: sprite, physics body, toxinScript
    std::vector<Obj> toxinObjects;
    std::vector<bool> toxinChecks;      // particle i in use
    std::vector<float> toxinPositionY;  // last recorded local height, for the reuse rule
    Obj toxinGroup;                     // parent of all particles
    std::vector<std::string> toxinSprites;  // 0..3 per blood colour, 4 the gray particle
    std::vector<Obj> outcodeLineObjects, outcodeLineObjects1, outcodeLineObjects2;  // 6 markers each
    std::vector<engine::Vec3> outCodeLinePositions, outCodeLinePositions1, outCodeLinePositions2;  // 7 each
    Obj lifeBarBlack, lifeBarGray, lifeBarWeakerLine, lifeBarGrayEffectDots;
    int lifeBarCashPosX = -1000;
    bool isLifeBarCleanEffect = false;
    RoutineHandle lifeBarGrayEffectHandle;
    // The fractions last given to the three marks.
    float lifeBarBlackValue = 0, lifeBarGrayValue = 0, lifeBarWeakerLineValue = 0;
    unsigned lifeBarShakeCount = 0;     // shakes started: a cut one can tell it was replaced

    void toxinStart();
    engine::GameObject* callToxin();
    void outRun(engine::GameObject& ball);
    Routine outBallRun(Obj ball);
    void lifeBarBlackSet(float value);
    void lifeBarGraySet(float value);
    void lifeBarWeakerLineSet(float value);
    void lifeBarGrayEffect();
    Routine _lifeBarGrayEffect();
    Routine lifeBarGrayCleanEffect();
    void toxinSleep(toxinScript& toxin);  // back to the pool

    // ---- ad block, newspaper and festival (mavik_ad.cpp)
    bool adEnabled = false;
    bool isAdBlock = false;
    float adCycleTime = 90;
    bool batuVisibled = false;
    bool isZozereverod = false;
    Ref<engine::SpriteAnimator> zozereverod;  // 14 states "g-d"
    Ref<engine::SpriteAnimator> adCountdown;  // its object is the close button
    std::string adCountDownBatuSptire;        // the close mark
    Obj zozereverodMask, zozereverodOverrideCanvas;
    std::vector<std::string> adSurfaceSprites;  // 12 countdown overlays
    Ref<engine::OldTvFilter> oldTvFilter;       // the camera's old-TV filter

    Routine adChecker();
    void adAlert();
    void adSelectTrue();
    void adSelectFalse();
    Routine adStart(bool sleepBlock);
    Routine adInEffect(bool dogtimes);
    Routine adOutEffect(bool dogtimes);
    Routine zozereverodView(int day, bool sleepBlock);
    void adCountDownButton();
    Routine _adCountDownButton();
    void adComplete(bool adSuccess);
    Routine _adComplete(bool adSuccess);
    void adCancel(bool adFiled);
    void adScore();
    bool zozereverodEnabledCheck() const;
    Routine festival();

    // ---- sleep blocks (mavik_sleep.cpp)
    std::vector<std::string> sleepBlockSprites;  // 4
    bool firstSleepBlock = true;

    Routine _sleepBlockAllChange();
    RoutineHandle sleepBlockAllChange();
    Routine sleepBlockAllRepair();

private:
    void syncBlockFlag();
    void collectBlocks();

    LevelTables tables_ = defaultLevelTables();
    IncomingQueue queue_;
    GridModel grid_;
    std::bitset<static_cast<size_t>(Reason::Count)> reasons_;
    bool publishedBlock_ = false;  // isBlock as last written here
    bool newspaperClosing_ = false;  // the close button was taken; a second press must not close twice
};

void registerComponents();

}  // namespace dureza
