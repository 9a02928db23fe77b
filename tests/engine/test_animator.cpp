/*
 * Plays sprite animations from small JSON controllers and checks which sprite shows after each
 * frame and how far the state has run. A library loads the controllers, the world's services point
 * to it, and the animation system advances each player as the world runs frames. A player needs
 * its controller name and a renderer before its first frame, because that is when it starts.
 * Playback tests then restart a state and count fixed time steps against the durations in the
 * data. The loading tests use libraries of their own and check that a rejected file leaves nothing
 * behind and is reported with one error.
 */
#include "engine/render/animator.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The frame durations in the data are whole multiples of this step, so at speed 1 sprite changes
// fall exactly on a frame.
constexpr double kDt = 0.05;

// Each frame is a sprite name with its seconds. The walk lasts 0.1 + 0.15 + 0.05 = 0.3 s. Speeds
// stand at two levels, on the dog's whole controller and on the father's run state, so tests can
// tell them apart.
const char* const kFarmAnimations = R"({ "controllers": {
  "father": {
    "speed": 1, "parameter": "isWalk", "whenTrue": "walk", "whenFalse": "Default",
    "states": {
      "Default": { "frames": [["idle_0", 0.5]], "loop": true },
      "walk": { "frames": [["walk_0", 0.1], ["walk_1", 0.15], ["walk_2", 0.05]], "loop": true },
      "dig": { "frames": [["dig_0", 0.1], ["dig_1", 0.1]], "loop": false },
      "run": { "frames": [["walk_0", 0.1], ["walk_1", 0.1]], "loop": true, "speed": 2 }
    }
  },
  "dog": {
    "speed": 2,
    "states": { "Default": { "frames": [["dog_0", 0.2], ["dog_1", 0.2]], "loop": true } }
  }
} })";

// Counts the "error: " marks in the captured text, moving one character past each hit so that none
// is counted twice.
int countErrors(const LogCapture& log) {
    int n = 0;
    for (size_t at = log.text().find("error: "); at != std::string::npos; at = log.text().find("error: ", at + 1)) ++n;
    return n;
}

// Gives each test a loaded library, a world and an animation system. The library is declared
// before the world, so it outlives the world that points to it.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAnimationComponents();
        fs::create_directories(dir);
        ASSERT_TRUE(library.loadFile(write("farm.json", kFarmAnimations)));
        world.services().animations = &library;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned for loading.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // A started player showing its start state, one frame (kDt) in.
    SpriteAnimator* player(const std::string& name, const std::string& controller = "father") {
        GameObject* o = world.createObject(name);
        o->addComponent<SpriteRenderer>();
        auto* a = o->addComponent<SpriteAnimator>();
        // Set before the frame below, since the player looks up its controller when it starts.
        a->controller = controller;
        world.frame(kDt);
        return a;
    }
    static std::string sprite(const SpriteAnimator* a) {
        return a->gameObject().getComponent<SpriteRenderer>()->spriteName;
    }

    // The process id and the test's name keep the folders of tests running at the same time apart,
    // so one test's TearDown cannot remove another's files.
    fs::path dir = fs::temp_directory_path() /
                   ("farm_animator_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    AnimationLibrary library;
    World world;
    AnimationSystem system{world};
};

// The length is the summed durations divided by the state, controller and player speeds. The
// father's run is 0.2 / 2 = 0.1 s, and 0.2 s at player speed 0.5; the dog's Default is 0.4 / 2 =
// 0.2 s.
TEST_F(AnimatorTest, StateLengthComesFromDataAndEverySpeedAndMatchesPlayback) {
    struct Case {
        const char* controller;
        const char* state;
        float playerSpeed;
        double length;
    } const cases[] = {
        {"father", "walk", 1, 0.3},  {"father", "walk", 2, 0.15}, {"father", "run", 1, 0.1},
        {"father", "run", 0.5f, 0.2}, {"dog", "Default", 1, 0.2},  {"dog", "Default", 0.5f, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + "/" + c.state + " x" + std::to_string(c.playerSpeed));
        SpriteAnimator* a = player("p", c.controller);
        a->speed = c.playerSpeed;
        EXPECT_NEAR(a->stateLength(c.state), c.length, 1e-12);
        a->playFromStart(c.state);
        // Rounded rather than cut off, because a division such as 0.3 / 0.05 can come out just
        // below 6.
        const int frames = static_cast<int>(std::lround(c.length / kDt));
        // One frame short of the length the state must be unfinished, and the next frame must
        // bring it to 1, so stateLength agrees with real playback.
        world.runFrames(frames - 1, kDt);
        EXPECT_LT(a->normalizedTime(), 1.0);
        world.frame(kDt);
        EXPECT_NEAR(a->normalizedTime(), 1.0, 1e-9);
        world.destroy(&a->gameObject());
    }
}

