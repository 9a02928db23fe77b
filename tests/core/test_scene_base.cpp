// The scene base: what an activation saves and a reset restores, the music
// change with its ambience follow-up, the knocking, the loop rule the core
// reads, and the scene test bench itself on a tiny scene script.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>
#include <tuple>

#include "core/main_script.hpp"
#include "tests/support/scene_harness.hpp"
#include "core/scene/time_zone_script.hpp"
#include "core/stand_ins.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"

namespace core {
namespace {

using engine::GameObject;
using nlohmann::json;

// A scene written against the base: three steps, each marked, then it starts over.
class tinyScene : public timeZoneScript {
public:
    Obj crate, lamp, bucket;
    static void fields(engine::Fields& f) {
        // The base's fields are registered first. The farm sets parent, positionRiset and the
        // reset lists on this same component, and tinyScene itself adds just its three props.
        timeZoneScript::fields(f);
        f.add("crate", &tinyScene::crate).add("lamp", &tinyScene::lamp).add("bucket", &tinyScene::bucket);
    }
    const engine::MessageTable* messages() const override {
        // Being static, the table is built on the first call and shared by later ones, so the
        // returned pointer stays valid. Its keys are the message names the bench sends.
        static const engine::MessageTable table{{"run", &tinyScene::run}, {"reset", &tinyScene::reset}};
        return &table;
    }
    void run() { startRoutine(_tiny(), "_tiny"); }
    // Passing false makes the reset stop the scene's own routines as well as restore the props;
    // passing true would leave _tiny running.
    void reset() { parentReset(false); }

protected:
    // Called right after the "carry" marker and before the props change, so a derived scene can
    // slip in extra work at its second step.
    virtual void atCarry() {}

private:
    void mark(const char* marker) {
        if (engine::trace().enabled()) engine::trace().step(gameObject().path(), marker);
    }
    // One round marks lift at 0 s, carry at 1 s and put at 2.5 s, and the next round begins at 3.5
    // s. The time windows and step numbers in the bench tests rest on these waits, so changing one
    // means changing them too.
    Routine _tiny() {
        mark("lift");
        crate->setActive(true);
        moveTo(crate, 40, 10, 1);
        co_await wait(1);
        mark("carry");
        atCarry();
        bucket->setParent(father.get(), true);  // the man takes the bucket along
        // The farm gives the bucket order 7, so this is a change the reset has to undo, along with
        // the new parent.
        bucket->getComponent<engine::SpriteRenderer>()->sortingOrder = 2;
        lamp->setActive(false);
        co_await wait(1.5f);
        mark("put");
        // A flipped scale comes back on reset only when positionRiset is set, which is why the
        // bench tests load farm(true).
        crate->setLocalScale({-1, 1, 1});
        co_await wait(1);
        // Starting over is a fresh routine under the same name, after which this one ends; a reset
        // during a later round therefore has to stop a routine other than the one run() started.
        startRoutine(_tiny(), "_tiny");
    }
};

// Declares the animation states and sound clips the bench knows, with their lengths in seconds.
// Some tests count on these: the radio's 20 s decides when its follow-up comes, and the forest's
// 120 s bounds the starting position. Using a state or clip not listed here fails the test.
HarnessOptions options() {
    HarnessOptions o;
    o.animations = {{"father", {{"idle", 1}, {"walk", 0.8}}}, {"dog", {{"idle", 1}}}};
    o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}, {"bgm/am", 90}, {"bgm/radio", 20},
               {"se/table_knock_0", 0.3}, {"se/table_knock_1", 0.3}, {"se/table_knock_2", 0.3},
               {"se/table_knock_3", 0.3}, {"se/table_knock_4", 0.3}, {"se/kettle", 2}};
    return o;
}

