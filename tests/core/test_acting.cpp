// Acting of the man and the dog: walks with their speed ramp, footsteps by
// ground, the dog keeping to the man's side, state restarts and carrying props.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/main_script.hpp"
#include "core/scene/actors.hpp"
#include "core/scene/time_zone_script.hpp"
#include "engine/render/components.hpp"
#include "tests/support/scene_harness.hpp"

namespace core {
namespace {

using engine::GameObject;

// Every state the tests play. "get_one" shows a picture with a hand point,
// then one without (hand point (0, 0) of "father 2").
constexpr const char* kControllers = R"({"controllers": {
  "acting_father": {"states": {
    "Default": {"frames": [["father 0", 1]]}, "idle": {"frames": [["father 0", 1]]},
    "idle_carry": {"frames": [["father 0", 1]]}, "walk": {"frames": [["father 0", 0.4], ["father 1", 0.4]]},
    "walk_carry": {"frames": [["father 1", 0.8]]}, "get_two": {"frames": [["father 1", 1]]},
    "get_one": {"frames": [["father 1", 0.6], ["father 2", 0.4]], "loop": false},
    "get_one_middle": {"frames": [["father 1", 1]], "loop": false}}},
  "acting_dog": {"states": {
    "Default": {"frames": [["dog 0", 1]]}, "idle": {"frames": [["dog 0", 1]]},
    "walk": {"frames": [["dog 0", 0.6]]}, "walk_weaker": {"frames": [["dog 0", 0.6]]},
    "idle_sippo": {"frames": [["dog 0", 1]]}, "sit_idle": {"frames": [["dog 0", 0.5]]},
    "sit_sippo": {"frames": [["dog 0", 1]]}}}}})";

// The picture names end in the number that picks the hand point from havePoints in farm(), so
// "father 1" holds at (3, 4) and "dog 0" at (5, 1). Renaming a sprite here would shift the places
// the holding tests expect.
constexpr const char* kSprites = R"({"sprites": {
  "father 0": {"size": [4, 8], "color": "#305070"}, "father 1": {"size": [4, 8], "color": "#305070"},
  "father 2": {"size": [4, 8], "color": "#305070"}, "dog 0": {"size": [6, 4], "color": "#806040"}}})";

// Builds a JSON array as text, ready to be pasted into farm(): "room" gives ["se/room_0",
// "se/room_1", ... "se/room_7"]. The comma goes before an item instead of after it, so the first
// item has none and the array stays valid.
std::string clipList(const std::string& ground) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += (i ? ", " : "") + ("\"se/" + ground + "_" + std::to_string(i) + "\"");
    return "[" + s + "]";
}

// The numbers here return in the tests: dogTogetherPoint lies 20 units from the man, his sorting
// group starts at order 1 and the crate's sprite at order 3. "_9" starts inactive so that the
// fixture can set the clock before its script wakes.
std::string farm() {
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father"}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "father 0"}},
     {"type": "sortingGroup", "fields": {"sortingOrder": 1}},
     {"type": "spriteAnimator", "fields": {"controller": "acting_father"}},
     {"type": "audioSource"},
     {"type": "fatherScript", "fields": {"havePoints": [[1, 2], [3, 4], [0, 0]], "spr": "father",
        "audio": "father", "asioto_room": )" + clipList("room") + R"(, "asioto_kusa": )" + clipList("kusa") +
           R"(, "asioto_tuti": )" + clipList("tuti") + R"(}}],
   "children": [{"name": "fatherMask", "active": false},
                {"name": "dogTogetherPoint", "transform": {"position": [20, 0]}}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "dog 0"}},
     {"type": "spriteAnimator", "fields": {"controller": "acting_dog"}},
     {"type": "audioSource"},
     {"type": "dogScript", "fields": {"havePoints": [[5, 1]], "audio": "dog",
        "asioto_room": )" + clipList("room") + R"(, "asioto_kusa": )" + clipList("kusa") + R"(}}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"name": "cameraTarget", "tag": "CameraTarget"},
  {"name": "crate", "components": [{"type": "spriteRenderer", "fields": {"spriteName": "dog 0", "sortingOrder": 3}}]},
  {"name": "_9", "active": false, "components": [{"type": "timeZoneScript"}]}
]})";
}

