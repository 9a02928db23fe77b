/*
 * Prepares a scene, puts it back to its starting state and runs its music, sounds, camera and
 * drawing orders. Enabling it leads to parentStart, which finds the actors and channels and
 * records where the listed props are; parentReset restores places and orders from those records.
 * Work that takes time runs as routines, and kept handles decide what a newer request cancels, as
 * with the background music. References found at activation may be empty, so methods test them
 * before use.
 */
#include "core/scene/time_zone_script.hpp"

#include <algorithm>
#include <cmath>

#include "core/camera_target.hpp"
#include "core/color_adjustment.hpp"
#include "core/lights.hpp"
#include "core/main_script.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"

namespace core {

namespace {

using engine::GameObject;
using engine::logError;
using engine::logInfo;

GameObject* tagged(engine::World& world, const char* tag) {
    GameObject* o = world.findWithTag(tag);
    if (!o) logError("timeZoneScript: no object tagged \"", tag, "\" in the scene");
    return o;
}

// Without an audio system the length is 0, so a routine that waits for the sound goes straight on.
double clipLength(engine::World& world, const std::string& path) {
    engine::AudioSystem* audio = world.services().audio;
    return audio ? audio->clip(path)->length : 0.0;
}

// An empty entry still gets a placeholder, so the saved list keeps the same indexes as the object
// list it was made from.
std::array<float, 3> placeOf(const Obj& o) {
    if (!o) return {0, 0, 1};
    const engine::Vec3 p = o->position();
    return {p.x, p.y, o->localScale().x};
}

}  // namespace

void timeZoneScript::fields(engine::Fields& f) {
    publicAction::fields(f);
    f.add("restartLoop", &timeZoneScript::restartLoop)
        .add("loopSecond", &timeZoneScript::loopSecond)
        .add("parentReturnObjects", &timeZoneScript::parentReturnObjects)
        .add("parent", &timeZoneScript::parent)
        .add("positionRiset", &timeZoneScript::positionRiset)
        .add("resetActiveFalseObjects", &timeZoneScript::resetActiveFalseObjects)
        .add("resetActiveTrueObjects", &timeZoneScript::resetActiveTrueObjects);
}

void timeZoneScript::onEnable() { parentStart(); }

// ---- activation and reset ------------------------------------------------------

void timeZoneScript::parentStart() {
    // main comes first because the man's animator, the sound channels and the state flags are
    // taken from it. A missing tag is logged and leaves an empty reference, and the scene starts
    // all the same.
    engine::World& w = world();
    GameObject* mainObject = tagged(w, "Main");
    main = mainObject ? mainObject->getComponent<mainScript>() : nullptr;
    father = tagged(w, "Father");
    fatherAni = main ? main->fatherAnimation : nullptr;
    mask_father = father ? father->findChild("fatherMask") : nullptr;
    dog = tagged(w, "Dog");
    dogAni = dog ? dog->getComponent<engine::SpriteAnimator>() : nullptr;
    GameObject* music = tagged(w, "AudioSource");
    audio = music ? music->getComponent<engine::AudioSource>() : nullptr;
    seAudio = main ? main->seAudio : std::vector<Ref<engine::AudioSource>>{};
    cameraTarget = tagged(w, "CameraTarget");

    // What a reset puts back is what the props were at this activation.
    resetFalseObjectPositions.clear();
    resetTrueObjectPositions.clear();
    parentReturnOrderValues.clear();
    for (const Obj& o : resetActiveFalseObjects) resetFalseObjectPositions.push_back(placeOf(o));
    for (const Obj& o : resetActiveTrueObjects) resetTrueObjectPositions.push_back(placeOf(o));
    for (const Obj& o : parentReturnObjects) parentReturnOrderValues.push_back(drawingOrderOf(o));

    dogWeaker = main && main->dogWeaker;
    over2030 = main && main->over2030;
    // over2030 can be true only when main was found, which is why main is used here without a
    // test.
    if (over2030) {
        // The robot has taken the man's place and the dog is well again.
        dogWeaker = false;
        if (main->fatherAnimation) main->fatherAnimation->setEnabled(false);
        fatherAni = main->robotAnimation;
        if (fatherAni) fatherAni->setEnabled(true);
    }

    playIdle(fatherAni);
    playIdle(dogAni);
    // Without main the hour counts as 0, which brings the night ambience.
    bgmForestPlay(main ? main->now.hour() : 0);
}

// Routines stop first, since a walk still going would move things after they were put back. With
// dreamParent they go on, which is why kaidanRoutine gets its own stop at the end.
void timeZoneScript::parentReset(bool dreamParent) {
    // The night scene resets itself from one of its own routines, which must go on.
    if (!dreamParent) stopAllRoutines();
    // This has to come before the props get their home: letting go clears the held object's parent
    // and would undo it.
    fatherNotHave();  // the man lets go; what the dog holds stays

    if (GameObject* home = parent.get()) {
        for (size_t i = 0; i < parentReturnObjects.size(); ++i) {
            GameObject* o = parentReturnObjects[i].get();
            if (!o) continue;
            o->setParent(home, true);
            // A list never saved (reset before any activation) keeps its orders.
            if (i < parentReturnOrderValues.size()) setDrawingOrder(o, parentReturnOrderValues[i]);
        }
    }
    for (const Obj& o : resetActiveFalseObjects)
        if (o) o->setActive(false);
    for (const Obj& o : resetActiveTrueObjects)
        if (o) o->setActive(true);
    if (positionRiset) {
        // Saved places are world places: a listed prop goes back before what it holds
        // (the dish before its food), or the child would land off by its parent's move.
        std::vector<std::pair<GameObject*, std::array<float, 3>>> places;
        auto collect = [&](const std::vector<Obj>& list, const std::vector<std::array<float, 3>>& saved) {
            // Both sizes limit the loop, because the saved list is empty when no activation came
            // before.
            for (size_t i = 0; i < list.size() && i < saved.size(); ++i)
                if (GameObject* o = list[i].get()) places.emplace_back(o, saved[i]);
        };
        collect(resetActiveFalseObjects, resetFalseObjectPositions);
        collect(resetActiveTrueObjects, resetTrueObjectPositions);
        auto depth = [](const GameObject* o) {
            int d = 0;
            for (const GameObject* p = o->parent(); p; p = p->parent()) ++d;
            return d;
        };
        // Depth is counted after the props have their parents back. A dish at depth 2 is placed
        // before its food at depth 3, and props of equal depth keep the order of the lists.
        std::stable_sort(places.begin(), places.end(),
                         [&](const auto& a, const auto& b) { return depth(a.first) < depth(b.first); });
        for (const auto& [o, place] : places) {
            o->setPosition({place[0], place[1], 0});
            o->setLocalScale({place[2], 1, o->localScale().z});
        }
    }
    seAllStop();
    playIdle(dogAni);
    playIdle(fatherAni);
    if (GameObject* target = cameraTarget.get())
        if (auto* follow = target->getComponent<cameraTargetScript>()) follow->isRun = false;
    if (GameObject* mask = mask_father.get()) {
        mask->setLocalScale({10, 10, 1});
        mask->setActive(false);
    }
    if (kaidanRoutine) {
        stopRoutine(kaidanRoutine);
        kaidanRoutine = {};
    }
}

void timeZoneScript::playIdle(const Ref<engine::SpriteAnimator>& ani) {
    // Through "Default", so that "idle" always starts from its first frame.
    if (engine::SpriteAnimator* a = ani.get()) {
        a->play("Default");
        a->playFromStart(idle);
    }
}

// ---- waits, background, camera -------------------------------------------------

RoutineHandle timeZoneScript::wait(float duration) { return startRoutine(_wait(duration), "wait"); }

// Kept as a routine so that a plain function such as fatherCross can hand a delay back to its
// caller.
Routine timeZoneScript::_wait(float duration) { co_await engine::seconds(duration); }

void timeZoneScript::backgroundSet(bool room, bool morning) {
    // bgmVolumeFor reads this too, so forest music requested later starts at the right volume for
    // the place.
    isRoom = room;
    if (GameObject* background = world().find("backgroundGroup")) {
        GameObject* sky = background->findChild("skyGroup");
        if (room) {
            background->setPosition({0, 214, 0});
            if (sky) sky->setLocalPosition({0, morning ? -2.0f : -8.0f, 0});
        } else {
            background->setPosition({0, 0, 0});
            if (sky) sky->setLocalPosition({0, 0, 0});
        }
    } else {
        logError("timeZoneScript: no object \"backgroundGroup\" in the scene");
    }
    if (ColorAdjustmentScript* colours = findColorAdjustment(world()); colours && colours->timeZoneNum == 4)
        colours->cameraFilterChange(room ? -4 : 4);
    if (main && !main->isPortrait) main->landscapeCameraPositionSetup(room);
    // bgmVolume holds the requested volume without the room's reduction, so going in and out gives
    // 1, 0.2 and 1 again instead of shrinking each time. Other music keeps its volume.
    if (engine::AudioSource* a = audio.get())
        if (a->isPlaying() && a->clip() == "bgm/" + bgm_forest) a->setVolume(room ? bgmVolume / 5 : bgmVolume);
}

void timeZoneScript::proCameraStart(Obj parentObject) {
    proCam = main ? main->mainCamera : nullptr;
    if (!proCam) proCam = world().findObjectOfType<engine::Camera2D>();
    engine::Camera2D* cam = proCam.get();
    GameObject* target = cameraTarget.get();
    GameObject* p = parentObject.get();
    if (!cam || !target || !p) return;
    // The camera follows a single target, which in turn follows parentObject. Target and camera
    // are both moved at once below, so the view does not drift over from its old place.
    cam->removeAllTargets();
    cam->addTarget(*target, 1, 1);
    if (auto* follow = target->getComponent<cameraTargetScript>()) {
        follow->isRun = true;
        follow->changeParent(parentObject, true);
    }
    target->setPosition(p->position());
    const engine::Vec3 at = p->position();
    cam->moveInstantlyTo({at.x + 1, at.y + 1});
}

RoutineHandle timeZoneScript::cameraOffset(float x, float y, float duration) {
    GameObject* target = cameraTarget.get();
    auto* follow = target ? target->getComponent<cameraTargetScript>() : nullptr;
    return follow ? follow->move(x, y, duration) : RoutineHandle{};
}

void timeZoneScript::fatherShown(bool shown) {
    // He is hidden by a scale of 0 and stays active. Showing him sets the scale to 1, so he then
    // faces right; turning a hidden man with right or left shows him too.
    if (GameObject* m = father.get()) m->setLocalScale(shown ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 1});
}

