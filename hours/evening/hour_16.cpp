/*
 * Plays an endless round of wood chopping with the dog, in a normal form or, when dogWeaker is
 * set, a weaker one. Each round takes one log through four passes of marutaToMakis with three
 * blows each, carries the twelve pieces to the shed and stacks them, after which nextLog() readies
 * the counters. The forms differ in the dog's part: two throws to fetch, or one petting. The log,
 * its counters and the props are members shared by all routines, so only one form may run at a
 * time. reset() takes back whatever was in hand or in flight when the hour was cut short.
 */
#include "hours/evening/hour_16.hpp"

#include <string>

#include "core/camera_target.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace hours {

namespace {
constexpr float kManStart = 551, kDogStart = 490;
constexpr float kLogPick = 522, kBlockSide = 539, kAxeSide = 534, kChop = 538, kDogSits = 517;
constexpr float kAxeX = 539, kAxeY = -26, kLogX = 546, kLogY = -30;
constexpr float kHeapX = 537, kHeapY = -35, kShedHeapX = 586, kShed = 580, kDogByShed = 567;
constexpr float kParkX = 0, kParkY = 1000;  // the piece out of sight between its uses
constexpr float kLandX = 162, kLandY = -33, kDogFetch = 171, kBrakeOut = 190, kDogBack = 525, kBrakeHome = 505;
constexpr float kFollowFrom = 555, kPetting = 524, kHeapSide = 531;
constexpr double kFlight = 6.5;
// Twelve is four passes of three blows. Log pictures 2 to 4 belong to the first three passes and 5
// to 7 to the blows of the fourth; after 7 the log is gone.
constexpr int kPiecesPerLog = 12, kLastPicture = 7;
}  // namespace

void _16::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("marutaPrefab", &_16::marutaPrefab)
        .add("ono", &_16::ono)
        .add("makiAni", &_16::makiAni)
        .add("makisAni", &_16::makisAni)
        .add("throwLine", &_16::throwLine);
}

const engine::MessageTable* _16::messages() const {
    static const engine::MessageTable table{{"run", &_16::run}, {"reset", &_16::reset}};
    return &table;
}

// Fewer than two points make no path, and an empty slot is reported as well: five slots with one
// empty log "4 points of 5". The flight then still runs over the four that are set.
std::string _16::checkLoaded(const std::vector<engine::GameObject*>&) const {
    size_t points = 0;
    for (const Obj& p : throwLine) points += p ? 1 : 0;
    if (points < 2 || points != throwLine.size())
        engine::logError("_16 on ", gameObject().path(), ": throwLine holds ", points, " points of ",
                         throwLine.size(), ", two or more expected");
    return {};  // a bad path only loses the flight; the farm still loads
}

// Leaves before any text is built when tracing is off. With n = 1 and what = "blow", step 6 of
// marutaToMakis reads "marutaToMakis 6 blow 1"; a negative n adds nothing.
void _16::mark(const char* routine, int step, int n, const char* what) {
    if (!engine::trace().enabled()) return;
    std::string marker = std::string(routine) + " " + std::to_string(step);
    if (n >= 0) marker += std::string(" ") + what + " " + std::to_string(n);
    engine::trace().step(gameObject().path(), marker);
}

Obj _16::piece() const { return makiAni ? Obj(&makiAni->gameObject()) : Obj(); }
Obj _16::heap() const { return makisAni ? Obj(&makisAni->gameObject()) : Obj(); }

core::cameraTargetScript* _16::camera() const {
    engine::GameObject* t = cameraTarget.get();
    return t ? t->getComponent<core::cameraTargetScript>() : nullptr;
}

// An empty point gives a default vector, so makiThrow drops empty points before it asks, or the
// path would take in a stray position.
engine::Vec3 _16::pathPoint(const Obj& point) {
    const engine::GameObject* p = point.get();
    return p ? p->position() : engine::Vec3{};
}

// Overwrites the reference to the old log without destroying it, so that log must be gone first:
// the twelfth blow removes it, or reset() does after an interrupted round.
void _16::newLog() {
    maruta = prefabCreate(marutaPrefab);
    marutaAni = maruta ? maruta->getComponent<engine::SpriteAnimator>() : nullptr;
}