// Gives the harness the names and lengths of the clips it may play. The footstep names have to
// match those clipList() writes into the farm, so a new ground goes into both.
HarnessOptions options() {
    HarnessOptions o;
    o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}};
    for (const char* g : {"room", "kusa", "tuti"})
        for (int i = 0; i < 8; ++i) o.clips["se/" + std::string(g) + "_" + std::to_string(i)] = 0.2;
    return o;
}

class Acting : public ::testing::Test {
protected:
    // Order matters here: the farm's objects refer to sprites and controllers by name, so both
    // files are written and loaded first. The member pointers are looked up last, once the objects
    // exist.
    Acting() {
        bench.expectError("no alertScript");  // this small farm has no information panel
        const std::filesystem::path dir = bench.dir / "acting";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "sprites.json") << kSprites;
        std::ofstream(dir / "controllers.json") << kControllers;
        EXPECT_TRUE(bench.platform->sprites.loadAtlas(dir / "sprites.json"));
        EXPECT_TRUE(bench.platform->animations.loadFile(dir / "controllers.json"));
        EXPECT_TRUE(bench.loadJson(farm())) << ::testing::PrintToString(bench.errors());
        // mainScript is disabled in this farm, so the test hands it the device's time itself,
        // before timeZoneScript comes alive with "_9" on the next line.
        bench.component<mainScript>("main")->now = bench.device.now();
        bench.object("_9")->setActive(true);
        scene = bench.component<timeZoneScript>("_9");
        man = bench.object("father");
        dog = bench.object("dog");
        crate = bench.object("crate");
    }

    // The ground names of the footsteps traced on path, runs of the same ground merged.
    std::vector<std::string> groundsStepped(const std::string& path) const {
        std::vector<std::string> out;
        for (const TraceEvent& e : bench.events()) {
            if (e.kind != "sound" || e.path != path) continue;
            const std::string clip = e.details.value("clip", "");
            // Cuts the ground out of the clip name: in "se/room_4" the underscore is at 7, so four
            // characters are taken from position 3. A sound on this path must therefore carry a
            // name of that form.
            const std::string ground = clip.substr(3, clip.find('_') - 3);
            // Comparing with the last entry alone merges neighbours but keeps a ground that comes
            // back later, so room, room, kusa, room becomes room, kusa, room.
            if (out.empty() || out.back() != ground) out.push_back(ground);
        }
        return out;
    }
    std::string lastClip(const std::string& path) const {
        // Searches from the newest event backwards, so sounds from earlier cases in the same test
        // don't get in the way. With no sound on the path the result is empty.
        for (auto it = bench.events().rbegin(); it != bench.events().rend(); ++it)
            if (it->kind == "sound" && it->path == path) return it->details.value("clip", "");
        return {};
    }
    // Gives -1 both when the path made no sound and when its last sound carries no volume. No
    // expected volume is negative, so either case fails the comparison.
    float lastVolume(const std::string& path) const {
        for (auto it = bench.events().rbegin(); it != bench.events().rend(); ++it)
            if (it->kind == "sound" && it->path == path) return it->details.value("volume", -1.f);
        return -1;
    }

    SceneHarness bench{options()};
    timeZoneScript* scene = nullptr;
    GameObject *man = nullptr, *dog = nullptr, *crate = nullptr;
};

// Sets *flag once the routine of w has ended.
Routine flagWhenDone(RoutineHandle w, bool* flag) {
    // The wait goes on over later frames, so the bool behind flag has to outlive this routine. The
    // tests keep it as a local and run the bench while it is in scope.
    co_await w;
    *flag = true;
}

