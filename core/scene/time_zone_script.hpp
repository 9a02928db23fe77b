#pragma once
// The base of every scene object (the hours, the night, the story scenes):
// what an activation binds and saves, what a reset puts back, the music and
// sound helpers, and the acting toolkit with which scenes direct the man and
// the dog. A scene class answers the core's "run", "loop" and "reset" itself.
#include <array>
#include <string>
#include <vector>

#include "core/animation/public_action.hpp"
#include "engine/audio/audio.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"

namespace core {

class mainScript;

class timeZoneScript : public publicAction {
public:
    Ref<mainScript> main;
    // The man, the dog and the camera target get components of their own later;
    // until then they are held by object and the players by their animator.
    Obj father;
    Obj dog;
    Ref<engine::SpriteAnimator> fatherAni;  // the core's man's player, or the robot's after 2030
    Ref<engine::SpriteAnimator> dogAni;
    bool dogWeaker = false;
    bool over2030 = false;
    bool restartLoop = true;  // scene data: a restart within the hour may enter the steady loop
    int loopSecond = 60;      // scene data: and only this long after the stored change

    // ---- the actors' state names, the walk and idle suffixes and one keyword
    std::string idle = "idle", onoOne = "ono_one", onoTwo = "ono_two", getOne = "get_one", getTwo = "get_two",
                throwMotion = "throw", getOneBack = "get_one_back", carry = "_carry", back = "_back",
                frontHand = "_fronthand", getOneMiddle = "get_one_middle", umaSetting = "uma_setting",
                putMiddle = "put_middle", squatIdle = "squat_idle", squatWork = "squat_work", squatGet = "squat_get",
                squatGetUnder = "squat_get_under", squatStand = "squat_stand", squatPlant = "squat_plant",
                hisyaku_get = "hisyaku_get", hisyaku_in = "hisyaku_in", backWorkMiddle = "back_work_middle",
                backHoutyou = "back_houtyou", backNabeMix = "back_nabe_mix", backManaitaIn = "back_manaita_in",
                backGetMiddle = "back_get_middle", isuSit = "isu_sit", isuStand = "isu_stand", isuGet = "isu_get",
                isuBook = "isu_book", isuWindow = "isu_window", isuWindowIdle = "isu_window_idle",
                isuWindowReturn = "isu_window_return", squatDogMix0 = "squat_dog_mix0",
                squatDogMix1 = "squat_dog_mix1", squatDogSit = "squat_dog_sit", squatDogFlat = "squat_dog_flat",
                squatDognade = "squat_dognade", backSquat = "back_squat", backSquatStand = "back_squat_stand",
                getOneUp = "get_one_up", dogfood = "dogfood", idleSippo = "idle_sippo", sitIdle = "sit_idle",
                sitSippo = "sit_sippo", breakMotion = "break", squat = "squat", up = "up", huse = "huse",
                huseIdle = "huse_idle", huseSippo = "huse_sippo", huseUnder = "huse_under",
                huseUnderIdle = "huse_under_idle", huseUnderSleep = "huse_under_sleep", huseOver = "huse_over",
                huseOverReturn = "huse_over_return", smell = "smell", bedSleep = "bed_sleep",
                bedWake = "bed_wake", sleepSet = "sleepSet";

    // ---- the reset lists (scene data) and what activation saved of them
    std::vector<Obj> parentReturnObjects;
    Obj parent;  // none: nothing is re-parented
    bool positionRiset = true;
    std::vector<Obj> resetActiveFalseObjects;
    std::vector<Obj> resetActiveTrueObjects;
    std::vector<int> parentReturnOrderValues;
    std::vector<std::array<float, 3>> resetFalseObjectPositions, resetTrueObjectPositions;  // x, y, scale x

    Obj cameraTarget;
    Ref<engine::Camera2D> proCam;
    Obj mask_father;
    Ref<engine::AudioSource> audio;
    std::vector<Ref<engine::AudioSource>> seAudio;
    bool isRoom = false;