TEST_F(AnimatorTest, AStateSpeedScalesOnlyItsStateWhicheverPlays) {
    SpriteAnimator* a = player("father");
    // Half speed doubles the walk, 0.3 / 0.5 = 0.6 s, so the six frames below reach its middle.
    a->setStateSpeed("walk", 0.5);
    EXPECT_NEAR(a->stateLength("walk"), 0.6, 1e-12);
    EXPECT_NEAR(a->stateLength("run"), 0.1, 1e-12) << "other states keep their speed";
    a->playFromStart("walk");
    world.runFrames(6, kDt);  // 0.3 s
    EXPECT_NEAR(a->normalizedTime(), 0.5, 1e-9);
    a->playFromStart("run");
    // One frame of 0.05 s is half of the run's 0.1 s. Had the walk's speed leaked into it, the
    // result would be lower.
    world.runFrames(1, kDt);
    EXPECT_NEAR(a->normalizedTime(), 0.5, 1e-9) << "run plays at its own speed";
    a->speed = 2;  // the player's speed multiplies in
    // State speed 0.5 times player speed 2 is 1, which brings the walk back to 0.3 s.
    EXPECT_NEAR(a->stateLength("walk"), 0.3, 1e-12);
    a->playFromStart("walk");
    world.runFrames(3, kDt);
    EXPECT_NEAR(a->normalizedTime(), 0.5, 1e-9) << "the state keeps its speed across a change of state";
    a->setStateSpeed("walk", 0);
    const std::string held = sprite(a);
    world.runFrames(10, kDt);
    EXPECT_EQ(sprite(a), held) << "speed 0 holds the frame";
    {
        // A negative speed, NaN and a state the controller lacks are each refused with an error of
        // their own. Zero was accepted above, since it is the way to hold a frame.
        LogCapture log;
        a->setStateSpeed("walk", -1);
        a->setStateSpeed("walk", std::nan(""));
        a->setStateSpeed("swim", 2);
        EXPECT_EQ(countErrors(log), 3) << log.text();
    }
    EXPECT_EQ(a->stateSpeed("walk"), 0) << "a refused speed leaves the one before";
    // A state the controller does not have reads as speed 1.
    EXPECT_EQ(a->stateSpeed("swim"), 1);
    a->resetStateSpeeds();
    EXPECT_EQ(a->stateSpeed("walk"), 1);
    // The player's speed of 2 survives the reset, so the length is 0.3 / 2 = 0.15 s.
    EXPECT_NEAR(a->stateLength("walk"), 0.15, 1e-12);
}

