/*
 * Runs timed changes on objects, sprites, panels and sounds as routines that take one step a
 * frame. A call such as moveTo starts its Setup routine on this component; that reads the starting
 * value, lets Steps turn elapsed time into curve progress, blends towards the target and writes
 * the exact target once the time is over. After each wait the object is looked up again, because
 * it may have gone meanwhile. Moves, scales and turns, except moveTo3, also test the stop flag of
 * the component they were started on; fades, tints and sound changes do not look at it.
 */
#include "core/animation/public_action.hpp"

#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/scheduler.hpp"
#include "engine/trace.hpp"
#include "engine/ui/ui.hpp"

namespace core {

namespace {

using engine::GameObject;
using engine::Vec3;

// The routine a timed change runs as: the component it was started on (its
// stop flag is the one that counts, which may be another component's than the
// one whose code runs) and its id, which the trace names.
struct Running {
    Ref<engine::Component> owner;
    uint64_t id = 0;
};
// Awaited at the start of a routine to learn which component it runs on. await_suspend is handed
// the coroutine's own handle, whose promise points to the record; without a record the Running
// stays empty and no stop flag can end the change.
struct RoutineOwner {
    Running running;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) noexcept {
        if (auto* r = h.promise().record) running = {r->owner, r->id};
        return false;  // carry straight on
    }
    Running await_resume() const noexcept { return running; }
};

// An owner that is gone, or that is not a publicAction, has no flag to raise, so its changes run
// for their full duration.
bool stopRaised(const Ref<engine::Component>& owner) {
    auto* p = dynamic_cast<publicAction*>(owner.get());
    return p && p->stop;
}

nlohmann::json xy(float x, float y) { return nlohmann::json::array({x, y}); }

// The trace of one move, scale or turn: where it goes and for how long when it
// starts, where it ended (or that the stop flag ended it).
void traceStart(const GameObject* o, const char* op, nlohmann::json to, float duration, uint64_t routine) {
    engine::trace().event("move", o->path(),
                          {{"op", op}, {"to", std::move(to)}, {"duration", duration}, {"routine", routine}});
}
void traceEnd(const GameObject* o, const char* op, nlohmann::json at, bool stopped) {
    nlohmann::json d{{"op", op}, {"at", std::move(at)}};
    if (stopped) d["stopped"] = true;
    engine::trace().event("move_end", o->path(), std::move(d));
}

// The clock of one timed change: the curve's progress at this step while the
// elapsed time is within the duration (inclusive), none once it has passed.
// A duration of exactly 0 has no in-between steps at all.
class Steps {
public:
    // The clock starts when the object is built, so build it right before the loop, after the
    // starting value has been read.
    Steps(engine::World& world, float duration, engine::AnimationCurve curve)
        : world_(world), t0_(world.time().time), duration_(duration), curve_(std::move(curve)) {}
    std::optional<float> next() const {
        const double elapsed = world_.time().time - t0_;
        // The negated <= also ends the change for a NaN duration, which a plain > test would keep
        // running for ever; a negative one ends at once too. With a duration of 0.5, an elapsed
        // 0.125 evaluates the curve at 0.25, and 0.5 itself still evaluates it at 1.
        if (duration_ == 0 || !(elapsed <= duration_)) return std::nullopt;
        return curve_.evaluate(static_cast<float>(elapsed / duration_));
    }

private:
    engine::World& world_;
    double t0_;
    float duration_;
    engine::AnimationCurve curve_;
};

enum class Rounding { None, Whole, Tenths };

// Used for the steps on the way only; moveRoutine writes the final target unrounded, so a target
// of 10.25 is reached exactly even when the steps are in whole units.
float rounded(float v, Rounding r) {
    switch (r) {
        case Rounding::Whole: return static_cast<float>(engine::roundHalfEven(v));
        case Rounding::Tenths: return publicAction::roundF(v);
        case Rounding::None: break;
    }
    return v;
}

struct MoveKind {
    const char* op;   // the operation's name, for the trace
    bool local;       // local position with its z kept; else world position at z 0
    bool relative;    // the target is an offset from the start
    // False only for moveTo3, which keeps going when the owner's stop flag is up.
    bool endsOnStop;
    Rounding rounding;
};

// Every move shares this one routine; the kinds differ only in space, target and rounding.
Routine moveRoutine(engine::World* world, Obj obj, float x, float y, float duration, bool destroy,
                    engine::AnimationCurve curve, MoveKind kind) {
    const Running self = co_await RoutineOwner{};
    GameObject* o = obj.get();
    if (!o) co_return;
    const Vec3 from = kind.local ? o->localPosition() : o->position();
    const float z = kind.local ? from.z : 0.0f;
    // An offset becomes an absolute target here, before the trace and the distances use it: from x
    // 10, a moveBy of 5 aims at 15.
    if (kind.relative) {
        x += from.x;
        y += from.y;
    }
    const bool tracing = engine::trace().enabled();
    if (tracing) traceStart(o, kind.op, xy(x, y), duration, self.id);
    const float dx = x - from.x, dy = y - from.y;
    const auto place = [&](Vec3 p) { kind.local ? o->setLocalPosition(p) : o->setPosition(p); };
    const Steps steps(*world, duration, std::move(curve));
    while (const auto k = steps.next()) {
        // Tested before placing, so a stopped move leaves the object where the last step put it
        // and does not destroy it. The test is reached only while time remains: a move whose
        // duration has passed still lands on its target.
        if (kind.endsOnStop && stopRaised(self.owner)) {
            if (tracing) {
                const Vec3 at = kind.local ? o->localPosition() : o->position();
                traceEnd(o, kind.op, xy(at.x, at.y), true);
            }
            co_return;
        }
        // Blended from the start and not from the present position, so rounding errors do not add
        // up, and whatever else moved the object since the last step is overwritten. From 0 to 10
        // at progress 0.256 the raw value is 2.56, which becomes 2.6 in tenths or 3 in whole
        // units.
        place({rounded(from.x + dx * *k, kind.rounding), rounded(from.y + dy * *k, kind.rounding), z});
        co_await engine::nextFrame();
        // The object may have been destroyed during the wait, so the raw pointer is renewed from
        // obj before it is used again. A vanished object ends the move without an end entry in the
        // trace.
        if (!(o = obj.get())) co_return;
    }
    // Lands on the target whatever the rounding or the curve's last value was. For a duration of 0
    // this is the only placement.
    place({x, y, z});
    if (tracing) traceEnd(o, kind.op, xy(x, y), false);
    if (destroy) world->destroy(o);
}

// The PanelGroup is added here so that the picture's alpha can be set at once; startWhite relies
// on it and reads it without a null test.
GameObject* makeImage(engine::World& world, const char* name, GameObject* parent) {
    GameObject* o = world.createObject(name, parent);
    auto* rect = o->addComponent<engine::UiRect>();
    rect->position = {0, 0};
    rect->size = {1920, 1080};
    o->addComponent<engine::UiImage>()->color = {1, 1, 1, 1};
    o->addComponent<engine::PanelGroup>();
    return o;
}

}  // namespace

