// The farm scene's world as shipped: the room at ten in the morning with the
// man and the dog, kept as a picture, and a small scene script that walks them
// on the toolkit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "core/main_script.hpp"
#include "core/register.hpp"
#include "core/scene/actors.hpp"
#include "core/scene/time_zone_script.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_system.hpp"
#include "engine/save_store.hpp"
#include "engine/trace.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace core {
namespace {

using engine::GameObject;

// The random source is set up outside the inner block, so it is still in place while the farm
// loads, runs and is torn down. The component checks come before the picture comparison: a missing
// or wrongly wired object then shows up by name, not merely as differing pixels.
TEST(FarmWorld, TheRoomAtHalfPastTenShowsTheManAndTheDog) {
    // The kidney's colours are drawn: one seed, one picture.
    engine::ScopedRandom random{std::make_unique<engine::SeededRandom>(7)};
    {
        // A returning player: the first-play notice was shown three times already.
        ShippedFarm farm("farm-world", engine::DateTime::make(2027, 1, 3, 10, 30, 0),
                         [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
        ASSERT_TRUE(farm.loaded) << farm.log.text();
        engine::World& world = farm.world;
        engine::Platform& platform = *farm.platform;
        // The clocks stand still: every run sees the same moment.
        farm.frames(360);

        GameObject* man = world.findWithTag("Father");
        GameObject* dog = world.findWithTag("Dog");
        // An assertion, not an expectation, because both pointers are dereferenced right below.
        ASSERT_TRUE(man && dog);
        EXPECT_TRUE(man->getComponent<engine::SpriteRenderer>() && man->getComponent<engine::SpriteAnimator>() &&
                    man->getComponent<fatherScript>());
        EXPECT_TRUE(dog->getComponent<engine::SpriteRenderer>() && dog->getComponent<engine::SpriteAnimator>() &&
                    dog->getComponent<dogScript>());
        auto* main = world.findWithTag("Main")->getComponent<mainScript>();
        // The reference loaded into mainScript must be the very component that sits on the man,
        // not another animator with the same controller.
        EXPECT_EQ(main->fatherAnimation.get(), man->getComponent<engine::SpriteAnimator>());
        ASSERT_TRUE(main->robotAnimation);
        // The robot's animator has to be wired up yet switched off while the man is the one on
        // show.
        EXPECT_FALSE(main->robotAnimation->enabled());
        // The six sound channels are the scene's own, not made up by the core.
        ASSERT_TRUE(main->seSetup());
        EXPECT_EQ(main->seAudio.at(0)->gameObject().name, "se_0");

        testing_support::expectMatchesGolden(platform.renderer->screen(), "tests/core/golden/farm_10h.png");
        // Checked last, so that it also covers errors logged during the 360 frames and the
        // drawing, not just those from loading.
        EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
    }
}

// Walks the man to the window and the dog with him, then both stand.
class walkToWindowScene : public timeZoneScript {
public:
    // sendMessage finds "run" by name through this table. It is static, so the returned pointer
    // stays valid and the instances share one table.
    const engine::MessageTable* messages() const override {
        static const engine::MessageTable table{{"run", &walkToWindowScene::run},
                                                {"reset", &walkToWindowScene::reset}};
        return &table;
    }
    void run() { startRoutine(_walkToWindow(), "_walkToWindow"); }
    // The scene has no fields of its own to clear, so the base class does the whole reset.
    void reset() { parentReset(false); }

private:
    // Leaves a named step in the trace under this object's path, which is what the tests below
    // order and time. Nothing is built when tracing is off.
    void mark(const char* marker) {
        if (engine::trace().enabled()) engine::trace().step(gameObject().path(), marker);
    }
    // The dog is started first without waiting, so both set off together; awaiting it before the
    // man would make them walk one after the other. Waiting for both handles puts "arrived" after
    // the slower of the two. Man and dog start at 40 and 58 and end at 80 and 98, so the gap of
    // 18, the same as dogTogetherPoint's offset, is kept.
    Routine _walkToWindow() {
        mark("walk");
        RoutineHandle dogWalk = dogMove(98, 1, false);  // keeps to his right side
        co_await fatherMove(80, 1);
        co_await dogWalk;
        mark("arrived");
        co_await wait(1);
        // The routine does not return after this mark. It goes on in ten-second waits, so the
        // scene counts as running until something ends it.
        mark("idle");
        while (true) co_await wait(10);
    }
};

// The fields refer to other objects by their "id", so renaming an id means changing its references
// too. The scene object "_10" starts inactive and mainScript starts disabled; the walking test
// turns on the first and fills in the second's time itself.
constexpr const char* kWalkScene = R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "robot"}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}]},
  {"id": "father", "name": "father", "tag": "Father", "transform": {"position": [40, 182]}, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}}],
   "children": [{"name": "fatherMask", "active": false},
                {"name": "dogTogetherPoint", "transform": {"position": [18, 0]}}]},
  {"id": "robot", "name": "robot", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "enabled": false, "fields": {"controller": "father"}}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "transform": {"position": [58, 182]}, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget"},
  {"id": "_10", "name": "_10", "active": false, "components": [{"type": "walkToWindowScene"}]}
]})";

