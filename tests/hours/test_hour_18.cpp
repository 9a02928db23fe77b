// Hour 18, cooking and reading: the opening's skeleton in each form, the dog
// settling by stages while the man reads, the radio in the first cycle only,
// the basket sounds, the basket seen again after a reset, and a reset after
// each step.
#include <gtest/gtest.h>

#include "core/main_script.hpp"
#include "engine/render/components.hpp"
#include "hours/evening/hour_18.hpp"
#include "tests/hours/milking_fixture.hpp"
#include "engine/render/render_system.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::RandomPolicy;
using core::SceneHarness;

// Drives the _18 scene script on a small test farm and checks what it does through the harness's
// event log and object states. options() supplies animation and sound lengths, farm() builds the
// scene as JSON, and Hour18::load joins the two before switching the scene object on. A test then
// sends "run" or "loop", advances time to a step marker or for a fixed span, and counts or orders
// the logged events. Form picks the variant: weak changes the farm itself, while robot uses the
// normal farm and a flag on mainScript. The last test uses the shipped farm instead and lets the
// clock start the hour.
enum class Form { normal, weak, robot };

// Lengths are keyed by object and state for animations, and by clip path for sounds. Names of
// equal length share a loop, so changing one number alters the timing of its whole list, which can
// move the step times that the limits in the tests depend on.
core::HarnessOptions options() {
    core::HarnessOptions o;
    auto& man = o.animations["father"];
    for (const char* s : {"idle", "idle_carry", "idle_back", "isu_book"}) man[s] = 1;
    for (const char* s : {"walk", "walk_carry", "walk_back"}) man[s] = 0.8;
    for (const char* s : {"squat_idle", "squat_get", "squat_work", "squat_stand", "get_one_middle", "get_one_up",
                          "hisyaku_get", "hisyaku_in", "put_middle", "back_get_middle", "back_work_middle",
                          "back_houtyou", "back_manaita_in", "back_nabe_mix", "isu_sit", "isu_get", "isu_stand"})
        man[s] = 0.5;
    auto& dog = o.animations["dog"];
    for (const char* s : {"idle", "sit_sippo", "idle_sippo", "huse_sippo", "huse_idle", "huse_under_idle",
                          "huse_under_sleep"})
        dog[s] = 1;
    for (const char* s : {"walk", "walk_weaker"}) dog[s] = 0.6;
    for (const char* s : {"sit_idle", "up", "huse", "huse_under"}) dog[s] = 0.5;
    o.animations["steam"] = {{"Default", 1}};
    o.animations["machine"] = {{"use", 1}};
    o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}, {"bgm/radio", 60}};
    for (const char* c : {"kamado_open", "hisyaku_get", "hisyaku_in", "hisyaku_wash", "water_get", "yasai_wash",
                          "table_put_lite", "table_put_heavy_1", "put_heavy_0", "kago_get", "door_open", "door_close",
                          "nabe_gutu_0", "nabe_gutu_1", "houtyou_get", "houtyou_put", "nabe_in", "reizouko_open",
                          "reizouko_close", "radio_on", "isu_hiku", "book_0", "book_1"})
        o.clips["se/" + std::string(c)] = 0.5;
    // One loop covers families of different size: the cutting sounds get variants 0 to 4, the
    // table knocks 0 to 3, and the last four families 0 to 2. At i = 4 only the two cutting clips
    // are added.
    for (int i = 0; i < 5; ++i) {
        o.clips["se/houtyou_cut_potato_" + std::to_string(i)] = 0.2;
        o.clips["se/houtyou_cut_cabbage_" + std::to_string(i)] = 0.2;
        if (i < 4) o.clips["se/table_knock_" + std::to_string(i)] = 0.2;
        if (i < 3) {
            for (const char* c : {"maki_get_", "maki_put_", "kago_in_", "nabe_mix_"})
                o.clips["se/" + std::string(c) + std::to_string(i)] = 0.4;
        }
    }
    // Three grounds with eight variants each give 24 footstep clips, such as se/asi_father_room_0.
    for (const char* g : {"room", "kusa", "tuti"})
        for (int i = 0; i < 8; ++i) o.clips["se/asi_father_" + std::string(g) + "_" + std::to_string(i)] = 0.2;
    return o;
}