void publicAction::fields(engine::Fields& f) { f.add("stop", &publicAction::stop); }

// ---- moves -------------------------------------------------------------------

RoutineHandle publicAction::moveTo(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy,
                                   Curve curve, bool pixel) {
    return startRoutine(
        moveToSetup(obj, resultPositionX, resultPositionY, duration, destroy, std::move(curve), pixel), "moveTo");
}

// Not a coroutine itself: it hands back the one made by moveRoutine, which gets its arguments by
// value and so does not depend on this call's variables. Without a curve of its own the move takes
// nomalAnimationCurve as it is at this call.
Routine publicAction::moveToSetup(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy,
                                  Curve curve, bool pixel) {
    return moveRoutine(&world(), obj, resultPositionX, resultPositionY, duration, destroy,
                       curve.value_or(nomalAnimationCurve),
                       {"moveTo", false, false, true, pixel ? Rounding::Whole : Rounding::Tenths});
}

RoutineHandle publicAction::moveToLocal(Obj obj, float resultPositionX, float resultPositionY, float duration,
                                        bool destroy, Curve curve, bool pixel) {
    return startRoutine(
        moveToLocalSetup(obj, resultPositionX, resultPositionY, duration, destroy, std::move(curve), pixel),
        "moveToLocal");
}

Routine publicAction::moveToLocalSetup(Obj obj, float resultPositionX, float resultPositionY, float duration,
                                       bool destroy, Curve curve, bool pixel) {
    return moveRoutine(&world(), obj, resultPositionX, resultPositionY, duration, destroy,
                       curve.value_or(nomalAnimationCurve),
                       {"moveToLocal", true, false, true, pixel ? Rounding::Whole : Rounding::Tenths});
}

