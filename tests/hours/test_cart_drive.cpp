// The horse-cart drive across every scene that drives a cart: the ramp and its
// exact end, the walking state's speed, the hoofbeats, the camera lead, the
// step with the man, the looping sounds, the turn, the robot's states, the
// riding dog and what a reset leaves.
#include "hours/morning/cart_drive.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/camera_target.hpp"
#include "engine/render/components.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::SceneHarness;

// These lengths are what the timings below rest on: turn_1 lasts 1.5 s, so the turn test finds it
// running at 1.4 s and finished by 1.6 s.
core::HarnessOptions options() {
    core::HarnessOptions o;
    o.animations["father"] = {{"idle", 1}, {"walk", 0.8}};
    o.animations["dog"] = {{"idle", 1}, {"walk", 0.6}};
    o.animations["cart"] = {{"idle", 1},        {"idle_empty", 1},  {"walk", 0.8},       {"walk_back", 0.8},
                            {"walk_close", 0.8}, {"walk_robot", 0.8}, {"walk_back_robot", 0.8},
                            {"walk_close_robot", 0.8}, {"turn_1", 1.5}, {"turn_2", 1.2}};
    for (const char* clip : {"car_run", "car_carry", "car_close", "car_cut", "car_turn"})
        o.clips["se/" + std::string(clip)] = 100;  // longer than any drive here
    o.clips["bgm/forest"] = o.clips["bgm/forest_night"] = 120;
    // Seven hoof clips, numbered 0 to 6. The single digit matters, because the hoofbeat test reads
    // the number from the clip name's last character.
    for (int i = 0; i < 7; ++i) o.clips["se/uma_asi_" + std::to_string(i)] = 0.3;
    for (const char* g : {"room", "kusa", "tuti"})
        for (int i = 0; i < 8; ++i) o.clips["se/asi_father_" + std::string(g) + "_" + std::to_string(i)] = 0.2;
    return o;
}

std::string farm() {
    std::string channels, ids;
    // Each channel is written twice, as an audio source under main and as an id in seAudio. Both
    // come from the same loop, so the list and the objects cannot drift apart. The comma goes
    // before all but the first entry, as JSON allows no trailing one.
    for (int i = 0; i < 6; ++i) {
        const std::string n = "se_" + std::to_string(i);
        channels += std::string(i ? "," : "") + R"({"id": ")" + n + R"(", "name": ")" + n +
                    R"(", "components": [{"type": "audioSource"}]})";
        ids += std::string(i ? "," : "") + "\"" + n + "\"";
    }
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father", "seAudio": [)" +
           ids + R"(]}}], "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}, )" +
           channels + R"(]},
  )" + core::harnessActors() + R"(,
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"id": "cart", "name": "cart", "transform": {"position": [0, -34]}, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "cart", "startState": "idle"}}]},
  {"id": "scene", "name": "scene", "active": false, "components": [{"type": "timeZoneScript"}]}
]})";
}

// The settings are held as a function pointer, so the static table kUsers can be built without
// calling any of those functions before main() begins.
struct User {
    const char* name;
    const CartSettings& (*settings)();
    float distance;        // the long drive: 0 to here
    double seconds;        // and how long it takes
    double startPlayback;  // the walking state's speed in the first frame
};

// The times can be checked by hand. 11.41 s for 100 units fits a top speed of 10 with slowing from
// 15 units before the target: 0.75 s climbing from 4 (5.25 units), 7.98 s cruising (79.75), 0.63 s
// slowing to 5 (4.69) and 2.06 s at 5 (10.31). A top of 15 over 200 units gives 14.59 in the same
// way. A change to the ramp therefore needs new numbers here.
const User kUsers[] = {
    {"hour8", &CartSettings::hour8, 100, 11.41, 0.7},     {"hour11", &CartSettings::hour11, 100, 11.41, 0.7},
    {"hour13", &CartSettings::hour13, 200, 14.59, 0.633}, {"hour14", &CartSettings::hour14, 200, 14.59, 0.633},
    {"hour15", &CartSettings::hour15, 100, 11.41, 0.7},   {"dream3", &CartSettings::dream3, 200, 14.59, 0.633},
};

// GoogleTest finds this by the argument's type and uses it in failure messages; without it a User
// would be printed as raw bytes.
void PrintTo(const User& u, std::ostream* os) { *os << u.name; }

