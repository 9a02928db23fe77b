// The incoming queue's tube, block levels and the EXP counter.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/main_script.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

// Where the front ball leaves the tube for the kidney.
constexpr engine::Vec2 tubeExit{-14, 6};
// The last of the 24 expected sprites, shared by the ad ball and by every ball while the core is
// asleep.
constexpr int adAndSleepBall = 23;

// The const counterpart of core(): it looks up the tagged object but does not store the result in
// main, so const methods can use it. The result can be null, and callers must check it.
const core::mainScript* coreOf(const mavikScript& m) {
    if (const core::mainScript* c = m.main.get()) return c;
    if (engine::GameObject* o = m.world().findWithTag("Main")) return o->getComponent<core::mainScript>();
    return nullptr;
}

// Rounds x and y to whole units and keeps z, so depth is not disturbed: {3.2, -1.7, 5} becomes {3,
// -2, 5}.
engine::Vec3 snapped(engine::Vec3 p) {
    return {static_cast<float>(engine::roundHalfEven(p.x)), static_cast<float>(engine::roundHalfEven(p.y)), p.z};
}

// Exact float comparison is intended: snapping the same stored position twice gives identical
// values, so any difference means that something moved the object in between.
bool samePlace(engine::Vec3 a, engine::Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Keeps pixelPerfectEnabled on while any tube animation runs, also one that is stopped.
struct FlowingGuard {
    // A Ref rather than a plain pointer, because the guard sits in a routine's frame and the
    // destructor has to notice when the kidney is already gone.
    Ref<mavikScript> owner;
    explicit FlowingGuard(mavikScript& m) : owner(&m) {
        ++m.flowingCount_;
        m.pixelPerfectEnabled = true;
    }
    // Runs when the routine ends and also when its frame is destroyed halfway. The count lets
    // animations overlap: with two running, the first to end leaves 1 and the flag stays on.
    ~FlowingGuard() {
        mavikScript* m = owner.get();
        if (!m) return;
        m->flowingCount_ = std::max(0, m->flowingCount_ - 1);
        if (m->flowingCount_ == 0) m->pixelPerfectEnabled = false;
    }
    FlowingGuard(const FlowingGuard&) = delete;
    FlowingGuard& operator=(const FlowingGuard&) = delete;
};

}  // namespace

// The whole text is the key, so a message containing a number is logged again once that number
// changes.
void mavikScript::reportOnce(const std::string& what) const {
    if (reported_.insert(what).second) engine::logWarning("mavikScript: ", what);
}

// Gathers the inputs for the free function of the same name, which picks the level. The namespace
// in the final call is needed, since the plain name would find this method.
int mavikScript::blockLevelGet() const {
    LevelContext context;
    context.debugBlockLevel = debugBlockLevel;
    // -1 means no override, and 0 to maxBlockLevel are taken as they are. Another value is
    // reported and replaced by -1 in the context, leaving the field itself unchanged.
    if (debugBlockLevel != -1 && (debugBlockLevel < 0 || debugBlockLevel > maxBlockLevel)) {
        reportOnce("debugBlockLevel " + std::to_string(debugBlockLevel) + " is not a block level; ignored");
        context.debugBlockLevel = -1;
    }
    if (const core::mainScript* m = coreOf(*this)) {
        context.sinceTheDayFloat = m->sinceTheDayFloat();
        context.exhibitionBuild = m->exhibitionBuild;
        context.over2030 = m->over2030;
        context.isSleep = m->isSleep;
    } else {
        reportOnce("no mainScript tagged \"Main\"; new blocks take the levels of day 0");
    }
    return dureza::blockLevelGet(context);
}

// Fills the queue before drawing it, since each ball looks up its entry by index. With fewer balls
// than entries only the first ones are drawn.
void mavikScript::incodeColorStart() {
    queue_.refill([this] { return blockLevelGet(); });
    const size_t n = std::min(incodeBalls.size(), static_cast<size_t>(IncomingQueue::size));
    for (size_t i = 0; i < n; ++i)
        if (engine::SpriteRenderer* ball = incodeBalls[i].get()) incodeBallChengeSprite(*ball, static_cast<int>(i));
}

