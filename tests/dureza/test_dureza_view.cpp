// The kidney's bench view: its particle pool, the blood pouring in, the shake on
// Space, objects drawn at whole pixels, bad scene data, and its bench scene.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/register.hpp"
#include "dureza/dureza_script.hpp"
#include "dureza/toxin_script.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/save_store.hpp"
#include "engine/tween.hpp"
#include "engine/world.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace dureza {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A toxin and a ball template, two way-in points, two shake objects (the second
// with strength 0.5) and one object drawn at whole pixels.
json benchScene() {
    // The view object comes last, and MissingOrShortSceneData relies on that when it patches the
    // fields through back(). Each entry of shakeValues belongs to the shake object at the same
    // index.
    return json::parse(R"({
      "templates": [
        { "id": "toxin", "name": "toxin", "tag": "Toxin",
          "components": [ { "type": "rigidbody2D", "enabled": false }, { "type": "toxinScript" } ] },
        { "id": "ball", "name": "ball", "transform": { "position": [5, 30] },
          "components": [ { "type": "rigidbody2D" }, { "type": "circleCollider2D", "fields": { "radius": 1.5 } } ] }
      ],
      "objects": [
        { "id": "in0", "name": "in0", "transform": { "position": [-14, 20] } },
        { "id": "in1", "name": "in1", "transform": { "position": [-6, 14] } },
        { "id": "kidney", "name": "kidney", "transform": { "position": [1, 2] } },
        { "id": "back", "name": "back", "transform": { "position": [-3, 4] } },
        { "id": "drop", "name": "drop", "transform": { "position": [2.5, 3.5] } },
        { "name": "view", "components": [ { "type": "durezaScript", "fields": {
            "toxinTemplate": "toxin", "ballTemplate": "ball",
            "bloodInRootObjs": ["in0", "in1"], "bloodOutRootObjs": ["in1"],
            "viewDureza": "kidney", "durezaBack": "back",
            "shakeObjects": ["kidney", "back"], "shakeValues": [2, 0.5],
            "pixelObjects": ["drop"] } } ] }
      ]
    })");
}

// Gives each test its own world, save store and platform. A test loads a scene with load(), drives
// it with press() and the world's run calls, then reads the script's public fields, the objects
// and the captured log.
class DurezaView : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep directories apart when tests run at the same time;
        // leftovers under the same name are removed first.
        dir = fs::temp_directory_path() / ("farm-dureza-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::registerEngineComponents();
        farm::registerGameComponents();
        store = engine::SaveStore::open(dir);
        world.services().saveStore = store.get();
        engine::PlatformOptions options;
        options.dataDir = FARM_DATA_DIR;
        platform = std::make_unique<engine::Platform>(world, options);
        world.setDataDirectory(FARM_DATA_DIR);
    }
    void TearDown() override {
        // Objects go first, while the platform and the save store still exist. The world holds
        // only a raw pointer to the store, so the store must outlive them.
        world.destroyAll();
        platform.reset();
        store.reset();
        fs::remove_all(dir);
    }
    // Returns null if the scene does not load or holds no durezaScript. The one frame run here
    // lets the script start, so its pool and home positions are filled in on return.
    durezaScript* load(const json& scene) {
        if (!world.loadSceneFromJson(scene, "bench")) return nullptr;
        world.frame(kFrame);  // starts
        return world.findObjectOfType<durezaScript>();
    }
    // Costs one frame: the key goes down before it and comes up after it, so a later press() of
    // the same key counts as a new one.
    void press(engine::Key key) {
        platform->input->keyDown(key);
        world.frame(kFrame);
        platform->input->keyUp(key);
    }
    engine::GameObject* object(const char* name) const { return world.find(name); }

    // Random draws give their lowest value, which makes the shake repeatable. It is declared
    // before the world, so it is in place first and outlasts it.
    engine::ScopedRandom random{std::make_unique<engine::LowestRandom>()};
    engine::LogCapture log;
    fs::path dir;
    engine::World world;
    std::unique_ptr<engine::SaveStore> store;
    std::unique_ptr<engine::Platform> platform;
};