TEST_F(AnimatorTest, FramesChangeExactlyAtTheSummedDurationsAndLoopsWrap) {
    // walk: 0.1, 0.15, 0.05 seconds of data time, looping.
    const std::vector<std::string> expected = {"walk_0", "walk_1", "walk_1", "walk_1", "walk_2",
                                               "walk_0", "walk_0", "walk_1", "walk_1"};
    // The three paces reach the same data time on each frame, so one list of expected sprites
    // serves them all.
    struct Pace {
        float speed;
        double dt;  // dt * speed is 0.05 of data time each frame
    } const paces[] = {{1, 0.05}, {2, 0.025}, {0.5f, 0.1}};
    for (const Pace& p : paces) {
        SCOPED_TRACE("speed " + std::to_string(p.speed));
        SpriteAnimator* a = player("walker");
        a->speed = p.speed;
        a->playFromStart("walk");
        EXPECT_EQ(sprite(a), "walk_0");
        // A sprite gives way exactly when its time is used up: the second frame, at 0.10, already
        // shows walk_1, the fifth, at 0.25, shows walk_2, and the sixth, at 0.30, wraps to walk_0.
        for (size_t i = 0; i < expected.size(); ++i) {
            world.frame(p.dt);
            EXPECT_EQ(sprite(a), expected[i]) << "after frame " << i + 1;
        }
        EXPECT_NEAR(a->normalizedTime(), 0.45 / 0.3, 1e-9);  // keeps growing while it loops
        EXPECT_TRUE(a->isPlaying("walk"));
        world.destroy(&a->gameObject());
    }
}

// Other code may put its own sprite on the renderer. The player leaves it there until a state
// starts or the animation moves on to another frame.
TEST_F(AnimatorTest, SpriteIsWrittenOnlyWhenAStateStartsOrItsFrameChanges) {
    SpriteAnimator* a = player("father");
    SpriteRenderer* r = a->gameObject().getComponent<SpriteRenderer>();

    a->playFromStart("walk");
    world.runFrames(2, kDt);  // 0.1: walk_1 until 0.25
    r->setSprite("surprised");
    // Data time goes from 0.10 to 0.20, still within walk_1, so nothing is written. The next frame
    // reaches 0.25 and writes walk_2 over the foreign sprite.
    world.runFrames(2, kDt);
    EXPECT_EQ(r->spriteName, "surprised");
    world.frame(kDt);
    EXPECT_EQ(r->spriteName, "walk_2");

    // A one-shot stops on its last frame and never writes again.
    a->play("dig");
    world.runFrames(2, kDt);
    EXPECT_EQ(r->spriteName, "dig_1");
    EXPECT_TRUE(a->isPlaying("dig"));
    world.runFrames(2, kDt);
    // A finished one-shot no longer counts as playing but remains the current state, with its time
    // held at exactly 1.
    EXPECT_FALSE(a->isPlaying("dig"));
    EXPECT_EQ(a->currentState(), "dig");
    EXPECT_DOUBLE_EQ(a->normalizedTime(), 1.0);
    r->setSprite("father_shovel_down");
    world.runFrames(20, kDt);
    EXPECT_EQ(r->spriteName, "father_shovel_down");
    EXPECT_DOUBLE_EQ(a->normalizedTime(), 1.0);
}

TEST_F(AnimatorTest, PlayKeepsTheRunningStateWhilePlayFromStartRestarts) {
    // Takes the sink off again however the test ends, even through a failed ASSERT, because the
    // trace is shared and the sink refers to a local vector.
    struct SinkReset {
        ~SinkReset() { trace().setSink(nullptr); }
    } reset;
    std::vector<std::string> starts;  // "path state" of each animation event
    trace().setSink([&](const nlohmann::json& e) {
        if (e["kind"] == "animation")
            starts.push_back(e["path"].get<std::string>() + " " + e["details"]["state"].get<std::string>());
    });
    SpriteAnimator* a = player("father");
    a->playFromStart("walk");
    world.runFrames(3, kDt);
    ASSERT_EQ(sprite(a), "walk_1");

    // Neither call may restart a state that is already running: the sprite and the time stay as
    // they were after 0.15 s, half of the walk.
    a->play("walk");
    a->crossFade("walk", 0.2);
    EXPECT_EQ(sprite(a), "walk_1");
    EXPECT_NEAR(a->normalizedTime(), 0.5, 1e-9);

    a->playFromStart("walk");
    EXPECT_EQ(sprite(a), "walk_0");
    EXPECT_EQ(a->normalizedTime(), 0.0);

    a->crossFade("dig", 0.25);  // no blending: the new state shows at once
    EXPECT_EQ(a->currentState(), "dig");
    EXPECT_EQ(sprite(a), "dig_0");

    // The first entry is the start state from player(). The two walks are the playFromStart calls
    // and dig is the cross-fade, so the play and crossFade of the running walk left no event.
    EXPECT_EQ(starts, (std::vector<std::string>{"father Default", "father walk", "father walk", "father dig"}));
}