class CartDrive : public ::testing::TestWithParam<User> {
protected:
    SceneHarness h{options()};
    core::timeZoneScript* scene = nullptr;
    engine::GameObject* car = nullptr;
    engine::SpriteAnimator* ani = nullptr;
    core::cameraTargetScript* target = nullptr;

    void SetUp() override {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(farm()));
        h.useRandom(core::RandomPolicy::Seeded, 3);
        // The scene object is loaded inactive and switched on here, after the trace, the random
        // source and the actors are ready. The 0.1 s that follows lets it start before a test uses
        // it.
        h.object("scene")->setActive(true);
        scene = h.component<core::timeZoneScript>("scene");
        car = h.object("cart");
        ani = car->getComponent<engine::SpriteAnimator>();
        target = h.component<core::cameraTargetScript>("cameraTarget");
        // The tests use these pointers without checking them, so a missing object has to stop the
        // case here.
        ASSERT_TRUE(scene && car && ani && target);
        h.run(0.1);
    }
    const CartSettings& settings() const { return GetParam().settings(); }
    // Builds a new Cart for each call. In cart().moveCar(...) that Cart is gone at the end of the
    // statement while the drive runs on for many frames, so a routine must keep its own copy of
    // what it needs and not refer back to the Cart.
    Cart cart() const { return {*scene, Obj(car), engine::Ref<engine::SpriteAnimator>(ani), settings()}; }
    float x() const { return car->position().x; }
    bool facesRight() const { return car->localScale().x > 0; }
    // Searches from the newest event backwards and gives nullptr when there is none. The result
    // points into the trace, so it should be read before more frames add events.
    const core::TraceEvent* last(const std::string& kind, const std::string& path) const {
        for (auto it = h.events().rbegin(); it != h.events().rend(); ++it)
            if (it->kind == kind && it->path == path) return &*it;
        return nullptr;
    }
    // Plays the drive out; false when it never arrives.
    bool driveTo(float posX, int muki = 0, const std::string& add = "") {
        const engine::RoutineHandle drive = cart().moveCar(posX, muki, add);
        return h.runUntil([&] { return !h.world.scheduler().running(drive); }, 60);
    }
    // Finds a clip by what is playing, not by channel number, so the tests do not depend on which
    // channel a sound was given. A nullptr therefore also serves as the answer that the clip is
    // silent.
    engine::AudioSource* channel(const std::string& clip) const {
        for (const auto& c : scene->seAudio)
            if (c && c->isPlaying() && c->clip() == "se/" + clip) return c.get();
        return nullptr;
    }
};

TEST_P(CartDrive, RampsUpCruisesSlowsAndStopsExactlyOnItsTarget) {
    const User& u = GetParam();
    const float top = settings().topSpeed;
    car->setPosition({0, -34, 0});
    const engine::RoutineHandle drive = cart().moveCar(u.distance, 0, "");
    const double t0 = h.world.time().time;
    // Checked before any frame has run: the walking state has to be slowed within the call itself,
    // or its first frame would play at full speed.
    EXPECT_NEAR(ani->stateSpeed("walk"), u.startPlayback, 0.01);
    std::optional<double> atTop, slowing, atFloor;
    float before = x();  // the first frame's step is taken in the call
    // The limit of 30 s ends the loop even if the cart never arrives; the time check further down
    // then fails.
    while (h.world.scheduler().running(drive) && h.world.time().time - t0 < 30) {
        h.run(SceneHarness::kStep);
        const double t = h.world.time().time - t0;
        // The speed is measured from the distance covered in one step, so the test sees what the
        // cart really does and not a value the drive reports.
        const float speed = (x() - before) / static_cast<float>(SceneHarness::kStep);
        before = x();
        if (!atTop && speed >= top - 1e-3f) {
            atTop = t;
            EXPECT_NEAR(ani->stateSpeed("walk"), 1.0, 1e-6) << "full speed plays the walk at 1";
        }
        // Slowing is looked for only after top speed was reached; during the climb the speed is
        // also below the top and would be mistaken for it.
        if (atTop && !slowing && speed < top - 1e-3f) slowing = t;
        if (slowing && !atFloor && speed <= 5 + 1e-3f) atFloor = t;
    }
    const double frames2 = 2 * SceneHarness::kStep;
    ASSERT_TRUE(atTop && slowing && atFloor);
    // The drive starts at 4, gains and loses 8 a second, and slows no further than 5. A top speed
    // of 10 would give (10 - 4) / 8 = 0.75 s up and (10 - 5) / 8 = 0.625 s down. The two frames of
    // tolerance cover the rounding of these moments to whole steps.
    const double rampUp = (top - 4) / 8, slowDown = (top - 5) / 8;
    EXPECT_NEAR(*atTop, rampUp, frames2);
    EXPECT_NEAR(*atFloor - *slowing, slowDown, frames2);
    EXPECT_NEAR(h.world.time().time - t0, u.seconds, frames2);
    // Compared without tolerance: the last step has to land on the target itself, since a
    // remainder would add up over successive drives.
    EXPECT_EQ(x(), u.distance) << "exactly on the target";
    EXPECT_EQ(ani->currentState(), settings().idleAtEnd ? "idle" : "walk");
    EXPECT_EQ(ani->stateSpeed("walk"), 1);
    const core::TraceEvent* arrive = last("arrive", "cart");
    ASSERT_TRUE(arrive);
    EXPECT_EQ(arrive->details.value("x", 0.f), u.distance);
    // The cast to int matters, because std::to_string on the float would give "100.000000" and
    // never match the event's text.
    EXPECT_TRUE(h.expectOrdered({{"drive", "cart", "\"to\":" + std::to_string(int(u.distance))}, {"arrive", "cart"}}));
}

