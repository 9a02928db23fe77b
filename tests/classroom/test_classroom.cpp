// The classroom as shipped, headless at fixed steps and driven by keys: the
// person's walking and spots, the eraser, the unlocking of the chores, data
// refused at load, and the whole scene played through the farm program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "classroom/hito_script.hpp"
#include "classroom/props.hpp"
#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_system.hpp"
#include "engine/trace.hpp"
#include "tests/support/farm_run.hpp"
#include "tests/support/test_world.hpp"

namespace classroom {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Key;
using nlohmann::json;

// The two heights at which place() sets the person down. The podium lies 5 units higher, and
// hito->up has to be set to agree with the height used.
constexpr float kFloor = -31, kPodium = -26;

// Parsed anew at each call, so a test can cut or change its own copy and the next test still gets
// the scene as shipped.
json shippedScene() {
    std::ifstream in(fs::path(FARM_DATA_DIR) / "scenes" / "classroom.json");
    return json::parse(in);
}

// Every object of the list (children too) for which f is true goes.
void removeObjects(json& list, const std::function<bool(const json&)>& f) {
    // erase() hands back the next element, so the step forward is taken only for an object that
    // stays. A removed object takes its children with it, so only kept ones are searched deeper.
    for (auto it = list.begin(); it != list.end();) {
        if (f(*it)) {
            it = list.erase(it);
            continue;
        }
        if (it->contains("children")) removeObjects((*it)["children"], f);
        ++it;
    }
}

// Depth first, a parent before its children; null when no object has the id. The pointer leads
// into the list itself, so writing through it changes the scene, and it holds only until the list
// is next reshaped.
json* objectById(json& list, const std::string& id) {
    for (json& o : list) {
        if (o.value("id", "") == id) return &o;
        if (o.contains("children"))
            if (json* found = objectById(o["children"], id)) return found;
    }
    return nullptr;
}

bool tagged(const json& o, const std::string& tag) { return o.value("tag", "") == tag; }

// A world with the scene's data folder and no scene yet: a test calls load(), or startPlaying() to
// have the opening behind it. The three script pointers stay null until load() has succeeded.
class Classroom : public ::testing::Test {
protected:
    // Declared first, so it is already capturing while the world below is built and goes only
    // after the world is gone.
    engine::LogCapture log;
    testing_support::TestWorld bench{"classroom", {}, FARM_DATA_DIR};
    engine::World& world = bench.world;
    // Random intervals come out at their lowest, which lets the tests state waiting times in
    // seconds.
    engine::ScopedRandom lowest{std::make_unique<engine::LowestRandom>()};
    // Step markers in the order in which they were traced; count() reads them to tell whether a
    // chore began, and how often.
    std::vector<std::string> markers;
    hitoScript* hito = nullptr;
    kokubanScript* board = nullptr;
    rockerScript* rocker = nullptr;

    void SetUp() override {
        // The sink holds a pointer to this fixture, so TearDown has to take it off before the
        // fixture is destroyed.
        engine::trace().setSink([this](const json& line) {
            if (line["kind"] == "step") markers.push_back(line["details"]["marker"]);
        });
    }
    void TearDown() override { engine::trace().setSink(nullptr); }