// ---- music -------------------------------------------------------------------

void timeZoneScript::bgmPlay(std::string bgmName, bool loop, float volume, bool randomStart) {
    // The latest request wins: one still waiting for the old piece to fade out is dropped.
    if (bgmRequestRoutine) stopRoutine(bgmRequestRoutine);
    bgmRequestRoutine = startRoutine(_bgmPlay(std::move(bgmName), loop, volume, randomStart), "bgmPlay");
}

float timeZoneScript::bgmVolumeFor(const std::string& bgmName, float volume) const {
    return bgmName == bgm_forest && isRoom ? volume / 5 : volume;
}

void timeZoneScript::bgmFadeOut(engine::AudioSource& a, float duration) {
    // The new fade starts from the volume reached so far, so replacing a fade makes no jump in
    // loudness.
    if (bgmFadeRoutine) stopRoutine(bgmFadeRoutine);
    bgmFadeRoutine = fadeAudio(audio, a.volume(), 0, duration);
}

// A piece already playing is left alone; another one is faded out for a second, and the new clip
// starts after that. Waiting requests are cancelled by bgmPlay, so the clip set here is from the
// latest one.
Routine timeZoneScript::_bgmPlay(std::string bgmName, bool loop, float volume, bool randomStart) {
    const std::string clip = "bgm/" + bgmName;
    engine::AudioSource* a = audio.get();
    if (!a) co_return;
    if (a->isPlaying() && a->clip() == clip) {
        // Asked again while it fades out: it stays, at its volume.
        if (bgmFadeRoutine && world().scheduler().running(bgmFadeRoutine)) {
            stopRoutine(bgmFadeRoutine);
            bgmFadeRoutine = {};
            a->setVolume(bgmVolumeFor(bgmName, volume));
            bgmVolume = volume;
        }
        co_return;  // the same piece goes on
    }
    // This piece replaces whatever plays: an ambience still due after an earlier
    // piece played once must not cut in over it later.
    if (bgmFollowRoutine) {
        stopRoutine(bgmFollowRoutine);
        bgmFollowRoutine = {};
    }
    if (a->isPlaying()) {
        bgmFadeOut(*a, 1);
        co_await bgmFadeRoutine;
        if (!(a = audio.get())) co_return;
    }
    a->setClip(clip);
    a->setLoop(loop);
    // The factor keeps a random start out of the last part: for a piece of 100 seconds, random is
    // given 70.
    a->setTime(randomStart ? random(static_cast<float>(a->clipLength()) * 0.7f) : 0.0);
    a->play();
    logInfo("bgmPlay------------------------");
    // A fade before this leaves the source at 0, so the volume has to be set anew.
    a->setVolume(bgmVolumeFor(bgmName, volume));
    bgmVolume = volume;
    // A piece played once is followed by the ambience after its clip length; bgmFollowRoutine is
    // kept so that another piece can call that off.
    if (!loop) bgmFollowRoutine = startRoutine(_bgmFollow(a->clipLength()), "bgmFollow");
}

