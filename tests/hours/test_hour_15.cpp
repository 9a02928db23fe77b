// Hour 15, the hay cart: one whole trip of each form (its steps, the turn at
// the meadow's end, the ten heaps, the loads' pictures, the barn cuts, the
// weak dog's every third heap), the hay white again after a reset in the barn,
// the short picture lists, a reset during the delivery, a reset after every
// step of every form, and the shipped farm at 15 o'clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/main_script.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/trace.hpp"
#include "hours/noon/delivery.hpp"
#include "hours/noon/hour_15.hpp"
#include "tests/hours/noon_fixture.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::RandomPolicy;
using core::SceneHarness;
using testing::markerTime;
using testing::noonFarm;
using testing::noonOptions;
using testing::runToMarker;
using json = nlohmann::json;

enum class Form { Normal, Weak, Robot };

std::vector<std::string> names(const char* stem, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(std::string(stem) + " " + std::to_string(i));
    return out;
}

core::HarnessOptions hayOptions() {
    core::HarnessOptions o = noonOptions();
    auto& man = o.animations["father"];
    for (const char* s : {"walk_fork", "back_work_middle"}) man[s] = 0.6;
    for (const char* s : {"get_one", "put_middle", "uma_setting"}) man[s] = 0.5;
    man["kumade"] = 1.85;
    man["fork_get"] = 1.9;
    man["fork_put"] = 2.15;
    o.animations["dog"]["bed_wake"] = 0.5;
    o.animations["dog"]["run"] = 0.4;
    o.animations["cart"] = {{"idle", 1},   {"idle_empty", 1}, {"walk", 0.6},
                            {"walk_back", 0.6}, {"turn_1", 1.5}, {"turn_2", 1.5}};
    for (const auto& list : {names("load", 10), names("heap", 3)})
        o.sprites.insert(o.sprites.end(), list.begin(), list.end());
    return o;
}

json sprite(const std::string& id, float x, float y, int order, bool active = true, json children = json::array()) {
    return {{"id", id},
            {"name", id},
            {"active", active},
            {"transform", {{"position", {x, y}}}},
            {"components", {{{"type", "spriteRenderer"}, {"fields", {{"spriteName", "harness_pixel"}, {"sortingOrder", order}}}}}},
            {"children", std::move(children)}};
}

// The noon house with the wagon, what rides on it, the meadow template and hour 15.
std::string hayFarm(bool weak, int loads = 10, int heaps = 3) {
    json farm = json::parse(noonFarm(655, weak, false));
    json cart = sprite("cart", 208, -34, -30, true,
                       {sprite("hosikusa_car", -19, 11, -2, false), sprite("hosikusa_carry", -19, 11, 2, false),
                        sprite("kumade", -30, 14, 1, false), sprite("hayFork", -10, 14, 1, false)});
    cart["components"].push_back({{"type", "spriteAnimator"}, {"fields", {{"controller", "cart"}, {"startState", "idle_empty"}}}});
    json hour = {{"id", "_15"},
                 {"name", "_15"},
                 {"active", false},
                 {"components",
                  {{{"type", "_15"},
                    {"fields",
                     {{"restartLoop", false}, {"car", "cart"}, {"carAni", "cart"}, {"bouSet", "horsePost"},
                      {"soukoDoor", "barnDoor"}, {"hosikusaFieldPrefab", "meadow"},
                      {"hosikusa_carSprites", names("load", loads)}, {"hosikusa_carrySprites", names("heap", heaps)},
                      {"hosikusa_car", "hosikusa_car"}, {"hosikusa_carry", "hosikusa_carry"}, {"fork", "hayFork"},
                      {"kumade", "kumade"}, {"fork_sleep", "fork_sleep"}, {"kusakakusi", "kusakakusi"},
                      {"houseKusaColor", {0.5, 0.4, 0.3, 1}}, {"parent", "cart"},
                      {"parentReturnObjects", {"kumade", "hayFork", "hosikusa_carry"}},
                      {"resetActiveFalseObjects",
                       {"kumade", "hayFork", "hosikusa_car", "hosikusa_carry", "kusakakusi", "barnDoor"}},
                      {"resetActiveTrueObjects", {"fork_sleep", "horsePost"}}}}}}},
                 {"children", {sprite("fork_sleep", 121, 182, -18), sprite("kusakakusi", -1000, -39, 30, false)}}};
    farm["objects"].push_back(cart);
    farm["objects"].push_back(sprite("horsePost", 252, -34, -31));
    farm["objects"].push_back(sprite("barnDoor", 146, -34, -55, false));
    farm["objects"].push_back(hour);
    farm["templates"] = json::array({sprite("meadow", 0, -34, 13)});
    return farm.dump();
}