void _16::run() {
    backgroundSet(false, false);
    dogPosition(kDogStart, false);
    right(dog);
    fatherPosition(kManStart, false);
    left(father);
    if (engine::GameObject* h = heap().get()) h->setActive(true);
    if (engine::GameObject* p = piece().get()) p->setActive(true);
    // Holds the music back until the first throw or petting, which starts it and clears the flag.
    first = true;
    proCameraStart(father);
    cameraOffset(-10, 0, 0);
    makisCount = 0;
    // Starts at 1 because each pass adds one before it shows a picture: the first picture played
    // is "2".
    marutaCount = 1;
    if (dogWeaker)
        startRoutine(makiwari_weaker(), "makiwari_weaker");
    else
        startRoutine(makiwari(), "makiwari");
}

void _16::reset() {
    // The flight belongs to the tween service, not to this object: it would carry the piece
    // off after the props are back.
    world().tweens().kill(flight);
    flight = {};
    dogNotHave();  // the fetched piece, if the dog still has it
    fatherNotHave();
    if (engine::GameObject* m = maruta.get()) world().destroy(m);
    maruta = {};
    marutaAni = {};
    if (engine::GameObject* axe = ono.get()) {
        // Without a parent, local and world position agree, so the axe ends at 539, -26 even if it
        // was held when the hour stopped.
        axe->setParent(nullptr, true);
        right(ono);
        moveTo(ono, kAxeX, kAxeY, 0);
    }
    right(dog);  // shows it again if the petting hid it
    parentReset(false);
}

// ---- the normal form ------------------------------------------------------------

Routine _16::makiwari() {
    // The marks jump from 3 to 12 and from 24 to 26 because setTheLog writes 4 to 11 and stack
    // writes 25 under this form's name. Keep the numbers in step when adding one.
    const char* form = "makiwari";
    for (;;) {
        mark(form, 1);
        startRoutine(idleSippoFlow(500, 1), "idleSippoFlow");
        co_await fatherMove(kLogPick, 0);

        mark(form, 2);
        co_await wait(1);

        mark(form, 3);
        newLog();
        sePlay("uma_asi_2", 0.3f);
        co_await fatherGet(2, maruta, 0, 0);

        co_await startRoutine(setTheLog(form, false), "setTheLog");

        mark(form, 12);
        co_await fatherMove(kAxeSide, 1);

        mark(form, 13);
        // Both run beside the chopping: the first walks the dog to 517, the second waits 5 and
        // then sits it down.
        startRoutine(idleSippoFlow(kDogSits, 0), "idleSippoFlow");
        startRoutine(sitSippoFlow(5), "sitSippoFlow");
        co_await startRoutine(marutaToMakis(), "marutaToMakis");

        mark(form, 14);
        co_await startRoutine(makiThrow(false), "makiThrow");

        mark(form, 15);
        // No walk to the axe side is needed before this pass, because the throw ends there with
        // the axe in his hands. The next pass does need one, since each pass leaves him at 538.
        co_await startRoutine(marutaToMakis(), "marutaToMakis");

        mark(form, 16);
        co_await fatherMove(kAxeSide, 1);

        mark(form, 17);
        co_await startRoutine(marutaToMakis(), "marutaToMakis");

        mark(form, 18);
        co_await startRoutine(makiThrow(true), "makiThrow");

        mark(form, 19);
        // Not awaited, so the dog can set out 1 later while he is still walking; fatherWaitMove
        // then waits for his arrival.
        fatherMove(kShed, 1, carry);
        co_await wait(1);

        mark(form, 20);
        dogMove(kDogByShed, 0, false);
        co_await fatherWaitMove("");

        mark(form, 21);
        lowerTheHeap();
        co_await wait(0.5f);

        mark(form, 22);
        // He lets go before the heap is placed, so that it no longer follows his hands when it is
        // set down at the shed.
        fatherNotHave();
        moveTo(heap(), kShedHeapX, -34, 0);
        co_await dogWaitMove("", "");

        mark(form, 23);
        dogCross(sitIdle);
        co_await wait(0.2f);

        mark(form, 24);
        dogCross(sitSippo);
        co_await wait(1);

        co_await startRoutine(stack(form, 25), "stack");

        mark(form, 26);
        nextLog();
    }
}