// Frame by frame x of the man during one fatherMove, and the time it arrived.
struct WalkRecord {
    // The first entry is taken right after fatherMove is called, the others as runUntil checks its
    // condition. The difference of two neighbours is thus the way he made between two checks.
    std::vector<float> xs;
    double arrivedAt = -1;
};

// Places the man, starts the walk and samples him until isFatherMove drops. The time limit is not
// reported, so callers check his final position themselves. add is the ending put on the state
// names, and muki the side he faces at the end.
WalkRecord walkMan(SceneHarness& bench, timeZoneScript* scene, GameObject* man, float from, float to,
                   std::string add = {}, int muki = 0, bool room = false) {
    scene->fatherPosition(from, room);
    const double t0 = bench.world.time().time;
    scene->fatherMove(to, muki, add);
    WalkRecord r;
    r.xs.push_back(man->position().x);
    bench.runUntil(
        [&] {
            r.xs.push_back(man->position().x);
            return !scene->isFatherMove;
        },
        30);
    r.arrivedAt = bench.world.time().time - t0;
    return r;
}

// The expected time is the 10 s that 100 units take at full speed, plus what the ramps cost.
// Speeding up covers 4.2 units in 0.6 s instead of 0.42 s, a loss of 0.18 s. Slowing over the last
// 5 units accounts for the other 0.30 s or so.
TEST_F(Acting, WalkRampsUpCruisesSlowsAndEndsExactly) {
    // 4 -> 10 over 0.6 s (4.2 units), cruise, slow over the last 5 units down to 4.
    const WalkRecord r = walkMan(bench, scene, man, 0, 100, "_carry", -1);
    EXPECT_NEAR(r.arrivedAt, 100 / 10.0 + 0.48, 0.05);
    EXPECT_EQ(man->position().x, 100);
    // The height of the ground outdoors, since walkMan was called without room. Indoors the man is
    // placed at 182 instead.
    EXPECT_EQ(man->position().y, -34);
    EXPECT_EQ(man->localScale().x, -1);  // muki -1 turns him left at the end
    EXPECT_EQ(scene->fatherAni->currentState(), "idle_carry");
    EXPECT_EQ(scene->fatherMoveLength, 0);
    std::vector<float> steps;
    for (size_t i = 1; i < r.xs.size(); ++i) steps.push_back(r.xs[i] - r.xs[i - 1]);
    // Top speed is read off as the largest step between two samples. A single frame above 10 units
    // per second would make the next check fail, so this also guards against overshoot.
    const float cruise = *std::max_element(steps.begin(), steps.end());
    EXPECT_NEAR(cruise, 10 * SceneHarness::kStep, 1e-3);
    // The last step is put back onto the goal and can have any length, so the one before it is
    // tested. Near the goal he is close to speed 4, about 0.4 of cruising, which leaves room below
    // the 0.6 limit.
    EXPECT_LT(steps[steps.size() - 2], cruise * 0.6f);  // it slowed for its goal
    EXPECT_TRUE(bench.expectOrdered({{"walk", "father", "walk_carry"}, {"arrive", "father", "idle_carry"}}));
}

TEST_F(Acting, WalkTooShortForTopSpeedNeverSlows) {
    // These lengths are all shorter than the 4.2 units the ramp needs, so speed 10 is not reached.
    // They also lie wholly inside the 5 units where a long walk slows down, which must not happen
    // here. Length 0 has to end properly too.
    for (const float length : {0.f, 1.f, 3.f, 4.f}) {
        SCOPED_TRACE(length);
        const WalkRecord r = walkMan(bench, scene, man, 50, 50 + length);
        EXPECT_EQ(man->position().x, 50 + length);
        // Compares two neighbouring steps, which takes three samples, so i starts at 2. A step may
        // be equal to the one before or longer, with 1e-4 allowed for rounding of floats.
        for (size_t i = 2; i + 1 < r.xs.size(); ++i)  // the last frame is put back onto the goal
            EXPECT_GE(r.xs[i] - r.xs[i - 1], r.xs[i - 1] - r.xs[i - 2] - 1e-4f) << "frame " << i;
        EXPECT_EQ(scene->fatherAni->currentState(), "idle");
    }
}

