// Toxin particles, their outflow and the life bar's marks.
#include <algorithm>
#include <cmath>

#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "dureza/toxin_script.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/tween.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

// Where a pooled particle waits, far above the view.
constexpr float kPoolX = 0, kPoolY = 1000;
// The kidney's area in the particles' local heights.
constexpr float kKidneyTop = -21.5f, kKidneyBottom = -67;
constexpr int kGraySprite = 4;
// The black and gray marks sit at fraction * 50 - 50, so 0 gives -50 and 1 gives 0. The weaker
// line has no offset: a fraction of 0.5 puts it at 25, and the other two at -25.
constexpr float kBarWidth = 50;

const engine::Color kShakeTint{255 / 255.0f, 129 / 255.0f, 139 / 255.0f, 1};
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kGray{0.5f, 0.5f, 0.5f, 1};

void placeInPool(engine::GameObject& o) { o.setPosition({kPoolX, kPoolY, o.position().z}); }

// A mark's x from a fraction; huge values are held to a range an int can take.
int barX(float value, float offset) {
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined. NaN would pass through the clamp, so the setters filter it with usable() first. A
    // fraction of 0.3 with offset -50 gives -35.
    const double x = std::clamp(static_cast<double>(value) * kBarWidth + offset, -1e6, 1e6);
    return static_cast<int>(engine::roundHalfEven(x));
}

void tint(const Obj& mark, engine::Color c) {
    if (engine::GameObject* g = mark.get())
        if (auto* spr = g->getComponent<engine::SpriteRenderer>()) spr->color = c;
}

void readPath(const std::vector<Obj>& markers, std::vector<engine::Vec3>& out, const char* name, bool report) {
    // The list holds at least this one point afterwards, even with no markers. Markers whose
    // object is gone are skipped, so the path can be shorter than seven points; markers beyond the
    // sixth usable one are ignored.
    out.assign(1, engine::Vec3{});  // point 0: the particle's own position at each launch
    for (const Obj& marker : markers) {
        if (out.size() == 7) break;
        if (engine::GameObject* g = marker.get()) out.push_back(g->localPosition());
    }
    if (report && out.size() != 7)
        engine::logWarning("mavikScript: ", name, " has ", out.size() - 1, " path markers, 6 expected");
}

// Ends a shake or a dots fade that was cut short (the kidney deactivated, or a
// new shake), so the flags the core reads never stay stuck. They run when the
// routine's frame goes, inside the scheduler: plain writes only.
struct ShakeEnd {
    Ref<mavikScript> owner;
    // The number of the shake this guard belongs to. If lifeBarShakeCount has moved on by the time
    // the frame goes, the flag and colour are the newer shake's and must not be touched.
    unsigned shake = 0;
    bool done = false;
    ~ShakeEnd() {
        mavikScript* m = done ? nullptr : owner.get();
        if (!m || m->lifeBarShakeCount != shake) return;  // a newer shake owns the mark
        m->isLifeBarEffect = false;
        tint(m->lifeBarGray, kWhite);
    }
};
struct DotsEnd {
    Ref<mavikScript> owner;
    bool done = false;
    ~DotsEnd() {
        // The dots stay where their fade left them; the next run shows them afresh.
        if (mavikScript* m = done ? nullptr : owner.get()) m->isLifeBarCleanEffect = false;
    }
};

}  // namespace

// ---- the pool -------------------------------------------------------------------

