#pragma once
// The game core: the story's clock and state, the choice and hand-over of the
// scene object that runs now, the dog's toxin, language and notices. One
// instance, on the object tagged "Main" of the scene "farm". Its operations
// are spread over main_*.cpp by concern.
#include <array>
#include <string>
#include <vector>

#include "core/animation/public_action.hpp"
#include "engine/datetime.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"

namespace dureza {
class mavikScript;
}

namespace core {

class textStorage;
class remoteConfigScript;
class ColorAdjustmentScript;

class mainScript : public publicAction {
public:
    // ---- clock and story state
    engine::DateTime startDate;
    engine::DateTime now;  // the zero date until the first clock pass
    engine::DateTime timeZoneChangeTime;
    float timeUpdateTime = 0;
    bool isSleep = false;
    bool over2030 = false;
    bool isEndOf2030 = false;
    bool forceEvent = false;
    bool isDead = false;
    bool isLastWork = false;
    int lastWorkCashHour = -1;
    bool overEnding = false;
    std::vector<Obj> timeZoneObjects;  // 18: index 0 the night, h - 4 the hour h (5..21)
    std::vector<Obj> lastWorkObjects;  // 5
    Obj isSleepObject, wakeupObject, deadObject;
    Ref<ColorAdjustmentScript> colorAdjustment;
    std::vector<Ref<engine::UiText>> yearTexts;  // 2 clock lines
    std::vector<Ref<engine::UiText>> timeTexts;
    Ref<engine::UiText> dayText;
    Obj kusaTemplate;  // the grass tuft
    Ref<dureza::mavikScript> mavik;
    Ref<textStorage> textStorageRef;  // `textStorage` in the tables; the child "textStrage"
    Ref<remoteConfigScript> remoteConfig;
    Ref<engine::Camera2D> mainCamera;

    // ---- developer mode (scene data)
    bool debugEnabled = false;
    float debugTimeScale = 1;
    int debugYear = 2020, debugDays = 0, debugClock = 12, debugMinute = 0;
    float debugToxinValue = 0;
    bool debugNotSave = false, debugOver2030 = false, debugIsSleep = false;
    bool debugReload = true;
    engine::DateTime debugNow;

    // ---- held for other parts of the game
    Ref<engine::SpriteAnimator> fatherAnimation, robotAnimation;
    std::vector<std::string> kusaSprites;
    std::vector<engine::AnimationCurve> kusaCurves;
    std::vector<int> kusaNumberList;
    std::vector<std::string> zenkeiSprites;
    int zenkeiNextNumber = 3;
    bool exhibitionBuild = false;
    Obj dayTextBack, portraitMukiButton;

    // ---- toxin
    float maxLife = 100;
    engine::AnimationCurve toxinCurve = engine::AnimationCurve::linear();
    float toxinValue = 0;
    engine::DateTime cashToxinUpdateTime;
    float defaultToxinPower = 0;
    float blockPower = 0;
    bool dogWeaker = false;
    bool isReward = false;
    bool isPause = false;
    engine::DateTime pauseTime;
    // Unusable tuning values are reported once a run, not on every clock pass.
    mutable bool deadTimeReported = false, blockPowerReported = false;

    // ---- language and panel
    int languageNumber = 3;
    Obj alertTextKorea;
    std::vector<Obj> menuInfomationTextsKorea;

    // ---- screen (the bars are the camera's letterbox)
    bool isPortrait = true;

    static void fields(engine::Fields& f);

    // Lifecycle: set-up, start, the per-frame accumulator, the background.
    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool pause) override;

    // ---- clock, story and dispatch
    void setDateNow(bool start);
    void timeUpdate();
    Routine timeZoneChange(bool start, bool change, bool carry, bool dream, bool firstDream);
    void lastWorkUpdate(bool start);
    Routine lastWorkChange(int hour, int cashHour, bool start, bool change);
    static int lastWorkNumberGet(int hour);
    static int zoneNumberOf(int hour);  // hour - 4 for 5..21, else 0
    int sinceTheDay() const;
    float sinceTheDayFloat() const;
    void timeTextDisplay(int num, engine::DateTime time);
    static std::string zeroCheck(int num);
    void debugNowReload();
    void kusaCreate();
    bool developerNoSave() const { return debugEnabled && debugNotSave; }

    // ---- toxin, death, notifications
    void toxinStart();
    void toxinUpdate();
    float toxinLifeLimitLine(engine::DateTime time) const;
    void dead();
    Routine _dead();
    std::array<int, 2> deadAndWeakerSecondsGet();

    // ---- language and notices
    void checkLanguage();
    void info(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string method);
    void firstInfomation();
    void alert(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string maruMethod,
               std::string batuMethod, bool batuVisible);

    // ---- letterbox bars and the eyes transitions
    RoutineHandle letterBoxOpen(float duration);
    RoutineHandle letterBoxClose(float duration);
    Routine _letterBoxEffect(bool open, float duration);
    RoutineHandle blueLetterBoxOpen();
    RoutineHandle blueLetterBoxClose();
    Routine _blueLetterBoxOpen();
    Routine _blueLetterBoxClose();

    // The running hand-over (scene change or last work), stopped by a death.
    RoutineHandle handOver;

private:
    engine::SaveStore* save() const;
    engine::DateTime deviceNow() const;
};

}  // namespace core