// Builds the world as JSON text, with positionRiset spliced in as a bare boolean. The scene object
// _9 starts inactive so that a test decides when the activation, and with it the saving, happens.
// The bucket sits at 5 inside a home at 100, which gives the world x of 105 that the reset test
// expects.
std::string farm(bool positionRiset) {
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "robot"}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}}],
   "children": [{"id": "mask", "name": "fatherMask", "active": false}]},
  {"id": "robot", "name": "robot", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "enabled": false, "fields": {"controller": "father"}}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget"},
  {"id": "home", "name": "home", "transform": {"position": [100, 0]}, "children": [
     {"id": "bucket", "name": "bucket", "transform": {"position": [5, 0]},
      "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": 7}}]}]},
  {"id": "crate", "name": "crate", "active": false, "transform": {"position": [10, 20], "scale": [1, 1]},
   "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}}]},
  {"id": "lamp", "name": "lamp", "transform": {"position": [-30, 4], "scale": [-1, 1]},
   "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}}]},
  {"id": "_9", "name": "_9", "active": false, "components": [{"type": "tinyScene", "fields": {
     "crate": "crate", "lamp": "lamp", "bucket": "bucket", "parent": "home", "parentReturnObjects": ["bucket"],
     "resetActiveFalseObjects": ["crate"], "resetActiveTrueObjects": ["lamp"],
     "positionRiset": )" +
           std::string(positionRiset ? "true" : "false") + R"(}}]}
]})";
}

class SceneBase : public ::testing::Test {
protected:
    SceneBase() {
        // The registry is a process-wide singleton, but the type has to be known before any farm
        // is loaded, so the fixture registers it ahead of each test body.
        engine::ComponentRegistry::instance().add<tinyScene>("tinyScene");
        bench.expectError("no alertScript");  // this small farm has no information panel
    }

    // Loads a new farm and switches the scene on, so a test may call it repeatedly to start from
    // the same state. Pointers taken from an earlier load must be fetched again. The load is
    // checked with EXPECT because gtest's ASSERT macros cannot be used in a function that returns
    // a value.
    tinyScene* activate(bool positionRiset = true) {
        EXPECT_TRUE(bench.loadJson(farm(positionRiset))) << ::testing::PrintToString(bench.errors());
        main = bench.component<mainScript>("main");
        // The clock has to be set before the scene goes active, since the activation chooses its
        // ambience by this hour.
        main->now = bench.device.now();
        GameObject* scene = bench.object("_9");
        scene->setActive(true);
        return scene->getComponent<tinyScene>();
    }
    // Looks the source up on each call rather than keeping a pointer, so it stays right after a
    // reload.
    engine::AudioSource* music() const { return bench.component<engine::AudioSource>("music"); }

    SceneHarness bench{options()};
    mainScript* main = nullptr;
};

TEST_F(SceneBase, ResetPutsTheListsBackAsTheActivationFoundThem) {
    for (const bool riset : {true, false}) {
        SCOPED_TRACE(riset ? "positionRiset" : "positions left");
        tinyScene* s = activate(riset);
        GameObject* crate = s->crate.get();
        GameObject* lamp = s->lamp.get();
        GameObject* bucket = bench.object("home/bucket");
        // The scene moves everything around...
        crate->setActive(true);
        // Position, depth and scale all differ from the farm's values (10, 20, 0 and 1, 1), so a
        // part that was not restored would show.
        crate->setPosition({55, 66, 3});
        crate->setLocalScale({-1, 2, 1});
        lamp->setActive(false);
        lamp->setPosition({1, 2, 0});
        bucket->setParent(s->father.get(), true);
        bucket->getComponent<engine::SpriteRenderer>()->sortingOrder = 1;
        s->parentReset(false);

        EXPECT_FALSE(crate->activeSelf());
        EXPECT_TRUE(lamp->activeSelf());
        // Finding the bucket by its path under home is what proves the parent was put back; the
        // pointer alone would be valid under any parent.
        ASSERT_NE(bench.object("home/bucket"), nullptr);
        EXPECT_EQ(bucket->position().x, 105);  // re-parented keeping its place
        EXPECT_EQ(bucket->getComponent<engine::SpriteRenderer>()->sortingOrder, 7);
        const engine::Vec3 c = crate->position(), l = lamp->position();
        if (riset) {
            EXPECT_EQ((std::array{c.x, c.y, c.z}), (std::array{10.f, 20.f, 0.f}));
            EXPECT_EQ((std::array{crate->localScale().x, crate->localScale().y}), (std::array{1.f, 1.f}));
            EXPECT_EQ((std::array{l.x, l.y, lamp->localScale().x}), (std::array{-30.f, 4.f, -1.f}));
        } else {
            // Without positionRiset the reset still restores the active flags, the parent and the
            // sorting order, but leaves positions and scales as the scene left them.
            EXPECT_EQ((std::array{c.x, c.y, crate->localScale().x}), (std::array{55.f, 66.f, -1.f}));
            EXPECT_EQ((std::array{l.x, l.y}), (std::array{1.f, 2.f}));
        }
        // The reset also leaves the father's mask hidden, with an x scale of 10 that the farm does
        // not set.
        EXPECT_FALSE(s->mask_father->activeSelf());
        EXPECT_EQ(s->mask_father->localScale().x, 10);
    }
}

TEST_F(SceneBase, EachActivationSavesAfresh) {
    tinyScene* s = activate();
    GameObject* crate = s->crate.get();
    bench.object("_9")->setActive(false);
    // Moved while the scene is off, so the second activation must save (70, 8). A save kept from
    // the first one would bring back (10, 20).
    crate->setPosition({70, 8, 0});
    bench.object("_9")->setActive(true);
    crate->setPosition({0, 0, 0});
    s->parentReset(false);
    EXPECT_EQ(crate->position().x, 70);
    EXPECT_EQ(crate->position().y, 8);
}

TEST_F(SceneBase, OnlyTheNightKeepsItsRoutinesThroughAReset) {
    struct Case {
        bool dreamParent;
        bool stillRuns;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        tinyScene* s = activate();
        // Ten seconds is far longer than the test needs, and no frame is run afterwards, so the
        // routine can have ended only because the reset stopped it.
        const RoutineHandle h = s->wait(10);
        s->parentReset(c.dreamParent);
        EXPECT_EQ(bench.world.scheduler().running(h), c.stillRuns) << "dreamParent " << c.dreamParent;
    }
}

// The cases sit on both sides of the evening change: at 18:10 the day piece plays at full volume,
// at 19:10 and 4:10 the night piece at 0.2. The last case also shows that over2030 puts the
// robot's animator in the father's place and keeps the weak-dog flag from being copied.
TEST_F(SceneBase, ActivationStartsTheHoursAmbienceAndCopiesTheCoreFlags) {
    struct Case {
        int hour;
        bool weak, over2030;
        const char* clip;
        float volume;
        bool readsWeak;
    } cases[] = {{9, true, false, "bgm/forest", 1, true},
                 {18, false, false, "bgm/forest", 1, false},
                 {19, false, false, "bgm/forest_night", 0.2f, false},
                 {4, true, true, "bgm/forest_night", 0.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        // The helper activate() would be too early here: the hour and the flags must be set
        // between loading and activation, because the scene copies them when it goes active.
        ASSERT_TRUE(bench.loadJson(farm(true)));
        auto* m = bench.component<mainScript>("main");
        m->now = engine::DateTime::make(2024, 6, 3, c.hour, 10, 0);
        m->dogWeaker = c.weak;
        m->over2030 = c.over2030;
        bench.object("_9")->setActive(true);
        auto* s = bench.component<tinyScene>("_9");
        EXPECT_EQ(s->dogWeaker, c.readsWeak);
        EXPECT_EQ(s->fatherAni.get(), c.over2030 ? m->robotAnimation.get() : m->fatherAnimation.get());
        if (c.over2030) {
            EXPECT_FALSE(m->fatherAnimation->enabled());
            EXPECT_TRUE(m->robotAnimation->enabled());
        }
        EXPECT_EQ(s->dogAni->currentState(), "idle");
        EXPECT_EQ(music()->clip(), c.clip);
        EXPECT_TRUE(music()->isPlaying());
        EXPECT_TRUE(music()->loop());
        EXPECT_FLOAT_EQ(music()->volume(), c.volume);
        // The ambience may begin partway into the piece, but no later than 70 percent of its
        // length, which is 84 s of 120.
        EXPECT_LE(music()->time(), 0.7 * 120 + 1e-6);
    }
}

TEST_F(SceneBase, TheSamePieceGoesOnAndAnotherFadesOutFirst) {
    tinyScene* s = activate();
    // Deliberately unlike the volume of 1 asked for next, so a restart or a volume change would be
    // noticed.
    music()->setVolume(0.3f);
    s->bgmPlay("forest", true, 1, false);
    bench.run(0.1);
    EXPECT_FLOAT_EQ(music()->volume(), 0.3f);  // neither volume nor position change

    const double t0 = bench.world.time().time;
    s->bgmPlay("am", true, 0.6f, false);
    bench.run(1.2);
    EXPECT_EQ(music()->clip(), "bgm/am");
    EXPECT_FLOAT_EQ(music()->volume(), 0.6f);
    EXPECT_FLOAT_EQ(s->bgmVolume, 0.6f);
    // The old piece fades for about a second, and then the stop and the new start follow in that
    // order; the windows allow a tenth of a second either way.
    bench.expectOrdered({{"sound", "music", "\"stop\"", t0 + 0.9, t0 + 1.1}, {"sound", "music", "bgm/am", t0 + 0.9, t0 + 1.1}});
}

// The hand-over from a scene that left the radio on: the next one asks for its
// ambience and then for the radio again, at once or while the radio fades.
TEST_F(SceneBase, TheLatestMusicRequestWins) {
    struct Case {
        const char* name;
        double between;  // seconds between the two requests
        const char* first;
    } cases[] = {{"in the same frame", 0, "forest"}, {"in the middle of the fade", 0.5, "forest"},
                 {"another piece pending", 0.5, "am"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tinyScene* s = activate();
        s->bgmPlay("radio", true, 0.2f, false);
        bench.run(1.2);
        ASSERT_EQ(music()->clip(), "bgm/radio");
        // Drops the events of the radio's own start, so the zero counts below speak only of the
        // two requests that follow.
        bench.clearEvents();
        s->bgmPlay(c.first, true, 1, true);
        bench.run(c.between);
        s->bgmPlay("radio", true, 0.2f, false);
        // Too short for a fade, so the volume must return to 0.2 at once when the playing piece is
        // asked for again.
        bench.run(0.05);
        EXPECT_FLOAT_EQ(music()->volume(), 0.2f);
        // Long enough for the one-second fade to finish, so a pending change that had not been
        // cancelled would have switched the clip by now.
        bench.run(3);
        EXPECT_EQ(music()->clip(), "bgm/radio");
        EXPECT_TRUE(music()->isPlaying());
        EXPECT_FLOAT_EQ(music()->volume(), 0.2f);
        EXPECT_EQ(bench.countEvents("sound", "music", "\"play\""), 0u);
        EXPECT_EQ(bench.countEvents("sound", "music", "\"stop\""), 0u);
    }
    // The other way round the pending piece is replaced, never played.
    tinyScene* s = activate();
    bench.clearEvents();
    s->bgmPlay("am", true, 1, false);
    s->bgmPlay("radio", true, 0.2f, false);
    bench.run(1.2);
    EXPECT_EQ(music()->clip(), "bgm/radio");
    EXPECT_EQ(bench.countEvents("sound", "music", "bgm/am"), 0u);
    EXPECT_EQ(bench.countEvents("sound", "music", "bgm/radio"), 1u);
}

TEST_F(SceneBase, APiecePlayedOnceIsFollowedByTheAmbienceOfTheHourItEndsIn) {
    tinyScene* s = activate();
    s->bgmPlay("radio", false, 1, false);
    bench.run(1.1);
    ASSERT_EQ(music()->clip(), "bgm/radio");
    // Set while the radio is still playing: the follow-up has to read the hour when the piece
    // ends, not when it was requested, or it would bring back the day forest.
    main->now = engine::DateTime::make(2024, 6, 3, 21, 0, 0);  // the evening came meanwhile
    bench.run(20 + 1.2);
    EXPECT_EQ(music()->clip(), "bgm/forest_night");
    EXPECT_TRUE(music()->loop());
}

TEST_F(SceneBase, ALoopingPieceStartedLaterIsNotCutByAnEarlierFollowUp) {
    tinyScene* s = activate();
    s->bgmPlay("radio", false, 1, false);
    bench.run(5);
    s->bgmPlay("am", true, 1, false);
    // The radio would have ended about 21 s after its request. This run reaches 35 s, well past
    // the moment its follow-up would have cut in.
    bench.run(30);
    EXPECT_EQ(music()->clip(), "bgm/am");
    // The closing quote in the searched text keeps bgm/forest_night from counting as a match.
    EXPECT_EQ(bench.countEvents("sound", "music", "\"play\",\"clip\":\"bgm/forest\""), 1u);  // only the activation's
}

TEST_F(SceneBase, DelayedMusicStartsAfterItsDelay) {
    tinyScene* s = activate();
    // The handle belongs to the whole delayed request, so it must still be running at 1.5 s of the
    // 2 s delay. The later run leaves time for the delay and for the fade after it.
    const RoutineHandle h = s->bgmDilay(2, "am", true, 1, false);
    bench.run(1.5);
    EXPECT_TRUE(bench.world.scheduler().running(h));
    bench.run(4);
    EXPECT_EQ(music()->clip(), "bgm/am");
}

TEST_F(SceneBase, TableKnockIsHandedBackUnstartedAndNeverRepeats) {
    bench.useRandom(RandomPolicy::Seeded, 7);
    tinyScene* s = activate();
    auto* channel = bench.component<engine::AudioSource>("music");  // any source will do as channel 0
    s->seAudio = {channel};
    // Calling tableKnock only creates the routine; its body has not run, so isKnock is still
    // false. It begins once it is moved into startRoutine, which takes it over.
    Routine knock = s->tableKnock();
    EXPECT_FALSE(s->isKnock);
    s->startRoutine(std::move(knock), "tableKnock");
    // Twelve gaps of 1.83 s. Knocks at 0, 1.83 and so on make twelve before the end, and a
    // thirteenth may fall right on the boundary, hence the range of 12 to 13 below.
    bench.run(1.83 * 12);
    s->isKnock = false;
    bench.run(2);
    std::vector<int> numbers;
    for (const TraceEvent& e : bench.events())
        if (e.kind == "sound" && e.details.value("action", "") == "oneShot") {
            // The knock's number is the last character of the clip name, so "se/table_knock_3"
            // gives 3. This holds for single digits only.
            numbers.push_back(e.details.value("clip", "").back() - '0');
            EXPECT_NEAR(e.details.value("volume", 0.0), 0.4, 1e-6);
        }
    ASSERT_GE(numbers.size(), 12u);
    EXPECT_LE(numbers.size(), 13u);  // ended at its next test
    // The first knock avoids 0 as if 0 had been the one before it.
    EXPECT_NE(numbers[0], 0);
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_NE(numbers[i], numbers[i - 1]);
}

TEST_F(SceneBase, RandomHelpersStayInRangeAndAvoidTheGivenNumber) {
    tinyScene* s = activate();
    // The two policies force the ends of the random range, where an off-by-one would show:
    // randomNum(4) must give 0 and 3, never 4.
    for (const RandomPolicy p : {RandomPolicy::Lowest, RandomPolicy::Highest}) {
        bench.useRandom(p);
        for (int n = 0; n < 5; ++n) EXPECT_NE(s->randomNoSame(n, 5), n);
        EXPECT_EQ(s->randomNum(4), p == RandomPolicy::Lowest ? 0 : 3);
    }
    EXPECT_EQ(s->randomNoSame(0, 1), 0);  // a single choice, not a division by zero
}

TEST_F(SceneBase, TheCoreReadsTheLoopRuleFromTheSceneBase) {
    ASSERT_TRUE(bench.loadJson(farm(true)));
    GameObject* scene = bench.object("_9");
    // The scene has not been activated yet and the farm sets neither value, so these are the
    // defaults of the base: restart, after 60.
    LoopRule rule = loopRuleOf(*scene);
    EXPECT_TRUE(rule.restartLoop);
    EXPECT_EQ(rule.loopSecond, 60);
    auto* s = scene->getComponent<tinyScene>();
    s->restartLoop = false;
    s->loopSecond = 5;
    rule = loopRuleOf(*scene);
    EXPECT_FALSE(rule.restartLoop);
    EXPECT_EQ(rule.loopSecond, 5);
}

TEST_F(SceneBase, TheBenchMatchesOrderedEventsWithinTheirWindows) {
    activate();
    bench.clearEvents();
    bench.world.sendMessage(bench.object("_9"), "run");
    // Runs past the restart at 3.5 s on purpose, so that a second "lift" is recorded for the
    // failure case below.
    bench.run(4);
    const double t = bench.events().front().time;
    EXPECT_TRUE(bench.expectOrdered({{"step", "_9", "lift", t, t},
                                     {"step", "_9", "carry", t + 1, t + 1.1},
                                     {"parent", "bucket", "", t + 1, t + 1.1},
                                     {"step", "_9", "put", t + 2.5, t + 2.6}}));
    // Out of order, or outside its window, is a failure that names the expectation.
    EXPECT_NONFATAL_FAILURE(bench.expectOrdered({{"step", "_9", "carry"}, {"step", "_9", "lift", 0, t + 0.5}}),
                            "expected event 1");
    // The only "carry" so far is at t + 1, ahead of this window; the next would come at t + 4.5,
    // after the run has ended.
    EXPECT_NONFATAL_FAILURE(bench.expectOrdered({{"step", "_9", "carry", t + 2, t + 3}}), "expected event 0");
}

TEST_F(SceneBase, TheBenchResetsTheTinySceneAfterEveryStep) {
    ASSERT_TRUE(bench.loadJson(farm(true)));
    // Five steps reach beyond one round: lift, carry, put, then lift and carry again, so the reset
    // is also checked in the restarted routine.
    EXPECT_EQ(bench.checkResetAfterEachStep("_9", "run", 6, 5), 5);
}

TEST_F(SceneBase, TheBenchReadsASceneInPartsFromItsOwnFolder) {
    // The tiny farm split as the shipped one is: the world, then the scene object's own part.
    json all = json::parse(farm(true));
    json world = json::array(), scene = json::array();
    // The conditional picks the array to append to, sending _9 to its own part and the other
    // objects to the world.
    for (const json& o : all["objects"]) (o["id"] == "_9" ? scene : world).push_back(o);
    const std::filesystem::path folder = bench.dir / "scenes";
    std::filesystem::create_directories(folder / "farm");
    // The part paths are relative to the folder of farm.json. Each stream is a temporary that
    // closes at the end of its statement, so the files are complete before they are loaded.
    std::ofstream(folder / "farm.json") << json{{"parts", {"farm/world.json", "farm/_9.json"}}}.dump();
    std::ofstream(folder / "farm" / "world.json") << json{{"objects", world}}.dump();
    std::ofstream(folder / "farm" / "_9.json") << json{{"objects", scene}}.dump();
    ASSERT_TRUE(bench.loadFile(folder / "farm.json")) << ::testing::PrintToString(bench.errors());
    EXPECT_EQ(bench.checkResetAfterEachStep("_9", "run", 6, 3), 3);
}

// Scenes with a fault planted in their reset, each caught by the bench.
class forgetfulScene : public tinyScene {  // its reset does nothing at all
public:
    // A table of its own is needed because the inherited one binds "reset" to tinyScene::reset;
    // "run" still leads to the inherited routine.
    const engine::MessageTable* messages() const override {
        static const engine::MessageTable table{{"run", &forgetfulScene::run}, {"reset", &forgetfulScene::noReset}};
        return &table;
    }
    void noReset() {}
};

class keepsRoutinesScene : public tinyScene {  // resets as the night does, leaving its routines running
public:
    const engine::MessageTable* messages() const override {
        static const engine::MessageTable table{{"run", &keepsRoutinesScene::run},
                                                {"reset", &keepsRoutinesScene::nightReset}};
        return &table;
    }
    // The props do return to their places, so what gives this scene away is the routine that still
    // runs and goes on to mark further steps.
    void nightReset() { parentReset(true); }
};

// The prop is taken by value because the coroutine keeps its parameters across the wait, long
// after the caller has returned. It is tested again after the wait, as the object may be gone by
// then.
Routine hideLater(Obj prop) {
    co_await engine::seconds(0.5);
    if (prop) prop->setActive(false);
}

class lingeringScene : public tinyScene {  // from its second step on, work on the core hides the lamp again
protected:
    // The routine belongs to the core, so the scene's reset does not stop it. A reset at "carry"
    // shows the lamp, and half a second later it is hidden again, which only a check made some
    // time after the reset can catch.
    void atCarry() override { main->startRoutine(hideLater(lamp), "hideLater"); }
};

// Keeps a second thread alive, so the bench cannot fork and replays instead.
class SecondThread {
public:
    SecondThread() : thread_([this] { done_.get_future().wait(); }) {}
    ~SecondThread() {
        // The promise must be fulfilled before the join, or the thread would wait for it forever.
        done_.set_value();
        thread_.join();
    }

private:
    // Declared before the thread because members are initialised in this order and the thread uses
    // the promise as soon as it starts.
    std::promise<void> done_;
    std::thread thread_;
};

struct PlantedFault {
    const char* name;
    const char* type;
    int caughtAt;  // the step whose check fails first
    // Pieces of text that must each appear somewhere in the joined failure messages.
    std::vector<const char*> messages;
};

// The boolean chooses how the bench works: false lets it fork, true makes it replay. Both ways
// must catch the same fault at the same step.
class PlantedFaults : public SceneBase, public ::testing::WithParamInterface<std::tuple<PlantedFault, bool>> {};

TEST_P(PlantedFaults, TheResetCheckFindsIt) {
    const auto& [fault, replaying] = GetParam();
    engine::ComponentRegistry::instance().add<forgetfulScene>("forgetfulScene");
    engine::ComponentRegistry::instance().add<keepsRoutinesScene>("keepsRoutinesScene");
    engine::ComponentRegistry::instance().add<lingeringScene>("lingeringScene");
    std::string text = farm(true);
    // Eleven is the length of the type name with its two quotes. The name occurs once in the farm,
    // so just the component's type is swapped.
    text.replace(text.find("\"tinyScene\""), 11, "\"" + std::string(fault.type) + "\"");
    ASSERT_TRUE(bench.loadJson(text));
    ::testing::TestPartResultArray failures;
    int checked = 0;
    {
        // Optional, so the thread exists only for the replaying cases, yet lives until the end of
        // this block and thus through the whole check.
        std::optional<SecondThread> other;
        if (replaying) other.emplace();
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // Failures raised in here are collected instead of failing this test. The block ends
        // before the expectations below, so theirs count as real ones.
        checked = bench.checkResetAfterEachStep("_9", "run", 6, 5);
    }
    // The check stops at the first step that fails and returns its number, so a fault caught too
    // early or too late fails here.
    EXPECT_EQ(checked, fault.caughtAt);
    ASSERT_GT(failures.size(), 0);
    std::string all;
    for (int i = 0; i < failures.size(); ++i) all += failures.GetTestPartResult(i).message();
    const std::string step = "after step " + std::to_string(fault.caughtAt);
    EXPECT_NE(all.find(step), std::string::npos) << all;
    for (const char* expected : fault.messages) EXPECT_NE(all.find(expected), std::string::npos) << expected;
}

// Three faults times two ways of working make six tests. NoReset is caught at step 1 although the
// lamp is hidden only at "carry": its routine goes on, and the lamp disappears one second into the
// time watched after the reset.
INSTANTIATE_TEST_SUITE_P(
    Faults, PlantedFaults,
    ::testing::Combine(
        ::testing::Values(
            PlantedFault{"NoReset", "forgetfulScene", 1,
                         {"crate should be hidden", "lamp should be shown", "still runs", "went on after"}},
            PlantedFault{"RoutinesLeftRunning", "keepsRoutinesScene", 1, {"still runs", "went on after"}},
            PlantedFault{"PropHiddenAgainByWorkLeftOnTheCore", "lingeringScene", 2,
                         {"(\"carry\")", "2 s later: lamp should be shown"}}),
        ::testing::Bool()),
    [](const auto& info) {
        // Test names must be unique and free of spaces and punctuation, giving for example
        // NoReset_Forked.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Replayed" : "_Forked");
    });

// A scene that marks a beat every quarter of a second, in its weak-dog form too.
class beatScene : public timeZoneScript {
public:
    const engine::MessageTable* messages() const override {
        static const engine::MessageTable table{{"run", &beatScene::run}, {"reset", &beatScene::reset}};
        return &table;
    }
    // The form is chosen when the message arrives, from the flag copied at activation; setting the
    // core's flag after that would have no effect on this scene.
    void run() { startRoutine(_beat(dogWeaker ? "beat_weaker" : "beat"), "_beat"); }
    void reset() { parentReset(false); }

private:
    // The marker is taken by value so that the coroutine owns it. A reference would dangle after
    // the first wait, as run() passes a temporary.
    Routine _beat(std::string marker) {
        while (true) {
            engine::trace().step(gameObject().path(), marker);
            co_await wait(0.25f);
        }
    }
};

// The father's id comes from the actors that harnessActors() supplies, and the robot's animation
// points to him too, since this world needs no robot of its own.
const std::string kBeatScene = R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father"}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}]},
  )" + harnessActors() + R"(,
  {"name": "cameraTarget", "tag": "CameraTarget"},
  {"name": "_6", "active": false, "components": [{"type": "beatScene"}]}
]})";