TEST_F(Acting, FatherMoveStopLeavesHimWhereHeStands) {
    scene->fatherPosition(0, true);
    const RoutineHandle h = scene->fatherMove(100, 1);
    // After one second he has made about 8 units, 4.2 in the ramp and 4 at full speed, so the stop
    // catches him in the middle of the walk.
    bench.run(1);
    scene->fatherMoveStop();
    // Read with no frame in between, so the stop has to hold him at once. The second that follows
    // would show a walk routine that was still moving him.
    const float x = man->position().x;
    bench.run(1);
    EXPECT_EQ(man->position().x, x);
    EXPECT_GT(x, 0);
    EXPECT_FALSE(scene->isFatherMove);
    EXPECT_EQ(scene->fatherAni->currentState(), "idle");
    // A stopped walk returns him to "idle" as an arrival does, but writes no "arrive" event. The
    // trace can therefore tell the two endings apart.
    EXPECT_EQ(bench.countEvents("arrive", "father"), 0u);
    (void)h;
}

// One step on one spot. ground is the middle part of the expected clip name, and volume the
// loudness the step is played with.
struct GroundCase {
    bool isDog;
    float x;
    bool room, flag;  // flag: stairs for the man, weak for the dog
    const char* ground;
    float volume;
};

TEST_F(Acting, FootstepsSoundOfTheGroundUnderfoot) {
    // The man's rows sit on both sides of the borders: 77 and 78 or 199 and 200 indoors, 922 and
    // 923 or 1082 and 1083 outdoors. Stairs give "room" whatever lies at that x. The dog has no
    // "tuti" clips and gets "kusa" at those places. Its volume is a third in some stretches, and
    // weakness multiplies it by 0.7, so 1000 outdoors gives 0.7 / 3.
    const GroundCase cases[] = {
        {false, 5, true, false, "tuti", 1},       {false, 10, true, false, "room", 1},
        {false, 77, true, false, "room", 1},      {false, 78, true, false, "kusa", 1},
        {false, 199, true, false, "kusa", 1},     {false, 200, true, false, "room", 1},
        {false, 150, true, true, "room", 1},      {false, 922, false, false, "kusa", 1},
        {false, 923, false, false, "tuti", 1},    {false, 1082, false, false, "tuti", 1},
        {false, 1083, false, false, "kusa", 1},   {false, 1000, false, true, "room", 1},
        {true, 5, true, false, "kusa", 1 / 3.f},  {true, 40, true, false, "room", 1 / 3.f},
        {true, 100, true, false, "kusa", 1},      {true, 300, true, true, "room", 0.7f},
        {true, 1000, false, false, "kusa", 1 / 3.f}, {true, 1000, false, true, "kusa", 0.7f / 3},
        {true, 500, false, true, "kusa", 0.7f},
    };
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.isDog ? "dog" : "man") << " at " << c.x << (c.room ? " in" : " out"));
        const char* path = c.isDog ? "dog" : "father";
        // The step is asked for directly after placing the animal, without a walk. The sound then
        // depends on just the position, the room and the flag of this row.
        if (c.isDog) {
            scene->dogPosition(c.x, c.room);
            dog->getComponent<dogScript>()->asiotoPlay(c.flag);
        } else {
            scene->fatherPosition(c.x, c.room);
            man->getComponent<fatherScript>()->asiotoPlay(c.flag);
        }
        // Compares up to and including the underscore, eight characters for "se/tuti_". The clip
        // number behind it may be any, while the whole ground name has to match.
        EXPECT_EQ(lastClip(path).substr(0, 3 + std::string(c.ground).size() + 1),
                  std::string("se/") + c.ground + "_");
        EXPECT_NEAR(lastVolume(path), c.volume, 1e-3);
    }
}

