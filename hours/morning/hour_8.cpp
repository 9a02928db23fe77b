/*
 * Plays the hour of carting dung from the barn to the field. run() starts a chain in which each
 * routine starts the next: ready, huntori (loading), gotoHatake (the way out), hunScatter
 * (unloading) and hatakeShake (digging), which goes on until it is stopped. loop() skips the chain
 * and sets everyone in the field, already digging. The loads in huns and the flies in haes carry
 * the state between loading and unloading: loads are shown on the cart and hidden again in reverse
 * order, and flies join and leave with them. reset() undoes this from the fly homes recorded in
 * parentStart().
 */
#include "hours/morning/hour_8.hpp"

#include <cmath>
#include <string>

#include "core/main_script.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
constexpr float kCarRoom = 20, kManRoom = 13, kDogRoom = 18, kCarParked = 249;
constexpr float kHeapLeft = -190, kHeapSpan = 110;  // the man takes dung from -190 to -80
constexpr float kFlyX = -195, kFlyStep = 17, kFlyY = 195;
constexpr float kFieldLeft = 946, kFieldRight = 1061, kDigStep = 15, kFirstSpread = 980;
constexpr float kScopX = -11, kScopY = -1;
}  // namespace

void _8::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("car", &_8::car)
        .add("carAni", &_8::carAni)
        .add("bouSet", &_8::bouSet)
        .add("doorOpen", &_8::doorOpen)
        .add("doorClose", &_8::doorClose)
        .add("doorFarm", &_8::doorFarm)
        .add("scop", &_8::scop)
        .add("scopSleep", &_8::scopSleep)
        .add("hun", &_8::hun)
        .add("huns", &_8::huns)
        .add("doorPoint", &_8::doorPoint)
        .add("haes", &_8::haes)
        .add("niwaGroup", &_8::niwaGroup);
}

const engine::MessageTable* _8::messages() const {
    static const engine::MessageTable table{{"run", &_8::run}, {"loop", &_8::loop}, {"reset", &_8::reset}};
    return &table;
}

// Records where each fly belongs before the hour moves any of them, since huntori hangs flies on
// the cart and run() detaches them all. flyHomes_ keeps the same indexes as haes, with an empty
// entry for a missing fly, so reset() can walk both together.
void _8::parentStart() {
    core::timeZoneScript::parentStart();
    // Said once here; a missing load or fly only skips its own steps.
    size_t loads = 0, flies = 0;
    for (const Obj& l : huns) loads += l ? 1 : 0;
    for (const auto& h : haes) flies += h ? 1 : 0;
    if (huns.size() != size_t(kLoads) || loads != size_t(kLoads))
        engine::logError("_8: huns holds ", loads, " loads of ", huns.size(), " entries, expected ", kLoads);
    if (flies < size_t(kFlies) || flies != haes.size())
        engine::logError("_8: haes holds ", flies, " flies of ", haes.size(), " entries, expected at least ", kFlies);
    flyHomes_.clear();
    for (const auto& h : haes)
        flyHomes_.push_back(h ? FlyHome{Obj(h->gameObject().parent()), h->centerDiff} : FlyHome{});
}

void _8::mark(const std::string& form, const std::string& step, const std::string& detail) {
    stepMarker(gameObject(), form, step, detail);
}

// Empty when there is no camera target, in which case cameraFollow and cameraMove do nothing.
core::cameraTargetScript* _8::camera() const {
    engine::GameObject* t = cameraTarget.get();
    return t ? t->getComponent<core::cameraTargetScript>() : nullptr;
}

void _8::cameraFollow(const Obj& obj) {
    if (core::cameraTargetScript* c = camera()) c->changeParent(obj, false);
}

void _8::cameraMove(float x, float y, float duration) {
    if (core::cameraTargetScript* c = camera()) c->move(x, y, duration);
}

RoutineHandle _8::letterBox(bool open) {
    if (!main) return {};
    return open ? main->letterBoxOpen(1) : main->letterBoxClose(1);
}

// An index outside the list gives an empty Obj, just as a missing load does, so callers have one
// case to test.
Obj _8::load(int i) const { return i >= 0 && size_t(i) < huns.size() ? huns[size_t(i)] : Obj{}; }

