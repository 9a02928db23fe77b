/*
 * Walks and animates the person once a frame and runs the opening, the chores and the ending as
 * coroutines beside that. Walking happens in update(), which takes its axis from the input, or
 * from remoteHorizontal while isRemote is set; a routine walks the person by setting that value
 * and watching x. Trigger areas select a chore by object name and Space starts the selected one.
 * Routines hold isRemote while they run, which keeps the arrow keys and newly entered areas out.
 * flag counts finished chores for the spots that wait on it.
 */
#include "classroom/hito_script.hpp"

#include <cmath>
#include <sstream>

#include "classroom/props.hpp"
#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"

namespace classroom {

using engine::GameObject;

engine::GameObject* NamedObjects::find(engine::World& world, const std::string& name) {
    if (GameObject* o = world.find(name)) return o;
    // insert() reports true only for a name not yet in the set, so a lookup repeated later stays
    // quiet.
    if (reported_.insert(name).second) engine::logWarning("classroom: no object named \"", name, "\"; skipped");
    return nullptr;
}

void hitoScript::fields(engine::Fields& f) {
    publicAction::fields(f);
    f.add("anim", &hitoScript::anim)
        .add("walkValue", &hitoScript::walkValue)
        .add("limitWall", &hitoScript::limitWall)
        .add("spacePoint", &hitoScript::spacePoint)
        .add("startSpr", &hitoScript::startSpr)
        .add("letterBox", &hitoScript::letterBox)
        .add("bgm", &hitoScript::bgm)
        .add("soundEffect", &hitoScript::soundEffect)
        .add("kaku", &hitoScript::kaku)
        .add("walkSe", &hitoScript::walkSe)
        .add("houkiSe", &hitoScript::houkiSe)
        .add("kokuban", &hitoScript::kokuban)
        .add("rocker", &hitoScript::rocker)
        .add("openRocker", &hitoScript::openRocker)
        .add("bag", &hitoScript::bag)
        .add("endColor", &hitoScript::endColor);
}

// Returns the first reason the scene can't be played, or an empty string when it can.
std::string hitoScript::checkLoaded(const std::vector<GameObject*>& loaded) const {
    if (!anim || !kokuban || !rocker || !soundEffect) return "needs anim, kokuban, rocker and soundEffect";
    // A walk to a heap ends only past its x, which the walls must let the person reach.
    for (const GameObject* o : loaded) {
        if (o->tag != "gomi") continue;
        const float x = o->position().x;
        // Written as a negated <= so that a NaN position fails too. With walls at 115 and a margin
        // of 2, a heap at 113 passes and one at 114 is refused.
        if (!(std::fabs(x) <= limitWall - kHeapMargin)) {
            std::ostringstream why;
            why << "the heap '" << o->path() << "' at x " << x << " is not " << kHeapMargin
                << " units inside the walls at -" << limitWall << " and " << limitWall;
            return why.str();
        }
    }
    return {};
}

void hitoScript::start() { startRoutine(startEvent(), "startEvent"); }

// ---- every frame ---------------------------------------------------------------

void hitoScript::update() {
    const engine::Input* input = world().services().input;
    // Under remote control Space starts no chore but still sets spacePush, which the opening waits
    // for. A press before the writing loop begins therefore ends that loop without a picture.
    if (input && input->pressed(engine::Key::Space)) {
        if (!isRemote) startChore(selectEnabledEventName);
        spacePush = true;
    }
    const float h = isRemote ? remoteHorizontal : (input ? input->axis("Horizontal") : 0.0f);
    const float dt = static_cast<float>(world().time().deltaTime);
    GameObject& self = gameObject();
    if (h != 0) {
        if (!walk) {
            play(isHouki ? "walk_houki" : "walk");
            walk = true;
        }
        if (h > 0 && !right) face(true);
        else if (h < 0 && right) face(false);
        engine::Vec3 p = self.localPosition();
        // At full axis and 30 units a second, a 60 Hz frame moves 0.5 units. A step that would
        // reach a wall is dropped whole, so the person stops up to one step short of it.
        const float x = p.x + (h > 0 ? 1.0f : -1.0f) * std::fabs(h) * walkValue * dt;
        // Short of the walls, never onto them.
        if (-limitWall < x && x < limitWall) {
            p.x = x;
            self.setLocalPosition(p);
        }
        // The timer restarts at 0 when the person stands, so the first footstep comes about 0.39 s
        // into a walk, and shorter walks are silent.
        if (walkSeTime > 0.39f && !isEnd) {
            se(walkSe[static_cast<size_t>(engine::random().rangeInt(0, 4))]);
            walkSeTime = 0;
        }
        walkSeTime += dt;
    } else if (walk) {
        // Standing snaps x to a whole unit, halves going to the even one: 108.25 becomes 108 and
        // 11.5 becomes 12. Scripted walks overshoot slightly, and this brings them back to their
        // target.
        engine::Vec3 p = self.localPosition();
        p.x = static_cast<float>(engine::roundHalfEven(p.x));
        self.setLocalPosition(p);
        play(isHouki ? "idle_houki" : "Default");
        walk = false;
        walkSeTime = 0;
    }
}

// An empty or unknown name, as when no area is selected, starts nothing.
void hitoScript::startChore(const std::string& spot) {
    if (spot == "kokuban") startRoutine(kokubanSetup(), "kokubanSetup");
    else if (spot == "rocker") startRoutine(rockerSetup(), "rockerSetup");
    else if (spot == "gomi") startRoutine(clean(), "clean");
    else if (spot == "key") startRoutine(keyGet(), "keyGet");
    else if (spot == "bag") startRoutine(bagGet(), "bagGet");
}

void hitoScript::onTriggerEnter(engine::Collider2D& other) {
    // Areas entered during a routine are ignored, so a jump's own movement can't start a second
    // jump.
    if (isRemote) return;
    GameObject& area = other.gameObject();
    if (area.tag == "event") {
        showHint(true);
        selectEnabledEventName = area.name;
        // Heaps carry the tag "event" only after the first locker visit has retagged them; their
        // name stays "gomi". Leaving the area doesn't clear frontGomi.
        if (area.name == "gomi") frontGomi = &area;
    } else if (area.tag == "jump") {
        startRoutine(jump(), "jump");
    }
}

// Unlike entering, leaving counts during a routine as well, so a scripted walk out of an area
// drops its selection and hint.
void hitoScript::onTriggerExit(engine::Collider2D& other) {
    if (other.gameObject().tag != "event") return;
    showHint(false);
    selectEnabledEventName.clear();
}

// ---- helpers -------------------------------------------------------------------

void hitoScript::face(bool toRight) {
    right = toRight;
    gameObject().setLocalScale({toRight ? 1.0f : -1.0f, 1, 1});
}

void hitoScript::play(const std::string& state) {
    if (engine::SpriteAnimator* a = anim.get()) a->crossFade(state, 0);
}

void hitoScript::showSprite(const std::string& name) {
    if (auto* s = gameObject().getComponent<engine::SpriteRenderer>()) s->setSprite(name);
}

void hitoScript::showHint(bool on) {
    if (GameObject* p = spacePoint.get()) p->setLocalScale(on ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 1});
}