TEST_F(Acting, ClipNumberNeverRepeatsAndDogClicksTwiceOnTheBoards) {
    auto* paws = dog->getComponent<dogScript>();
    // At 300 indoors the dog stands on "room", the ground where a healthy dog's step makes a
    // second click.
    scene->dogPosition(300, true);
    std::string last;
    for (int i = 0; i < 20; ++i) {
        // Emptied each round so that the count below covers one call of asiotoPlay. The last clip
        // name is carried over in a local instead.
        bench.clearEvents();
        paws->asiotoPlay(false);
        const std::string first = lastClip("dog");
        // Compares with the second click of the round before, and the check at the end of the loop
        // compares the two clicks of this round. Together they cover each pair of neighbours in
        // the 40 clips. In the first round last is still empty.
        EXPECT_NE(first, last);
        bench.run(0.1);
        EXPECT_EQ(bench.countEvents("sound", "dog", "oneShot"), 2u);  // the second 0.05 s later
        last = lastClip("dog");
        EXPECT_NE(last, first);
    }
    bench.clearEvents();
    paws->asiotoPlay(true);  // a weak dog drags no claws
    bench.run(0.1);
    EXPECT_EQ(bench.countEvents("sound", "dog", "oneShot"), 1u);
}

TEST_F(Acting, AWalkThroughTheHouseStepsOnEachFloorInTurn) {
    bench.clearEvents();
    // From 0 to 260 indoors he crosses the borders at 10, 78 and 200, so "room" is expected twice,
    // before and after the grass.
    walkMan(bench, scene, man, 0, 260, {}, 0, true);
    EXPECT_EQ(groundsStepped("father"), (std::vector<std::string>{"tuti", "room", "kusa", "room"}));
    bench.clearEvents();
    // The way from 900 to 1100 leads across 923 to 1082, where the man's steps would change to
    // "tuti". The dog's have to stay on "kusa" throughout.
    scene->dogPosition(900, false);
    scene->dogMove(1100, 0, false);
    bench.runUntil([&] { return !scene->isDogMove; }, 60);
    EXPECT_EQ(dog->position().x, 1100);
    EXPECT_EQ(groundsStepped("dog"), (std::vector<std::string>{"kusa"}));
}

TEST_F(Acting, DogKeepsBesideTheManAndSitsWhenHeStands) {
    scene->fatherPosition(100, true);
    scene->dogPosition(50, true);
    scene->dogTogether();
    // The goal is the man's 100 plus the 20 of dogTogetherPoint. Exact equality works because the
    // walk ends on the goal itself and not merely near it.
    ASSERT_TRUE(bench.runUntil([&] { return dog->position().x == 120; }, 30));
    EXPECT_FALSE(scene->isDogMove);
    bench.clearEvents();
    bench.run(1.5);
    EXPECT_EQ(scene->dogAni->currentState(), "sit_idle");
    EXPECT_EQ(dog->position().x, 120);

    // He steps away to the left: half a second later the dog follows and stops on his point.
    scene->fatherPosition(30, true);
    // Still inside the half second of waiting, so the dog must not have moved yet. The next check
    // then gives it up to one second more to set off.
    bench.run(0.4);
    EXPECT_EQ(dog->position().x, 120);
    ASSERT_TRUE(bench.runUntil([&] { return scene->isDogMove; }, 1));
    EXPECT_EQ(dog->localScale().x, -1);
    // The man's 30 plus 20 makes 50. isDogMove is checked as well, so that the walk is truly over
    // before the next part begins.
    ASSERT_TRUE(bench.runUntil([&] { return dog->position().x == 50 && !scene->isDogMove; }, 30));

    // Stopped while walking: the walk ends where the dog is.
    scene->fatherPosition(300, true);
    // The goal is now 320, far enough that after the half second of waiting the dog is still on
    // its way when it is stopped.
    bench.run(1);
    scene->dogTogetherStop();
    bench.run(0.1);
    const float x = dog->position().x;
    bench.run(1);
    EXPECT_EQ(dog->position().x, x);
    // Standing still alone would also fit a dog that had arrived, so this makes sure it stopped
    // short of its goal.
    EXPECT_LT(x, 320);
}