TEST_F(DurezaView, StartFillsThePoolWithNumberedDisabledParticles) {
    durezaScript* view = load(benchScene());
    ASSERT_NE(view, nullptr) << log.text();
    std::set<engine::GameObject*> distinct;
    for (int i = 0; i < durezaScript::poolSize; ++i) {
        engine::GameObject* o = view->toxinObjects.at(static_cast<size_t>(i)).get();
        ASSERT_NE(o, nullptr) << i;
        distinct.insert(o);
        auto* t = o->getComponent<toxinScript>();
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->number, i);
        EXPECT_FALSE(t->enabled()) << i;
        EXPECT_FALSE(view->toxinChecks[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(durezaScript::poolSize));
    EXPECT_TRUE(view->toxinEnabled());
    EXPECT_EQ(view->bloodInRootPath, (std::vector<engine::Vec3>{{-14, 20, 0}, {-6, 14, 0}}));
    EXPECT_EQ(view->shakeDefaultPositions, (std::vector<engine::Vec2>{{1, 2}, {-3, 4}}));
    EXPECT_EQ(view->viewDurezaDefaultPosition, (engine::Vec2{1, 2}));
    EXPECT_EQ(view->cashPositions.size(), 1u);
    EXPECT_EQ(view->balls.size(), 5u);

    press(engine::Key::F2);
    EXPECT_TRUE(log.contains("info: toxinValue = 124\n")) << log.text();
}

TEST_F(DurezaView, CallToxinHandsOutEachSlotOnceUntilNoneIsFree) {
    durezaScript* view = load(benchScene());
    ASSERT_NE(view, nullptr) << log.text();
    // Scale flattened to zero in x and y beforehand, so the checks for 1 below prove that
    // callToxin() restores it and not just that the template had it.
    view->toxinObjects[0]->setLocalScale({0, 0, 1});
    engine::GameObject* first = view->callToxin();
    ASSERT_EQ(first, view->toxinObjects[0].get());
    EXPECT_TRUE(first->getComponent<engine::Rigidbody2D>()->simulated);
    EXPECT_TRUE(first->getComponent<toxinScript>()->enabled());
    EXPECT_EQ(first->localScale().x, 1);
    EXPECT_EQ(first->localScale().y, 1);
    EXPECT_TRUE(view->toxinChecks[0]);
    EXPECT_EQ(view->callToxin(), view->toxinObjects[1].get());

    for (int i = 2; i < durezaScript::poolSize; ++i) {
        ASSERT_TRUE(view->toxinEnabled()) << i;
        ASSERT_EQ(view->callToxin(), view->toxinObjects[static_cast<size_t>(i)].get());
    }
    EXPECT_FALSE(view->toxinEnabled());
    EXPECT_EQ(view->callToxin(), nullptr);
    EXPECT_TRUE(log.contains("warning: durezaScript: no free toxin particle")) << log.text();
}

TEST_F(DurezaView, PixelObjectsAreDrawnRoundedAndKeepTheirTruePosition) {
    durezaScript* view = load(benchScene());
    ASSERT_NE(view, nullptr) << log.text();
    engine::GameObject* drop = object("drop");
    engine::Vec3 drawn{-1, -1, -1};
    // The hook records the position in the draw phase. The true position is back on the object
    // before the frame ends, so reading it after frame() would not show the rounding.
    world.addFrameHook(engine::FramePhase::Draw, [&] { drawn = drop->localPosition(); });
    struct Case {
        engine::Vec3 truth;
        engine::Vec3 drawn;
    };
    // Halves go to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4, -1.5 becomes -2 and -0.5
    // becomes 0. The last case shows that z is set to 0, both as drawn and afterwards.
    for (const Case& c : {Case{{2.5f, 3.5f, 0}, {2, 4, 0}}, Case{{-1.5f, -0.5f, 0}, {-2, 0, 0}},
                          Case{{1.25f, 7.75f, 0}, {1, 8, 0}}, Case{{4, -6, 3}, {4, -6, 0}}}) {
        drop->setLocalPosition(c.truth);
        world.frame(kFrame);
        EXPECT_EQ(drawn, c.drawn) << c.truth.x << ", " << c.truth.y;
        // What the next frame's updates see.
        EXPECT_EQ(drop->localPosition(), (engine::Vec3{c.truth.x, c.truth.y, 0}));
    }
    // Motion carries on from the true position, not from the drawn one.
    drop->setLocalPosition({0.4f, 0, 0});
    // From 0.4, three steps of 0.4 give 1.6, drawn at 2. Had the rounded position stuck, x would
    // go 0.8 to 1, then 1.4 to 1 twice, and the object would not get past 1.
    for (int i = 0; i < 3; ++i) {
        drop->setLocalPosition(drop->localPosition() + engine::Vec3{0.4f, 0, 0});
        world.frame(kFrame);
    }
    EXPECT_NEAR(drop->localPosition().x, 1.6f, 1e-5f);
    EXPECT_EQ(drawn.x, 2);
}

TEST_F(DurezaView, SpaceShakesAndASecondPressRestartsTheShakeAndItsCountdown) {
    durezaScript* view = load(benchScene());
    ASSERT_NE(view, nullptr) << log.text();
    engine::GameObject* kidney = object("kidney");
    engine::GameObject* back = object("back");
    kidney->setLocalPosition({7, 7, 3});  // knocked off; the shake starts from home

    press(engine::Key::Space);
    EXPECT_TRUE(view->push);
    EXPECT_EQ(world.tweens().count(), 2u);
    world.runFrames(6, kFrame);
    EXPECT_NE(kidney->localPosition(), (engine::Vec3{1, 2, 0}));  // shaking (the lowest random is -1)

    press(engine::Key::Space);  // 0.1 s after the first
    EXPECT_EQ(world.tweens().count(), 2u);  // the first shakes were replaced, not joined
    // The press sets the countdown back to 0.2 s and the same frame already takes one step off it,
    // leaving about 0.183 s.
    EXPECT_NEAR(view->pushTime, 0.2 - kFrame, 1e-4);

    // The first countdown would have run out 0.2 s after the first press.
    world.runFrames(8, kFrame);
    // By now the first press is 16 frames old, about 0.27 s, but the second only 9, or 0.15 s.
    // With no restart push would be false here.
    EXPECT_TRUE(view->push);
    EXPECT_GT(world.tweens().count(), 0u);
    int frames = 0;
    while (view->push && frames < 60) {
        world.frame(kFrame);
        ++frames;
    }
    EXPECT_FALSE(view->push);
    EXPECT_LE(frames, 6);
    world.runFrames(2, kFrame);
    EXPECT_EQ(world.tweens().count(), 0u);
    EXPECT_EQ(kidney->localPosition(), (engine::Vec3{1, 2, 0}));
    EXPECT_EQ(back->localPosition(), (engine::Vec3{-3, 4, 0}));
}

TEST_F(DurezaView, BloodPoursInAtTheFirstWayInPointAndStaysBounded) {
    durezaScript* view = load(benchScene());
    ASSERT_NE(view, nullptr) << log.text();
    world.runFor(1.0, kFrame);
    std::vector<engine::GameObject*> balls;
    for (const auto& o : world.objects())
        if (!o->destroyed() && o->name == "ball(Clone)") balls.push_back(o.get());
    // A ball comes in roughly every 0.1 s, so one second gives about ten; the range allows for
    // when the first one appears and for rounding of the frame times.
    ASSERT_GE(balls.size(), 9u);
    ASSERT_LE(balls.size(), 12u);
    for (engine::GameObject* b : balls) {
        EXPECT_EQ(b->position(), (engine::Vec3{-14, 20, 0}));  // not simulated: no fall
        EXPECT_FALSE(b->getComponent<engine::Rigidbody2D>()->simulated);
    }

    // F1: one more, where the template puts it, as the template has it.
    const size_t before = view->liveBalls();
    platform->input->keyDown(engine::Key::F1);
    world.frame(kFrame);
    engine::GameObject* extra = nullptr;
    // The bodies of the poured balls are not simulated, so a simulated body picks out the F1 ball.
    for (const auto& o : world.objects())
        if (!o->destroyed() && o->name == "ball(Clone)" && o->getComponent<engine::Rigidbody2D>()->simulated)
            extra = o.get();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->position().x, 5);
    EXPECT_NEAR(extra->position().y, 30, 0.5);  // its body has had one step
    EXPECT_GE(view->liveBalls(), before + 1);

    world.runFor(25, kFrame);
    EXPECT_EQ(view->liveBalls(), durezaScript::maxBalls);
}