void hitoScript::mark(const char* marker) const {
    if (engine::trace().enabled()) engine::trace().step(gameObject().path(), marker);
}

RoutineHandle hitoScript::wait(float second) { return startRoutine(_wait(second), "wait"); }

Routine hitoScript::_wait(float second) { co_await after(second); }

// There is one source for everything, so a new clip replaces the current one, a loop included.
void hitoScript::se(const std::string& clip, bool loop) {
    engine::AudioSource* a = soundEffect.get();
    if (!a) return;
    a->setClip(clip);
    a->setLoop(loop);
    a->play();
}

void hitoScript::_se(const std::string& clipName, bool loop) { se("SE/" + clipName, loop); }

RoutineHandle hitoScript::remoteMove(float speed, float positionX, bool rightFinish) {
    return startRoutine(_remoteMove(speed, positionX, rightFinish), "remoteMove");
}

// The frame logic walks the person at |speed| of full axis until past positionX.
Routine hitoScript::_remoteMove(float speed, float positionX, bool rightFinish) {
    // The direction is fixed at the start. If the person already stands on the target, toRight is
    // false and the loop ends at once, without a step.
    const bool toRight = positionX > gameObject().localPosition().x;
    remoteHorizontal = toRight ? speed : -speed;
    for (;;) {
        const float x = gameObject().localPosition().x;
        // Rightward, x must pass the target, so a target on or beyond the wall would never end the
        // walk; checkLoaded() rules that out for heaps.
        if (toRight ? x > positionX : x <= positionX) break;
        co_await engine::nextFrame();
    }
    remoteHorizontal = 0;
    face(rightFinish);
    // One frame more: the frame logic stops the walk and stands the person first.
    co_await engine::nextFrame();
}