TEST_P(CartDrive, AShortDriveNeverSlowsAndADriveToItsOwnPlaceTakesOneFrame) {
    car->setPosition({50, -34, 0});
    // Three units are too short to reach full speed: from 4, gaining 8 a second, they take about
    // half a second (4 * 0.5 + 4 * 0.25 = 3) and end near a speed of 8.
    const engine::RoutineHandle drive = cart().moveCar(53, 0, "");
    float before = x();
    std::vector<float> speeds;
    while (h.world.scheduler().running(drive)) {
        h.run(SceneHarness::kStep);
        // The step that reaches 53 is left out, as it is cut short at the target and would look
        // like a loss of speed.
        if (x() < 53) speeds.push_back((x() - before) / static_cast<float>(SceneHarness::kStep));
        before = x();
    }
    EXPECT_EQ(x(), 53);
    ASSERT_GE(speeds.size(), 10u);
    for (size_t i = 1; i < speeds.size(); ++i)
        EXPECT_NEAR(speeds[i] - speeds[i - 1], 8 * SceneHarness::kStep, 1e-3) << "gains 8 a second to the end, frame " << i;

    // The camera follows the cart: the lead to one side is replaced at once by the return.
    target->changeParent(Obj(car), true);
    const uint64_t start = h.world.time().frameCount;
    const engine::RoutineHandle still = cart().moveCar(53, 0, "");
    // Even a drive of no length is still running when the call returns and ends in the next frame,
    // so code waiting on the handle waits one frame in this case too.
    EXPECT_TRUE(h.world.scheduler().running(still));
    h.run(SceneHarness::kStep);
    EXPECT_FALSE(h.world.scheduler().running(still));
    EXPECT_EQ(h.world.time().frameCount - start, 1u);
    EXPECT_EQ(x(), 53);
    // The widest offset is tracked over 150 steps because the end value alone would hide a lead
    // that swung out and came back.
    float widest = 0;
    for (int i = 0; i < 150; ++i) {
        h.run(SceneHarness::kStep);
        widest = std::max(widest, std::abs(target->pos.x));
    }
    EXPECT_LT(widest, 0.1f);
    EXPECT_EQ(target->pos.x, 0);
}

TEST_P(CartDrive, BackingKeepsTheFacingAndEveryDriveEndsInItsOwnFacing) {
    car->setPosition({0, -34, 0});
    scene->right(Obj(car));
    // The cart goes left from 0 to -40 while still facing right, which is what sets backCar()
    // apart from a plain move.
    const engine::RoutineHandle drive = cart().backCar(-40);
    EXPECT_EQ(ani->currentState(), "walk_back");
    h.run(1);
    EXPECT_TRUE(facesRight());
    EXPECT_LT(x(), 0);
    ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(drive); }, 20));
    EXPECT_EQ(x(), -40);
    EXPECT_TRUE(facesRight());

    // The cases run on from one another, starting at -40. A muki of 0 faces the way of travel, and
    // a drive to the cart's own place counts as rightward, as the fourth case shows. A muki of 1
    // faces right whatever the direction; the other values used, -1 and 7, face left.
    struct Case {
        float to;
        int muki;
        bool right;
    } const cases[] = {{-60, 0, false}, {-60, 1, true}, {-20, -1, false}, {-20, 0, true}, {0, 7, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(driveTo(c.to, c.muki));
        EXPECT_EQ(facesRight(), c.right) << "to " << c.to << " muki " << c.muki;
    }
}