// Returns one scene object as JSON, with a placeholder sprite. The extra text is pasted inside the
// components array right after the sprite renderer, so it must begin with a comma, as the steam
// animator for yuge does.
std::string prop(const std::string& id, float x, float y, bool active = true, const std::string& extra = "") {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "transform": {"position": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(]}, "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}})" + extra +
           "]}";
}

// The props' starting states agree with the reset lists: the ten created inactive are the ten in
// resetActiveFalseObjects, and the six active ones are those in resetActiveTrueObjects. A new prop
// needs an entry in props, in the field names and in the matching list, or a reset will not
// describe the state the farm began in.
std::string farm(Form form) {
    std::string props = prop("hisyaku", 247, 196) + "," + prop("houtyou", 288, 196) + "," + prop("book", 366, 196) +
                        "," + prop("kamado_open", 209, 182, false) + "," + prop("reizouko_open", 318, 182, false) +
                        "," + prop("kyabetu_body", 312, 196, false) + "," + prop("manaita_put", 281, 196) + "," +
                        prop("manaita_use", 287, 196, false) + "," + prop("manaita_kyabetu", 289, 197, false) + "," +
                        prop("manaita_potato_carrot", 287, 197, false) + "," + prop("kago", 286, 182) + "," +
                        prop("kago_poteto_carrot", 286, 185, false) + "," +
                        prop("yuge", 242, 200, false, R"(, {"type": "spriteAnimator", "fields": {"controller": "steam"}})") +
                        "," + prop("door_myhouse_open", 333, -25, false) + "," + prop("dogdish", 300, 182) + "," +
                        prop("dogfood_food", 300, 183, false);
    const std::string lists = R"("resetActiveFalseObjects": ["kamado_open", "reizouko_open", "kyabetu_body",
        "manaita_use", "manaita_kyabetu", "manaita_potato_carrot", "kago_poteto_carrot", "yuge", "door_myhouse_open",
        "dogfood_food"],
      "resetActiveTrueObjects": ["hisyaku", "houtyou", "book", "manaita_put", "kago", "dogdish"],
      "parent": "kitchen", "parentReturnObjects": ["hisyaku", "kago", "kago_poteto_carrot", "manaita_use",
        "manaita_kyabetu", "kyabetu_body", "dogdish"])";
    // Each script field is bound to the prop of the same name. Every entry ends in a comma, which
    // is valid JSON only because lists is appended straight after.
    std::string fields;
    for (const char* f : {"hisyaku", "houtyou", "book", "kamado_open", "reizouko_open", "kyabetu_body", "manaita_put",
                          "manaita_use", "manaita_kyabetu", "manaita_potato_carrot", "kago", "kago_poteto_carrot",
                          "yuge", "door_myhouse_open", "dogdish", "dogfood_food"})
        fields += "\"" + std::string(f) + "\": \"" + f + "\", ";
    // Two sibling objects without enclosing brackets, since milkingFarm places this text among its
    // own objects. _18 starts inactive so that a test can finish its setup before the script
    // wakes.
    const std::string hour = R"({"id": "kitchen", "name": "kitchen", "children": [)" + props + R"(]},
  {"id": "_18", "name": "_18", "active": false, "components": [{"type": "_18", "fields": {)" + fields + lists + "}}]}";
    // The robot gets the normal farm here; only robotIfAsked sets it apart.
    return milkingFarm(form == Form::weak, hour);
}