TEST_F(AnimatorTest, PausedPlayerHoldsItsFrameAndGoesOnWhenResumed) {
    // Four ways of stopping a player, each as one function that both applies and lifts the pause.
    // Lifting it matters beyond the case, since the time scale belongs to the world that the cases
    // share.
    struct Pause {
        const char* name;
        std::function<void(SpriteAnimator&, bool paused)> apply;
    } const pauses[] = {
        {"disabled", [](SpriteAnimator& a, bool p) { a.setEnabled(!p); }},
        {"inactive object", [](SpriteAnimator& a, bool p) { a.gameObject().setActive(!p); }},
        {"time scale 0", [](SpriteAnimator& a, bool p) { a.world().time().timeScale = p ? 0 : 1; }},
        {"speed 0", [](SpriteAnimator& a, bool p) { a.speed = p ? 0.0f : 1.0f; }},
    };
    for (const Pause& p : pauses) {
        SCOPED_TRACE(p.name);
        SpriteAnimator* a = player("father");
        a->playFromStart("walk");
        world.frame(kDt);
        p.apply(*a, true);
        world.runFrames(10, kDt);
        EXPECT_EQ(sprite(a), "walk_0");
        // One frame had run before the pause, so the time stays at 0.05 / 0.3. A single frame
        // after it reaches 0.10 and shows walk_1, so the paused frames are not caught up.
        EXPECT_NEAR(a->normalizedTime(), kDt / 0.3, 1e-9);
        p.apply(*a, false);
        world.frame(kDt);
        EXPECT_EQ(sprite(a), "walk_1");
        world.destroy(&a->gameObject());
    }
}

TEST_F(AnimatorTest, BoolParameterSwitchesStatesOnlyWhenItChanges) {
    LogCapture log;
    SpriteAnimator* a = player("father");
    ASSERT_EQ(a->currentState(), "Default");

    a->setBool("isWalk", false);  // already false
    EXPECT_EQ(a->currentState(), "Default");
    a->setBool("isWalk", true);
    EXPECT_EQ(a->currentState(), "walk");
    EXPECT_EQ(sprite(a), "walk_0");

    // The bool is still true while dig plays, so setting it to true again is no change. Only the
    // switch to false moves the player, to the state named by whenFalse.
    a->play("dig");
    a->setBool("isWalk", true);  // unchanged: the one-shot is not cut short
    EXPECT_EQ(a->currentState(), "dig");
    a->setBool("isWalk", false);
    EXPECT_EQ(a->currentState(), "Default");
    EXPECT_EQ(sprite(a), "idle_0");

    // A parameter the controller does not name is reported and leaves the state alone.
    a->setBool("isRun", true);
    EXPECT_EQ(a->currentState(), "Default");
    EXPECT_EQ(countErrors(log), 1);
    EXPECT_TRUE(log.contains("isRun"));
}

TEST_F(AnimatorTest, UnknownStatesAreReportedOncePerNameAndChangeNothing) {
    GameObject* farm = world.createObject("farm");
    SpriteAnimator* a = player("father");
    // Gives the player a parent so that the error has to show the full path, farm/father, and not
    // just the object's name.
    a->gameObject().setParent(farm);
    a->play("walk");
    world.frame(kDt);
    LogCapture log;

    // Four calls name the same missing state and share a single error; another name, fly, earns a
    // new one.
    a->play("swim");
    a->playFromStart("swim");
    a->crossFade("swim", 0);
    EXPECT_EQ(a->stateLength("swim"), 0.0);
    EXPECT_EQ(countErrors(log), 1);
    EXPECT_TRUE(log.contains("farm/father")) << log.text();
    EXPECT_TRUE(log.contains("'swim'")) << log.text();

    a->play("fly");
    EXPECT_EQ(countErrors(log), 2);
    // The state exists, but a negative fade time is refused, so the walk goes on.
    a->crossFade("dig", -1);
    EXPECT_EQ(countErrors(log), 3);

    EXPECT_EQ(a->currentState(), "walk");
    EXPECT_EQ(sprite(a), "walk_0");
    EXPECT_NEAR(a->normalizedTime(), kDt / 0.3, 1e-9);
}