TEST_P(CartDrive, HoofbeatsComeInPairsEverySixTenthsOfStateTime) {
    car->setPosition({0, -34, 0});
    h.clearEvents();
    constexpr double dt = SceneHarness::kStep;
    const engine::RoutineHandle drive = cart().moveCar(GetParam().distance, 0, "");
    const double t0 = h.world.time().time;
    // Hoofbeats follow the walking state's clock, which runs slower than the world's while the
    // cart is slow. The test rebuilds that clock by adding speed times dt for each frame,
    // beginning with the step already taken inside moveCar().
    double stateTime = ani->stateSpeed("walk") * dt;  // the walk's own clock, as the cart paced it
    struct Hoof {
        double time, stateTime;
        int clip;
    };
    std::vector<Hoof> hooves;
    size_t seen = 0;
    while (h.world.scheduler().running(drive)) {
        // A sound heard during the frame is recorded with the clock as it stood before that frame.
        const double before = stateTime;
        h.run(dt);
        // Nothing is added once the drive has ended, because the state's speed is then back at 1
        // and no longer belongs to the drive.
        if (h.world.scheduler().running(drive)) stateTime += ani->stateSpeed("walk") * dt;
        for (; seen < h.events().size(); ++seen) {
            const core::TraceEvent& e = h.events()[seen];
            const std::string clip = e.details.value("clip", "");
            // rfind with position 0 is a test for the prefix, which keeps loops and footsteps out
            // of the list.
            if (e.kind == "sound" && clip.rfind("se/uma_asi_", 0) == 0) hooves.push_back({e.time, before, clip.back() - '0'});
        }
    }
    ASSERT_GE(hooves.size(), 20u);
    EXPECT_NE(hooves.front().clip, 0) << "never uma_asi_0 first";
    for (size_t i = 1; i < hooves.size(); ++i) EXPECT_NE(hooves[i].clip, hooves[i - 1].clip) << i;
    // Two entries are taken at a time, and a last hoofbeat without its partner is skipped, since
    // the drive may end between the two.
    for (size_t i = 0; i + 1 < hooves.size(); i += 2) {
        // The gap inside a pair is 0.25 s of world time and does not stretch with the cart's
        // speed, unlike the gap between pairs.
        EXPECT_NEAR(hooves[i + 1].time - hooves[i].time, 0.25, dt) << "pair " << i / 2;
        // Every 0.6 s of the walk's time: less often while the cart is slow.
        EXPECT_NEAR(hooves[i].stateTime, 0.6 * double(i / 2 + 1), 0.02 * double(i / 2 + 1)) << "pair " << i / 2;
        if (i >= 2) {
            EXPECT_NEAR(hooves[i].stateTime - hooves[i - 2].stateTime, 0.6, 0.02) << "pair " << i / 2;
        }
    }
    // At full speed the first pair would come after 0.6 s. The walk starts at about 0.7 or 0.63 of
    // its speed, so 0.6 s of its own time takes longer than that.
    EXPECT_GT(hooves[0].time - t0, 0.62) << "the first pair comes later while the cart is slow";
}

TEST_P(CartDrive, TheCameraLeadsOnlyACartItFollows) {
    // Decides the last case below: settings that lead only when the camera is still leave a
    // running offset move to finish at 10, while the others replace it with the lead of 4 and
    // later return to 0.
    const bool leadsWhileMoving = !settings().leadOnlyWhenStill;
    struct Case {
        const char* what;
        bool onCart, moving;
        float to, midway, after;  // the offset halfway and after the drive from 0
    } const cases[] = {
        {"following the cart", true, false, 100, 4, 0},
        {"following the cart leftwards", true, false, -100, -4, 0},
        {"following the man", false, false, 100, 0, 0},
        {"an offset move running", true, true, 100, leadsWhileMoving ? 4.f : 10.f, leadsWhileMoving ? 0.f : 10.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car->setPosition({0, -34, 0});
        target->changeParent(c.onCart ? Obj(car) : scene->father, true);
        // The move has to start before the drive, because the question is what the drive does with
        // an offset already changing.
        if (c.moving) target->move(10, 0, 1);
        const engine::RoutineHandle drive = cart().moveCar(c.to, 0, "");
        h.run(1);
        if (!c.moving) {
            // One second into a lead of two seconds the offset is half of the full one, 2 of 4.
            // The case with a move of its own is left out, as its halfway value is a different
            // one.
            EXPECT_NEAR(target->pos.x, c.midway / 2, 0.1) << "over 2 s";
        }
        h.run(3);
        EXPECT_NEAR(target->pos.x, c.midway, 1e-3);
        EXPECT_EQ(target->pos.y, 0);
        ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(drive); }, 20));
        // Slightly longer than the two seconds the return takes.
        h.run(2.1);
        EXPECT_NEAR(target->pos.x, c.after, 1e-3);
    }
}