struct Hour18 : ::testing::TestWithParam<Form> {
    // After the wake-up in 2030 the core says so; the scene reads it when it wakes.
    void robotIfAsked(SceneHarness& bench) const {
        // Takes the bench as an argument because the reset check passes in a harness of its own
        // choosing, not necessarily the fixture's h.
        if (form() == Form::robot) bench.component<core::mainScript>("main")->over2030 = true;
    }
    SceneHarness h{options()};
    Form form() const { return GetParam(); }
    // The order matters: the save value is set before the farm loads, and the random policy and
    // the robot flag before _18 is activated. Setting the flag after activation would leave the
    // scene running in the normal form.
    void load(RandomPolicy policy = RandomPolicy::Seeded) {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(farm(form()))) << ::testing::PrintToString(h.errors());
        h.useRandom(policy, 18);
        robotIfAsked(h);
        h.object("_18")->setActive(true);
        ASSERT_TRUE(h.component<_18>("_18"));
    }
    // Gives the prefix of the reading step's markers, which differs in all three forms; " 8" or "
    // 1" is added by the tests.
    std::string reading() const {
        return form() == Form::robot ? "bookRead_2030"
                                     : form() == Form::weak ? "bookReadAndNabe_weaker" : "bookReadAndNabe";
    }
};

TEST_P(Hour18, CooksThenReadsWhileTheDogSettlesByStages) {
    load(RandomPolicy::Highest);  // every page 60 s, every extra pause 5 s
    h.world.sendMessage(h.object("_18"), "run");
    if (form() != Form::robot) {
        const std::string ready = form() == Form::weak ? "ready_weaker" : "ready";
        const std::string cooking = form() == Form::weak ? "cooking_weaker" : "cooking";
        ASSERT_TRUE(runToMarker(h, reading() + " 8", 900));
        EXPECT_TRUE(h.expectOrdered({{"step", "_18", ready + " 1"},
                                     {"step", "_18", ready + " 27"},
                                     {"step", "_18", ready + " 52"},
                                     {"step", "_18", cooking + " 1"},
                                     {"step", "_18", "hisyaku_wash 15"},
                                     {"step", "_18", cooking + " 46"},
                                     {"step", "_18", "nabeMix 6"},
                                     {"step", "_18", reading() + " 1"}}));
        // The basket sounds never repeat and never start with the first clip.
        std::vector<std::string> basket;
        // rfind with position 0 matches only at the start of the clip name, so this collects the
        // basket clips in the order they were played.
        for (const auto& e : h.events())
            if (e.kind == "sound" && e.details.value("clip", "").rfind("se/kago_in_", 0) == 0)
                basket.push_back(e.details.value("clip", ""));
        ASSERT_GE(basket.size(), 7u);
        EXPECT_NE(basket.front(), "se/kago_in_0");
        // Seven sounds make six neighbouring pairs. Later basket sounds are not compared.
        for (size_t i = 1; i < 7; ++i) EXPECT_NE(basket[i], basket[i - 1]) << i;
        // Nine cuts for each vegetable, eighteen for the cabbage.
        EXPECT_EQ(h.countEvents("sound", "", "houtyou_cut_potato_"), 72u);
        // The potato count of 72 is eight vegetables at nine cuts each. The search text leaves off
        // the variant number, so all five variants are counted together.
        EXPECT_EQ(h.countEvents("sound", "", "houtyou_cut_cabbage_"), 18u);
        // The weak form steams but plays no pot.
        EXPECT_EQ(h.countEvents("sound", "", "nabe_gutu_"), form() == Form::weak ? 0u : 2u);
        EXPECT_TRUE(h.world.find("yuge")->activeSelf());
    } else {
        ASSERT_TRUE(runToMarker(h, reading() + " 8", 120));
    }
    // Reading time is measured from this marker, and clearing the log keeps cooking events out of
    // the counts below. The robot's 400 s run goes on past the point where the others get up, so
    // his count of zero has a meaning.
    const double reading0 = h.world.time().time;
    h.clearEvents();
    // Pages of 60 s: the dog lies down in the third, flat in the fourth, asleep in the fifth.
    h.run(form() == Form::robot ? 400 : 330);
    if (form() == Form::weak) {
        EXPECT_EQ(h.countEvents("animation", "dog", "\"huse_sippo\""), 0u);
    } else {
        // Finds the first time the dog plays "huse". If it never does, -1 makes the difference
        // negative and the check for 125 fails.
        const double huse = [&] {
            for (const auto& e : h.events())
                if (e.kind == "animation" && e.path == "dog" && e.details.value("state", "") == "huse") return e.time;
            return -1.0;
        }();
        EXPECT_NEAR(huse - reading0, 125, 1) << "two pages of 60 s and the pause of 5";
        EXPECT_EQ(h.countEvents("animation", "dog", "\"huse_under_sleep\""), 1u);
    }
    // The man gets up after the fifth page, except the robot, who reads on.
    EXPECT_EQ(h.countEvents("animation", "father", "\"isu_stand\""), form() == Form::robot ? 0u : 1u);
}