Routine timeZoneScript::_bgmFollow(double after) {
    co_await engine::seconds(after);
    bgmFollowRoutine = {};  // done: the music change below must not stop this routine
    bgmForestPlay(main ? main->now.hour() : 0);
}

RoutineHandle timeZoneScript::bgmDilay(float dilayTime, std::string bgmName, bool loop, float volume,
                                       bool randomStart) {
    return startRoutine(_bgmDilay(dilayTime, std::move(bgmName), loop, volume, randomStart), "bgmDilay");
}

Routine timeZoneScript::_bgmDilay(float dilayTime, std::string bgmName, bool loop, float volume, bool randomStart) {
    co_await engine::seconds(dilayTime);
    bgmPlay(std::move(bgmName), loop, volume, randomStart);
}

void timeZoneScript::bgmStop(float duration) {
    engine::AudioSource* a = audio.get();
    if (!a || !a->isPlaying()) return;
    if (bgmRequestRoutine) stopRoutine(bgmRequestRoutine);  // silence is the latest request
    bgmRequestRoutine = {};
    bgmFadeOut(*a, duration);
}

void timeZoneScript::bgmForestPlay(int hour) {
    // Both ends are included, so the day ambience lasts through the whole hour of 18.
    if (hour >= 5 && hour <= 18)
        bgmPlay(bgm_forest, true, 1.0f, true);
    else
        bgmPlay(bgm_forestNight, true, 0.2f, true);
}