TEST_F(SceneBase, TheResetCheckPlaysOnceAndTwoSecondsAMarker) {
    engine::ComponentRegistry::instance().add<beatScene>("beatScene");
    ASSERT_TRUE(bench.loadJson(kBeatScene));
    // At 60 frames a second, the 0.25 s beat is 15 frames and the two seconds watched after a
    // reset are 120.
    constexpr long kBeat = 15, kAfterReset = 120;  // frames
    // One play-through to the last marker, then two seconds after each reset.
    const auto linear = [&](long markers) { return (markers - 1) * (kBeat + 1) + markers * kAfterReset; };
    for (const int markers : {4, 12}) {
        SCOPED_TRACE(markers);
        EXPECT_EQ(bench.checkResetAfterEachStep("_6", "run", 60, markers), markers);
        EXPECT_LE(bench.resetCheckFrames(), linear(markers));
        // A lower bound too, so a counter that stayed near zero could not pass: 165 frames for 4
        // markers.
        EXPECT_GE(bench.resetCheckFrames(), (markers - 1) * kBeat + kAfterReset);
    }
    // Replaying up to each marker instead grows with the square of the markers, past that bound.
    SecondThread other;
    EXPECT_EQ(bench.checkResetAfterEachStep("_6", "run", 60, 8), 8);
    // Replaying to each of 8 markers plays 0 + 1 + ... + 7 = 28 beats, or 420 frames, plus 960
    // after the resets: 1380 in all. The bound is 1072 + 14 * 15 = 1282, above the single
    // play-through and below this.
    EXPECT_GT(bench.resetCheckFrames(), linear(8) + 7 * 8 / 4 * kBeat);
}