TEST_F(Acting, FatherMoveDogTogetherWaitsForTheDogAtEachStage) {
    scene->fatherPosition(0, false);
    scene->dogPosition(-200, false);
    bool done = false;
    const RoutineHandle h = scene->fatherMoveDogTogether(150, 1);
    // The walk to 150 is made in stages, the first of which ends at 100. The dog at -200 is not
    // told to follow, so the man has to wait there.
    ASSERT_TRUE(bench.runUntil([&] { return man->position().x == 100; }, 20));
    bench.run(3);
    EXPECT_EQ(man->position().x, 100);  // the dog is far behind
    EXPECT_EQ(man->localScale().x, -1);  // he looks back at it
    // The flag stays up while he waits between stages. It tells that the whole walk is unfinished,
    // not that he is moving at this moment.
    EXPECT_TRUE(scene->isFatherMove);
    // Putting the dog 10 units behind him ends the wait, and the last 50 units follow without
    // another call.
    scene->dogPosition(90, false);
    done = bench.runUntil([&] { return !scene->isFatherMove; }, 20);
    EXPECT_TRUE(done);
    EXPECT_EQ(man->position().x, 150);
    EXPECT_EQ(man->localScale().x, 1);
    (void)h;
}

TEST_F(Acting, CrossRestartsTheStateFromItsFirstFrame) {
    scene->fatherCross("walk");
    // "walk" shows "father 0" for 0.4 s and then "father 1", so half a second in the second
    // picture is up. Without that, the restart below could not be seen.
    bench.run(0.5);
    EXPECT_EQ(man->getComponent<engine::SpriteRenderer>()->spriteName, "father 1");
    bench.clearEvents();
    const RoutineHandle h = scene->fatherCross("walk");
    // Crossing to the state already playing goes through "Default" first, which is what makes it
    // begin anew. The quotes inside the text keep "walk" from matching a longer name such as
    // "walk_carry".
    EXPECT_TRUE(bench.expectOrdered({{"animation", "father", "Default"}, {"animation", "father", "\"walk\""}}));
    EXPECT_LT(scene->fatherAni->normalizedTime(), 0.05);
    // No frame has run since the call, so the picture must change inside fatherCross itself.
    EXPECT_EQ(man->getComponent<engine::SpriteRenderer>()->spriteName, "father 0");
    bool ended = false;
    scene->startRoutine(flagWhenDone(h, &ended));
    // The state loops, yet its handle ends after one pass: still open at 0.7 s, done by 0.9 s.
    bench.run(0.7);
    EXPECT_FALSE(ended);
    bench.run(0.2);
    EXPECT_TRUE(ended);  // after the state's 0.8 s
}

TEST_F(Acting, WeakDogPlaysSlowerButItsHandleKeepsTheStateLength) {
    scene->dogWeaker = true;
    bool ended = false;
    scene->startRoutine(flagWhenDone(scene->dogCross("sit_idle"), &ended));
    EXPECT_FLOAT_EQ(scene->dogAni->speed, 0.8f);
    // "sit_idle" lasts 0.5 s, but at speed 0.8 its picture needs 0.625 s. The handle being done by
    // 0.55 s shows that it counts the state's own length and not the slowed one.
    bench.run(0.55);
    EXPECT_TRUE(ended);
    scene->dogPosition(0, false);
    // The ending "_carry" is passed although a weak dog does not use it: the walk is expected as
    // "walk_weaker" and the arrival as plain "idle", quoted so that longer names don't match.
    scene->dogMove(20, 0, false, "_carry");
    bench.runUntil([&] { return !scene->isDogMove; }, 20);
    EXPECT_TRUE(bench.expectOrdered({{"walk", "dog", "walk_weaker"}, {"arrive", "dog", "\"idle\""}}));
}