// Ends with the axe in hand and the first of the four passes done, so the callers add three more.
// The weaker form leaves the dog's poses alone, as it is asleep.
Routine _16::setTheLog(const char* form, bool weaker) {
    mark(form, 4);
    co_await wait(1);

    mark(form, 5);
    co_await fatherMove(kBlockSide, 1, carry);

    mark(form, 6);
    if (!weaker) dogCross(sitIdle);
    fatherCross(getTwo);
    co_await wait(0.5f);

    mark(form, 7);
    fatherNotHave();
    moveTo(maruta, kLogX, kLogY, 0);
    right(maruta);
    if (!weaker) dogCross(sitSippo);
    sePlay("put_heavy_0");
    co_await wait(0.6f);

    mark(form, 8);
    fatherCross(idle);
    co_await wait(0.5f);

    mark(form, 9);
    co_await fatherMove(kAxeSide, 1);
    co_await wait(0.7f);

    mark(form, 10);
    sePlay("table_knock_2", 0.5f);
    co_await fatherGet(1, ono, -2, 1);

    mark(form, 11);
    co_await startRoutine(marutaToMakis(), "marutaToMakis");
}

// k is the number of pieces left on the heap after this one is taken: the first turn shows picture
// "11", the last "0". A single piece object serves for all twelve and is parked out of sight
// between turns. The sounds cycle through three, so k = 11 plays "maki_get_2".
Routine _16::stack(const char* form, int step) {
    for (int k = kPiecesPerLog - 1; k >= 0; --k) {
        mark(form, step, k);
        fatherCross(getOneBack);
        co_await wait(0.3f);
        fatherHave(piece(), 1, 0);
        if (makisAni) makisAni->play(std::to_string(k));
        sePlay("maki_get_" + std::to_string(k % 3));
        co_await wait(0.8f);
        fatherNotHave();
        moveTo(piece(), kParkX, kParkY, 0);
        sePlay("maki_put_" + std::to_string(k % 3));
        co_await wait(0.5f);
    }
}

// The large cut raises marutaCount, then three small blows each raise makisCount. In the first
// three passes the log changes once, at the second blow: pass 1 shows "2", pass 2 "3", pass 3 "4".
Routine _16::marutaToMakis() {
    const char* form = "marutaToMakis";
    mark(form, 1);
    co_await wait(1);

    mark(form, 2);
    co_await marutaCut();

    mark(form, 3);
    co_await wait(0.7f);

    mark(form, 4);
    co_await fatherMove(kChop, 1);

    mark(form, 5);
    fatherCross(idle);
    co_await wait(1);

    for (int i = 0; i < 3; ++i) {
        mark(form, 6, i, "blow");
        // Not awaited: the blow runs beside this loop. Both wait 0.6 from the same moment, so the
        // heap and the log change together as the axe comes down.
        makiCut();
        co_await wait(0.6f);
        if (makisCount > 9) {
            // The fourth pass takes the log apart piece by piece.
            if (marutaAni) marutaAni->play(std::to_string(marutaCount));
            ++marutaCount;
            // In the fourth pass marutaCount is 5 after the large cut. Blows 10, 11 and 12 show
            // "5", "6" and "7", and the last raises it to 8, which removes the log.
            if (marutaCount > kLastPicture) {
                if (engine::GameObject* m = maruta.get()) world().destroy(m);
                maruta = {};
                marutaAni = {};
            }
        } else if (i == 1) {
            if (marutaAni) marutaAni->play(std::to_string(marutaCount));
        }
        co_await wait(0.4f);
    }
}

void _16::lowerTheHeap() {
    fatherCross(getTwo);
    for (int i = 0; i < 3; ++i) sePlay("maki_put_" + std::to_string(i), 0.4f + 0.1f * float(i));
}

// Belongs after stack(), when the heap is down to picture "0". Without the new counts the next
// blow would be number 13, and _makiCut would return at once.
void _16::nextLog() {
    moveTo(heap(), kHeapX, kHeapY, 0);
    makisCount = 0;
    marutaCount = 1;
}

// Frees his hands for the piece or the dog. The walk back is returned unawaited, so the caller
// decides whether to wait for it.
RoutineHandle _16::layTheAxeDown(float stepBackTo) {
    fatherNotHave();
    moveTo(ono, kAxeX, kAxeY, 0);
    return fatherMove(stepBackTo, -1);
}

RoutineHandle _16::marutaCut() { return startRoutine(_marutaCut(), "_marutaCut"); }
RoutineHandle _16::makiCut() { return startRoutine(_makiCut(), "_makiCut"); }

Routine _16::_marutaCut() {
    ++marutaCount;
    sePlay("ono_two_0", 0.6f);
    fatherCross(onoTwo);
    co_await wait(1.5f);
    sePlay("ono_two_1", 0.6f);
    fatherCross(onoTwo);
    co_await wait(0.6f);
}