TEST_P(CartDrive, FallsIntoStepWithTheManOnlyWhereItShould) {
    scene->fatherPosition(0, false);
    car->setPosition({0, -34, 0});
    scene->fatherMove(400, 0);
    // The man needs this time to reach a steady speed before the cart sets off, so that the two
    // can be compared later.
    h.run(1.3);  // the man at his top speed
    const float manFrom = 0, cartFrom = x();
    const engine::RoutineHandle drive = cart().moveCar(100, 0, "");
    h.run(2.2);  // the cart at full speed for a second and more
    // Being in step means that both have the same fractional part of a unit. Using floor keeps the
    // result between 0 and 1 for negative positions as well: -0.25 gives 0.75.
    auto fraction = [](float v) { return v - std::floor(v); };
    const float man = fraction(scene->father->position().x - manFrom), own = fraction(x() - cartFrom);
    // Fractions wrap around at 1, so the shorter way round is taken: 0.98 and 0.01 are 0.03 apart,
    // not 0.97.
    const float apart = std::min(std::abs(man - own), 1 - std::abs(man - own));
    if (settings().syncWithMan)
        EXPECT_LT(apart, 1e-3f) << man << " vs " << own;
    else
        EXPECT_GT(apart, 0.05f) << man << " vs " << own;
    ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(drive); }, 20));
    // Falling into step shifts the cart by part of a unit, and that shift must not carry over to
    // where it stops.
    EXPECT_EQ(x(), 100) << "in step and still exactly on the target";
}

TEST_P(CartDrive, LoopsStartAtOnceAndFadeTheWorkLoopOnlyWithoutASuffix) {
    const CartSettings& s = settings();
    for (const std::string add : {"", "_close"}) {
        SCOPED_TRACE("suffix '" + add + "'");
        car->setPosition({0, -34, 0});
        const engine::RoutineHandle drive = cart().moveCar(30, 0, add);
        // The work loop is expected only when the settings name one and the drive has no suffix;
        // with "_close" it must stay silent while the other two loops play.
        const bool work = add.empty() && !s.workLoop.empty();
        EXPECT_TRUE(channel("car_run"));
        EXPECT_TRUE(channel(s.secondLoop));
        if (!s.workLoop.empty()) {
            EXPECT_EQ(channel(s.workLoop) != nullptr, work);
        }
        ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(drive); }, 20));
        engine::AudioSource* run = channel("car_run");
        ASSERT_TRUE(run);
        // Half the volume after 0.15 s means a fade of about 0.3 s. By 0.35 s the channels have
        // stopped, and as the clips last 100 s, that can only come from the fade.
        h.run(0.15);
        EXPECT_NEAR(run->volume(), 0.5, 0.1) << "halfway through the fade";
        h.run(0.2);
        EXPECT_FALSE(channel("car_run"));
        EXPECT_FALSE(channel(s.secondLoop));
        if (work) {
            EXPECT_FALSE(channel(s.workLoop));
        }
    }
}