void mavikScript::toxinStart() {
    // The marker positions are read again on each call, while the pool below is built once.
    // Without a template the paths are still read, just not reported.
    engine::GameObject* original = toxinTemplate.get();
    // Without particles nobody walks the paths: no need to report them.
    readPath(outcodeLineObjects, outCodeLinePositions, "outcodeLineObjects", original != nullptr);
    readPath(outcodeLineObjects1, outCodeLinePositions1, "outcodeLineObjects1", original != nullptr);
    readPath(outcodeLineObjects2, outCodeLinePositions2, "outcodeLineObjects2", original != nullptr);
    if (!toxinObjects.empty()) return;  // made once
    // The pool is three parallel lists: object, in use, last height. Index i means the same
    // particle in each, so they must change together.
    toxinChecks.assign(toxinLength, false);
    toxinPositionY.assign(toxinLength, 0.0f);
    if (!original) {
        engine::logWarning("mavikScript: no toxin particle template; blocks throw no particles");
        return;
    }
    engine::GameObject* group = toxinGroup.get();
    if (!group) {
        engine::logWarning("mavikScript: no toxinGroup; the particles go under the kidney");
        group = &gameObject();
    }
    toxinObjects.reserve(toxinLength);
    for (int i = 0; i < toxinLength; ++i) {
        engine::GameObject* o = world().instantiate(original, group);
        if (!o) break;  // the copy's failure is logged
        auto* toxin = o->getComponent<toxinScript>();
        if (!toxin) {
            engine::logWarning("mavikScript: the toxin particle template has no toxinScript; blocks throw no particles");
            world().destroy(o);
            break;
        }
        if (!o->activeSelf()) o->setActive(true);
        // The particle's index in the parallel lists. toxinSleep uses it to free the right entry,
        // and toxinScript::update to record the height.
        toxin->number = i;
        toxin->mavik = this;
        toxin->status = 0;
        // A particle waits with its script disabled and its body out of the simulation, but its
        // object stays active. Its update would otherwise see a height outside the kidney and put
        // it to sleep again each frame.
        toxin->setEnabled(false);
        if (auto* rb = o->getComponent<engine::Rigidbody2D>()) rb->simulated = false;
        placeInPool(*o);
        toxinObjects.emplace_back(o);
    }
    // If the copying stopped early, the two side lists are cut to the particles that exist, so no
    // flag or height stands for a missing one.
    toxinChecks.resize(toxinObjects.size());
    toxinPositionY.resize(toxinObjects.size());
}

// Takes the first free particle, or else the one with the lowest recorded height. With heights
// -30, -60 and -45 all in use, the one at -60 is taken. The caller gets it awake, at rest and with
// status 1, but still at its old position, which the caller must set.
engine::GameObject* mavikScript::callToxin() {
    const size_t n = std::min({toxinObjects.size(), toxinChecks.size(), toxinPositionY.size()});
    size_t pick = n;
    for (size_t i = 0; i < n && pick == n; ++i)
        if (!toxinChecks[i] && toxinObjects[i]) pick = i;
    if (pick == n) {
        // All in use: take over the one lowest in the kidney.
        for (size_t i = 0; i < n; ++i)
            if (toxinObjects[i] && (pick == n || toxinPositionY[i] < toxinPositionY[pick])) pick = i;
        if (pick == n) return nullptr;
        // Heights inside the kidney are below -21.5, so 0 ranks this one highest until its update
        // records a real height. Without it, the next call in the same throw would pick the same
        // particle again.
        toxinPositionY[pick] = 0;
    }
    engine::GameObject* o = toxinObjects[pick].get();
    auto* toxin = o->getComponent<toxinScript>();
    if (!toxin) return nullptr;
    if (auto* rb = o->getComponent<engine::Rigidbody2D>()) {
        rb->simulated = true;
        rb->setVelocity({0, 0});  // a throw starts from rest, not with the last life's motion
    }
    toxin->setEnabled(true);
    toxin->status = 1;
    // A particle taken over in the middle of its outflow still has a path tween, which would go on
    // pulling the new throw along the old path.
    if (toxin->path) world().tweens().kill(toxin->path, true);
    toxin->path = {};
    // A position cached for drawing belongs to the old life; afterDraw would otherwise move the
    // particle back to it.
    toxin->snapped_ = false;
    // Routines still waiting on the previous throw compare this number with the one they
    // remembered and leave the reused particle alone.
    ++toxin->throwCount;
    toxinChecks[pick] = true;
    return o;
}

void mavikScript::toxinSleep(toxinScript& toxin) {
    const auto i = static_cast<size_t>(toxin.number);
    // The entry is freed only if it really holds this object. A particle with a wrong or unset
    // number is still put to rest below, but frees nobody else's place.
    if (toxin.number >= 0 && i < toxinObjects.size() && toxinObjects[i].get() == &toxin.gameObject()) {
        if (i < toxinPositionY.size()) toxinPositionY[i] = 0;
        if (i < toxinChecks.size()) toxinChecks[i] = false;
    }
    if (auto* rb = toxin.gameObject().getComponent<engine::Rigidbody2D>()) rb->simulated = false;
    placeInPool(toxin.gameObject());
    // Status 0 also makes a pending toxinFlowing or outBallRun end without touching the particle,
    // since they wait for 1 and 2.
    toxin.status = 0;
    toxin.snapped_ = false;
    toxin.setEnabled(false);
}

// ---- outflow --------------------------------------------------------------------

void mavikScript::outRun(engine::GameObject& ball) { startRoutine(outBallRun(Obj(&ball)), "outBallRun"); }

