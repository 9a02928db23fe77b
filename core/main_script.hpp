#pragma once
// The game core: the story's clock and state, the choice and hand-over of the
// scene object that runs now, the dog's toxin, language and notices. One
// instance, on the object tagged "Main" of the scene "farm". Its operations
// are spread over main_*.cpp by concern.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/animation/public_action.hpp"
#include "engine/clock.hpp"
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
class seNameScript;

// The text table a device language reads (0 Japanese, 2 Korean, 4 traditional Chinese, else 3
// English); knownLanguage tells whether a code such as "ko" or "zh_TW" has texts of its own.
int languageNumberFor(const std::string& code, const std::string& region);
bool knownLanguage(const std::string& code);
inline constexpr const char* kKnownLanguages = "ja, ko, en and zh_TW (traditional Chinese)";

class mainScript : public publicAction {
public:
    // ---- clock and story state
    engine::DateTime startDate;
    engine::DateTime now;  // the zero date until the first clock pass
    int nowUtcOffset = 0;  // minutes: spans are measured on UTC, so zones and daylight saving change nothing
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
    bool kusaListsChecked = false;  // the tufts check the two lists above once
    std::vector<std::string> zenkeiSprites;
    int zenkeiNextNumber = 3;
    bool exhibitionBuild = false;
    Obj dayTextBack, portraitMukiButton;
    Obj landscapeMukiButton;

    // ---- toxin
    float maxLife = 100;
    engine::AnimationCurve toxinCurve = engine::AnimationCurve::linear();
    float toxinValue = 0;
    engine::DateTime cashToxinUpdateTime;
    int cashToxinUpdateUtcOffset = 0;  // "CASH_TOXIN_UPDATE_UTC_OFFSET"
    engine::TimeSpan toxinClockShift;  // the device clock's jumps in this run: the floor's start moves by them
    float defaultToxinPower = 0;
    float blockPower = 0;
    bool dogWeaker = false;
    bool isReward = false;
    bool isPause = false;
    engine::DateTime pauseTime;
    int pauseUtcOffset = 0;
    // Unusable tuning values are reported once a run, not on every clock pass.
    mutable bool deadTimeReported = false, blockPowerReported = false;

    // ---- language and panel
    int languageNumber = 3;
    Obj alertTextKorea;
    std::vector<Obj> menuInfomationTextsKorea;

    // ---- sound: 0 the one-shot channel, 1..5 the loop channels
    std::vector<Ref<engine::AudioSource>> seAudio;

    // ---- screen (the bars are the camera's letterbox)
    bool isPortrait = true;
    int PrevOrientation = 0;  // engine::Orientation of the last layout; 0 none yet
    bool screenUpadateOnce = true;
    RoutineHandle screenRoutine;  // the running layout
    bool aspect16_9_over = false;
    float menuPosition = 0;
    // The HUD (scene data); any of them may be missing.
    Obj portraitCameraChilds, landscapeCanvas, timeTextGroup, menuGroup, lifeBar, newspaperView;
    float landscapeVisibledDuration = 0;
    Obj debugCanvas;  // the developer panel
    Obj para;         // the parallax layers are its children
    bool getScreenshot = false, backScreenshot = false;
    std::vector<Obj> animationObjects;
    std::vector<engine::Vec3> cashPositions;
    engine::Vec2 cashCameraPosition;

    // ---- sound effects
    Ref<seNameScript> se;
    int blockTouchNum = 0;

    static void fields(engine::Fields& f);
    static void screenAndSoundFields(engine::Fields& f);  // the screen's and the sound's scene data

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
    // Story dates outside these are unreadable: a clock reset or a bad write, never a real moment of play.
    static bool storyDateUsable(engine::DateTime t);
    // A story date from the save; nullopt when missing, and when unreadable or out of range
    // (then `unreadable` is set and the value logged).
    std::optional<engine::DateTime> storyDate(const std::string& key, bool& unreadable) const;
    // The device clock was set by `jump` during the run: the bases that measure real time
    // (the toxin's base, the first start its floor counts from) move with it.
    void clockMoved(engine::TimeSpan jump);
    // Real time from the toxin's base to now, free of zone changes and daylight saving.
    engine::TimeSpan sinceToxinUpdate() const;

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

    // ---- orientation, layout, developer keys and screenshots
    int getOrientation() const;
    void screenUpdate();
    Routine portraitChange(bool first);
    Routine landscapeChange(bool first);
    void landscapeCameraPositionSetup(bool room);
    void mukiChangeButtonDown(bool isPortrait);
    void landscapeButtonDown();
    Routine landscapeButtonShow();
    void developerKeys();
    void lateUpdate() override;
    void screenshotTaken(const engine::Image& screen);
    static std::string screenshotName(engine::DateTime time);

    // ---- sound effects: channel 0 one-shots, 1..5 loops
    RoutineHandle sePlay(std::string seName, float delayTime = 0, float volumeScale = 1, bool loop = false);
    Routine sePlayRoutine(std::string seName, float volumeScale, bool loop);
    Routine _sePlay(std::string seName, float delayTime, float volumeScale, bool loop);
    void seStop(std::string seName, float fadeDuration);
    void seStopDelay(float delayTime, std::string seName);
    void seAllStop();
    void blockTouchSe(bool explosion);
    bool seSetup();  // finds or makes the six channels and the name table; false without channels

    // The running hand-over (scene change or last work), stopped by a death.
    RoutineHandle handOver;

private:
    std::array<RoutineHandle, 6> seFadeIns{}, seFadeOuts{};
    std::vector<std::string> layoutReported;  // missing HUD fields already logged
    bool screenshotHooked = false;
    engine::GameObject* hud(const Obj& object, const char* field);
    Routine _seStopDelay(float delayTime, std::string seName);
    void seFadeOut(int channel, float duration);
    engine::SaveStore* save() const;
    engine::DateTime deviceNow() const;
    engine::ClockReading deviceReading() const;
    void saveCashOffset(engine::SaveStore& store);
    double realSeconds() const;
    engine::ClockWatch clockWatch;
    int savedCashOffset_ = 0;
    bool cashOffsetStored_ = false;
};

// Fits a camera's viewport to a design aspect, once at set-up, then goes.
class CameraAspectComponents : public engine::Component {
public:
    float _sizeH = 1136, _sizeW = 640;
    struct Viewport {
        float x = 0, y = 0, width = 1, height = 1;
    };
    static void fields(engine::Fields& f);
    // Bars left and right when the design is taller than the screen, top and bottom when wider.
    static Viewport viewportFor(float designH, float designW, float screenW, float screenH);
    void awake() override;
};

// Sets a camera's view size for the design width on screens narrower than the design, once at set-up.
class CameraAspectComponents2 : public engine::Component {
public:
    int MaxDesignHeight = 1136, MaxDesignWidth = 640;
    float DesignRatioW = 9, DesignRatioH = 16, DefaultOrthographicSize = 5;
    static void fields(engine::Fields& f);
    void awake() override;
};

}  // namespace core