// The grid gets its new blocks here, through the BlockSource given in the constructor. An ad
// request is used up by one take: adEnabled goes off and isAdBlock on, so the following block is
// ordinary again.
QueueEntry mavikScript::blockGet() {
    const bool ad = adEnabled;
    const QueueEntry front = queue_.take([this] { return blockLevelGet(); }, ad);
    if (ad) {
        adEnabled = false;
        isAdBlock = true;
    }
    return front;
}

// Draws queue entry num on the given ball. Five sprites per colour run from light to dark: level
// 0, 1 to 2, 3 to 4, 5 to 6, then 7 and up. Colour 3 at level 4 has shade 2, hence sprite 3 * 5 +
// 2 = 17.
void mavikScript::incodeBallChengeSprite(engine::SpriteRenderer& spr, int num) {
    const QueueEntry entry = queue_.peek(num);
    const core::mainScript* m = coreOf(*this);
    const bool asleep = m && m->isSleep;
    int index = adAndSleepBall;
    if (entry.color != IncomingQueue::adColor && !asleep) {
        const int level = entry.level;
        const int shade = level < 1 ? 0 : level < 3 ? 1 : level < 5 ? 2 : level < 7 ? 3 : 4;
        index = entry.color * 5 + shade;
    }
    if (index < 0 || static_cast<size_t>(index) >= bloodBallSprites.size()) {
        reportOnce("bloodBallSprites has " + std::to_string(bloodBallSprites.size()) + " sprites, 24 expected");
        return;
    }
    spr.setSprite(bloodBallSprites[static_cast<size_t>(index)]);
    if (index == adAndSleepBall || entry.level < 1) return;
    // Darker with the level, as the blocks are.
    auto* hsv = spr.gameObject().getComponent<engine::HsvEffect>();
    if (!hsv) hsv = spr.gameObject().addComponent<engine::HsvEffect>();
    // Level 1 keeps full brightness and each further level takes off a twelfth, so level 7 gives 1
    // - 6 / 12 = 0.5.
    hsv->brightness = 1.0f - static_cast<float>(entry.level - 1) / 12.0f;
}

// Blocks taken since the last call share one animation, which moves the tube on by that many
// places.
void mavikScript::incodeColorUpdate() {
    const int taken = queue_.takePending();
    if (taken > 0) startRoutine(incodeColorFlowing(taken), "incodeColorFlowing");
}

Routine mavikScript::incodeColorFlowing(int count) {
    count = std::min(count, static_cast<int>(IncomingQueue::size));
    if (count <= 0) co_return;
    if (incodeBalls.size() != static_cast<size_t>(IncomingQueue::size) || incodePositions.size() != incodeBalls.size()) {
        reportOnce("the tube needs 10 incodeBalls, it has " + std::to_string(incodeBalls.size()) +
                   "; the queue is not drawn");
        co_return;
    }
    float duration = incodeDuration;
    // Written as a negated test so that NaN, which fails every comparison, also ends up here.
    if (!(std::isfinite(duration) && duration >= 0)) {
        reportOnce("incodeDuration " + std::to_string(incodeDuration) + " cannot time the tube; 0.1 s is used");
        duration = 0.1f;
    }
    const FlowingGuard guard(*this);
    // The whole run lasts the set duration however many balls leave: 0.1 s for two balls gives
    // 0.05 s each.
    const float step = duration / static_cast<float>(count);
    const auto placeAt = [](engine::SpriteRenderer& ball, engine::Vec2 p) {
        ball.gameObject().setLocalPosition({p.x, p.y, ball.gameObject().localPosition().z});
    };

    while (count > 0) {
        std::array<RoutineHandle, IncomingQueue::size> moves{};
        for (size_t i = 0; i < incodeBalls.size(); ++i) {
            engine::SpriteRenderer* ball = incodeBalls[i].get();
            if (!ball) continue;
            // The front ball gets order 1, the next 0, then -1 and so on, so balls nearer the exit
            // are drawn over those behind.
            ball->sortingOrder = 1 - static_cast<int>(i);
            // Each ball heads for the place of the one ahead, and the front ball for the exit.
            const engine::Vec2 target = i == 0 ? tubeExit : incodePositions[i - 1];
            moves[i] = moveToLocal(Obj(&ball->gameObject()), target.x, target.y, step);
        }
        // The leaving ball becomes the last element, so from here on ball i belongs to place i
        // again.
        std::rotate(incodeBalls.begin(), incodeBalls.begin() + 1, incodeBalls.end());
        co_await engine::seconds(step);

        // Each ball ends on its place now, so the next step's moves start from there.
        for (RoutineHandle h : moves) stopRoutine(h);
        for (size_t i = 0; i + 1 < incodeBalls.size(); ++i)
            if (engine::SpriteRenderer* ball = incodeBalls[i].get()) placeAt(*ball, incodePositions[i]);
        if (engine::SpriteRenderer* back = incodeBalls.back().get()) {
            placeAt(*back, incodePositions.back());
            // The queue data has already advanced, so the newest entries are at its end. With two
            // taken, the first pass shows entry 8 on the returning ball and the second pass entry
            // 9.
            incodeBallChengeSprite(*back, IncomingQueue::size - count);
        }
        --count;
    }
}