Routine _16::_makiCut() {
    ++makisCount;
    if (makisCount > kPiecesPerLog) co_return;  // the log is used up
    // Copied before the wait, so the heap shows the picture of this very blow even if the counter
    // has moved on. Blow 4 plays "ono_one_1" and then shows "cut_4".
    const int piecesNow = makisCount;
    sePlay("ono_one_" + std::to_string(piecesNow % 3), 0.5f);
    fatherCross(onoOne);
    co_await wait(0.6f);
    if (makisAni) makisAni->play("cut_" + std::to_string(piecesNow));
}

// One whole fetch: axe down, throw, the dog's run out and back, the cuddle, and on to the next
// job. The camera goes with the dog from the throw until he is back at work.
Routine _16::makiThrow(bool last) {
    const char* form = "makiThrow";
    mark(form, 1);
    co_await layTheAxeDown(kAxeSide);

    mark(form, 2);
    co_await wait(0.7f);

    mark(form, 3);
    dogCross(idleSippo);
    sePlay("maki_get_" + std::to_string(randomNum(2)), 0.5f);
    co_await fatherGet(1, piece(), 0, 0);

    mark(form, 4);
    dogCross(up);
    co_await wait(3);

    mark(form, 5);
    fatherCross(throwMotion);
    co_await wait(0.5f);

    mark(form, 6);
    sePlay("asi_dog_room_3");
    if (first) {
        bgmPlay(bgm_pm, false, 1, false);
        first = false;
    }
    // The piece must leave his hand before the flight starts, or hand and tween would both move
    // it.
    fatherNotHave();
    if (makiAni) makiAni->play(throwMotion);
    if (engine::GameObject* p = piece().get()) {
        std::vector<engine::Vec3> path;
        for (const Obj& point : throwLine)
            if (point) path.push_back(pathPoint(point));
        // The handle is kept so that reset() can end the flight. With fewer than two points there
        // is none, and the piece simply appears at the landing spot in step 7.
        if (path.size() >= 2) flight = world().tweens().localPath(*p, std::move(path), kFlight);
    }
    if (core::cameraTargetScript* c = camera()) c->changeParent(dog, false);
    cameraOffset(-25, 0, 3);
    // Not awaited, so the loop below can watch the dog run. It starts braking at 190, 19 short of
    // its goal at 171; on the way back it brakes at 505, 20 short of 525. A missing dog ends
    // either loop at once.
    dogMove(kDogFetch, -1, true);
    co_await wait(2);

    mark(form, 7);
    if (makiAni) makiAni->play("Default");
    moveTo(piece(), kLandX, kLandY, 0);

    mark(form, 8);
    while (dog && dog->position().x > kBrakeOut) co_await engine::nextFrame();
    dogCross(breakMotion);
    cameraOffset(0, 0, 1);
    co_await dogWaitMove("", "");

    mark(form, 9);
    fatherCross(squatIdle);
    dogCross(squat);
    co_await wait(0.4f);

    mark(form, 10);
    dogHave(piece(), 0, 0);
    sePlay("uma_asi_2");
    co_await wait(0.5f);

    mark(form, 11);
    dogMove(kDogBack, 1, true);
    cameraOffset(25, 0, 3);

    mark(form, 12);
    while (dog && dog->position().x < kBrakeHome) co_await engine::nextFrame();
    dogCross(breakMotion);
    cameraOffset(0, 0, 1);
    co_await dogWaitMove("", "");

    mark(form, 13);
    dogCross(squat);
    co_await wait(0.4f);

    mark(form, 14);
    dogNotHave();
    moveTo(piece(), kParkX, kParkY, 0);
    sePlay("maki_put_2");
    co_await wait(1);

    mark(form, 15);
    fatherCross(squatDogMix0);
    if (engine::GameObject* d = dog.get()) d->setLocalScale({0, 0, d->localScale().z});  // in his arms
    co_await wait(5);

    mark(form, 16);
    fatherCross(squatGet);
    // Gives the dog its size back after the zero scale above, before he stands up.
    right(dog);
    co_await wait(1);

    mark(form, 17);
    co_await fatherCross(squatStand);

    mark(form, 18);
    // After the last throw the dog is not sent to its sitting place, because it follows him to the
    // shed next.
    if (!last) {
        dogMove(kDogSits, 1, false);
        co_await dogWaitMove(sitIdle, sitSippo);
    }
    co_await startRoutine(backToWork(last, 1.5f), "backToWork");

    mark(form, 19);
    if (core::cameraTargetScript* c = camera()) c->changeParent(father, false);
    cameraOffset(-10, 0, 3);
}

