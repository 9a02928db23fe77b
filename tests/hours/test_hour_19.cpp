// Hour 19, dinner: the sets and series of the meal at their bounds, the first
// set ending with the man beside the dog, the dog's sniffs, the robot's
// dinner, the lamp's tint, and a reset after each step of every form.
#include <gtest/gtest.h>

#include "core/main_script.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "hours/evening/hour_19.hpp"
#include "tests/hours/milking_fixture.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::RandomPolicy;
using core::SceneHarness;

// One value of this picks a whole variant. The weak form is built into the scene by farm(), while
// the robot form loads the normal scene and is switched on afterwards through over2030.
enum class Form { normal, weak, robot };

// Lengths for the states and clips the dinner plays, added on top of those from milkingOptions().
// The man and the dog are taken by reference, so the entries land in the returned options and not
// in a copy.
core::HarnessOptions options() {
    core::HarnessOptions o = milkingOptions();
    auto& man = o.animations["father"];
    for (const char* s : {"idle", "idle_carry", "idle_back", "isu_book", "dinner_eat", "dinner_window_idle",
                          "isu_window_idle", "squat_idle"})
        man[s] = 1;
    for (const char* s : {"walk", "walk_carry", "walk_back"}) man[s] = 0.8;
    for (const char* s : {"squat_get_under", "squat_stand", "get_one_middle", "back_get_middle", "isu_sit",
                          "isu_get", "isu_stand", "soup_get", "wine_in", "dogfood_dust", "dogfood", "dinner_soup",
                          "dinner_cheese", "dinner_wine", "dinner_window", "dinner_window_return", "isu_window",
                          "isu_window_return"})
        man[s] = 0.5;
    auto& dog = o.animations["dog"];
    for (const char* s : {"idle", "sit_sippo", "idle_sippo", "huse_sippo", "huse_under_idle", "huse_under_sleep",
                          "smell", "eat", "eat_get"})
        dog[s] = 1;
    for (const char* s : {"walk", "walk_weaker"}) dog[s] = 0.6;
    for (const char* s : {"sit_idle", "up", "huse", "huse_under"}) dog[s] = 0.5;
    for (const char* c : {"soup_eat", "soup_put", "knife_get", "knife_put", "cop_get", "table_put_lite", "kan_open",
                          "kan_food", "isu_hiku", "bowl_get", "reizouko_open", "reizouko_close", "wine_open",
                          "wine_in", "wine_close"})
        o.clips["se/" + std::string(c)] = 0.5;
    // Numbered sounds: {"book", 2} becomes se/book_0 and se/book_1, and a stem with a single sound
    // still gets its _0. The first entry names std::pair and so fixes the type for the bare braces
    // after it.
    for (const auto& [stem, count] : {std::pair{"book", 2}, {"table_knock", 5}, {"dustbox", 3}, {"table_put_heavy", 2},
                                      {"hook", 2}, {"nabe_mix", 3}, {"nabe_gutu", 2}, {"switch", 1}, {"hera_mix", 7}})
        for (int i = 0; i < count; ++i) o.clips["se/" + std::string(stem) + "_" + std::to_string(i)] = 0.4;
    o.clips["bgm/pm"] = 120;
    return o;
}

// Id and name carry the same text, so a lookup by either finds the prop. The text goes into the
// JSON unescaped, so an id must hold no quotes or backslashes.
std::string prop(const std::string& id, float x, float y, bool active = true) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "transform": {"position": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(]}, "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
              {"type": "colorStatus"}]})";
}

// The hour's props under the hour; the dish, its food and the glass the house's.
std::string farm(Form form) {
    // These three hang under the house and not under the hour, which is why the reset test expects
    // the dish to return to a different parent from the bowl's.
    const std::string house = R"({"id": "house", "name": "house", "children": [)" + prop("dogdish", 300, 182) + "," +
                              prop("dogfood_food", 300, 183, false) + "," + prop("cop", 352, 193) + "]}";
    // The props created inactive here are the ones resetActiveFalseObjects lists below, apart from
    // the food, which the house holds. Keep the two in step, or a reset would end in another state
    // than the scene began with.
    const std::string props = prop("bowl", 279, 184) + "," + prop("wineBottle", 305, 183) + "," +
                              prop("cheeseDinner", 318, 196, false) + "," + prop("book", 368, 193, false) + "," +
                              prop("otama", 262, 205) + "," + prop("yuge", 236, 206, false) + "," +
                              prop("dogfood_kan", 277, 183) + "," + prop("dogfood_kan_open", 359, 197, false) + "," +
                              prop("reizouko_open", 322, 182, false);
    // The objects are named by id. roomLightColor has a green of 0.8 and a blue of 0.5, the two
    // values the lamp test expects on the ladle's sprite.
    const std::string fields = R"("bowl": "bowl", "wineBottle": "wineBottle", "cheeseDinner": "cheeseDinner",
      "cop": "cop", "copSprites": ["harness_pixel", "harness_pixel"], "book": "book", "otama": "otama",
      "yuge": "yuge", "dogdish": "dogdish", "dogfood_food": "dogfood_food", "dogfood_kan": "dogfood_kan",
      "dogfood_kan_open": "dogfood_kan_open", "reizouko_open": "reizouko_open",
      "roomLightColor": [1, 0.8, 0.5, 1],
      "parent": "_19", "parentReturnObjects": ["bowl", "cheeseDinner", "wineBottle", "dogfood_kan"],
      "resetActiveFalseObjects": ["cheeseDinner", "book", "yuge", "dogfood_kan_open", "reizouko_open", "dogfood_food"],
      "resetActiveTrueObjects": ["bowl", "wineBottle", "dogfood_kan", "otama", "cop", "dogdish"])";
    // The hour starts inactive, so that load() can set the random policy and the robot flag before
    // it wakes.
    const std::string hour = house + R"(, {"id": "_19", "name": "_19", "active": false, "children": [)" + props +
                             R"(], "components": [{"type": "_19", "fields": {)" + fields + "}}]}";
    return milkingFarm(form == Form::weak, hour);
}