// ---- the opening -----------------------------------------------------------------

// The seated pictures alternate, each for 0.1 s plus up to 0.2 s: until Space
// (checked before each picture), or for about `seconds`.
Routine hitoScript::writing(float seconds, bool untilSpace) {
    float rest = seconds;
    // With untilSpace the seconds are ignored. Otherwise time is checked only between pictures, so
    // 5 s can run over by up to one picture, about 0.3 s.
    while (untilSpace ? !spacePush : rest > 0) {
        startSprShown_ = startSprShown_ == 1 ? 0 : 1;
        showSprite(startSpr[static_cast<size_t>(startSprShown_)]);
        const float shown = 0.1f + random(0.2f);
        co_await after(shown);
        rest -= shown;
    }
}

Routine hitoScript::startEvent() {
    _se("kaku", true);
    if (engine::Camera2D* c = letterBox.get()) c->tweenLetterbox(1, 0);
    isRemote = true;
    co_await after(1);
    if (engine::Camera2D* c = letterBox.get()) c->tweenLetterbox(0, 2);
    co_await after(2);
    startSprShown_ = 0;  // the first picture is the second writing frame
    co_await writing(0, true);
    // Not awaited: the text fades for 2 s while the writing goes on.
    if (GameObject* text = named("startText")) fadeSprite(text, 1, 0, 2, true);
    co_await after(1);
    co_await writing(5, false);
    // The writing sound loops and would otherwise run on into the next scene.
    if (engine::AudioSource* a = soundEffect.get()) a->stop();
    co_await after(1);
    for (auto [picture, seconds] : {std::pair{2, 1.2f}, {3, 1.4f}, {2, 1.6f}, {3, 1.0f}}) {
        showSprite(startSpr[static_cast<size_t>(picture)]);
        co_await after(seconds);
    }
    play("stand");
    // The plain play command: the state already playing goes on.
    if (engine::SpriteAnimator* a = anim.get()) a->play(a->currentState());
    co_await after(0.3);
    _se("isuhiku");
    co_await after(0.5);
    _se("asi_3");
    co_await after(0.4);
    isRemote = false;
}

// ---- the chores --------------------------------------------------------------------

Routine hitoScript::kokubanSetup() {
    mark("kokubanSetup");
    isRemote = true;
    // The chore happens once: the spot goes, and with it the selection.
    if (GameObject* spot = named("kokuban")) world().destroy(spot);
    // right is read before the walk starts, so the person ends up facing the way they faced
    // beforehand, whichever way they walked.
    co_await remoteMove(0.5f, 108, right);
    play("do");
    co_await after(2);
    // Looked up only after the waits, and again after moveTo, because the board may be destroyed
    // while the routine is suspended.
    kokubanScript* board = kokuban.get();
    if (!board) {
        isRemote = false;
        co_return;
    }
    co_await moveTo(&board->gameObject(), 44, 0, 1);
    _se("houki_naosu");
    if ((board = kokuban.get())) board->isCleaner = true;  // the board's return gives control back
}

// Each visit toggles isHouki: without the broom the person takes it, with it they put it back. The
// flag selects the walking and standing animations and moves the blackboard's spot.
Routine hitoScript::rockerSetup() {
    mark("rockerSetup");
    isRemote = true;
    if (rockerScript* r = rocker.get()) r->cleanStart();
    co_await remoteMove(0.5f, -102, false);
    if (!isHouki) {
        play("do");
        co_await after(1);
        if (GameObject* o = openRocker.get()) o->setActive(true);
        _se("rocker_open");
        co_await after(1);
        play("idle_houki");
        isHouki = true;
    } else {
        co_await after(1);
        play("Default");
        _se("houki_naosu");
        co_await after(1);
        _se("rocker_sime");
        if (GameObject* o = openRocker.get()) o->setActive(false);
        isHouki = false;
    }
    isRemote = false;
}