struct Hour15 : ::testing::Test {
    SceneHarness h{hayOptions()};
    _15* scene = nullptr;
    void load(Form form = Form::Normal, int loads = 10, int heaps = 3) {
        h.expectError("no hand point");  // the harness draws every state with one pixel
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(hayFarm(form == Form::Weak, loads, heaps)));
        h.useRandom(RandomPolicy::Seeded, 15);
        h.component<core::mainScript>("main")->over2030 = form == Form::Robot;
        h.object("_15")->setActive(true);
        scene = h.component<_15>("_15");
        ASSERT_TRUE(scene);
    }
    engine::SpriteRenderer* renderer(const char* path) const {
        return h.component<engine::SpriteRenderer>(path);
    }
    // The heap wanders from the wagon to the man's hands and back: found by its field.
    engine::SpriteRenderer* heap() const { return scene->hosikusa_carry->getComponent<engine::SpriteRenderer>(); }
    // The targets of the walks of an actor ("father", "dog") that started between two moments.
    std::vector<float> walksTo(const std::string& actor, double from, double to) const {
        std::vector<float> out;
        for (const auto& e : h.events())
            if (e.kind == "walk" && e.path == actor && e.time >= from && e.time < to) out.push_back(e.details["to"]);
        return out;
    }
    bool walkedTo(const std::string& actor, float x) const {
        for (float to : walksTo(actor, 0, 1e9))
            if (std::abs(to - x) < 1e-3) return true;
        return false;
    }
    void expectAt(const char* path, float x, float y) const {
        const engine::Vec3 p = h.object(path)->position();
        EXPECT_NEAR(p.x, x, 1e-3) << path;
        EXPECT_NEAR(p.y, y, 1e-3) << path;
    }
};

struct Trip {
    Form form;
    std::string name;
    std::string suffix;  // "" or "_weaker"
};

class Hour15Trips : public Hour15, public ::testing::WithParamInterface<Trip> {};