    // A refused scene returns before the lookups. After a good load the three names are taken as
    // present, so a test may remove other objects but not these.
    bool load(const json& scene = shippedScene()) {
        if (!world.loadSceneFromJson(scene, "classroom")) return false;
        hito = world.find("hito")->getComponent<hitoScript>();
        board = world.find("kokubanBoard")->getComponent<kokubanScript>();
        rocker = world.find("rocker")->getComponent<rockerScript>();
        return true;
    }
    engine::Input& input() { return *bench.platform->input; }
    void frames(int n) { bench.frames(n); }
    // Sixty frames make a second, rounded to the nearest whole frame: 0.27 s gives 16.2, so 16
    // frames.
    void run(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }
    // Asks before each frame and once more after the last, so a condition already true costs no
    // frame and one met by the very last frame still counts.
    bool runUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int f = 0; f < std::lround(maxSeconds * 60); ++f) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    // Two frames in all: one with the key down and one with it up, so that the next tap is a fresh
    // press.
    void tap(Key k) {
        input().keyDown(k);
        frames(1);
        input().keyUp(k);
        frames(1);
    }
    // Keys held together for that long; `each` is checked after every frame.
    void hold(std::initializer_list<Key> keys, double seconds, const std::function<void()>& each = {}) {
        for (Key k : keys) input().keyDown(k);
        for (int f = 0; f < std::lround(seconds * 60); ++f) {
            frames(1);
            if (each) each();
        }
        // One more frame after the release lets the scripts react to it. `each` does not see that
        // frame, so what holds at rest has to be checked by the test.
        for (Key k : keys) input().keyUp(k);
        frames(1);
    }
    // Loads the scene and plays the opening through: Space at once, then until the player has control.
    void startPlaying(const json& scene = shippedScene()) {
        // The 30 s is only an upper bound; with the lowest intervals the opening ends after about
        // 16.5 s.
        ASSERT_TRUE(load(scene));
        tap(Key::Space);
        ASSERT_TRUE(runUntil([&] { return !hito->isRemote; }, 30));
    }
    // Sets the person down without a walk. Height and `up` change together, and a spot at x is
    // selected only once the frames below have run.
    void place(float x, bool onPodium = false) {
        hito->gameObject().setPosition({x, onPodium ? kPodium : kFloor, 0});
        hito->up = onPodium;
        frames(2);  // the physics step reports the spot
    }
    float x() const { return hito->gameObject().position().x; }
    std::string state() const { return hito->anim->currentState(); }
    int count(const std::string& marker) const {
        return static_cast<int>(std::count(markers.begin(), markers.end(), marker));
    }
    // Returns at once when no chore has taken control, so a caller needs to check the spot or the
    // marker as well to know that one ran.
    bool doneChore() { return runUntil([&] { return !hito->isRemote; }, 30); }
};

// ---- the opening -------------------------------------------------------------------------

TEST_F(Classroom, TheSeatedPictureShowsFromTheFirstFrameAndTheWritingGoesOnUntilSpace) {
    ASSERT_TRUE(load());
    frames(1);
    auto* sprite = hito->gameObject().getComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sprite->spriteName, "hito write0");
    // Nearly twice as long as the whole opening takes once Space is pressed, so still being remote
    // shows that time alone does not end the writing.
    run(30);
    EXPECT_TRUE(hito->isRemote);
    EXPECT_TRUE(sprite->spriteName == "hito write0" || sprite->spriteName == "hito write1") << sprite->spriteName;
    EXPECT_NE(world.find("startText"), nullptr);
}

TEST_F(Classroom, SpaceInTheFirstSecondsStillCounts) {
    ASSERT_TRUE(load());
    // Half a second is well before the first check at 3 s, so the press has to be kept in
    // spacePush until then.
    run(0.5);
    tap(Key::Space);
    EXPECT_TRUE(hito->spacePush);
    // 3 s to the first check, then 1 + 5 + 1 + 5.2 + 0.3 + 0.9 s with the lowest random intervals.
    ASSERT_TRUE(runUntil([&] { return !hito->isRemote; }, 20));
    // The parts listed above add up to 16.4 s; the window of 16.35 to 16.55 s leaves room for the
    // float steps.
    EXPECT_NEAR(world.time().time, 16.45, 0.1);  // "about 5 s": float steps may add one interval
    EXPECT_EQ(world.find("startText"), nullptr);
    EXPECT_EQ(state(), "stand");
}

TEST_F(Classroom, AMissingNamedObjectIsLoggedOnceAndSkipped) {
    json scene = shippedScene();
    removeObjects(scene["objects"], [](const json& o) { return o.value("name", "") == "startText"; });
    startPlaying(scene);
    const std::string text = log.text();
    EXPECT_NE(text.find("\"startText\""), std::string::npos);
    // The first and the last occurrence are the same one, so the name stands in the log exactly
    // once.
    EXPECT_EQ(text.find("\"startText\""), text.rfind("\"startText\""));
}

// ---- walking -----------------------------------------------------------------------------

struct Speed {
    const char* how;
    float remote;  // 0: the arrow key
    float unitsPerSecond;
};

// Adds only the parameter to the fixture; the speeds are listed at the instantiation below.
class ClassroomWalking : public Classroom, public ::testing::WithParamInterface<Speed> {};