RoutineHandle publicAction::moveToPixel(Obj obj, float resultPositionX, float resultPositionY, float duration,
                                        bool destroy, Curve curve) {
    return startRoutine(_moveToPixel(obj, resultPositionX, resultPositionY, duration, destroy, std::move(curve)),
                        "moveToPixel");
}

// Goes through moveToSetup with whole-unit steps, so the trace calls the operation moveTo although
// the routine is named moveToPixel.
Routine publicAction::_moveToPixel(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy,
                                   Curve curve) {
    return moveToSetup(obj, resultPositionX, resultPositionY, duration, destroy, std::move(curve), true);
}

RoutineHandle publicAction::moveTo3(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy,
                                    Curve curve) {
    return startRoutine(moveTo3Setup(obj, resultPositionX, resultPositionY, duration, destroy, std::move(curve)),
                        "moveTo3");
}

// Works in local space like moveToLocal, but allStop leaves this move running because endsOnStop
// is false.
Routine publicAction::moveTo3Setup(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy,
                                   Curve curve) {
    return moveRoutine(&world(), obj, resultPositionX, resultPositionY, duration, destroy,
                       curve.value_or(nomalAnimationCurve), {"moveTo3", true, false, false, Rounding::Tenths});
}

RoutineHandle publicAction::moveBy(Obj obj, float movePositionX, float movePositionY, float duration, Curve curve) {
    return startRoutine(moveBySetup(obj, movePositionX, movePositionY, duration, std::move(curve)), "moveBy");
}

// The start is read when the routine begins, and each step is written from that start. Two moveBy
// calls overlapping on one object therefore do not add up: the one that writes later in a frame
// wins.
Routine publicAction::moveBySetup(Obj obj, float movePositionX, float movePositionY, float duration, Curve curve) {
    return moveRoutine(&world(), obj, movePositionX, movePositionY, duration, false,
                       curve.value_or(nomalAnimationCurve), {"moveBy", true, true, true, Rounding::None});
}

// ---- scale and rotation ------------------------------------------------------

RoutineHandle publicAction::scaleTo(Obj obj, float resultScaleX, float resultScaleY, float duration, Curve curve) {
    return startRoutine(scaleToSetup(obj, resultScaleX, resultScaleY, duration, std::move(curve)), "scaleTo");
}

Routine publicAction::scaleToSetup(Obj obj, float resultScaleX, float resultScaleY, float duration, Curve curve) {
    const Running self = co_await RoutineOwner{};
    GameObject* o = obj.get();
    if (!o) co_return;
    const Vec3 from = o->localScale();
    // The z scale heads for 1 whatever it was before; only x and y are the caller's choice.
    const Vec3 to{resultScaleX, resultScaleY, 1};
    const bool tracing = engine::trace().enabled();
    if (tracing) traceStart(o, "scaleTo", xy(to.x, to.y), duration, self.id);
    const Steps steps(world(), duration, curve.value_or(nomalAnimationCurve));
    while (const auto k = steps.next()) {
        if (stopRaised(self.owner)) {
            if (tracing) traceEnd(o, "scaleTo", xy(o->localScale().x, o->localScale().y), true);
            co_return;
        }
        // From a scale of 1 to 3, progress 0.25 gives 1.5. As with moves, a stop leaves the scale
        // of the last step in place.
        o->setLocalScale(from + (to - from) * *k);
        co_await engine::nextFrame();
        if (!(o = obj.get())) co_return;
    }
    o->setLocalScale(to);
    if (tracing) traceEnd(o, "scaleTo", xy(to.x, to.y), false);
}