Routine mavikScript::outBallRun(Obj ball) {
    engine::GameObject* o = ball.get();
    Ref<toxinScript> toxin = o ? o->getComponent<toxinScript>() : nullptr;
    if (!toxin) co_return;
    const int pathNumber = engine::random().rangeInt(0, 3);
    std::vector<engine::Vec3>& points = pathNumber == 0   ? outCodeLinePositions
                                        : pathNumber == 1 ? outCodeLinePositions1
                                                          : outCodeLinePositions2;
    // Status goes from 1, thrown, to 2, flowing out. The check after the wait relies on it.
    toxin->status = 2;
    // The tween moves the particle from here on; a simulated body would work against it with
    // gravity and collisions.
    if (auto* rb = o->getComponent<engine::Rigidbody2D>()) rb->simulated = false;
    // Keeps points[0] and begin() + 1 valid when the path has not been read yet.
    if (points.empty()) points.assign(1, engine::Vec3{});
    points[0] = o->localPosition();
    if (toxin->path) world().tweens().kill(toxin->path);
    engine::TweenOptions linear;
    linear.ease = engine::Ease::Linear;
    // The tween starts from where the particle is, which is point 0.
    toxin->path = world().tweens().localPath(*o, {points.begin() + 1, points.end()}, 2.0, linear);
    // Flowing particles are drawn over those just thrown, which have order 12.
    if (auto* spr = o->getComponent<engine::SpriteRenderer>()) spr->sortingOrder = 14;
    const int life = toxin->throwCount;
    // A little longer than the 2 s path, so the particle arrives before it goes back to the pool.
    // If update() has already put it to sleep, or it has been thrown again, the check below leaves
    // it alone.
    co_await engine::seconds(2.1);
    if (toxinScript* t = toxin.get(); t && t->status == 2 && t->throwCount == life) t->sleep();
}

// ---- the blocks' throws -----------------------------------------------------------

void bloodBlockScript::toxinCreate(int length, bool ex) {
    // With nothing to throw, the controller is not even looked up.
    mavikScript* m = length > 0 ? controller() : nullptr;
    if (!m) return;
    // An exploding block already shows its next colour: its particles take the old one.
    const GridBlock& now = model();
    const int number = ex ? lastExplosion.oldNum : now.num;
    const int lvl = ex ? lastExplosion.oldLevel : now.level;
    const float life = ex ? lastExplosion.life : now.life;
    const float maxLife = ex ? lastExplosion.maxLife : now.maxLife;
    // Feeds the white test in the loop. A block of level 2 at half life gives floor(0.5 * 12) = 6,
    // below 9, so some particles may be white; at full life it gives 12 and all stay gray. A
    // maximum of 0 counts as share 0 instead of dividing by it.
    const float share = maxLife > 0 ? life / maxLife : 0;
    const int spriteIndex = ex ? number : kGraySprite;
    const bool spriteKnown = spriteIndex >= 0 && static_cast<size_t>(spriteIndex) < m->toxinSprites.size();
    const engine::Vec3 origin = gameObject().position();

    for (int k = 0; k < length; ++k) {
        engine::GameObject* p = m->callToxin();
        // No particle can be had at all, so further tries in this throw would fail as well.
        if (!p) return;
        if (k == 0 && !spriteKnown)
            engine::logWarning("bloodBlockScript: no toxin sprite ", spriteIndex, " for block ", id,
                               "; its particles keep theirs");
        // The same two numbers set place and impulse, so a particle starting to the right also
        // flies right. With u = 1.5 and v = 0.5 it starts at (6.25, 2.75) from the block's origin
        // and gets the impulse (15, 15). The vertical part is made positive, so no particle is
        // thrown downwards.
        const float u = random(2), v = random(2);
        auto* spr = p->getComponent<engine::SpriteRenderer>();
        if (spr && spriteKnown) spr->setSprite(m->toxinSprites[static_cast<size_t>(spriteIndex)]);
        if (ex) startRoutine(toxinFlowing(Obj(p)), "toxinFlowing");
        p->setPosition({origin.x + 4.5f + (u - 1) * 3.5f, origin.y + 4.5f + (v - 1) * 3.5f, p->position().z});
        // A badly damaged block throws some white particles among the gray ones.
        const bool white = std::floor(share * static_cast<float>(lvl + 10)) < 9 && random(1) > 0.5f;
        if (spr) {
            // Set on each throw because a reused particle keeps its last look, including the order
            // 14 from the outflow.
            spr->color = white ? kWhite : kGray;
            spr->sortingOrder = 12;
        }
        if (auto* rb = p->getComponent<engine::Rigidbody2D>()) rb->addImpulse({(u - 1) * 30, std::fabs(v - 1) * 30});
    }
}

