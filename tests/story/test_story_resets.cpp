// Each story scene's reset after each of its first step markers, on the test
// bench: the story's own scene parts with placeholder pictures, the shipped
// animation states and clip lengths, and a small room around them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "story/machine_parts.hpp"
#include "tests/story/story_bench.hpp"
#include "tests/support/scene_harness.hpp"

namespace story {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;


using story_test::benchScene;
using story_test::options;

// The object that holds the scene, the message that starts it, and how many of its step markers to
// try the reset after.
struct ResetCase {
    const char* scene;
    const char* message;
    int steps;
};

class StoryReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(StoryReset, EveryStepIsPutBackByTheReset) {
    const ResetCase& c = GetParam();
    core::SceneHarness bench{options()};
    // Both expected errors are named before the scene loads, so they are known by the time loading
    // or the resets log them.
    bench.expectError("no alertScript");
    bench.expectError("no hand point for sprite \"harness_pixel\"");  // the bench's man has one picture
    ASSERT_TRUE(bench.loadJson(benchScene().dump())) << ::testing::PrintToString(bench.errors());
    // The result must reach three checked steps, or fewer if the case asks for fewer: 16 and 5
    // both need 3. This keeps a scene that stops at once from passing with nothing checked.
    EXPECT_GE(bench.checkResetAfterEachStep(c.scene, c.message, 40, c.steps), std::min(c.steps, 3)) << c.scene;
}

// lastWork_1 is listed twice because run and loop enter it by different paths, and the reset has
// to undo both.
INSTANTIATE_TEST_SUITE_P(Scenes, StoryReset,
                         ::testing::Values(ResetCase{"dreamParent", "run", 4}, ResetCase{"dream_0", "run", 14},
                                           ResetCase{"dream_1", "run", 12}, ResetCase{"dream_2", "run", 16},
                                           ResetCase{"lastWork_0", "run", 10},
                                           ResetCase{"lastWork_1", "run", 12}, ResetCase{"lastWork_1", "loop", 10},
                                           ResetCase{"lastWork_2", "run", 10}, ResetCase{"lastWork_3", "run", 3},
                                           ResetCase{"lastWork_4", "run", 12}, ResetCase{"sleep", "run", 5},
                                           ResetCase{"wakeup", "run", 6}),
                         [](const auto& info) {
                             // gtest needs a different name for each case, built from letters,
                             // digits and underscores. The message is part of it because the scene
                             // name alone would give lastWork_1 twice.
                             return std::string(info.param.scene) + "_" + info.param.message;
                         });

// Lists the scenes index, cut short in the scene data: each miss is logged once and left out.
TEST(StoryData, ShortListsAreReportedOnceAndLeftOut) {
    json scene = benchScene();
    // Keeps the first entries of a list and drops the rest; a list already shorter stays as it is.
    // It takes a reference, so the scene itself is changed.
    auto cut = [](json& list, size_t keep) {
        json kept = json::array();
        for (size_t i = 0; i < keep && i < list.size(); ++i) kept.push_back(list[i]);
        list = kept;
    };
    for (auto& o : scene["objects"]) {
        // The check comes before the lookup because the index operator on a json object that isn't
        // const adds a null entry for a missing key, which would alter the scene under test.
        if (!o.contains("components")) continue;
        for (auto& c : o["components"]) {
            if (!c.contains("fields")) continue;
            // A reference again: a copy would take the cuts and leave the scene whole.
            json& f = c["fields"];
            // Covers both kinds of gap, a null inside the list and an end that comes too soon. Of
            // dreams 0 to 5 just number 1 remains.
            if (c["type"] == "dreamParent") f["dreams"] = json::array({nullptr, "dream_1"});
            // Five of seven bottles remain, so indexes 5 and 6 are the two misses counted at the
            // end.
            if (c["type"] == "lastWork_1") cut(f["bottles_empty"], 5);
            if (c["type"] == "wakeup") cut(f["dogSprites"], 3);
            if (c["type"] == "sleepMachinePartsScript") cut(f["partsSprites"], 4);
        }
    }
    core::SceneHarness bench{options()};
    bench.expectError("no alertScript");
    bench.expectError("is missing in the scene data");
    bench.expectError("desk pictures");
    bench.expectError("portraits and");
    ASSERT_TRUE(bench.loadJson(scene.dump())) << ::testing::PrintToString(bench.errors());
    // The objects are switched on before the messages go out. The wake-up is switched on too but
    // gets no message, so its short list has to be reported without the scene being started.
    for (const char* name : {"dreamParent", "lastWork_1", "wakeup"}) bench.object(name)->setActive(true);
    bench.world.sendMessage(bench.object("dreamParent"), "run");  // day 0: the missing dream
    bench.world.sendMessage(bench.object("lastWork_1"), "loop");  // five bottles to place
    bench.run(3);
    auto* parts = bench.object("sleepMachineParts")->getComponent<sleepMachinePartsScript>();
    // Four pictures are left, 0 to 3, while level 11 asks for picture 8. The desk part must then
    // be hidden, not left with another picture.
    parts->partsSetup(11);  // picture 8 is not there
    EXPECT_FALSE(parts->deskParts->gameObject().activeSelf());
    int bottles = 0;
    // All seven bottle objects still exist in the room, since the list alone was cut. Each active
    // one adds 1, so the sum shows that the two unlisted bottles stay hidden.
    for (int i = 0; i < 7; ++i) bottles += bench.object("storyRoom/bottleEmpty_" + std::to_string(i))->activeSelf();
    EXPECT_EQ(bottles, 5);
    EXPECT_FALSE(bench.object("dream_1")->activeSelf()) << "no other dream stands in";
    // Errors are sorted by a piece of their text. The exact totals below catch a miss that goes
    // unreported as well as one logged again in later frames.
    size_t dreams = 0, bottleErrors = 0, desk = 0, portraits = 0;
    for (const std::string& e : bench.errors()) {
        dreams += e.find("dreams[") != std::string::npos;
        bottleErrors += e.find("bottles_empty[") != std::string::npos;
        desk += e.find("desk pictures") != std::string::npos;
        portraits += e.find("portraits and") != std::string::npos;
    }
    EXPECT_EQ(dreams, 5u) << "dream 0 and dreams 2 to 5";
    // One error for each missing bottle, 7 less 5. The desk pictures and portraits instead give
    // one error for the whole list, however many entries are gone.
    EXPECT_EQ(bottleErrors, 2u);
    EXPECT_EQ(desk, 1u);
    EXPECT_EQ(portraits, 1u);
}

}  // namespace
}  // namespace story