// ---- sound effects -------------------------------------------------------------

RoutineHandle timeZoneScript::sePlay(std::string seName, float delayTime, float volumeScale, bool loop) {
    return startRoutine(_sePlay(std::move(seName), delayTime, volumeScale, loop), "sePlay");
}

// Channel 0 takes sounds played once and channels 1 to 5 take looping ones. The routine ends one
// clip length after the start, so awaiting sePlay waits for a single sound to finish; for a loop
// it is one round, and a dropped sound waits just as long.
Routine timeZoneScript::_sePlay(std::string seName, float delayTime, float volumeScale, bool loop) {
    if (delayTime > 0) co_await engine::seconds(delayTime);
    // The core finds its channels on first use: a scene brought up before any sound holds none yet.
    if (seAudio.empty() && main && main->seSetup()) seAudio = main->seAudio;
    // This overrides the caller's volume: tableKnock asks for 1 and gets 0.4.
    if (seName.find("knock") != std::string::npos) volumeScale = 0.4f;
    const std::string clip = "se/" + seName;
    if (!loop) {
        if (!seAudio.empty() && seAudio[0]) seAudio[0]->playOneShot(clip, volumeScale);
    } else {
        // The first free loop channel takes it; with all five busy the sound is dropped.
        for (size_t i = 1; i < seAudio.size() && i <= 5; ++i) {
            engine::AudioSource* ch = seAudio[i].get();
            if (!ch || ch->isPlaying()) continue;
            ch->setClip(clip);
            ch->play();
            // A negative volume asks for a fade-in: -0.6 starts at 0 and rises to 0.6 in a second.
            if (volumeScale < 0) {
                ch->setVolume(0);
                fadeAudio(seAudio[i], 0, -volumeScale, 1);
            } else {
                ch->setVolume(volumeScale);
            }
            break;
        }
    }
    co_await engine::seconds(clipLength(world(), clip));
}

void timeZoneScript::fadeOutChannel(const Ref<engine::AudioSource>& channel, float duration) {
    // On the core, so the fade finishes even when this scene goes inactive meanwhile.
    publicAction* owner = main ? static_cast<publicAction*>(main.get()) : this;
    // Callers test the channel first; it is used here without a check.
    owner->fadeAudio(channel, channel->volume(), 0, duration);
}

void timeZoneScript::seStop(std::string seName, float fadeDuration) {
    const std::string clip = "se/" + seName;
    // Starts at 1 because sounds played once on channel 0 are left to run out. The first channel
    // with this clip is faded, and the search ends there.
    for (size_t i = 1; i < seAudio.size() && i <= 5; ++i) {
        engine::AudioSource* ch = seAudio[i].get();
        if (ch && ch->isPlaying() && ch->clip() == clip) {
            fadeOutChannel(seAudio[i], fadeDuration);
            return;
        }
    }
}

void timeZoneScript::seStopDelay(float delayTime, std::string seName) {
    startRoutine(_seStopDelay(delayTime, std::move(seName)), "seStopDelay");
}