RoutineHandle publicAction::rotateTo(Obj obj, float resultRotate, float duration, Curve curve) {
    return startRoutine(rotateToSetup(obj, resultRotate, duration, std::move(curve)), "rotateTo");
}

Routine publicAction::rotateToSetup(Obj obj, float resultRotate, float duration, Curve curve) {
    const Running self = co_await RoutineOwner{};
    GameObject* o = obj.get();
    if (!o) co_return;
    const float from = o->localRotation();
    const float turn = engine::deltaAngle(from, resultRotate);  // the short way round
    const bool tracing = engine::trace().enabled();
    if (tracing) traceStart(o, "rotateTo", resultRotate, duration, self.id);
    const Steps steps(world(), duration, curve.value_or(nomalAnimationCurve));
    while (const auto k = steps.next()) {
        if (stopRaised(self.owner)) {
            if (tracing) traceEnd(o, "rotateTo", o->localRotation(), true);
            co_return;
        }
        o->setLocalRotation(from + turn * *k);
        co_await engine::nextFrame();
        if (!(o = obj.get())) co_return;
    }
    // Writes the requested angle itself: from 350 to 10 the turn is 20, so the steps head for 370,
    // and this line brings the value to 10, which is the same direction.
    o->setLocalRotation(resultRotate);
    if (tracing) traceEnd(o, "rotateTo", resultRotate, false);
}

RoutineHandle publicAction::rotateBy(Obj obj, float moveRotate, float duration, bool loop, Curve curve) {
    return startRoutine(rotateBySetup(obj, moveRotate, duration, loop, std::move(curve)), "rotateBy");
}

Routine publicAction::rotateBySetup(Obj obj, float moveRotate, float duration, bool loop, Curve curve) {
    const Running self = co_await RoutineOwner{};
    GameObject* o = obj.get();
    if (!o) co_return;
    const float from = o->localRotation();
    const bool tracing = engine::trace().enabled();
    if (tracing) traceStart(o, "rotateBy", from + moveRotate, duration, self.id);
    const Steps steps(world(), duration, curve.value_or(nomalAnimationCurve));
    while (const auto k = steps.next()) {
        if (stopRaised(self.owner)) {
            if (tracing) traceEnd(o, "rotateBy", o->localRotation(), true);
            co_return;
        }
        // moveRotate is used as given and not shortened as in rotateTo, so 720 makes two full
        // turns and a negative value turns the other way.
        o->setLocalRotation(from + moveRotate * *k);
        co_await engine::nextFrame();
        if (!(o = obj.get())) co_return;
    }
    o->setLocalRotation(from + moveRotate);
    if (tracing) traceEnd(o, "rotateBy", from + moveRotate, false);
    if (!loop) co_return;
    // Without a positive duration every turn would start the next one at once, for ever.
    if (!(duration > 0)) {
        engine::logWarning("rotateBy: ", o->path(), ": a looping turn needs a duration above 0 (", duration,
                           "); turned once");
        co_return;
    }
    // Each round of a loop is a new routine on the same owner, which reads its start from the
    // angle the last round ended at. A round ended by the stop flag returns before this line, so
    // the loop ends with it; so does an owner that is gone. The handle rotateBy returned belongs
    // to the first round only.
    if (auto* c = self.owner.get()) c->startRoutine(rotateBySetup(obj, moveRotate, duration, true, {}), "rotateBy");
}

// ---- fades and tints ---------------------------------------------------------

RoutineHandle publicAction::fade(Obj obj, float startAlpha, float resultAlpha, float duration, bool destroy,
                                 Curve curve) {
    return startRoutine(fadeSetup(obj, startAlpha, resultAlpha, duration, destroy, std::move(curve)), "fade");
}