TEST_P(ClassroomWalking, CoversItsSpeedInASecond) {
    startPlaying();
    const float from = x();
    if (GetParam().remote == 0) {
        hold({Key::Right}, 1);
    } else {
        hito->isRemote = true;
        // The goal lies 100 units off, far more than the 15 that the faster scripted walk covers
        // in a second, so the walk cannot arrive while it is being measured.
        hito->remoteMove(GetParam().remote, from + 100, true);
        run(1);
    }
    // Four percent is 1.2 units at 30 a second and 0.12 at 3, a little over two frames of walking
    // in each case.
    EXPECT_NEAR(x() - from, GetParam().unitsPerSecond, GetParam().unitsPerSecond * 0.04f);
}

INSTANTIATE_TEST_SUITE_P(Classroom, ClassroomWalking,
                         ::testing::Values(Speed{"key", 0, 30}, Speed{"remote_half", 0.5f, 15},
                                           Speed{"remote_tenth", 0.1f, 3}),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(Classroom, TheWallStopsThePersonJustShortAndStoppingLeavesAWholeX) {
    startPlaying();
    // From 100 to 115 is 15 units, half a second at 30 a second; the rest of the 1.5 s is spent
    // pushing against the wall.
    place(100, true);
    hold({Key::Right}, 1.5, [&] { ASSERT_LT(x(), 115.0f); });
    EXPECT_EQ(x(), std::round(x()));
    // Equality is allowed here though not during the walk, since stopping rounds x: 114.8 would
    // become 115.
    EXPECT_LE(x(), 115.0f);
    hold({Key::Left}, 0.27);
    EXPECT_EQ(x(), std::round(x()));
}

TEST_F(Classroom, TheBroomChangesTheWalkAndIdleStates) {
    startPlaying();
    for (bool broom : {false, true}) {
        // The broom is put in hand directly, without the locker's chore, so only the choice of
        // state is tested.
        hito->isHouki = broom;
        input().keyDown(Key::Left);
        frames(3);
        EXPECT_EQ(state(), broom ? "walk_houki" : "walk");
        input().keyUp(Key::Left);
        frames(1);
        EXPECT_EQ(state(), broom ? "idle_houki" : "Default");
    }
}

TEST_F(Classroom, ASpotEnteredDuringAScriptedWalkIsNotSelected) {
    startPlaying();
    hito->isRemote = true;
    // The test set isRemote itself, so the walk's own handle, not that flag, tells when it has
    // ended.
    const RoutineHandle walk = hito->remoteMove(0.5f, -110, false);
    ASSERT_TRUE(runUntil([&] { return !world.scheduler().running(walk); }, 10));
    hito->isRemote = false;
    // The person now stands inside the locker's spot, but the entry fell in the scripted walk and
    // giving back control does not make up for it.
    EXPECT_EQ(hito->selectEnabledEventName, "");
    tap(Key::Space);
    EXPECT_FALSE(hito->isRemote);
    EXPECT_EQ(count("rockerSetup"), 0);
    // Out of the locker's spot and back in: now it counts.
    hold({Key::Right}, 0.6);
    EXPECT_EQ(hito->selectEnabledEventName, "");
    hold({Key::Left}, 0.2);
    EXPECT_EQ(hito->selectEnabledEventName, "rocker");
}

TEST_F(Classroom, SpaceOutsideAnySpotChangesOnlySpacePush) {
    startPlaying();
    // The opening has left this true, so it is cleared first to make the press visible.
    hito->spacePush = false;
    const auto snapshot = [&] {
        // The scheduler's count is included so that a routine started by the press would show even
        // if it had moved nothing yet. spacePush is left out, being the one value meant to change.
        return std::tuple{x(), hito->flag, hito->isRemote, hito->isHouki, hito->selectEnabledEventName, state(),
                          rocker->gomiCount, board->gameObject().position().y, world.scheduler().count()};
    };
    const auto before = snapshot();
    tap(Key::Space);
    frames(3);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(hito->spacePush);
}

TEST_F(Classroom, ARemoteMoveToTheCurrentXEndsAtOnceFacingTheGivenWay) {
    startPlaying();
    const float from = x();
    ASSERT_TRUE(hito->right);
    const RoutineHandle move = hito->remoteMove(0.5f, from, false);
    // Checked before any frame has run: the call itself turns the person, and the scale of -1
    // mirrors the picture to match.
    EXPECT_FALSE(hito->right);
    EXPECT_EQ(hito->gameObject().localScale().x, -1.0f);
    EXPECT_EQ(hito->remoteHorizontal, 0.0f);
    frames(1);
    EXPECT_FALSE(world.scheduler().running(move));
    EXPECT_EQ(x(), from);
}

// ---- the eraser ----------------------------------------------------------------------------

struct Steer {
    const char* name;
    std::vector<Key> keys;
    // Signed, with up positive: steering down gives a negative y.
    engine::Vec2 top;  // speed per axis once it has built up
};

class ClassroomEraser : public Classroom, public ::testing::WithParamInterface<Steer> {};

TEST_P(ClassroomEraser, TopsOutPerAxisAndAnAxisAtZeroStopsAtOnce) {
    startPlaying();
    // Both flags are set by hand, which skips the blackboard's opening chore: the person no longer
    // answers the keys and the eraser does.
    hito->isRemote = true;
    board->isCleaner = true;
    const auto& keys = GetParam().keys;
    for (Key k : keys) input().keyDown(k);
    run(1);
    EXPECT_NEAR(board->speed.x, GetParam().top.x, 1e-3);
    EXPECT_NEAR(board->speed.y, GetParam().top.y, 1e-3);
    // The second picture trails against the motion; the eraser's sound loops while it is steered.
    const engine::Vec3 ghost = board->cleaner2->localPosition();
    // The offset is the speed over the top speed of 33, turned round: full speed to the right puts
    // the second picture at x -1, a diagonal at -0.71.
    EXPECT_NEAR(ghost.x, -GetParam().top.x / 33, 1e-4);
    EXPECT_NEAR(ghost.y, -GetParam().top.y / 33, 1e-4);
    engine::AudioSource& sound = *hito->soundEffect.get();
    EXPECT_EQ(sound.clip(), "SE/cleaner");
    EXPECT_TRUE(sound.isPlaying() && sound.loop());
    // In each case the first key is Right, so x must fall to zero in one frame, even with the
    // other key still held.
    input().keyUp(keys.front());
    frames(1);
    EXPECT_EQ(board->speed.x, 0.0f);
    for (Key k : keys) input().keyUp(k);
    frames(1);
    EXPECT_EQ(board->speed.x, 0.0f);
    EXPECT_EQ(board->speed.y, 0.0f);
    EXPECT_FALSE(sound.isPlaying());
}

// On a diagonal each axis gets 0.71 * 33 = 23.43, which together come to about 33.1, so slanting
// is practically no faster than going straight.
INSTANTIATE_TEST_SUITE_P(Classroom, ClassroomEraser,
                         ::testing::Values(Steer{"right", {Key::Right}, {33, 0}},
                                           Steer{"right_and_down", {Key::Right, Key::Down}, {0.71f * 33, -0.71f * 33}},
                                           Steer{"right_and_up", {Key::Right, Key::Up}, {0.71f * 33, 0.71f * 33}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Classroom, TheEraserStaysInItsBoxAndEachLetterCountsOnce) {
    startPlaying();
    hito->isRemote = true;
    board->isCleaner = true;
    const int letters = board->mojiCount;
    // Without letters the eraser would drive itself away, and the last comparison below could not
    // hold.
    ASSERT_GT(letters, 0);
    GameObject* eraser = board->cleaner.get();
    // Run after every held frame. The box is given by two corners, so leftTop holds the smallest x
    // and the largest y, rightUnder the reverse. The count has to match the letters still tagged,
    // so none is taken off twice.
    const auto check = [&] {
        const engine::Vec3 p = eraser->localPosition();
        ASSERT_TRUE(p.x >= board->leftTop.x && p.x <= board->rightUnder.x) << p.x;
        ASSERT_TRUE(p.y >= board->rightUnder.y && p.y <= board->leftTop.y) << p.y;
        ASSERT_EQ(board->mojiCount, static_cast<int>(world.findAllWithTag("moji").size()));
    };
    // Into the upper left corner, along the top, a little down, back along a lower row, then into
    // the lower right corner: this pushes against all four sides and crosses letters on the way.
    hold({Key::Left, Key::Up}, 2, check);
    hold({Key::Right}, 5, check);
    hold({Key::Down}, 0.4, check);
    hold({Key::Left}, 5, check);
    hold({Key::Right, Key::Down}, 5, check);
    EXPECT_LT(board->mojiCount, letters);
}

// With no letters the eraser drives itself to its place and the board goes back up; a second
// Space where the blackboard's spot was does nothing, since the spot went with a leave.
TEST_F(Classroom, WithNoLettersTheBoardComesBackAndControlReturnsOnce) {
    json scene = shippedScene();
    removeObjects(scene["objects"], [](const json& o) { return tagged(o, "moji"); });
    startPlaying(scene);
    place(108, true);
    ASSERT_EQ(hito->selectEnabledEventName, "kokuban");
    tap(Key::Space);
    EXPECT_EQ(count("kokubanSetup"), 1);
    GameObject& b = board->gameObject();
    ASSERT_TRUE(runUntil([&] { return board->isCleaner; }, 10));
    // The height alone would not do as a sign of the return, so `once` is asked for as well.
    ASSERT_TRUE(runUntil([&] { return board->once && b.position().y == 64; }, 20));
    const double arrived = world.time().time;
    EXPECT_TRUE(hito->isRemote);
    ASSERT_TRUE(runUntil([&] { return !hito->isRemote; }, 3));
    // Control follows a second after the board's arrival; the 2.5 frames allow for both moments
    // being seen only at whole frames.
    EXPECT_NEAR(world.time().time - arrived, 1.0, 2.5 / 60);
    EXPECT_EQ(hito->flag, 1);
    const engine::Vec3 parked = board->cleaner->localPosition();
    // Bounds and not equality, since the eraser moves in steps and its last one may carry it past
    // the parking place.
    EXPECT_GE(parked.x, kokubanScript::kParkX);
    EXPECT_LE(parked.y, kokubanScript::kParkY);

    // The person has not moved since the chore, yet nothing is selected, so the Space below has
    // nothing to start.
    EXPECT_EQ(hito->selectEnabledEventName, "");
    tap(Key::Space);
    run(3);
    EXPECT_EQ(count("kokubanSetup"), 1);
    EXPECT_FALSE(hito->isRemote);
    EXPECT_EQ(b.position().y, 64.0f);
    EXPECT_EQ(hito->flag, 1);
}

// ---- the locker, the heaps, the key and the bag -------------------------------------------------

TEST_F(Classroom, TheLockerStaysAwayUntilTheLastHeapIsSweptAndASweptHeapStaysSwept) {
    startPlaying();
    // Collected before the broom is taken, because the heaps then change their tag and could no
    // longer be found by this one.
    const auto heaps = world.findAllWithTag("gomi");
    ASSERT_GE(heaps.size(), 3u);
    GameObject& spot = rocker->gameObject();
    const float home = spot.position().y;
    place(-100);
    ASSERT_EQ(hito->selectEnabledEventName, "rocker");
    tap(Key::Space);
    for (GameObject* heap : heaps) EXPECT_EQ(heap->tag, "event");
    EXPECT_EQ(rocker->gomiCount, static_cast<int>(heaps.size()));
    // Away means 1000 units higher: the object is moved out of reach, not removed, so `spot` stays
    // usable throughout.
    EXPECT_EQ(spot.position().y, home + 1000);
    ASSERT_TRUE(doneChore());
    EXPECT_TRUE(hito->isHouki);

    int left = static_cast<int>(heaps.size());
    for (GameObject* heap : heaps) {
        SCOPED_TRACE(heap->position().x);
        // Three units beside the middle still lies within the heap's area.
        place(heap->position().x + 3);
        ASSERT_EQ(hito->selectEnabledEventName, "gomi");
        tap(Key::Space);
        ASSERT_TRUE(doneChore());
        --left;
        EXPECT_EQ(heap->tag, "Finish");
        EXPECT_EQ(rocker->gomiCount, left);
        // Still standing in the swept heap's area: Space sweeps nothing more.
        EXPECT_EQ(hito->selectEnabledEventName, "");
        tap(Key::Space);
        // A second is given so that a sweep started by mistake would show in the values below.
        run(1);
        EXPECT_FALSE(hito->isRemote);
        EXPECT_EQ(heap->getComponent<engine::SpriteRenderer>()->color.a, 0.0f);
        EXPECT_EQ(rocker->gomiCount, left);
        // With four heaps, `left` runs 3, 2, 1, 0: the locker stays away for the first three and
        // is home again after the last.
        EXPECT_EQ(spot.position().y, left > 0 ? home + 1000 : home);
        EXPECT_TRUE(hito->isHouki);
    }
    // One marker for each heap: the extra presses at swept heaps have added none.
    EXPECT_EQ(count("clean"), static_cast<int>(heaps.size()));

    // The second visit puts the broom back and raises the flag to 1, as the blackboard did in its
    // own test.
    place(-100);
    tap(Key::Space);
    ASSERT_TRUE(doneChore());
    EXPECT_FALSE(hito->isHouki);
    EXPECT_EQ(hito->flag, 1);
    EXPECT_EQ(spot.position().y, home + 1000);
    // No heap is left now either, yet the locker must not come home again: that return belongs to
    // the time the broom is out.
    run(1);
    EXPECT_EQ(spot.position().y, home + 1000);
}

TEST_F(Classroom, WithNoHeapsTheLockerIsBackInTheFirstFrameAfterTheBroomIsTaken) {
    json scene = shippedScene();
    removeObjects(scene["objects"], [](const json& o) { return tagged(o, "gomi"); });
    startPlaying(scene);
    GameObject& spot = rocker->gameObject();
    const float home = spot.position().y;
    place(-100);
    // Not tap(), which runs two frames: the locker is away in the first and back in the second,
    // and both have to be looked at.
    input().keyDown(Key::Space);
    frames(1);
    EXPECT_EQ(rocker->gomiCount, 0);
    EXPECT_EQ(spot.position().y, home + 1000);
    frames(1);
    EXPECT_EQ(spot.position().y, home);
    input().keyUp(Key::Space);
}

TEST_F(Classroom, TheKeyBecomesASpotAtFlagTwoAndTheBagAtThree) {
    startPlaying();
    GameObject* key = world.find("key");
    GameObject* bag = world.find("bag");
    const std::string keyTag = key->tag, bagTag = bag->tag;
    ASSERT_NE(keyTag, "event");
    // Flags are set directly in place of playing the chores. One finished chore is not enough for
    // the key, and at two the bag has to keep its old tag.
    hito->flag = 1;
    frames(1);
    EXPECT_EQ(key->tag, keyTag);
    hito->flag = 2;
    frames(1);
    EXPECT_EQ(key->tag, "event");
    EXPECT_EQ(bag->tag, bagTag);
    hito->flag = 3;
    frames(1);
    EXPECT_EQ(bag->tag, "event");
}

// ---- data refused at load --------------------------------------------------------------------------

struct BadData {
    // One change to the shipped objects and the words the log must then hold.
    const char* name;
    std::function<void(json&)> change;
    const char* says;  // empty: the scene loads
};

class ClassroomData : public Classroom, public ::testing::WithParamInterface<BadData> {};

TEST_P(ClassroomData, ThatWouldHangAChoreIsRefusedNamingTheObject) {
    json scene = shippedScene();
    GetParam().change(scene["objects"]);
    const bool loaded = world.loadSceneFromJson(scene, "classroom");
    if (*GetParam().says == 0) {
        EXPECT_TRUE(loaded) << log.text();
        return;
    }
    EXPECT_FALSE(loaded);
    // A refusal leaves no half-loaded scene behind: the person cannot be found.
    EXPECT_EQ(world.find("hito"), nullptr);
    EXPECT_TRUE(log.contains(GetParam().says)) << log.text();
}

// Looked up by id, while the messages below give the object's name: 'gomi0' here, 'gomi' in the
// log. The id has to exist, as the result is not checked for null.
void setHeapX(json& objects, float x) { (*objectById(objects, "gomi0"))["transform"]["position"][0] = x; }
void setBox(json& objects, float x, float y) {
    // Reached by place: the board's second component has to be the one with the box, so reordering
    // the components in the scene breaks this.
    auto& fields = (*objectById(objects, "board"))["components"][1]["fields"];
    fields["rightUnder"] = {x, y};
}

// The cases stand close to the limits: a heap at -113 loads and one at -114 does not; the box has
// to reach x 63, so 60 fails, and a y of -10 is not low enough.
INSTANTIATE_TEST_SUITE_P(
    Classroom, ClassroomData,
    ::testing::Values(BadData{"heap_two_inside", [](json& o) { setHeapX(o, -113); }, ""},
                      BadData{"heap_at_the_wall", [](json& o) { setHeapX(o, -114); }, "the heap 'gomi' at x -114"},
                      BadData{"heap_past_the_wall", [](json& o) { setHeapX(o, 120); }, "the heap 'gomi'"},
                      BadData{"box_upside_down", [](json& o) { setBox(o, -70, -16); }, "upside down"},
                      BadData{"box_short_of_x", [](json& o) { setBox(o, 60, -16); }, "object 'kokubanBoard'"},
                      BadData{"box_short_of_y", [](json& o) { setBox(o, 63, -10); }, "must reach x 63"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the whole scene, played through the farm program ---------------------------------------------------

TEST(ClassroomPlay, TheKeptInputPlaysEveryChoreInOrderToTheTitle) {
    // The process id keeps runs side by side out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("classroom-play-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = fs::path(FARM_DATA_DIR).parent_path() / "tests" / "classroom";
    const fs::path trace = dir / "trace.jsonl", shot = dir / "title.png";
    // A fixed seed and recorded keys make each run the same, which the exact order of steps and
    // the pixel comparison below rely on.
    const testing_support::FarmRun r = testing_support::runFarm("--headless --scene classroom --seed 1 --run-for 150 --input " +
                              (source / "data" / "playthrough.input").string() + " --trace " + trace.string() +
                              " --save-dir " + (dir / "save").string() + " --screenshot " + shot.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // An exit code of 0 does not rule out logged errors, so the output is searched as well.
    EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;

    std::ifstream in(trace);
    std::vector<std::string> steps;
    // Below zero until the ending is traced, so that walks made during the chores are not counted.
    double ending = -1;
    int walksAfter = 0;
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line);
        if (j["kind"] == "step") {
            steps.push_back(j["details"]["marker"]);
            if (steps.back() == "ending") ending = j["time"];
        }
        if (ending >= 0 && j["kind"] == "routine_start" && j["details"]["name"].get<std::string>().starts_with("remoteMove"))
            ++walksAfter;
    }
    // The locker comes twice, to take the broom and to put it back, with the four heaps in
    // between; a missing, repeated or misplaced step fails.
    EXPECT_EQ(steps, (std::vector<std::string>{"kokubanSetup", "rockerSetup", "clean", "clean", "clean", "clean",
                                               "rockerSetup", "keyGet", "bagGet", "ending"}));
    // 7 s after the title the walk to and fro begins: 45 units at 3 a second, 5 s apart.
    EXPECT_GT(ending, 0);
    EXPECT_GE(walksAfter, 1);

    const auto picture = engine::readPng(shot);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1024);
    EXPECT_EQ(picture->height, 576);
    const fs::path golden = source / "golden" / "classroom_title.png";
    // With the variable set to 1 the new picture replaces the kept one first, so the comparison
    // below then sets it against itself.
    if (const char* u = std::getenv("FARM_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        fs::create_directories(golden.parent_path());
        ASSERT_TRUE(engine::writePng(*picture, golden));
    }
    const auto kept = engine::readPng(golden);
    ASSERT_TRUE(kept) << golden << " missing; run with FARM_UPDATE_GOLDEN=1";
    // Has to hold before the loop, which uses one index for both pictures.
    ASSERT_EQ(kept->pixels.size(), picture->pixels.size());
    size_t differ = 0;
    // Each unequal pixel adds one; there is no tolerance for small differences in colour.
    for (size_t i = 0; i < kept->pixels.size(); ++i) differ += !(kept->pixels[i] == picture->pixels[i]);
    EXPECT_EQ(differ, 0u) << "pixels differ from " << golden;
    // A failed ASSERT returns before this line, so the trace and the screenshot then remain to be
    // looked at.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace classroom