TEST_F(DurezaView, MissingOrShortSceneDataIsReportedOnceAndNeverCrashes) {
    json scene = benchScene();
    // Breaks three things at once: no particle template, no way-in point, and one strength for two
    // shake objects, which leaves the kidney with 3 and the back with none.
    json& fields = scene["objects"].back()["components"][0]["fields"];
    fields["toxinTemplate"] = nullptr;
    fields["bloodInRootObjs"] = json::array();
    fields["shakeValues"] = json::array({3});
    durezaScript* view = load(scene);
    ASSERT_NE(view, nullptr) << log.text();
    EXPECT_TRUE(log.contains("no toxin template")) << log.text();
    EXPECT_TRUE(log.contains("no way-in point")) << log.text();
    EXPECT_TRUE(log.contains("2 shake objects but 1 shake values")) << log.text();
    EXPECT_FALSE(view->toxinEnabled());
    EXPECT_EQ(view->callToxin(), nullptr);

    log.clear();
    for (int i = 0; i < 3; ++i) {
        press(engine::Key::Space);
        press(engine::Key::F1);
        world.runFrames(20, kFrame);
    }
    EXPECT_FALSE(log.contains("shake values")) << log.text();  // once, at start
    EXPECT_EQ(object("back")->localPosition(), (engine::Vec3{-3, 4, 0}));  // no value: stays home
    EXPECT_EQ(view->liveBalls(), 3u);  // only the F1 balls
}