TEST_P(CartDrive, TurnsInTwoHalvesWithItsOwnSoundsAndCamera) {
    const CartSettings& s = settings();
    car->setPosition({1480, -34, 0});
    scene->right(Obj(car));
    target->changeParent(Obj(car), true);
    const engine::RoutineHandle first = cart().turnFirst();
    EXPECT_EQ(ani->currentState(), "turn_1");
    EXPECT_EQ(channel("car_run") != nullptr, s.turnSounds);
    EXPECT_EQ(channel(s.secondLoop) != nullptr, s.turnSounds);
    h.run(1.4);
    EXPECT_TRUE(h.world.scheduler().running(first));
    h.run(0.2);
    EXPECT_FALSE(h.world.scheduler().running(first));

    // Facing, place, state and camera offset are all checked before a frame runs, so turnSecond()
    // has to set them within the call. If any came a frame later, the cart would be drawn once in
    // its old place.
    const engine::RoutineHandle second = cart().turnSecond(-1, 1510);
    EXPECT_FALSE(facesRight());
    EXPECT_EQ(car->position().x, 1510);
    EXPECT_EQ(car->position().y, -34);
    EXPECT_EQ(ani->currentState(), "turn_2");
    EXPECT_EQ(target->pos.x, s.turnSwingsCamera ? 30.f : 0.f);
    ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(second); }, 5));
    EXPECT_EQ(channel("car_run") != nullptr, s.turnSounds) << "the fade begins once turn_2 played out";
    // Long enough for the 0.3 s fade to finish. With the two seconds after it, the camera has had
    // time to swing back to 0.
    h.run(0.4);
    EXPECT_FALSE(channel("car_run"));
    h.run(2);
    EXPECT_NEAR(target->pos.x, 0, 1e-3);
}

TEST_P(CartDrive, AfterTheYear2030TheRobotsWalkFollowsTheCart) {
    // Set before the drive starts, because the name of the walking state is expected to be right
    // as soon as moveCar() returns.
    scene->over2030 = true;
    const std::string walk = settings().robotAfter2030 ? "walk_robot" : "walk";
    car->setPosition({0, -34, 0});
    const engine::RoutineHandle drive = cart().moveCar(100, 0, "");
    EXPECT_EQ(ani->currentState(), walk);
    EXPECT_NEAR(ani->stateSpeed(walk), GetParam().startPlayback, 0.01);
    if (walk != "walk") {
        // The pacing must go to the state in use; a slowed "walk" would stay behind unnoticed and
        // show in a later drive.
        EXPECT_EQ(ani->stateSpeed("walk"), 1);
    }
    h.run(3);
    EXPECT_EQ(ani->stateSpeed(walk), 1);
    ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(drive); }, 20));
    EXPECT_EQ(ani->stateSpeed(walk), 1);
}

TEST_P(CartDrive, AResetMidDriveParksTheCartWithEveryOtherStateAtSpeedOne) {
    car->setPosition({600, -34, 0});
    cart().moveCar(100, 0, "");
    h.run(0.4);  // still gaining speed
    EXPECT_LT(ani->stateSpeed("walk"), 1);
    // Stopping the routines cuts the drive off during its climb, so the ending that puts the walk
    // back to speed 1 does not run. park() has to do that itself, which the checks after it
    // confirm.
    scene->stopAllRoutines();
    EXPECT_EQ(ani->stateSpeed("idle_empty"), 1) << "the drive touched only its walking state";
    cart().park(208);
    EXPECT_EQ(ani->currentState(), "idle_empty");
    EXPECT_EQ(ani->stateSpeed("idle_empty"), 1);
    EXPECT_EQ(ani->stateSpeed("walk"), 1);
    EXPECT_EQ(car->position().x, 208);
    EXPECT_EQ(car->position().y, -34);
    // The drive was heading left from 600 to 100, so facing right here is the work of park().
    EXPECT_TRUE(facesRight());
    EXPECT_EQ(car->getComponent<engine::SpriteRenderer>()->sortingOrder, -30);
    h.run(1);
    EXPECT_EQ(car->position().x, 208) << "nothing of the drive goes on";
}

INSTANTIATE_TEST_SUITE_P(Users, CartDrive, ::testing::ValuesIn(kUsers),
                         [](const auto& info) { return std::string(info.param.name); });