// Tests with one run use h; those that compare two random policies build a bench of their own for
// each policy and pass it to load().
struct Hour19 : ::testing::TestWithParam<Form> {
    SceneHarness h{options()};
    Form form() const { return GetParam(); }
    void robotIfAsked(SceneHarness& bench) const {
        if (form() == Form::robot) bench.component<core::mainScript>("main")->over2030 = true;
    }
    void load(RandomPolicy policy) { load(h, policy); }
    // The order matters: the save value goes in before the scene loads, and the random policy and
    // the robot flag before the hour is activated. A failed ASSERT leaves this function, not the
    // test that called it.
    void load(SceneHarness& bench, RandomPolicy policy) {
        bench.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(bench.loadJson(farm(form()))) << ::testing::PrintToString(bench.errors());
        bench.useRandom(policy, 19);
        robotIfAsked(bench);
        bench.object("_19")->setActive(true);
        ASSERT_TRUE(bench.component<_19>("_19"));
    }
    // The first word of the meal's step markers, so one test body can follow all three forms.
    std::string dinner() const {
        return form() == Form::robot ? "dinner_2030" : form() == Form::weak ? "dinner_weaker" : "dinner";
    }
    static size_t steps(const SceneHarness& bench, const std::string& marker) {
        return bench.countEvents("step", "_19", marker);
    }
};

// Plays "run" from the start, so laying the table, filling the dish and lighting the lamp must all
// be done by the time the meal's third step is marked.
TEST_P(Hour19, TheLampTintsTheRoomAndTheDinnerBegins) {
    load(RandomPolicy::Seeded);
    h.world.sendMessage(h.object("_19"), "run");
    ASSERT_TRUE(runToMarker(h, dinner() + " 3", 900)) << "the table is laid and the meal begins";
    const auto* ladle = h.world.find("otama")->getComponent<engine::SpriteRenderer>();
    // The lamp's red is 1, as in plain white, so green and blue are the channels that can show a
    // tint.
    EXPECT_FLOAT_EQ(ladle->color.g, 0.8f) << "the lamp's tint";
    EXPECT_FLOAT_EQ(ladle->color.b, 0.5f);
    EXPECT_TRUE(h.world.find("dogfood_food")->activeSelf()) << "the dish filled";
    // The dish started at x 300, so 344 shows that it was moved.
    EXPECT_NEAR(h.world.find("dogdish")->position().x, 344, 0.5);
}

// Lowest draws: 2 series of 2 spoonfuls; highest: 5 series of 3.
TEST_P(Hour19, ASetHoldsTwoToFiveSeriesOfTwoOrThreeSpoonfuls) {
    if (form() == Form::robot) GTEST_SKIP() << "the robot only drinks";
    // Each policy pins the draws to one end of their range, which makes the counts exact: 2 series
    // of 2 give 4 spoonfuls, 5 series of 3 give 15.
    for (const auto& [policy, series, spoons] :
         {std::tuple{RandomPolicy::Lowest, 2, 2}, std::tuple{RandomPolicy::Highest, 5, 3}}) {
        SCOPED_TRACE(series);
        // A fresh bench for each policy, or the steps of the first would be counted again with the
        // second.
        SceneHarness bench{options()};
        load(bench, policy);
        bench.world.sendMessage(bench.object("_19"), "loop");
        ASSERT_TRUE(runToMarker(bench, dinner() + " 4 1", 1500)) << "the first set ends in the interlude";
        // Counted right where the first set ends, before the second adds its own: "3 c" comes once
        // a series, "3 b" once a spoonful. No window step may have been marked yet.
        EXPECT_EQ(steps(bench, dinner() + " 3 c"), size_t(series));
        EXPECT_EQ(steps(bench, dinner() + " 3 b"), size_t(series * spoons));
        EXPECT_EQ(steps(bench, dinner() + " 5 1"), 0u);
        // Running on to the window takes in the second set. A single "4 9" by then means the
        // interlude was not repeated after it.
        ASSERT_TRUE(runToMarker(bench, dinner() + " 5 1", 2500)) << "the next set ends at the window";
        EXPECT_EQ(steps(bench, dinner() + " 4 9"), 1u) << "one interlude";
    }
}