Routine publicAction::fadeSetup(Obj obj, float startAlpha, float resultAlpha, float duration, bool destroy,
                                Curve curve) {
    GameObject* o = obj.get();
    if (!o) co_return;
    auto* group = o->getComponent<engine::PanelGroup>();
    // The fade works through a PanelGroup, so an object without one gets it here and keeps it
    // afterwards.
    if (!group) group = o->addComponent<engine::PanelGroup>();
    Ref<engine::PanelGroup> g = group;
    // A start of -1 stands for the alpha the group has now: with 0.4, a result of 1 and progress
    // 0.5 the step writes 0.7.
    const float from = startAlpha == -1 ? group->alpha : startAlpha;
    const Steps steps(world(), duration, curve.value_or(nomalAnimationCurve));
    while (const auto k = steps.next()) {
        group->alpha = from + (resultAlpha - from) * *k;
        co_await engine::nextFrame();
        if (!(group = g.get())) co_return;
    }
    group->alpha = resultAlpha;
    // The waits were guarded by the group's reference and not by o, so the object is looked up
    // again before it is destroyed.
    if (destroy && (o = obj.get())) world().destroy(o);
}

RoutineHandle publicAction::fadeSprite(Obj obj, float startAlpha, float resultAlpha, float duration, bool destroy,
                                       Curve curve) {
    return startRoutine(fadeSpriteSetup(obj, startAlpha, resultAlpha, duration, destroy, std::move(curve)),
                        "fadeSprite");
}

Routine publicAction::fadeSpriteSetup(Obj obj, float startAlpha, float resultAlpha, float duration, bool destroy,
                                      Curve curve) {
    GameObject* o = obj.get();
    if (!o) co_return;
    Ref<engine::SpriteRenderer> s = o->getComponent<engine::SpriteRenderer>();
    engine::SpriteRenderer* sprite = s.get();
    // Without a SpriteRenderer nothing happens at all: the object stays even when destroy is set.
    if (!sprite) co_return;
    // The colour is read once: a tint running at the same time is overwritten.
    const engine::Color base = sprite->color;
    const float from = startAlpha == -1 ? base.a : startAlpha;
    const Steps steps(world(), duration, curve.value_or(nomalAnimationCurve));
    while (const auto k = steps.next()) {
        sprite->color = {base.r, base.g, base.b, from + (resultAlpha - from) * *k};
        co_await engine::nextFrame();
        if (!(sprite = s.get())) co_return;
    }
    sprite->color = {base.r, base.g, base.b, resultAlpha};
    if (destroy) world().destroy(&sprite->gameObject());
}

void publicAction::coloration(Obj obj, int r, int g, int b, int a, float duration) {
    startRoutine(colorationSetup(obj, r, g, b, a, duration), "coloration");
}