// A player that cannot start reports the reason once and then ignores play, setBool and
// stateLength without further errors.
TEST_F(AnimatorTest, MissingControllerOrRendererIsReportedOnceAndThePlayerIdles) {
    struct Case {
        const char* name;
        const char* controller;
        bool renderer;
        bool library;
        const char* error;
    } const cases[] = {
        {"unknown controller", "mother", true, true, "no animation controller 'mother'"},
        {"no renderer", "father", false, true, "no SpriteRenderer"},
        {"no library", "father", true, false, "no animation library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        world.services().animations = c.library ? &library : nullptr;
        GameObject* o = world.createObject("father");
        SpriteRenderer* r = c.renderer ? o->addComponent<SpriteRenderer>() : nullptr;
        // A sprite already on the renderer shows whether an idle player writes anything.
        if (r) r->spriteName = "portrait";
        auto* a = o->addComponent<SpriteAnimator>();
        a->controller = c.controller;
        world.runFrames(3, kDt);
        a->play("walk");
        a->setBool("isWalk", true);
        EXPECT_EQ(a->stateLength("walk"), 0.0);
        world.runFrames(3, kDt);

        EXPECT_EQ(countErrors(log), 1) << log.text();
        EXPECT_TRUE(log.contains(c.error)) << log.text();
        EXPECT_EQ(a->currentState(), "");
        if (r) {
            EXPECT_EQ(r->spriteName, "portrait");
        }
        world.destroy(o);
    }
    // Puts the library back, since the last case left the service null.
    world.services().animations = &library;
}

TEST_F(AnimatorTest, SceneFieldsChooseControllerSpeedAndStartState) {
    ASSERT_TRUE(world.loadSceneFromJson(json::parse(R"({"objects": [{"id": "f", "name": "father", "components": [
        {"type": "spriteAnimator", "fields": {"controller": "father", "speed": 2, "startState": "walk"}}]}]})"),
                                        "yard.json"));
    GameObject* father = world.find("father");
    ASSERT_NE(father, nullptr);
    // The scene lists only the animator. The renderer is added before the first frame, in time for
    // the player's start.
    father->addComponent<SpriteRenderer>();
    world.frame(kDt);
    auto* a = father->getComponent<SpriteAnimator>();
    EXPECT_EQ(a->currentState(), "walk");
    // One frame at player speed 2 covers 0.1 s of the 0.3 s walk.
    EXPECT_NEAR(a->normalizedTime(), 2 * kDt / 0.3, 1e-9);
}

// ---- loading ------------------------------------------------------------------