Routine hitoScript::clean() {
    mark("clean");
    isRemote = true;
    const core::Obj heap = frontGomi;
    if (!heap) {
        engine::logWarning("classroom: no heap in front of the person; nothing to sweep");
        isRemote = false;
        co_return;
    }
    co_await remoteMove(0.5f, heap->position().x, right);
    play("houki");
    // Runs beside the sweep and loops forever, so it has to be stopped below.
    const RoutineHandle sweeping = startRoutine(cleanSe(), "cleanSe");
    co_await after(1.5);
    fadeSprite(heap, 1, 0.7f, 0.5f);
    co_await after(1.5);
    fadeSprite(heap, 0.7f, 0, 0.5f);
    co_await after(0.2);
    // With this tag the heap can't be selected again, but onTriggerExit() also ignores it, so the
    // selection and hint have to be cleared by hand below.
    if (GameObject* h = heap.get()) h->tag = "Finish";
    // The locker's update() watches this count and brings its spot back when it reaches 0.
    if (rockerScript* r = rocker.get()) r->gomiCount -= 1;
    play("idle_houki");
    stopRoutine(sweeping);
    // The person still stands in the swept heap's area: without this, Space would sweep it again.
    selectEnabledEventName.clear();
    showHint(false);
    isRemote = false;
}

Routine hitoScript::cleanSe() {
    // Strokes fall at about 0.22, 0.95, 1.68, 2.41 and 3.14 s, five before clean() stops them near
    // 3.2 s.
    co_await after(0.22);
    for (;;) {
        se(houkiSe[static_cast<size_t>(engine::random().rangeInt(0, 4))]);
        co_await after(0.73);
    }
}

Routine hitoScript::keyGet() {
    mark("keyGet");
    isRemote = true;
    co_await remoteMove(0.5f, 72, right);
    play("do");
    co_await after(1);
    // Moved far out of reach instead of destroyed; z is kept.
    if (GameObject* key = named("key")) key->setPosition({0, 1000, key->position().z});
    _se("key_get");
    co_await after(0.5);
    play("Default");
    isRemote = false;
    flag += 1;
}

Routine hitoScript::bagGet() {
    mark("bagGet");
    // Without its collider the bag can't be selected a second time.
    if (GameObject* b = bag.get())
        if (auto* box = b->getComponent<engine::BoxCollider2D>()) world().destroy(box);
    isRemote = true;
    co_await remoteMove(0.5f, -16, true);
    co_await after(1);
    play("bag");
    if (GameObject* b = bag.get()) b->setPosition({0, 1000, b->position().z});
    co_await after(0.5);
    _se("bag");
    co_await after(5);
    if (engine::Camera2D* c = letterBox.get()) c->tweenLetterbox(1, 3);
    co_await after(3);
    co_await remoteMove(0.5f, -50, false);
    co_await after(1);
    _se("light_off");
    co_await after(2);
    _se("door");
    co_await after(8);
    _se("key_close");
    co_await after(8);

    mark("ending");
    // The person is invisible from here on but still walks, driven by the endless loop below.
    if (auto* s = gameObject().getComponent<engine::SpriteRenderer>()) s->color.a = 0;
    if (auto* box = gameObject().getComponent<engine::BoxCollider2D>()) world().destroy(box);
    for (const char* name : {"classRoom", "tukue", "isu"})
        if (GameObject* o = named(name))
            if (auto* s = o->getComponent<engine::SpriteRenderer>()) s->color = endColor;
    if (GameObject* title = named("title")) title->setLocalScale({1, 1, 1});
    if (engine::Camera2D* c = letterBox.get()) {
        if (auto* noise = c->gameObject().getComponent<engine::TvNoiseFilter>()) noise->strength = 0.6f;
        c->tweenLetterbox(0, 5);
    }
    isEnd = true;
    co_await after(7);
    // Paces between 45 and -45 for good, at 0.1 * 30 = 3 units a second: 90 units take 30 s, then
    // a 5 s rest. isRemote is never cleared, so Space starts nothing.
    for (float target = 45;; target = -target) {
        co_await remoteMove(0.1f, target, gameObject().localPosition().x < target);
        co_await after(5);
    }
}

Routine hitoScript::jump() {
    isRemote = true;
    // Fixed before the walk; up changes only after the landing, so the whole routine works with
    // one direction.
    const bool goingUp = !up;
    // Up: back to the foot of the edge facing it; down: to the top facing away.
    const float from = goingUp ? 84.0f : 96.0f;
    co_await remoteMove(0.5f, from, goingUp);
    play("jump");
    co_await after(0.5);
    _se("jump");
    // The podium is 5 units higher: up lands at (96, -26), down at (83, -31).
    co_await moveTo(&gameObject(), goingUp ? 96.0f : 83.0f, goingUp ? -26.0f : -31.0f, 0.4f);
    co_await after(0.5);
    isRemote = false;
    up = goingUp;
}

}  // namespace classroom