// One whole trip, out to the meadow, ten heaps, home, ten loads off, turned and out again.
TEST_P(Hour15Trips, ATripRakesTenHeapsAndForksThemOffInTheBarn) {
    const Trip& t = GetParam();
    const bool weak = t.form == Form::Weak;
    auto m = [&](const std::string& routine, const std::string& step) { return routine + t.suffix + " " + step; };
    load(t.form);
    h.world.sendMessage(h.object("_15"), "run");
    // The weak trip's own step 24 is the turn (the normal trip's steps 8 to 16).
    ASSERT_TRUE(runToMarker(h, m("gotoGrass", weak ? "24 13" : "13"), 400, 0));
    expectAt("cart", -920, -34);
    EXPECT_EQ(h.object("cart")->localScale().x, 1) << "turned to face the meadow";
    ASSERT_TRUE(runToMarker(h, m("gotoGrass", "1"), 1800)) << "the next trip never starts";

    std::vector<core::ExpectedEvent> skeleton;
    for (const char* s : {"1", "2", "3", "4"}) skeleton.push_back({"step", "_15", m("ready", s)});
    for (const char* s : {"1", "5", "7"}) skeleton.push_back({"step", "_15", m("gotoGrass", s)});
    for (int heap = 1; heap <= 10; ++heap)
        for (const char* s : {"1", "9", "16", "17"})
            skeleton.push_back({"step", "_15", m("hosikusaAtume", std::string(s) + " " + std::to_string(heap))});
    for (const char* s : {"1", "7", "8", "15"}) skeleton.push_back({"step", "_15", m("returnFarm", s)});
    skeleton.push_back({"step", "_15", m("returnFarm", weak ? "26" : "22")});
    for (int c = 9; c >= 0; --c) skeleton.push_back({"step", "_15", m("hosikusaPut", "9 " + std::to_string(c))});
    for (const char* s : {"16", "24", "26"}) skeleton.push_back({"step", "_15", m("hosikusaPut", s)});
    skeleton.push_back({"step", "_15", m("gotoGrass", "1")});
    EXPECT_TRUE(h.expectOrdered(skeleton));

    // The turn at the meadow's end with addPosX 0.
    EXPECT_TRUE(walkedTo("father", -968));
    EXPECT_TRUE(walkedTo("father", -902));
    EXPECT_EQ(walkedTo("dog", -915), !weak) << "the weak dog sleeps through the turn";
    // He rakes at -900 to -720; the tenth heap goes up from the middle of the wagon.
    const float offsets[] = {25, 35, 45, 25, 35, 45, 25, 35, 45, 35};
    for (int heap = 0; heap < 10; ++heap) {
        const float p = -900 + 20.f * heap;
        EXPECT_TRUE(walkedTo("father", p)) << "heap " << heap + 1;
        EXPECT_TRUE(walkedTo("father", p + offsets[heap])) << "heap " << heap + 1;
    }
    // The weak dog gets up only before heaps 1, 4, 7 and 10.
    if (weak) {
        for (int heap = 1; heap <= 10; ++heap) {
            const double from = markerTime(h, m("hosikusaAtume", "1 " + std::to_string(heap)));
            const double to = markerTime(h, m("hosikusaAtume", "3 " + std::to_string(heap)));
            EXPECT_EQ(walksTo("dog", from, to).size(), heap % 3 == 1 ? 1u : 0u) << "heap " << heap;
        }
        EXPECT_EQ(h.countEvents("animation", "dog", "\"up\""), 0u);
    }
    // Out again: the wagon turned at the barn.
    expectAt("cart", 180, -34);
    EXPECT_EQ(h.object("cart")->localScale().x, -1);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour15Trips,
                         ::testing::Values(Trip{Form::Normal, "Normal", ""}, Trip{Form::Weak, "Weak", "_weaker"},
                                           Trip{Form::Robot, "Robot", ""}),
                         [](const auto& info) { return info.param.name; });

// The load grows by one picture a heap and shrinks by one a load forked off;
// the cuts put everyone into the barn and out again at once.
TEST_F(Hour15, TheLoadFollowsTheHeapsAndTheBarnCutsPlaceEveryone) {
    load();
    h.world.sendMessage(h.object("_15"), "run");
    for (int heap = 1; heap <= 10; ++heap) {
        ASSERT_TRUE(runToMarker(h, "hosikusaAtume 17 " + std::to_string(heap), 600, 0));
        EXPECT_EQ(renderer("cart/hosikusa_car")->spriteName, "load " + std::to_string(heap - 1));
        EXPECT_TRUE(h.object("cart/hosikusa_car")->activeSelf());
    }
    ASSERT_TRUE(runToMarker(h, "returnFarm 18", 300));
    expectAt("father", 141, 182);
    expectAt("cart", 183, 182);
    expectAt("dog", 132, 182);
    EXPECT_FALSE(h.object("_15/kusakakusi")->activeSelf());
    EXPECT_FLOAT_EQ(renderer("cart/hosikusa_car")->color.r, 0.5f) << "the hay takes the barn's tint";

    ASSERT_TRUE(runToMarker(h, "hosikusaPut 1", 300));
    const double unloading = h.events().back().time;
    for (int c = 9; c >= 0; --c) {
        ASSERT_TRUE(runToMarker(h, "hosikusaPut 5 " + std::to_string(c), 300));
        if (c > 0)
            EXPECT_EQ(renderer("cart/hosikusa_car")->spriteName, "load " + std::to_string(c - 1));
        else
            EXPECT_FALSE(h.object("cart/hosikusa_car")->activeSelf()) << "the last load lifted";
    }
    ASSERT_TRUE(runToMarker(h, "hosikusaPut 17", 300));
    expectAt("father", 134, -34);
    expectAt("cart", 135, -34);
    expectAt("dog", 224, -34);
    EXPECT_TRUE(h.object("_15/kusakakusi")->activeSelf());
    EXPECT_EQ(renderer("cart/hosikusa_car")->color, (engine::Color{1, 1, 1, 1}));
    // Each load to 132 and back to the next fork-off place.
    const std::vector<float> walks = walksTo("father", unloading, h.events().back().time);
    const std::vector<float> expected = {147, 132, 158, 132, 147, 132, 136, 132, 158, 132, 147,
                                         132, 136, 132, 158, 132, 147, 132, 136, 132, 113, 194};
    EXPECT_EQ(walks, expected);
}