// The position is read before any time has passed, so "loop" must place the man at once. The low
// random draws keep the cycles short enough for two in 700 s, and the nabeMix count proves that a
// second one came, without which a single radio sound would show nothing.
TEST_P(Hour18, TheRadioComesOnInTheFirstCycleOnlyAlsoAfterLoop) {
    load(RandomPolicy::Lowest);
    h.world.sendMessage(h.object("_18"), "loop");
    EXPECT_EQ(h.object("father")->position().x, form() == Form::robot ? 320 : 351);
    h.run(form() == Form::robot ? 120 : 700);
    EXPECT_EQ(h.countEvents("sound", "", "se/radio_on"), 1u);
    EXPECT_EQ(h.countEvents("sound", "music", "bgm/radio"), 1u);
    if (form() != Form::robot) {
        EXPECT_GE(h.countEvents("step", "_18", "\"nabeMix 6\""), 2u) << "two cycles";
    }
    if (form() == Form::weak) {
        EXPECT_EQ(h.countEvents("sound", "", "nabe_gutu"), 0u);
    }
}

TEST_P(Hour18, AResetAfterEachStepPutsTheKitchenBack) {
    load();
    // The robot only reads, so his run is shorter and the number of resets expected is far lower,
    // 8 against 150. The callback sets the robot flag on the bench the check hands over.
    core::ResetCheck check{"_18", "run", form() == Form::robot ? 40.0 : 700.0, form() == Form::robot ? 10 : 260,
                           [this](SceneHarness& bench) { robotIfAsked(bench); }};
    EXPECT_GE(h.checkResetAfterEachStep(check), form() == Form::robot ? 8 : 150);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour18, ::testing::Values(Form::normal, Form::weak, Form::robot),
                         [](const auto& info) {
                             return info.param == Form::robot  ? std::string("Robot")
                                    : info.param == Form::weak ? std::string("Weak")
                                                               : std::string("Normal");
                         });

// The basket goes under the man's picture at the worktop; a reset there must bring it back.
TEST(Hour18Reset, TheBasketIsSeenAgainAfterAResetAtTheWorktop) {
    // Built without the fixture, as only the normal form is needed.
    SceneHarness h{options()};
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(farm(Form::normal)));
    h.object("_18")->setActive(true);
    h.world.sendMessage(h.object("_18"), "run");
    ASSERT_TRUE(runToMarker(h, "cooking 6", 600));
    engine::GameObject* kago = h.world.find("kago");
    ASSERT_TRUE(kago);
    auto* basket = kago->getComponent<engine::SpriteRenderer>();
    // Confirms the basket is really hidden first; otherwise the final check would pass even if the
    // reset did nothing. Hiding is done through the sprite's alpha, which is separate from the
    // active flag.
    ASSERT_EQ(basket->color.a, 0);
    h.world.sendMessage(h.object("_18"), "reset");
    // No time is run after the message, so the reset has to restore the alpha immediately.
    EXPECT_EQ(basket->color.a, 1);
}

}  // namespace
}  // namespace hours

namespace hours {
namespace {

// The shipped farm at six in the evening: the man goes to light the stove.
TEST(Hour18Shipped, AtSixTheManLightsTheStove) {
    // No message is sent here: the hour must become active from the start time of 18:00 alone.
    core::ShippedFarm farm("hour18-shipped", engine::DateTime::make(2027, 1, 3, 18, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.platform->renderer->setDrawing(false);
    // 1200 frames, or twenty seconds at 60 a second, give the man time to reach the stove. Drawing
    // is off because only positions and the log are checked.
    farm.frames(60 * 20);
    engine::GameObject* hour = farm.world.find("_18");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    EXPECT_NEAR(farm.world.findWithTag("Father")->position().x, 209, 0.5) << "at the stove";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