TEST_F(SceneBase, TheResetCheckPlaysTheFormItsPreparationSets) {
    engine::ComponentRegistry::instance().add<beatScene>("beatScene");
    ASSERT_TRUE(bench.loadJson(kBeatScene));
    // The preparation has to take effect before the scene goes active, because that is when
    // dogWeaker is copied from the core.
    const auto weak = [](SceneHarness& h) { h.component<mainScript>("main")->dogWeaker = true; };
    EXPECT_EQ(bench.checkResetAfterEachStep({.objectPath = "_6", .maxSteps = 3, .prepare = weak}), 3);
    EXPECT_EQ(bench.countEvents("step", "_6", "beat_weaker"), 3u);
    // Counting the steps whatever their marker shows that no plain "beat" slipped in: three in
    // total, and three of them weak.
    EXPECT_EQ(bench.countEvents("step", "_6"), 3u);
}


TEST(SceneHarnessTables, AnUnknownStateOrClipFailsTheTest) {
    // The bench is created and destroyed inside the statement, so a failure it reports as late as
    // its destruction is caught as well.
    EXPECT_NONFATAL_FAILURE(
        {
            SceneHarness bench(options());
            bench.world.services().audio->clip("se/never_listed");
        },
        "error logged: audio: unknown clip");
    EXPECT_NONFATAL_FAILURE(
        {
            SceneHarness bench(options());
            bench.loadJson(R"({"objects": [{"name": "dog", "components": [
                {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
                {"type": "spriteAnimator", "fields": {"controller": "dog"}}]}]})");
            bench.component<engine::SpriteAnimator>("dog")->play("never_named");
        },
        "has no state 'never_named'");
}

}  // namespace
}  // namespace core