engine::GameObject* _8::fly(int i) const {
    if (i < 0 || size_t(i) >= haes.size()) return nullptr;
    haeScript* h = haes[size_t(i)].get();
    return h ? &h->gameObject() : nullptr;
}

void _8::show(const Obj& o, bool active) {
    if (engine::GameObject* g = o.get()) g->setActive(active);
}

void _8::run() {
    show(doorOpen, true);
    show(doorFarm, true);
    show(doorPoint, true);
    show(doorClose, false);
    show(scopSleep, false);
    carCross(idle);
    carPosition(kCarRoom, true);
    right(car);
    orderChange(car, 0);
    fatherPosition(kManRoom, true);
    dogPosition(kDogRoom, true);
    left(father);
    left(dog);
    if (niwatoriGroupScript* flock = niwaGroup.get()) {
        flock->gameObject().setActive(true);
        flock->start_room();
    }
    show(bouSet, false);
    backgroundSet(true, false);
    proCameraStart(car);
    cameraMove(0, 0, 0);
    if (dogWeaker) {
        startRoutine(ready_weaker(), "ready_weaker");
    } else {
        dogTargetAttention(father);
        startRoutine(ready(), "ready");
    }
    // Over the heap, 17 apart. An earlier hour 8 left them faded out and still:
    // each gets its alpha back and a fresh flight around its new centre.
    for (int i = 0; size_t(i) < haes.size(); ++i) {
        haeScript* h = haes[size_t(i)].get();
        if (!h) continue;
        h->gameObject().setActive(true);
        if (auto* r = h->gameObject().getComponent<engine::SpriteRenderer>()) r->color.a = 1;
        // Fly 0 circles around x = -195, fly 1 around -178, fly 3 around -144.
        h->changeParent(nullptr, kFlyX + kFlyStep * float(i), kFlyY);
    }
}

// Sets up by hand what the chain would have reached: the cart at 1046 and the weak dog at 1012 are
// the places where gotoHatake leaves them. When those change there, they must change here too.
void _8::loop() {
    carCross(idle);
    carPosition(1046, false);
    right(car);
    orderChange(car, 0);
    fatherPosition(kFieldLeft, false);
    right(father);
    show(bouSet, false);
    backgroundSet(false, false);
    proCameraStart(father);
    cameraMove(0, 0, 0);
    if (dogWeaker) {
        dogPosition(1012, false);
        right(dog);
        dogCross(huseUnderSleep);
        startRoutine(hatakeShake_weaker(), "hatakeShake_weaker");
    } else {
        dogPosition(920, false);
        right(dog);
        dogTargetAttention(father);
        dogTogether();
        startRoutine(hatakeShake(), "hatakeShake");
    }
}

void _8::reset() {
    if (engine::Camera2D* cam = proCam.get()) cam->horizontalFollowSmoothness = 0.15f;
    show(bouSet, true);
    cart().park(kCarParked);
    dogTargetAttentionStop();
    dogTogetherStop();
    show(doorOpen, false);
    show(doorClose, true);
    // Lets a scatterSe that is still sounding run out when the hour is cut off in the middle of a
    // throw.
    isScatter = false;
    parentReset(false);
    // The loads ride hidden on the parked cart; the flies go home, seen and flying over the heap.
    for (const Obj& l : huns) show(l, false);
    // Both sizes are tested, so flies without a recorded home are left as they are.
    for (size_t i = 0; i < haes.size() && i < flyHomes_.size(); ++i) {
        haeScript* h = haes[i].get();
        if (!h) continue;
        engine::GameObject& f = h->gameObject();
        const engine::Vec2 c = flyHomes_[i].center;
        f.setActive(true);
        if (auto* r = f.getComponent<engine::SpriteRenderer>()) r->color.a = 1;
        f.setParent(flyHomes_[i].parent.get(), true);
        // Only x and y come from the recorded centre; z stays the fly's own.
        f.setLocalPosition({c.x, c.y, f.localPosition().z});
        h->changeParent(flyHomes_[i].parent.get(), c.x, c.y);
    }
}

RoutineHandle _8::getMiddle(Obj haveObj, float diffX, float diffY, bool active) {
    return startRoutine(_getMiddle(std::move(haveObj), diffX, diffY, active), "getMiddle");
}