// Lets an exploded block's particle tumble for at least 0.8 s before it flows out. The random part
// spreads the departures so that one explosion's particles do not leave together.
Routine bloodBlockScript::toxinFlowing(Obj toxinObject) {
    engine::GameObject* o = toxinObject.get();
    Ref<toxinScript> toxin = o ? o->getComponent<toxinScript>() : nullptr;
    if (!toxin) co_return;
    const int life = toxin->throwCount;
    co_await engine::seconds(0.8 + random(0.4));
    toxinScript* t = toxin.get();
    // During the wait the particle may have left the kidney, been thrown again by another block or
    // been destroyed; in those cases it is no longer this routine's to send.
    if (!t || t->status != 1 || t->throwCount != life) co_return;
    if (mavikScript* m = controller()) m->outRun(t->gameObject());
}

// ---- the particle -------------------------------------------------------------------

void toxinScript::start() {
    if (!mavik)
        if (engine::GameObject* o = world().findWithTag("Mavik")) mavik = o->getComponent<mavikScript>();
    if (!mavik) engine::logWarning("toxinScript: no mavikScript on an object tagged \"Mavik\"");
}

void toxinScript::update() {
    const float y = gameObject().localPosition().y;
    // A height of exactly -21.5 is already outside, while exactly -67 is still inside. This also
    // runs during the outflow, so a particle whose path leaves the area is pooled before its 2.1 s
    // are up.
    if (y >= kKidneyTop || y < kKidneyBottom) {
        sleep();
        return;
    }
    if (mavikScript* m = mavik.get())
        if (number >= 0 && static_cast<size_t>(number) < m->toxinPositionY.size())
            m->toxinPositionY[static_cast<size_t>(number)] = y;
}

// Draws the particle at whole units while its real position is kept for afterDraw. A particle at x
// = 3.4 is drawn at 3 and then returned to 3.4; without the return, slow movement would be rounded
// away frame after frame.
void toxinScript::lateUpdate() {
    const engine::Vec3 p = gameObject().localPosition();
    cashPosition = p;
    snapped_ = true;
    gameObject().setLocalPosition({static_cast<float>(engine::roundHalfEven(p.x)),
                                   static_cast<float>(engine::roundHalfEven(p.y)), p.z});
}

void toxinScript::afterDraw() {
    // The flag is cleared when a particle is pooled or thrown again, so a cached position from
    // before cannot pull it back.
    if (!snapped_) return;
    snapped_ = false;
    gameObject().setLocalPosition(cashPosition);
}

void toxinScript::sleep() {
    // The controller's version also frees the entry in the pool. Without a controller there is no
    // pool to update, and the particle just puts itself to rest.
    if (mavikScript* m = mavik.get()) {
        m->toxinSleep(*this);
        return;
    }
    if (auto* rb = gameObject().getComponent<engine::Rigidbody2D>()) rb->simulated = false;
    placeInPool(gameObject());
    status = 0;
    snapped_ = false;
    setEnabled(false);
}

// ---- the life bar -------------------------------------------------------------------

namespace {

// Stops NaN and infinity before they are stored, so the last good fraction and the mark's place
// stay as they were.
bool usable(float value, const char* what) {
    if (std::isfinite(value)) return true;
    engine::logWarning("mavikScript: ", what, " ignores a value that is not a number");
    return false;
}

// Missing marks are reported once each; the fractions are still kept.
engine::GameObject* markOf(const mavikScript& m, const Obj& mark, const char* name) {
    engine::GameObject* g = mark.get();
    if (!g) m.reportOnce(std::string("no ") + name + " object; the life bar does not show it");
    return g;
}

}  // namespace

void mavikScript::lifeBarBlackSet(float value) {
    if (!usable(value, "lifeBarBlackSet")) return;
    // Stored as given, neither clamped nor rounded; the mark alone is held to whole units. A
    // fraction of 0.25 stays 0.25 here and puts the mark at -38, as -37.5 rounds to the even
    // neighbour.
    lifeBarBlackValue = value;
    if (engine::GameObject* g = markOf(*this, lifeBarBlack, "lifeBarBlack")) {
        const engine::Vec3 p = g->localPosition();
        g->setLocalPosition({static_cast<float>(barX(value, -kBarWidth)), p.y, p.z});
    }
}