// The barn tints the hay and the fork-off fades the heap; a reset in between
// must not leave tinted or invisible hay outdoors the next day.
TEST_F(Hour15, AResetInTheBarnLeavesTheHayWhite) {
    load();
    h.world.sendMessage(h.object("_15"), "run");
    ASSERT_TRUE(runToMarker(h, "hosikusaPut 7 8", 1200, 0));
    h.run(0.3);  // half faded
    ASSERT_LT(heap()->color.a, 1);
    ASSERT_FLOAT_EQ(renderer("cart/hosikusa_car")->color.r, 0.5f);
    h.world.sendMessage(h.object("_15"), "reset");
    h.run(2);
    EXPECT_EQ(heap()->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(renderer("cart/hosikusa_car")->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(h.object("cart/hosikusa_carry")->parent(), h.object("cart"));
}

TEST_F(Hour15, ShortPictureListsAreSaidAtLoadAndTheMissingPicturesSkipped) {
    h.expectError("hosikusa_carSprites");
    h.expectError("hosikusa_carrySprites");
    load(Form::Normal, 2, 1);
    ASSERT_EQ(h.errors().size(), 2u) << "one line a list, at load";
    EXPECT_NE(h.errors()[0].find("2 sprites, 10 expected"), std::string::npos) << h.errors()[0];
    h.world.sendMessage(h.object("_15"), "run");
    ASSERT_TRUE(runToMarker(h, "hosikusaAtume 17 3", 600, 0));
    EXPECT_EQ(renderer("cart/hosikusa_car")->spriteName, "load 1") << "the third picture is missing: it keeps the second";
    size_t skipped = 0;
    for (const std::string& e : h.errors()) skipped += e.find("has no entry") != std::string::npos;
    EXPECT_EQ(skipped, 1u + 2u * 3u) << "load 3, and strokes 2 and 3 of each heap";
}

// The delivery of the day's first noon hour may still fly when the hour ends.
TEST_F(Hour15, AResetDuringTheDeliveryHidesItAndDestroysNothing) {
    load();
    h.world.sendMessage(h.object("_15"), "carryEvent");
    h.run(3);
    ASSERT_TRUE(scene->isCarry);
    ASSERT_TRUE(h.object("drone")->activeSelf());
    h.world.sendMessage(h.object("_15"), "reset");
    EXPECT_FALSE(scene->isCarry);
    EXPECT_FALSE(h.object("timeZone/delivery")->activeSelf());
    EXPECT_FALSE(h.object("drone")->activeSelf());
    EXPECT_EQ(h.countEvents("destroy", ""), 0u);
    EXPECT_EQ(scene->hosikusaField.get(), nullptr) << "no meadow was made";
    // A later run and reset make and remove the meadow as usual.
    h.world.sendMessage(h.object("_15"), "run");
    ASSERT_NE(scene->hosikusaField.get(), nullptr);
    h.run(2);
    h.world.sendMessage(h.object("_15"), "reset");
    EXPECT_EQ(scene->hosikusaField.get(), nullptr);
    EXPECT_EQ(h.countEvents("destroy", ""), 1u);
}

TEST_F(Hour15, LoopFindsNoReceiverAndChangesNothing) {
    load();
    h.world.sendMessage(h.object("_15"), "loop");
    h.run(5);
    EXPECT_EQ(h.countEvents("step", "_15"), 0u);
    expectAt("cart", 208, -34);
    EXPECT_EQ(scene->hosikusaField.get(), nullptr);
}

struct Sweep {
    Form form;
    std::string message, name;
    int steps;  // a whole trip; the delivery's form only up to the trip's first steps, the rest is Normal's
};

class Hour15Sweep : public Hour15, public ::testing::WithParamInterface<Sweep> {};

// After every step of a whole trip: the wagon parked empty, the dog free, the hay white.
TEST_P(Hour15Sweep, AResetAfterEachStepParksTheWagonEmpty) {
    const Form form = GetParam().form;
    load(form);
    const int markers = h.checkResetAfterEachStep(
        {.objectPath = "_15",
         .message = GetParam().message,
         .maxSeconds = 1500,
         .maxSteps = GetParam().steps,
         .prepare = [form](SceneHarness& bench) {
             bench.component<core::mainScript>("main")->over2030 = form == Form::Robot;
         },
         .afterReset = [](SceneHarness& bench, const std::string& at) {
             engine::GameObject* cart = bench.object("cart");
             EXPECT_EQ(bench.component<engine::SpriteAnimator>("cart")->currentState(), "idle_empty") << at;
             EXPECT_NEAR(cart->position().x, 208, 1e-3) << at;
             EXPECT_NEAR(cart->position().y, -34, 1e-3) << at;
             EXPECT_EQ(cart->localScale().x, 1) << at;
             EXPECT_EQ(cart->getComponent<engine::SpriteRenderer>()->sortingOrder, -30) << at;
             EXPECT_EQ(bench.object("dog")->parent(), nullptr) << at;
             for (const char* hay : {"cart/hosikusa_car", "cart/hosikusa_carry"}) {
                 const auto* r = bench.component<engine::SpriteRenderer>(hay);
                 ASSERT_TRUE(r) << hay << " is back on the wagon " << at;
                 EXPECT_EQ(r->color, (engine::Color{1, 1, 1, 1})) << hay << " " << at;
             }
         }});
    EXPECT_GE(markers, std::min(GetParam().steps, 240));
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour15Sweep,
                         ::testing::Values(Sweep{Form::Normal, "run", "Normal", 600},
                                           Sweep{Form::Weak, "run", "Weak", 600},
                                           Sweep{Form::Normal, "carryEvent", "Carry", 16}),
                         [](const auto& info) { return info.param.name; });

// The shipped farm at 15 o'clock after a change earlier that noon, and a restart within the hour.
struct Shipped {
    const char* name;
    engine::DateTime stored, now;
};

class Hour15Shipped : public ::testing::TestWithParam<Shipped> {};

TEST_P(Hour15Shipped, TheHourGetsRunAndPlaysWithoutAnError) {
    const Shipped& c = GetParam();
    std::vector<std::pair<std::string, std::string>> messages;
    size_t steps = 0;
    engine::trace().setSink([&](const json& line) {
        const std::string kind = line.value("kind", "");
        if (line.value("path", "") != "_15") return;
        if (kind == "message") messages.emplace_back(line["details"].value("method", ""), "");
        steps += kind == "step";
    });
    {
        core::ShippedFarm farm(std::string("hour15-") + c.name, c.now, [&](engine::SaveStore& store) {
            store.setInt("FIRST_INFOMATION_COUNT", 3);
            store.setDateTime("TIME_ZONE_CHANGE_TIME", c.stored);
        });
        ASSERT_TRUE(farm.loaded) << farm.log.text();
        farm.platform->renderer->setDrawing(false);
        farm.frames(60 * 30);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front().first, "run");
        EXPECT_GT(steps, 3u) << "the hour plays";
        EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
    }
    engine::trace().setSink({});
}

INSTANTIATE_TEST_SUITE_P(
    Moments, Hour15Shipped,
    ::testing::Values(Shipped{"AfterAnEarlierNoonHour", engine::DateTime::make(2027, 1, 4, 14, 10, 0),
                              engine::DateTime::make(2027, 1, 4, 15, 0, 0)},
                      Shipped{"RestartWithinTheHour", engine::DateTime::make(2027, 1, 4, 15, 0, 0),
                              engine::DateTime::make(2027, 1, 4, 15, 30, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hours