// The prop goes into the hand 0.5 s into the grabbing state, and the whole step takes 1.5 s.
// haveObj is taken by value so that the routine keeps its own copy across the waits. With active
// set, a hidden prop appears at the moment it is gripped.
Routine _8::_getMiddle(Obj haveObj, float diffX, float diffY, bool active) {
    fatherCross(getOneMiddle);
    co_await wait(0.5f);
    if (active) show(haveObj, true);
    fatherHave(haveObj, diffX, diffY);
    co_await wait(1);
}

// Laid hidden in the cart while the man works with his own shovel states.
void _8::scopToCart() {
    fatherNotHave();
    // As a child of the cart the shovel travels to the field with it, where hunScatter takes it
    // out again.
    if (engine::GameObject* s = scop.get()) s->setParent(car.get(), true);
    show(scop, false);
}

// Alternates sounds 1 and 0 every half second while isScatter holds, which makes about ten for the
// 5 s of one throw.
Routine _8::scatterSe() {
    isScatter = true;
    int num = 0;
    while (isScatter) {
        ++num;
        sePlay("hun_scatter_" + std::to_string(num % 2));
        co_await wait(0.5f);
    }
}

Routine _8::_ready(bool weaker) {
    const std::string form = weaker ? "ready_weaker" : "ready";
    mark(form, "1");
    fatherCross(idle);
    dogCross(weaker ? huseUnderSleep : sitIdle);
    co_await wait(3);

    mark(form, "2");
    // Not awaited: he walks while the cart backs up, and waitMoveFather further down joins the two
    // again.
    fatherMove(-96, 0);
    co_await wait(1);

    mark(form, "3");
    // The weak dog sets off only when the cart has stopped, the other walks along while it is
    // still backing.
    if (weaker) {
        co_await backCar(-66);

        mark(form, "4");
        dogMove(-72, 0, false);
        dogWaitMove(sleepSet, "");
    } else {
        dogMove(-72, 0, false);
        dogWaitMove(sitIdle, "");
        co_await backCar(-66);

        mark(form, "4");
    }
    cameraFollow(father);
    cameraMove(10, 0, 3);
    co_await waitMoveFather("");

    mark(form, "5");
    if (!weaker) dogCross(sitSippo);
    co_await wait(1);

    mark(form, "6");
    right(father);
    co_await wait(0.5f);

    mark(form, "7");
    sePlay("scop_get", 0.5f);
    co_await getMiddle(scop, kScopX, kScopY, true);

    mark(form, "8");
    if (weaker) {
        startRoutine(huntori_weaker(), "huntori_weaker");
    } else {
        dogTogether();
        startRoutine(huntori(), "huntori");
    }
}

// Fills the cart load by load. On entry and after each load the man has the shovel in his hand,
// which is also how gotoHatake expects to find him.
Routine _8::_huntori(bool weaker) {
    const std::string form = weaker ? "huntori_weaker" : "huntori";
    for (int count = 0; count < kLoads; ++count) {
        const std::string tag = "load " + std::to_string(count);
        const Obj l = load(count);
        mark(form, "1", tag);
        // A whole-numbered place on the heap: a draw of 37.4 rounds to 37 and sends him to -153.
        co_await fatherMove(std::nearbyint(random(kHeapSpan)) + kHeapLeft, 0);

        mark(form, "2", tag);
        co_await wait(1);

        mark(form, "3", tag);
        fatherNotHave();
        moveTo(scop, 0, 1000, 0);  // out of sight while both hands lift the dung
        sePlay("hun_get", 0.5f);
        fatherCross(scopGetLow);
        co_await wait(1.45f);

        mark(form, "4", tag);
        show(hun, true);
        fatherHave(hun, 0, 0);
        co_await wait(2);

        mark(form, "5", tag);
        // He stops 16 to the left of the load's place on the cart and faces right. If the load is
        // missing he throws from where he stands.
        if (l) co_await fatherMove(l->position().x - 16, 1, "_scop");

        mark(form, "6", tag);
        sePlay("hun_put", 0.8f);
        fatherCross(scopPut);
        co_await wait(1.45f);

        mark(form, "7", tag);
        // The dung in his hands vanishes in the same step as the load appears on the cart, so it
        // seems to change places.
        fatherNotHave();
        show(hun, false);
        show(l, true);
        // Every second load brings a fly over to the cart: load 1 brings fly 0, load 3 fly 1, load
        // 5 fly 2. hunScatter takes them away by the same pairing.
        if (count % 2 == 1)
            if (haeScript* h = size_t(count / 2) < haes.size() ? haes[size_t(count / 2)].get() : nullptr)
                h->changeParent(car.get(), -16, 18);
        co_await wait(2);

        mark(form, "8", tag);
        // Also brings the shovel back from y = 1000, where the third step put it.
        fatherHave(scop, kScopX, kScopY);
    }
    if (weaker)
        startRoutine(gotoHatake_weaker(), "gotoHatake_weaker");
    else
        startRoutine(gotoHatake(), "gotoHatake");
}