// Picks what he carries next: the heap after the last break, otherwise the axe for another pass.
// The lifting is not awaited; the pause gives it time, 1.5 after a throw and 1 after a petting.
Routine _16::backToWork(bool last, float pause) {
    if (last) {
        co_await fatherMove(kHeapSide, 1);
        sePlay("maki_get_0", 0.3f);
        sePlay("maki_get_1", 0.4f);
        sePlay("maki_put_1", 0.5f);
        fatherGet(2, heap(), 2, -1);
    } else {
        co_await fatherMove(kAxeSide, 1);
        sePlay("table_knock_3", 0.5f);
        fatherGet(1, ono, -2, 1);
    }
    co_await wait(pause);
}

// The dog holds back until the man is at 555 or nearer. At the start of the hour he stands at 551,
// so it sets off at once; in later rounds he comes from the shed at 580 and it waits for him to
// pass.
Routine _16::idleSippoFlow(float positionX, int muki) {
    while (father && father->position().x > kFollowFrom) co_await engine::nextFrame();
    co_await dogMove(positionX, muki, false);
    dogCross(idleSippo);
}

Routine _16::sitSippoFlow(float duration) {
    co_await wait(duration);
    dogCross(sitIdle);
    co_await wait(0.3f);
    dogCross(sitSippo);
}

// ---- the weak form: the dog sleeps, one petting a log -----------------------------

Routine _16::makiwari_weaker() {
    // The dog gets up only to change places. Its dogWaitMove calls are not awaited, so it lies
    // down again while the man works on. The end of the loop repeats the opening pose and walk, so
    // each round begins alike.
    const char* form = "makiwari_weaker";
    mark(form, 1);
    dogCross(huseUnderSleep);
    co_await fatherMove(kLogPick, 0);
    for (;;) {
        mark(form, 2);
        co_await dogStand();

        mark(form, 3);
        dogMove(kDogSits, 1, false);
        dogWaitMove(sleepSet, "");
        newLog();
        sePlay("uma_asi_2", 0.3f);
        co_await fatherGet(2, maruta, 0, 0);

        co_await startRoutine(setTheLog(form, true), "setTheLog");

        mark(form, 12);
        // Pass 1 was made in setTheLog, so passes 2 to 4 bring the blows to twelve.
        for (int pass = 2; pass <= 4; ++pass) {
            co_await fatherMove(kAxeSide, 1);
            co_await startRoutine(marutaToMakis(), "marutaToMakis");
        }

        mark(form, 13);
        co_await startRoutine(makiThrow_weaker(true), "makiThrow_weaker");

        mark(form, 14);
        // Awaited, unlike in the normal form: the dog follows only once he has reached the shed.
        co_await fatherMove(kShed, 1, carry);

        mark(form, 15);
        dogMove(kDogByShed, 0, false);
        dogWaitMove(sleepSet, "");
        lowerTheHeap();
        co_await wait(0.5f);

        mark(form, 16);
        fatherNotHave();
        moveTo(heap(), kShedHeapX, -34, 0);
        co_await wait(1);

        co_await startRoutine(stack(form, 17), "stack");

        mark(form, 18);
        nextLog();
        dogCross(huseUnderSleep);
        co_await fatherMove(kLogPick, 0);
    }
}

// Stands in for the throw, so it also starts the music, but no piece is picked up. He steps back
// to 524, beside the dog at 517, and pets it; the dog opens its eyes after 10 and sleeps again 5
// later.
Routine _16::makiThrow_weaker(bool last) {
    const char* form = "makiThrow_weaker";
    mark(form, 1);
    co_await layTheAxeDown(kPetting);

    mark(form, 2);
    co_await wait(1);

    mark(form, 3);
    co_await fatherCross(squatIdle);

    mark(form, 4);
    if (first) {
        bgmPlay(bgm_pm, false, 1, false);
        first = false;
    }
    co_await wait(4);

    mark(form, 5);
    fatherCross(squatDognade);
    co_await wait(10);

    mark(form, 6);
    dogCross(huseUnderIdle);
    co_await wait(5);

    mark(form, 7);
    dogCross(huseUnderSleep);
    co_await wait(10);

    mark(form, 8);
    co_await fatherCross(squatStand);
    co_await wait(1);

    mark(form, 9);
    co_await startRoutine(backToWork(last, 1), "backToWork");
}

}  // namespace hours