void mavikScript::lifeBarGraySet(float value) {
    if (!usable(value, "lifeBarGraySet")) return;
    lifeBarGrayValue = value;
    engine::GameObject* g = markOf(*this, lifeBarGray, "lifeBarGray");
    if (!g) return;
    // Whole units also decide about the dots: going from 0.5 to 0.46 moves the mark from -25 to
    // -27 and starts them, while a drop too small to change x does not.
    const int x = barX(value, -kBarWidth);
    const engine::Vec3 p = g->localPosition();
    g->setLocalPosition({static_cast<float>(x), p.y, p.z});
    // Toxin going down leaves dots behind the mark.
    if (x < lifeBarCashPosX && !isLifeBarCleanEffect && gameObject().activeInHierarchy() &&
        markOf(*this, lifeBarGrayEffectDots, "lifeBarGrayEffectDots"))
        startRoutine(lifeBarGrayCleanEffect(), "lifeBarGrayCleanEffect");
    // Updated even when no dots were started, so the next call compares with the mark's latest
    // place. The starting value of -1000 lies left of the bar, so the first ordinary fraction does
    // not count as a drop.
    lifeBarCashPosX = x;
}

void mavikScript::lifeBarWeakerLineSet(float value) {
    if (!usable(value, "lifeBarWeakerLineSet")) return;
    lifeBarWeakerLineValue = value;
    if (engine::GameObject* g = markOf(*this, lifeBarWeakerLine, "lifeBarWeakerLine")) {
        const engine::Vec3 p = g->localPosition();
        g->setLocalPosition({static_cast<float>(barX(value, 0)), p.y, p.z});
    }
}

Routine mavikScript::lifeBarGrayCleanEffect() {
    Obj dots = lifeBarGrayEffectDots;
    engine::GameObject* g = dots.get();
    if (!g) co_return;
    // While this is set, lifeBarGraySet starts no second fade on the same dots.
    isLifeBarCleanEffect = true;
    DotsEnd end{this};
    g->setActive(true);
    engine::TweenHandle fade;
    if (auto* spr = g->getComponent<engine::SpriteRenderer>()) {
        // The previous fade left the dots transparent, so they need full alpha before fading
        // again.
        spr->color.a = 1;
        engine::TweenOptions linear;
        linear.ease = engine::Ease::Linear;
        fade = world().tweens().alphaTo(*spr, *spr, 0, 1.0, linear);
    }
    co_await engine::seconds(1.0);
    world().tweens().kill(fade, true);
    if (engine::GameObject* d = dots.get()) d->setActive(false);
    isLifeBarCleanEffect = false;
    // The flag has been cleared by hand just above. Marking the guard as done keeps its destructor
    // from clearing it again after a newer fade may have set it.
    end.done = true;
}

void mavikScript::lifeBarGrayEffect() {
    stopRoutine(lifeBarGrayEffectHandle);
    // A cut shake's own end runs only when its frame goes; the new one takes over now.
    ++lifeBarShakeCount;
    // Cleared before the early return, so a shake that cannot start does not leave the core
    // believing that one is running.
    isLifeBarEffect = false;
    lifeBarGrayEffectHandle = {};
    if (!markOf(*this, lifeBarGray, "lifeBarGray") || !gameObject().activeInHierarchy()) return;
    lifeBarGrayEffectHandle = startRoutine(_lifeBarGrayEffect(), "lifeBarGrayEffect");
}

Routine mavikScript::_lifeBarGrayEffect() {
    Obj mark = lifeBarGray;
    if (!mark) co_return;
    isLifeBarEffect = true;
    // Remembers the number lifeBarGrayEffect has just given out, by which the guard can tell
    // whether a newer shake has replaced this one.
    ShakeEnd end{this, lifeBarShakeCount};
    tint(mark, kShakeTint);
    // Times from the start, so frame lengths do not add up along the steps.
    struct Move {
        double at;
        float dx;
    };
    // The steps add up to zero: the mark goes 3 units left by 0.06 s, rests there until 0.11 s,
    // and is back where it began at 0.15 s.
    static constexpr Move moves[] = {{0.02, -1}, {0.04, -1}, {0.06, -1}, {0.11, 1}, {0.13, 1}, {0.15, 1}};
    const double start = world().time().time;
    for (const Move& move : moves) {
        co_await engine::seconds(start + move.at - world().time().time - 1e-9);
        engine::GameObject* g = mark.get();
        // The mark may have been destroyed during the wait. Leaving here keeps `done` false, so
        // the guard clears the flag.
        if (!g) co_return;
        const engine::Vec3 p = g->localPosition();
        g->setLocalPosition({p.x + move.dx, p.y, p.z});
    }
    tint(mark, kWhite);
    isLifeBarEffect = false;
    end.done = true;
}

}  // namespace dureza