TEST_F(Acting, FatherGetHoldsAtTheHandPointOfEachPicture) {
    auto* hands = man->getComponent<fatherScript>();
    scene->fatherPosition(10, false);
    // The 1 plays "get_one", and 2 and 3 are an offset added to the hand point. The hold begins
    // between 0.45 and 0.55 s, while "father 1" is still shown until 0.6 s.
    scene->fatherGet(1, crate, 2, 3);
    bench.run(0.45);
    EXPECT_FALSE(hands->isHave);
    EXPECT_EQ(crate->parent(), nullptr);
    bench.run(0.1);
    ASSERT_TRUE(hands->isHave);
    EXPECT_EQ(crate->parent(), man);
    EXPECT_EQ(crate->localPosition().x, 3 + 2);  // "father 1" holds at (3, 4)
    EXPECT_EQ(crate->localPosition().y, 4 + 3);
    bench.run(0.2);  // "father 2" has no hand point: the crate goes out of view
    EXPECT_EQ(crate->localPosition().y, 1000 + 3);
    // The crate moved when the picture changed, but following the hand is no new hold, so the
    // trace keeps a single line.
    EXPECT_EQ(bench.countEvents("hold", "father", "crate"), 1u);
}

struct PutCase {
    // A normal number becomes the prop's drawing order. 1000 is a special value that leaves the
    // order as it was, here 3.
    int order;
    int expectedOrder;
};

TEST_F(Acting, PutOneMiddleLetsGoAndPlacesTheProp) {
    for (const PutCase c : {PutCase{9, 9}, PutCase{1000, 3}}) {
        SCOPED_TRACE(c.order);
        // Set back each round because the first one leaves the order at 9, and the 1000 case has
        // to find 3.
        crate->getComponent<engine::SpriteRenderer>()->sortingOrder = 3;
        scene->fatherPosition(0, true);
        // Turning left gives the man a scale of -1, and the crate is then scaled to 2 in his
        // hands. Letting go has to undo both, so that it ends at plain 1 and unmirrored.
        scene->left(man);
        scene->fatherHave(crate, 0, 0);
        crate->setLocalScale({2, 2, 1});
        scene->putOneMiddle(crate, 40, 50, c.order);
        // At 0.5 s he must still hold the crate and at 0.6 s he must have let go, so the release
        // is pinned between these two.
        bench.run(0.5);
        EXPECT_EQ(crate->parent(), man);
        bench.run(0.1);
        EXPECT_EQ(crate->parent(), nullptr);
        EXPECT_FALSE(man->getComponent<fatherScript>()->isHave);
        EXPECT_EQ(crate->position().x, 40);
        EXPECT_EQ(crate->position().y, 50);
        EXPECT_EQ(crate->localScale().x, 1);
        EXPECT_EQ(crate->localScale().y, 1);
        EXPECT_EQ(crate->getComponent<engine::SpriteRenderer>()->sortingOrder, c.expectedOrder);
        // Lets the one second of "get_one_middle" run out before the next round starts it again.
        bench.run(0.5);
    }
    EXPECT_EQ(bench.countEvents("release", "father", "crate"), 2u);
}

TEST_F(Acting, OrderChangeSetsTheMansGroupOrElseTheSprite) {
    // The man has both a sorting group and a sprite. The group alone may change, so his sprite
    // stays at 0, while the crate without a group gets the number on its sprite.
    scene->orderChange(man, 4);
    EXPECT_EQ(man->getComponent<engine::SortingGroup>()->sortingOrder, 4);
    EXPECT_EQ(man->getComponent<engine::SpriteRenderer>()->sortingOrder, 0);
    scene->orderChange(crate, 6);
    EXPECT_EQ(crate->getComponent<engine::SpriteRenderer>()->sortingOrder, 6);
}