Routine publicAction::colorationSetup(Obj obj, int r, int g, int b, int a, float duration) {
    GameObject* o = obj.get();
    if (!o) co_return;
    Ref<engine::SpriteRenderer> s = o->getComponent<engine::SpriteRenderer>();
    engine::SpriteRenderer* sprite = s.get();
    if (!sprite) co_return;
    const engine::Color from = sprite->color;
    // The channels come in as 0 to 255 while sprite colours run from 0 to 1, so 51 becomes 0.2.
    // The divisor has to be a float; an integer division would turn every value from 0 to 254 into
    // 0.
    const engine::Color to{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    const auto mix = [&](float k) {
        return engine::Color{from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k,
                             from.b + (to.b - from.b) * k, from.a + (to.a - from.a) * k};
    };
    const Steps steps(world(), duration, nomalAnimationCurve);
    while (const auto k = steps.next()) {
        sprite->color = mix(*k);
        co_await engine::nextFrame();
        if (!(sprite = s.get())) co_return;
    }
    sprite->color = to;
}

// ---- audio -------------------------------------------------------------------

RoutineHandle publicAction::fadeAudio(Ref<engine::AudioSource> aud, float startValume, float resultValume,
                                      float duration, std::string next, float nextVolume) {
    return startRoutine(fadeSetup(aud, startValume, resultValume, duration, std::move(next), nextVolume),
                        "fadeAudio");
}

Routine publicAction::fadeSetup(Ref<engine::AudioSource> aud, float startValume, float resultValume, float duration,
                                std::string next, float nextVolume) {
    engine::AudioSource* a = aud.get();
    if (!a) co_return;
    // Read before the fade first writes the volume, because this is the level the source gets back
    // at the end.
    const float before = a->volume();
    const Steps steps(world(), duration, nomalAnimationCurve);
    while (const auto k = steps.next()) {
        a->setVolume(startValume + (resultValume - startValume) * *k);
        co_await engine::nextFrame();
        if (!(a = aud.get())) co_return;
    }
    a->setVolume(resultValume);
    // There are three endings. A next clip takes over, at the earlier volume when nextVolume is
    // -1: a source at 0.8 faded to 0 plays the new clip at 0.8 again. A fade to 0 with no next
    // clip stops the source, and any other result just leaves it at resultValume.
    if (!next.empty()) {
        a->setClip(next);
        a->setVolume(nextVolume == -1 ? before : nextVolume);
        a->play();
    } else if (resultValume == 0) {
        a->stop();
        a->setVolume(before);  // ready for the source's next use
    }
}

void publicAction::bgmFade(Ref<engine::AudioSource> aud, float duration, std::string nextClip, bool reVolume) {
    startRoutine(bgmFadeSetup(aud, duration, std::move(nextClip), reVolume), "bgmFade");
}

Routine publicAction::bgmFadeSetup(Ref<engine::AudioSource> aud, float duration, std::string nextClip, bool reVolume) {
    engine::AudioSource* a = aud.get();
    if (!a) co_return;
    const float before = a->volume();
    // A duration of 0 ends at once like every other fade, instead of dividing by it.
    const Steps steps(world(), duration, nomalAnimationCurve);
    while (const auto k = steps.next()) {
        // Goes from the present volume down to 0: a source at 0.6 is at 0.3 when the progress is
        // 0.5.
        a->setVolume(before - before * *k);
        co_await engine::nextFrame();
        if (!(a = aud.get())) co_return;
    }
    // Stopped before the volume is restored, or the old clip could be heard at its full level
    // again. With reVolume false the volume stays 0, and a next clip starts at that level.
    a->stop();
    a->setVolume(reVolume ? before : 0.0f);
    if (!nextClip.empty()) {
        a->setClip(nextClip);
        a->play();
    }
}

// ---- stop --------------------------------------------------------------------

RoutineHandle publicAction::allStop() { return startRoutine(allStopSetup(), "allStop"); }

// The flag stays up across one frame wait, since running changes test it only when they step. It
// has to drop again afterwards, or the next move, scale or turn started on this component would
// end at its first step.
Routine publicAction::allStopSetup() {
    stop = true;
    co_await engine::nextFrame();
    stop = false;
}

// ---- pictures ----------------------------------------------------------------

void publicAction::startWhite(float duration) {
    GameObject* white = makeImage(world(), "White", &gameObject());
    white->setAsLastSibling();
    white->getComponent<engine::PanelGroup>()->alpha = 1;
    // The fade destroys the picture when it is done, so the caller has nothing to keep or remove.
    fade(white, 1, 0, duration, true);
}

// Made without a parent, and nothing here removes it, so that is left to the caller.
Obj publicAction::newImage() { return makeImage(world(), "Image", nullptr); }

// ---- numbers -----------------------------------------------------------------

float publicAction::random(float value) {
    // A whole number is drawn and scaled, so the result moves in steps of a ten-thousandth of
    // value: a draw of 2500 with value 8 gives 2.
    return static_cast<float>(engine::random().rangeInt(0, 10001)) / 10000.0f * value;
}

int publicAction::randomNoOverlap(int noOverlapNumber, int length) {
    // Too short to skip two numbers: with 2 the other one, with 1 or none the only index there is.
    if (length <= 1) return 0;
    if (length == 2) return (noOverlapNumber + 1) % length;
    // The offset is at least 1 and less than length, so the sum never wraps round to
    // noOverlapNumber itself when that is a valid index. With 3 out of 5 and an offset of 2 the
    // result is 5 % 5 = 0.
    return (noOverlapNumber + engine::random().rangeInt(1, length - 1)) % length;
}

// The moves that step in tenths round through this method, so a change here alters their path as
// well.
float publicAction::roundF(float value) { return engine::roundTenths(value); }

void registerAnimationToolkit() { engine::ComponentRegistry::instance().add<publicAction>("publicAction"); }

}  // namespace core