// Rounds positions for drawing only; afterDraw puts the exact ones back. Otherwise slow movement
// would be lost: 3.4 is drawn at 3, and after a further 0.2 the restored value reaches 3.6 and is
// drawn at 4.
void mavikScript::lateUpdate() {
    if (!pixelPerfectEnabled) return;
    if (cashPositions.size() != pixelObjects.size()) cashPositions.resize(pixelObjects.size());
    for (size_t i = 0; i < pixelObjects.size(); ++i) {
        engine::GameObject* o = pixelObjects[i].get();
        // The balls snap themselves; a second snap would lose their fractions.
        if (!o || o->getComponent<bloodBallScript>()) continue;
        cashPositions[i] = o->localPosition();
        o->setLocalPosition(snapped(cashPositions[i]));
    }
}

void mavikScript::afterDraw() {
    if (!pixelPerfectEnabled) return;
    for (size_t i = 0; i < pixelObjects.size() && i < cashPositions.size(); ++i) {
        engine::GameObject* o = pixelObjects[i].get();
        if (!o || o->getComponent<bloodBallScript>()) continue;
        // Only what this frame snapped goes back; a move made since stays.
        if (samePlace(o->localPosition(), snapped(cashPositions[i]))) o->setLocalPosition(cashPositions[i]);
    }
}

void mavikScript::addExp(int64_t sendExp) {
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    // Tests against the remaining room before adding, because signed overflow is undefined. With 5
    // left to the maximum, adding 10 stops at the maximum.
    exp = sendExp > 0 && exp > most - sendExp ? most : exp + sendExp;
    setExp();
}

void mavikScript::setExp() {
    if (engine::UiText* text = expText.get())
        text->text = expShorten(exp);
    else
        reportOnce("no expText; the EXP counter is not shown");
}

void mavikScript::saveExp() {
    if (engine::SaveStore* store = world().services().saveStore)
        store->setLong("EXP", exp);
    else
        reportOnce("no save store; EXP are not saved");
}

// Waits before the first save, then saves every second. The loop has no end of its own.
Routine mavikScript::expSaving() {
    co_await engine::seconds(1);
    for (;;) {
        saveExp();
        co_await engine::seconds(1);
    }
}

// The flag is true for language number 0; without a core it is false.
std::string mavikScript::expShorten(int64_t expValue) const {
    const core::mainScript* m = coreOf(*this);
    return dureza::expShorten(expValue, m && m->languageNumber == 0);
}

// The money is read before the block takes its next level.
Routine bloodBlockScript::addExp(int money) {
    const ExpPayout payout = expPayout(money);
    co_await engine::seconds(3);
    for (int i = 0; i < payout.pieces; ++i) {
        // Fetched anew for each piece, since the kidney can disappear during a wait; the remaining
        // pieces are then not paid. Five pieces arrive from 3.0 to about 3.4 s after the start.
        mavikScript* m = controller();
        if (!m) co_return;
        m->addExp(payout.piece);
        co_await engine::seconds(0.1);
    }
}

// Does this on every frame, whether or not pixelPerfectEnabled is set.
void bloodBallScript::lateUpdate() {
    cashPosition = gameObject().localPosition();
    gameObject().setLocalPosition(snapped(cashPosition));
}

void bloodBallScript::afterDraw() {
    if (samePlace(gameObject().localPosition(), snapped(cashPosition))) gameObject().setLocalPosition(cashPosition);
}

}  // namespace dureza