// Clears up at the heap, drives out, cuts to the outdoors behind the letterbox and brings man, dog
// and cart to the field.
Routine _8::_gotoHatake(bool weaker) {
    const std::string form = weaker ? "gotoHatake_weaker" : "gotoHatake";
    int n = 1;
    // Numbers the steps as they happen, because the weak form has more of them and fixed numbers
    // would not fit both.
    auto step = [&] { mark(form, std::to_string(n++)); };

    step();
    fatherCross(getOneMiddle);
    co_await wait(0.3f);

    step();
    if (weaker) dogCross(huseUnderIdle);
    scopToCart();
    sePlay("scop_put");
    co_await wait(1);

    step();
    // Not awaited: dog and cart set off while he is still walking. Further down each form waits
    // for one of them, the weak form for the dog and the other for the man.
    fatherMove(25, 0);
    if (weaker) {
        co_await dogCross(huseIdle);

        step();
        co_await dogCross(sitSippo);

        step();
        co_await wait(2);

        step();
    } else {
        co_await wait(2);

        step();
        // The dog must stop following before it is sent to a place of its own.
        dogTogetherStop();
    }
    cameraFollow(car);
    cameraMove(0, 0, 3);
    dogMove(17, 0, false);
    co_await moveCar(31, 0, "");

    step();
    if (weaker)
        co_await waitMoveDog("", "");
    else
        co_await waitMoveFather("");

    step();
    co_await wait(1);

    step();
    co_await letterBox(false);

    step();
    // The jump happens while the letterbox is closed. Man, cart and dog are set down at 17, 13 and
    // 5 together with the change of background, so none of it is seen before the letterbox opens
    // again.
    moveTo(father, 17, -34, 0);
    moveTo(car, 13, -34, 0);
    moveTo(dog, 5, -34, 0);
    backgroundSet(false, false);
    cameraMove(0, 0, 0);
    dogCross(weaker ? sitIdle : sitSippo);
    if (niwaGroup) niwaGroup->gameObject().setActive(false);
    co_await wait(1);

    step();
    co_await letterBox(true);

    step();
    bgmDilay(10, "am", false, 1, false);
    fatherMove(905, 0);
    co_await wait(1);

    step();
    if (weaker) {
        dogMove(1012, 0, false);
        dogWaitMove(sleepSet, "");
    } else {
        dogMove(900, 0, false);
    }
    co_await moveCar(904, 0, "");

    step();
    co_await wait(1);

    step();
    co_await fatherMove(944, 0);

    step();
    // Below the cart's order of 0 while he goes around it, and back above it with 1 at the end of
    // this routine.
    orderChange(father, -2);
    co_await fatherMove(905, 0);

    step();
    co_await wait(1);

    step();
    // He gets a head start of 1 s on the cart; waitMoveFather below makes sure he has arrived
    // before the unloading starts.
    fatherMove(1000, 0);
    co_await wait(1);

    step();
    if (!weaker) dogTogether();
    co_await moveCar(1046, 0, "");

    step();
    cameraFollow(father);
    cameraMove(0, 0, 3);
    co_await waitMoveFather("");

    step();
    orderChange(father, 1);
    if (weaker)
        startRoutine(hunScatter_weaker(), "hunScatter_weaker");
    else
        startRoutine(hunScatter(), "hunScatter");
}