    // ---- walking state of the two actors
    float walkSpeed = 10, runSpeed = 45;
    bool isFatherMove = false, isDogMove = false;
    RoutineHandle fatherMoveRoutine;
    float fatherMoveLength = 0;
    bool isAttention = false, dogFollowMoving = false, dogTogetherEnabled = false;
    bool isUp = false;

    // ---- music
    std::string bgm_am = "am", bgm_pm = "pm", bgm_radio = "radio", bgm_forest = "forest",
                bgm_forestNight = "forest_night";
    float bgmVolume = 1;
    RoutineHandle bgmFadeRoutine;
    RoutineHandle bgmFollowRoutine;  // the ambience that follows a piece played once
    RoutineHandle bgmRequestRoutine;  // the latest music request, maybe waiting for a fade
    RoutineHandle kaidanRoutine;
    bool isKnock = false;

    static void fields(engine::Fields& f);
    void onEnable() override;

    virtual void parentStart();
    virtual void parentReset(bool dreamParent);

    // ---- scene services
    RoutineHandle wait(float duration);
    void backgroundSet(bool room, bool morning);
    void proCameraStart(Obj parentObject);
    // Moves the camera target's offset from what it follows; 0 s sets it at once.
    RoutineHandle cameraOffset(float x, float y, float duration);
    // The man hidden by scale while a cart's states draw him on its seat, or shown again.
    void fatherShown(bool shown);
    void bgmPlay(std::string bgmName, bool loop, float volume, bool randomStart);
    RoutineHandle bgmDilay(float dilayTime, std::string bgmName, bool loop, float volume, bool randomStart);
    void bgmStop(float duration);
    void bgmForestPlay(int hour);
    RoutineHandle sePlay(std::string seName, float delayTime = 0, float volumeScale = 1, bool loop = false);
    void seStop(std::string seName, float fadeDuration);
    void seStopDelay(float delayTime, std::string seName);
    void seAllStop();
    Routine tableKnock();  // not started: the caller starts it and ends it by clearing isKnock
    int randomNoSame(int thisNum, int length);
    int randomNum(int length);
    Obj prefabCreate(Obj templateObject);
    void timeZoneColorChange(Obj obj);
    void timeZoneHsvChange(Obj obj);
    void timeZoneCameraFilterChangeTargetHour(int targetHour);
    void lightReflectionRiset();
    void lightReflectionStop();

    // ---- placing and moving the actors
    void fatherPosition(float posX, bool room);
    void dogPosition(float posX, bool room);
    void right(Obj obj);
    void left(Obj obj);
    RoutineHandle walk(Ref<engine::SpriteAnimator> ani, float positionX, int muki, std::string add);
    RoutineHandle run(Ref<engine::SpriteAnimator> ani, float positionX, int muki, std::string add);
    RoutineHandle fatherMove(float positionX, int muki, std::string add = {});
    RoutineHandle moveFather(float positionX, int muki, std::string add = {});
    void fatherMoveStop();
    RoutineHandle dogMove(float positionX, int muki, bool isRun, std::string add = {});
    RoutineHandle moveDog(float positionX, int muki, bool isRun, std::string add = {});
    RoutineHandle fatherWaitMove(std::string next);
    RoutineHandle waitMoveFather(std::string next);
    RoutineHandle dogWaitMove(std::string next, std::string next2);
    RoutineHandle waitMoveDog(std::string next, std::string next2);
    RoutineHandle fatherMoveDogTogether(float positionX, int muki, std::string add = {});
    RoutineHandle dogFollow(float posX, Obj target);
    void dogTogether();
    void dogTogetherStop();
    RoutineHandle dogTargetAttention(Obj target);
    void dogTargetAttentionStop();