TEST_F(DurezaView, TheBenchSceneLoadsAndRunsWithoutErrors) {
    // Loads the scene by name from the data directory, unlike the JSON made up for the other
    // tests.
    ASSERT_TRUE(world.loadSceneNow("dureza")) << log.text();
    world.runFor(3, kFrame);
    press(engine::Key::Space);
    press(engine::Key::F1);
    press(engine::Key::F2);
    world.runFor(1, kFrame);
    EXPECT_FALSE(log.contains("error: ")) << log.text();
    EXPECT_FALSE(log.contains("warning: durezaScript")) << log.text();
    EXPECT_TRUE(log.contains("toxinValue = 124")) << log.text();
    auto* view = world.findObjectOfType<durezaScript>();
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->liveBalls(), 35u);
}

// Runs the built program as a child process with keys from a file, so the command line, input
// reading and exit status are covered along with the view.
TEST(DurezaBench, TheGameProgramRunsTheBenchSceneHeadless) {
    const fs::path dir = fs::temp_directory_path() / ("farm-dureza-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each line is a time in seconds, the event and the key. F2 goes down at 2 s, inside the 3 s
    // run, so its toxinValue line is printed before the program exits.
    std::ofstream(dir / "keys.txt") << "1 key down space\n1.1 key up space\n2 key down f2\n2.1 key up f2\n";
    // Standard error is joined to standard output because popen() reads only the latter; log lines
    // are found whichever they go to.
    const std::string cmd = std::string(FARM_BINARY) + " --headless --scene dureza --run-for 3 --seed 3 --save-dir " +
                            (dir / "save").string() + " --input " + (dir / "keys.txt").string() + " 2>&1";
    std::string output;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    // pclose() gives a wait status, not an exit code, so WIFEXITED has to hold before WEXITSTATUS
    // means anything.
    const int status = ::pclose(p);
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("toxinValue = 124"), std::string::npos) << output;
    EXPECT_EQ(output.find("[error]"), std::string::npos) << output;
}

}  // namespace
}  // namespace dureza