// The normal dog sniffs 3 or 4 times, the weak one 2 or 3, before it sits.
TEST_P(Hour19, TheDogSniffsWithinItsBoundsBeforeSitting) {
    if (form() == Form::robot) GTEST_SKIP() << "the well dog eats";
    const std::string dish = form() == Form::weak ? "dogEatChallenge_weaker" : "dogEatChallenge";
    // The lower bound of the draw; the highest policy must give one more, so 3 and 4 for the
    // normal dog, 2 and 3 for the weak one.
    const size_t fewest = form() == Form::weak ? 2 : 3;
    for (const auto& [policy, sniffs] : {std::pair{RandomPolicy::Lowest, fewest}, {RandomPolicy::Highest, fewest + 1}}) {
        SceneHarness bench{options()};
        load(bench, policy);
        bench.world.sendMessage(bench.object("_19"), "loop");
        // Step 3 follows the last sniff, so the number of "2" markers is final here.
        ASSERT_TRUE(runToMarker(bench, dish + " 3", 120));
        EXPECT_EQ(steps(bench, dish + " 2"), sniffs);
    }
}

// The robot's "loop" lays nothing, and its dinner keeps the chair's window clips for good.
TEST(Hour19Robot, LoopLaysNothingAndTheWindowClipsStay) {
    // Outside the parameterised fixture, as this concerns the robot alone; the setup repeats the
    // order of load() without a random policy.
    SceneHarness h{options()};
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(farm(Form::robot)));
    h.component<core::mainScript>("main")->over2030 = true;
    h.object("_19")->setActive(true);
    h.world.sendMessage(h.object("_19"), "loop");
    ASSERT_TRUE(runToMarker(h, "dinner_2030 7", 60));
    // Both still stand at the x farm() gave them, 279 and 305, although the dinner is already at
    // step 7.
    EXPECT_NEAR(h.world.find("bowl")->position().x, 279, 0.01);
    EXPECT_NEAR(h.world.find("wineBottle")->position().x, 305, 0.01);
    // The field is read after the reset on purpose: the reset must leave the window clips as the
    // dinner set them.
    h.world.sendMessage(h.object("_19"), "reset");
    EXPECT_EQ(h.component<_19>("_19")->window, "isu_window");
}

TEST_P(Hour19, AResetAfterEachStepPutsTheRoomBack) {
    load(RandomPolicy::Seeded);
    // The run may take up to 900 seconds and 200 steps. The robot flag is handed over as the
    // preparation of a bench, so that the sweep plays the same form as the test's parameter.
    core::ResetCheck check{"_19", "run", 900, 200, [this](SceneHarness& bench) { robotIfAsked(bench); }};
    // Called with the step the reset followed, which goes into each message to tell where a
    // failure arose.
    check.afterReset = [](SceneHarness& bench, const std::string& at) {
        engine::GameObject* dish = bench.world.find("dogdish");
        ASSERT_TRUE(dish) << at;
        EXPECT_EQ(dish->parent(), bench.world.find("house")) << at;
        for (const char* id : {"bowl", "wineBottle", "dogfood_kan"}) {  // the shown ones
            engine::GameObject* o = bench.world.find(id);
            ASSERT_TRUE(o) << id << " at " << at;
            EXPECT_EQ(o->parent(), bench.world.find("_19")) << id << " at " << at;
        }
    };
    // The return value is the number of steps checked. The floor keeps a run that stops early from
    // passing on a handful of checks; the robot's dinner has fewer steps, hence 30 against 60.
    EXPECT_GE(h.checkResetAfterEachStep(check), form() == Form::robot ? 30 : 60);
}

// The lambda turns the form into the test's suffix, which shows in the output in place of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Forms, Hour19, ::testing::Values(Form::normal, Form::weak, Form::robot),
                         [](const auto& info) {
                             return info.param == Form::robot  ? std::string("Robot")
                                    : info.param == Form::weak ? std::string("Weak")
                                                               : std::string("Normal");
                         });

// The shipped farm at seven: the man reads, stands and switches the lamp on; nothing is missing.
TEST(Hour19Shipped, AtSevenTheLampComesOnWithoutErrors) {
    // No message is sent in this test: the farm has to bring up hour 19 from the clock it is
    // given.
    core::ShippedFarm farm("hour19-shipped", engine::DateTime::make(2027, 1, 3, 19, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.platform->renderer->setDrawing(false);
    // 2700 frames, which is 45 seconds at 60 frames a second.
    farm.frames(60 * 45);
    engine::GameObject* hour = farm.world.find("_19");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    // The expected colour is read from the hour's own field, so the test holds if the scene's lamp
    // is given another colour. The ladle is called h19_otama here and otama in the small scene.
    const auto* ladle = farm.world.find("h19_otama")->getComponent<engine::SpriteRenderer>();
    const engine::Color lamp = hour->getComponent<_19>()->roomLightColor;
    EXPECT_FLOAT_EQ(ladle->color.r, lamp.r);
    EXPECT_FLOAT_EQ(ladle->color.b, lamp.b);
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