// The riding dog rises and sinks with the cart's frames: "<word> <number>".
TEST(CartDogRide, SitsHigherOnOddFramesAndStopsOnANameWithoutANumber) {
    SceneHarness h{options()};
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(farm()));
    h.object("scene")->setActive(true);
    h.run(0.1);  // the cart's player has shown its first frame
    auto* scene = h.component<core::timeZoneScript>("scene");
    engine::GameObject* car = h.object("cart");
    h.object("dog")->setParent(car, false);
    auto* sprite = car->getComponent<engine::SpriteRenderer>();
    // The sprite names below are not in the harness, which reports them as errors; announcing the
    // message keeps it from failing the test.
    h.expectError("unknown sprite");
    // The dog sits at 8 on odd frame numbers and 7 on even ones, while its x comes from the
    // settings, -11 or -12. The word before the number plays no part.
    struct Case {
        const CartSettings& settings;
        const char* sprite;
        float x, y;
    } const cases[] = {{CartSettings::hour13(), "mower 3", -11, 8}, {CartSettings::hour13(), "mower 4", -11, 7},
                       {CartSettings::hour14(), "tedder 7", -12, 8}, {CartSettings::hour14(), "tedder 10", -12, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        bool riding = false;
        const Cart cart{*scene, Obj(car), car->getComponent<engine::SpriteAnimator>(), c.settings};
        sprite->setSprite(c.sprite);
        // The ride keeps the address of riding and goes on until the flag is cleared, so the flag
        // has to outlive the routine. That is why the loop clears it and sees the routine end
        // before leaving the block.
        const engine::RoutineHandle ride = cart.dogInCar(&riding);
        EXPECT_TRUE(riding);
        EXPECT_EQ(scene->dog->localPosition().x, c.x) << "at once";
        EXPECT_EQ(scene->dog->localPosition().y, c.y);
        // Switches to a frame of the other parity, so the height has to change from 8 to 7 or from
        // 7 to 8.
        sprite->setSprite(c.y == 8 ? "cart 2" : "cart 1");
        h.run(SceneHarness::kStep);
        EXPECT_EQ(scene->dog->localPosition().y, c.y == 8 ? 7 : 8) << "after the frame";
        riding = false;
        h.run(2 * SceneHarness::kStep);
        EXPECT_FALSE(h.world.scheduler().running(ride));
    }
    // Four ways for a name to lack a number: no space, a word instead, digits followed by a
    // letter, and nothing after the space. In each, the routine has to be over when the call
    // returns.
    for (const char* bad : {"mower", "mower x", "mower 3x", "mower "}) {
        bool riding = false;
        sprite->setSprite(bad);
        h.expectError("has no number");
        const Cart cart{*scene, Obj(car), car->getComponent<engine::SpriteAnimator>(), CartSettings::hour13()};
        const engine::RoutineHandle ride = cart.dogInCar(&riding);
        EXPECT_FALSE(h.world.scheduler().running(ride)) << bad;
    }
}

// The shipped farm's one horse and cart: parked outside, with every state the drives and
// turns play, each drawn by sprites whose second word is a number.
TEST(CartShipped, StandsParkedOnTheGravelWithTheStatesTheDrivesPlay) {
    // Runs on the shipped data and not on the small scene above, so it catches a state or sprite
    // name changed in the assets that the code still expects.
    core::ShippedFarm farm("cart-shipped", engine::DateTime::make(2027, 1, 3, 7, 30, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.frames(2);
    engine::GameObject* car = farm.world.find("cart");
    ASSERT_TRUE(car && car->activeInHierarchy());
    // The same place, layer and state that park(208) leaves behind, so a reset brings the cart
    // back to how the farm first shows it.
    EXPECT_EQ(car->position().x, 208);
    EXPECT_EQ(car->position().y, -34);
    EXPECT_EQ(car->getComponent<engine::SpriteRenderer>()->sortingOrder, -30);
    auto* ani = car->getComponent<engine::SpriteAnimator>();
    ASSERT_TRUE(ani);
    EXPECT_EQ(ani->currentState(), "idle_empty");
    const engine::AnimationController* data = farm.world.services().animations->find(ani->controller);
    ASSERT_TRUE(data);
    for (const char* state : {"idle", "idle_empty", "walk", "walk_back", "turn_1", "turn_2"}) {
        const engine::AnimationState* s = data->state(state);
        ASSERT_TRUE(s) << state;
        for (const auto& frame : s->frames) {
            const size_t space = frame.sprite.find(' ');
            ASSERT_NE(space, std::string::npos) << frame.sprite;
            EXPECT_EQ(frame.sprite.substr(0, space), "cart");
            // Whatever follows the space must be digits alone: "cart 12" passes and "cart 3x" does
            // not. dogInCar() reads this number from the sprite on show and gives up on a name
            // without one.
            EXPECT_EQ(frame.sprite.find_first_not_of("0123456789", space + 1), std::string::npos) << frame.sprite;
        }
    }
    // A turn that begins with the walk's own first sprite would suggest that its frames were never
    // filled in separately.
    EXPECT_NE(data->state("turn_1")->frames.front().sprite, data->state("walk")->frames.front().sprite);
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