// Waits for parentReset to let go of the man's hold (fatherNotHave); enable with it.
TEST_F(Acting, ResetReleasesWhatTheManHolds) {
    scene->fatherHave(crate, 0, 0);
    scene->parentReset(false);
    EXPECT_EQ(crate->parent(), nullptr);
    EXPECT_FALSE(man->getComponent<fatherScript>()->isHave);
    EXPECT_EQ(bench.countEvents("release", "father", "crate"), 1u);
}

TEST_F(Acting, DogHoldsAtItsMouthThroughAResetUntilItLetsGo) {
    // A copy of the crate without a parent, so it starts out held by nobody.
    GameObject* bone = bench.world.instantiate(crate, {0, 0, 0}, nullptr);
    scene->dogHave(bone, 1, 1);
    bench.run(0.1);
    EXPECT_EQ(bone->localPosition().x, 5 + 1);  // the dog's mouth point
    EXPECT_EQ(bone->localPosition().y, 1 + 1);
    // The same reset is expected to free what the man holds, but the dog's prop stays in its mouth
    // until dogNotHave is called.
    scene->parentReset(false);
    EXPECT_EQ(bone->parent(), dog);
    EXPECT_TRUE(dog->getComponent<dogScript>()->isHave);
    scene->dogNotHave();
    EXPECT_EQ(bone->parent(), nullptr);
    scene->dogNotHave();  // nothing held: only the flags
    EXPECT_FALSE(dog->getComponent<dogScript>()->isHave);
}

// What the hour tests read in the trace: placements, turns (a scene's own
// always, the watching dog's only when it turns) and drawing-order changes.
TEST_F(Acting, PlacementsTurnsAndOrderChangesGoIntoTheTrace) {
    // Turns events of one kind into text made of the path and the details as compact JSON. The
    // expected strings must match it exactly, down to "30.0" and the missing spaces.
    auto lines = [&](const std::string& kind) {
        std::vector<std::string> out;
        for (const TraceEvent& e : bench.events())
            if (e.kind == kind) out.push_back(e.path + " " + e.details.dump());
        return out;
    };
    bench.clearEvents();
    scene->fatherPosition(30, true);
    scene->dogPosition(-5, false);
    EXPECT_EQ(lines("place"),
              (std::vector<std::string>{R"(father {"x":30.0,"y":182.0})", R"(dog {"x":-5.0,"y":-34.0})"}));

    scene->left(man);
    scene->left(man);
    scene->right(dog);
    scene->orderChange(crate, 3);  // already 3: no change
    scene->orderChange(crate, 8);
    scene->orderChange(man, 4);
    EXPECT_EQ(lines("face"), (std::vector<std::string>{R"(father {"facing":"left"})", R"(father {"facing":"left"})",
                                                       R"(dog {"facing":"right"})"}));
    EXPECT_EQ(lines("order"), (std::vector<std::string>{R"(crate {"from":3,"order":8})",
                                                        R"(father {"from":1,"order":4})"}));

    bench.clearEvents();
    // The dog stands at -5 facing right, so a crate at -50 makes it turn left and one at 50 turns
    // it back. It watches for a whole second each time, yet one line per turn is expected.
    crate->setPosition({-50, -34, 0});
    scene->dogTargetAttention(crate);
    bench.run(1);
    crate->setPosition({50, -34, 0});
    bench.run(1);
    scene->dogTargetAttentionStop();
    EXPECT_EQ(lines("face"), (std::vector<std::string>{R"(dog {"facing":"left"})", R"(dog {"facing":"right"})"}));

    bench.clearEvents();
    // The man was not given the crate here, and its placement is traced all the same. With order
    // 1000 the drawing order is left alone.
    scene->putOneMiddle(crate, 12, 190, 1000);
    bench.run(1);
    EXPECT_EQ(lines("place"), (std::vector<std::string>{R"(crate {"x":12.0,"y":190.0})"}));
}

}  // namespace
}  // namespace core