Routine timeZoneScript::_seStopDelay(float delayTime, std::string seName) {
    co_await engine::seconds(delayTime);
    seStop(std::move(seName), 1);
}

void timeZoneScript::seAllStop() {
    for (size_t i = 1; i < seAudio.size() && i <= 5; ++i)
        if (engine::AudioSource* ch = seAudio[i].get(); ch && ch->isPlaying()) fadeOutChannel(seAudio[i], 1);
}

Routine timeZoneScript::tableKnock() {
    isKnock = true;
    int number = 0;
    while (isKnock) {
        // Adding 1 to 4 modulo 5 gives another number each time: 3 + 4 = 7 becomes 2. The loop
        // goes on until isKnock is cleared or the routine is stopped.
        number = (number + engine::random().rangeInt(1, 5)) % 5;
        // The sound table's table_knock_Array holds exactly these names.
        sePlay("table_knock_" + std::to_string(number), 0, 1, false);
        co_await engine::seconds(1.83);
    }
}

// ---- random, instances, colour and light hooks ---------------------------------

int timeZoneScript::randomNoSame(int thisNum, int length) {
    if (length <= 1) return 0;  // no other number to give
    // With length 4 and thisNum 2, the steps 1 to 3 give 3, 0 and 1, so a thisNum within the range
    // cannot come back.
    return (thisNum + engine::random().rangeInt(1, length)) % length;
}

int timeZoneScript::randomNum(int length) { return engine::random().rangeInt(0, length); }

Obj timeZoneScript::prefabCreate(Obj templateObject) {
    const GameObject* t = templateObject.get();
    // The copy starts at the template's place without a parent; an empty template gives an empty
    // result.
    return t ? world().instantiate(t, t->position(), nullptr) : nullptr;
}

void timeZoneScript::timeZoneColorChange(Obj obj) {
    if (ColorAdjustmentScript* colours = findColorAdjustment(world())) paintObject(obj.get(), colours->zoneColor());
}

void timeZoneScript::timeZoneHsvChange(Obj obj) {
    if (ColorAdjustmentScript* colours = findColorAdjustment(world())) colours->timeZoneHsvChangeToObject(obj);
}

void timeZoneScript::timeZoneCameraFilterChangeTargetHour(int targetHour) {
    if (ColorAdjustmentScript* colours = findColorAdjustment(world()))
        colours->cameraFilterChange(ColorAdjustmentScript::hourToTimeZoneNum(targetHour));
}

namespace {
// Runs f on the man and the dog, skipping one that is missing or has no tint component.
template <class F>
void eachActorTint(const Obj& father, const Obj& dog, F&& f) {
    for (const Obj& actor : {father, dog})
        if (GameObject* o = actor.get())
            if (auto* tint = o->getComponent<lightReflectionScript>()) f(*tint);
}
}  // namespace

void timeZoneScript::lightReflectionRiset() {
    eachActorTint(father, dog, [](lightReflectionScript& t) { t.riset(); });
}

void timeZoneScript::lightReflectionStop() {
    eachActorTint(father, dog, [](lightReflectionScript& t) { t.stop(); });
}

// ---- drawing orders ------------------------------------------------------------

int timeZoneScript::drawingOrderOf(const Obj& obj) {
    if (!obj) return 0;
    // The group is asked before the sprite, in the same order as setDrawingOrder. parentStart
    // saves with one and parentReset restores with the other, so both must pick the same field.
    if (auto* g = obj->getComponent<engine::SortingGroup>()) return g->sortingOrder;
    if (auto* s = obj->getComponent<engine::SpriteRenderer>()) return s->sortingOrder;
    return 0;
}

void timeZoneScript::setDrawingOrder(const Obj& obj, int order) {
    if (!obj) return;
    if (auto* g = obj->getComponent<engine::SortingGroup>())
        setSortingOrder(*obj.get(), g->sortingOrder, order);
    else if (auto* s = obj->getComponent<engine::SpriteRenderer>())
        setSortingOrder(*obj.get(), s->sortingOrder, order);
}

void timeZoneScript::setSortingOrder(const GameObject& o, int& field, int order) {
    // field has to belong to o, since the trace names o for the change. The old value is kept
    // because an unchanged order is not traced.
    const int was = field;
    field = order;
    if (was != order)
        engine::traceObject("order", &o, [&] { return nlohmann::json{{"order", order}, {"from", was}}; });
}

void registerSceneBase() { engine::ComponentRegistry::instance().add<timeZoneScript>("timeZoneScript"); }

}  // namespace core