Routine _8::_hunScatter(bool weaker) {
    const std::string form = weaker ? "hunScatter_weaker" : "hunScatter";
    mark(form, "1");
    co_await fatherMove(1020, 0);

    mark(form, "2");
    sePlay("scop_get", 0.5f);
    co_await getMiddle(scop, kScopX, kScopY, true);

    mark(form, "3");
    co_await wait(1);

    mark(form, "4");
    // The shovel is taken out and laid back hidden at once, because the walks and throws below use
    // states of their own, and the cart has to carry it.
    scopToCart();

    // From the last load to the first, so the cart empties in the reverse order of its filling.
    for (int count = kLoads - 1; count >= 0; --count) {
        const std::string tag = "load " + std::to_string(count);
        const Obj l = load(count);
        // A fly leaves with the even load of its pair, the one taken later: fly 2 came with load
        // 5, stays while that is taken, and goes with load 4.
        engine::GameObject* f = count % 2 == 0 ? fly(count / 2) : nullptr;
        mark(form, "5.1", tag);
        if (l) co_await fatherMove(l->position().x - 13, 1, "_scop");

        mark(form, "5.2", tag);
        sePlay("hun_get_car", 0.7f);
        fatherCross(scopGetMiddle);
        co_await wait(1.8f);

        mark(form, "5.3", tag);
        show(l, false);
        show(hun, true);
        fatherHave(hun, 0, 0);
        // Fades over the 2 s that follow and is switched off after them. Its alpha stays at 0
        // until run() or reset() sets it back to 1.
        if (f) fadeSprite(Obj(f), 1, 0, 2);
        co_await wait(2);

        mark(form, "5.4", tag);
        if (f) f->setActive(false);

        mark(form, "5.5", tag);
        // The first throw always lands at 980; the others are spread over the field, so a draw of
        // 40 gives 986.
        const float to = count == kLoads - 1 ? kFirstSpread : float(randomNum(int(kFieldRight - kFieldLeft))) + kFieldLeft;
        co_await fatherMove(to, 0, "_scop");

        mark(form, "5.6", tag);
        startRoutine(scatterSe(), "scatterSe");
        fatherCross(scopScatter);
        co_await wait(5);

        mark(form, "5.7", tag);
        show(hun, false);
        // The 2 s after this are longer than the half-second beat of scatterSe, so the old sound
        // loop has ended before the next throw sets the flag again. With a shorter wait two loops
        // could run on the one flag.
        isScatter = false;
        co_await wait(2);
    }
    mark(form, "5.8");
    if (weaker)
        startRoutine(hatakeShake_weaker(), "hatakeShake_weaker");
    else
        startRoutine(hatakeShake(), "hatakeShake");
}

// One stop of the digging: walk there, face the way, 3 to 5 digs.
Routine _8::digAt(const std::string& form, float x, int facing) {
    // form is only a reference to the string in the calling routine, so a stop has to be awaited
    // there and not started on its own.
    const std::string tag = "at " + std::to_string(int(x));
    mark(form, "walk", tag);
    co_await fatherMove(x, facing, "_scop");
    int count = 3 + randomNum(3);
    while (count > 0) {
        const bool heavy = random(1) < 0.5f;
        mark(form, "dig", tag);
        // The falling count also picks the sound, so neighbouring digs of one kind differ: light
        // digs at counts 5, 4 and 3 use sounds 2, 1 and 0.
        sePlay(heavy ? "scop_dig_heavy_" + std::to_string(count % 2) : "scop_dig_lite_" + std::to_string(count % 3),
               0.5f);
        co_await fatherCross(heavy ? scopDig : scopGetLow);
        --count;
    }
}

// Goes up and down the field without end and starts nothing after it; only stopping it from
// outside finishes the hour.
Routine _8::_hatakeShake(bool weaker) {
    const std::string form = weaker ? "hatakeShake_weaker" : "hatakeShake";
    float posX = kFieldLeft;
    co_await digAt(form, posX, 1);
    for (;;) {
        // Going right he stops at 961, 976 and so on to 1051. The next step, 1066, would pass the
        // edge, so the loop ends and the stop at 1061 is made separately, already facing left.
        for (posX += kDigStep; posX <= kFieldRight; posX += kDigStep) co_await digAt(form, posX, 1);
        posX = kFieldRight;
        co_await digAt(form, posX, -1);
        // Counted from the right edge, so the stops fall between the earlier ones: 1046, 1031 and
        // on to 956. 941 would leave the field, and he turns at 946 instead.
        for (posX -= kDigStep; posX >= kFieldLeft; posX -= kDigStep) co_await digAt(form, posX, -1);
        posX = kFieldLeft;
        co_await digAt(form, posX, 1);
    }
}

}  // namespace hours