TEST_F(AnimatorTest, BadFilesAreSkippedWithOneErrorNamingWhereTheFaultIs) {
    // Each file also holds a good controller: nothing of a bad file is kept.
    const std::string good = R"("spare": {"states": {"Default": {"frames": [["a", 0.1]]}}})";
    // Puts a faulty controller next to the good one, so a library that kept part of the file would
    // show a size other than 0.
    auto file = [&](const std::string& broken) {
        return R"({"controllers": {)" + good + R"(, "broken": )" + broken + "}}";
    };
    struct Case {
        const char* name;
        std::string text;
        // Pieces the single error must contain: the controller, the state, the key and, for a
        // list, the index of the bad entry.
        std::vector<std::string> mentions;
    } const cases[] = {
        {"no Default", file(R"({"states": {"walk": {"frames": [["w", 0.1]]}}})"),
         {"controller 'broken' has no Default state"}},
        {"zero duration", file(R"({"states": {"Default": {"frames": [["a", 0]]}}})"),
         {"'broken'", "state 'Default'", "key 'frames'[0]", "duration"}},
        {"negative duration",
         file(R"({"states": {"Default": {"frames": [["a", 0.1]]}, "walk": {"frames": [["w", 0.1], ["w", -1]]}}})"),
         {"'broken'", "state 'walk'", "key 'frames'[1]", "-1"}},
        {"empty frames", file(R"({"states": {"Default": {"frames": []}}})"),
         {"'broken'", "state 'Default'", "key 'frames'"}},
        {"no frames", file(R"({"states": {"Default": {"loop": true}}})"),
         {"'broken'", "state 'Default'", "key 'frames'"}},
        {"sprite not a string", file(R"({"states": {"Default": {"frames": [[7, 0.1]]}}})"),
         {"'broken'", "state 'Default'", "key 'frames'[0]", "sprite name"}},
        {"frame not a pair", file(R"({"states": {"Default": {"frames": [["a"]]}}})"), {"'broken'", "key 'frames'[0]"}},
        {"zero state speed", file(R"({"states": {"Default": {"frames": [["a", 0.1]], "speed": 0}}})"),
         {"'broken'", "state 'Default'", "key 'speed'"}},
        {"loop not a bool", file(R"({"states": {"Default": {"frames": [["a", 0.1]], "loop": "yes"}}})"),
         {"'broken'", "state 'Default'", "key 'loop'"}},
        {"unknown state key", file(R"({"states": {"Default": {"frames": [["a", 0.1]], "loops": true}}})"),
         {"'broken'", "state 'Default'", "key 'loops'"}},
        {"switch to a missing state",
         file(R"({"parameter": "isWalk", "whenTrue": "run", "whenFalse": "Default",
                  "states": {"Default": {"frames": [["a", 0.1]]}}})"),
         {"'broken'", "key 'whenTrue'", "'run'"}},
        {"not JSON", R"({"controllers": {"broken": )", {"not valid JSON"}},
        {"no controllers", R"({"states": {}})", {"key 'states'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationLibrary lib;
        LogCapture log;
        EXPECT_FALSE(lib.loadFile(write("bad.json", c.text)));
        EXPECT_EQ(countErrors(log), 1) << log.text();
        EXPECT_TRUE(log.contains("bad.json")) << log.text();
        for (const auto& m : c.mentions) EXPECT_TRUE(log.contains(m)) << m << " in " << log.text();
        EXPECT_EQ(lib.size(), 0u);
    }
}

// Of the three JSON files one is good, one lacks a Default state and one repeats the name dog.
// That makes two errors, and the text file is passed over. The load returns false although the
// good file is kept.
TEST_F(AnimatorTest, DirectoryLoadKeepsTheGoodFilesAndRejectsTakenNames) {
    const fs::path sub = dir / "animations";
    fs::create_directories(sub);
    std::ofstream(sub / "a_family.json") << kFarmAnimations;
    std::ofstream(sub / "b_broken.json") << R"({"controllers": {"cow": {"states": {}}}})";
    std::ofstream(sub / "c_again.json")
        << R"({"controllers": {"dog": {"states": {"Default": {"frames": [["d", 1]]}}}}})";
    std::ofstream(sub / "notes.txt") << "not an animation";

    AnimationLibrary lib;
    LogCapture log;
    EXPECT_FALSE(lib.loadDirectory(sub));
    EXPECT_EQ(countErrors(log), 2) << log.text();
    EXPECT_TRUE(log.contains("b_broken.json")) << log.text();
    EXPECT_TRUE(log.contains("already loaded")) << log.text();
    ASSERT_NE(lib.find("dog"), nullptr);
    // The dog of a_family has speed 2 and the later one sets no speed, so this value shows which
    // was kept. The test counts on the files being read in name order.
    EXPECT_EQ(lib.find("dog")->speed, 2);  // the first one stays
    EXPECT_NE(lib.find("father"), nullptr);
    EXPECT_EQ(lib.find("cow"), nullptr);

    log.clear();
    EXPECT_FALSE(lib.loadDirectory(dir / "missing"));
    EXPECT_EQ(countErrors(log), 1);
}

}  // namespace
}  // namespace engine