class FarmWalk : public ::testing::Test {
protected:
    FarmWalk() {
        // The scene text names this type, so it has to be registered before loadJson reads it.
        engine::ComponentRegistry::instance().add<walkToWindowScene>("walkToWindowScene");
        bench.expectError("no alertScript");  // this small farm has no information panel
    }
    // Static because it is called to initialise bench, before the fixture's constructor body has
    // run. The controller names must match the "controller" fields in kWalkScene.
    static HarnessOptions options() {
        HarnessOptions o;
        o.animations = {{"father", {{"idle", 1}, {"walk", 0.8}}},
                        {"dog",
                         {{"idle", 1}, {"walk", 0.6}, {"walk_weaker", 0.6}, {"run", 0.4}, {"idle_sippo", 1},
                          {"sit_idle", 0.5}, {"sit_sippo", 1}}}};
        o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}};
        return o;
    }
    SceneHarness bench{options()};
};

TEST_F(FarmWalk, TheManWalksToTheWindowWithTheDogAndBothArrive) {
    ASSERT_TRUE(bench.loadJson(kWalkScene)) << ::testing::PrintToString(bench.errors());
    // With mainScript disabled in the scene, its time is set by hand from the device clock before
    // the scene object wakes.
    bench.component<mainScript>("main")->now = bench.device.now();
    bench.object("_10")->setActive(true);
    // Cleared after the activation and before the message, so that the first event left is the
    // "walk" mark of this run and its time can serve as zero point.
    bench.clearEvents();
    bench.world.sendMessage(bench.object("_10"), "run");
    bench.run(12);
    const double t = bench.events().front().time;
    // The last two numbers of an entry are the earliest and latest time allowed. Arrival has a
    // wide window, since the pace is not what is tested; "idle" has the same window moved by one
    // second, for the wait(1) between the two marks.
    EXPECT_TRUE(bench.expectOrdered({{"step", "_10", "walk", t, t},
                                     {"walk", "dog", "", t, t + 0.1},
                                     {"walk", "father", "", t, t + 0.1},
                                     {"arrive", "father", "80", t + 1, t + 8},
                                     {"step", "_10", "arrived", t + 1, t + 8},
                                     {"step", "_10", "idle", t + 2, t + 9}}));
    // The dog keeps its own pace; it only has to be there before the scene goes on.
    EXPECT_TRUE(bench.expectOrdered({{"walk", "dog", "", t, t + 0.1}, {"arrive", "dog", "98", t + 1, t + 8},
                                     {"step", "_10", "idle", t + 2, t + 9}}));
    EXPECT_NEAR(bench.object("father")->position().x, 80, 0.5);
    EXPECT_NEAR(bench.object("dog")->position().x, 98, 0.5);
}

TEST_F(FarmWalk, AResetAfterEachStepPutsTheSceneBack) {
    ASSERT_TRUE(bench.loadJson(kWalkScene));
    // The expected 3 matches the three marks in _walkToWindow: walk, arrived and idle. Keep the
    // two in step when marks are added or removed.
    EXPECT_EQ(bench.checkResetAfterEachStep("_10", "run", 15, 3), 3);
}

}  // namespace
}  // namespace core