    // ---- acting and props
    RoutineHandle fatherCross(std::string name);
    RoutineHandle dogCross(std::string name);
    RoutineHandle fatherCrossSet(std::vector<std::string> names);
    RoutineHandle dogCrossSet(std::vector<std::string> names);
    RoutineHandle dogSitAndSippo();
    RoutineHandle dogSleep();
    RoutineHandle dogSleepHuse();
    RoutineHandle dogStand();
    void fatherHave(Obj haveObj, float diffX, float diffY);
    void fatherNotHave();
    void dogHave(Obj haveObj, float diffX, float diffY);
    void dogNotHave();
    RoutineHandle fatherGet(int armCount, Obj obj, float diffX, float diffY);
    RoutineHandle getMiddle(Obj obj, float diffX, float diffY, int order);
    RoutineHandle putOneMiddle(Obj obj, float posX, float posY, int order);
    RoutineHandle getTwoUnder(Obj obj, float diffX, float diffY, int order);
    RoutineHandle putTwo(Obj putObj, float posX, float posY, int order);
    void orderChange(Obj obj, int orderNumber);
    void moveToAndOrder(Obj obj, float posX, float posY, int order);
    RoutineHandle fatherMaskVisible(float posX, float posY, float duration, Obj target);
    void fatherMaskScale(float scaleX, float scaleY);
    void kaidanSe(bool play);

private:
    Routine _wait(float duration);
    Routine _bgmPlay(std::string bgmName, bool loop, float volume, bool randomStart);
    float bgmVolumeFor(const std::string& bgmName, float volume) const;
    void bgmFadeOut(engine::AudioSource& a, float duration);
    Routine _bgmDilay(float dilayTime, std::string bgmName, bool loop, float volume, bool randomStart);
    Routine _bgmFollow(double after);
    Routine _sePlay(std::string seName, float delayTime, float volumeScale, bool loop);
    Routine _seStopDelay(float delayTime, std::string seName);
    void fadeOutChannel(const Ref<engine::AudioSource>& channel, float duration);
    static int drawingOrderOf(const Obj& obj);
    static void setDrawingOrder(const Obj& obj, int order);
    // Every drawing-order change of the scene base goes through here (and into the trace).
    static void setSortingOrder(const engine::GameObject& o, int& field, int order);
    void playIdle(const Ref<engine::SpriteAnimator>& ani);

    // ---- the acting routines behind the operations above
    RoutineHandle fatherWalkRoutine;  // the walk inside the man's current move
    RoutineHandle upRoutine;          // the paw sounds of the dog's "up"
    Routine _walk(Ref<engine::SpriteAnimator> ani, float positionX, int muki, std::string add, bool running);
    Routine _fatherMove(float positionX, int muki, std::string add);
    Routine _dogMove(float positionX, int muki, bool isRun, std::string add);
    Routine _fatherWaitMove(std::string next);
    Routine _dogWaitMove(std::string next, std::string next2);
    Routine _fatherMoveDogTogether(float positionX, int muki, std::string add);
    Routine _dogFollow(float posX, Obj target);
    Routine _arrivalWatch(RoutineHandle walk);
    Routine _dogTogether();
    Routine _dogTargetAttention(Obj target);
    Routine _crossSet(bool isDog, std::vector<std::string> names);
    Routine _dogSleep();
    Routine _dogSleepHuse();
    Routine _dogStand();
    Routine _upPaws(double length);
    Routine _fatherGet(int armCount, Obj obj, float diffX, float diffY);
    // The man plays state, after reach seconds takes (or puts down) obj, then waits rest seconds.
    Routine _takeInHand(std::string state, double reach, Obj obj, float diffX, float diffY, int order, double rest);
    Routine _putDown(std::string state, double reach, Obj obj, float posX, float posY, int order, double rest,
                     bool stayAt1000);
    Routine _fatherMaskVisible(float posX, float posY, float duration, Obj target);
    Routine _kaidan();
};

// Makes "timeZoneScript" known to scene data.
void registerSceneBase();

}  // namespace core
