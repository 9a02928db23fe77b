// Hour 11, the planting: the mound's two looks, the rows and their ends, the
// row change, the weak dog's every fifth point, "loop"'s short first drive,
// what reset leaves, a reset after each step of each form, and the shipped farm
// at eleven.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "hours/morning/hour_11.hpp"
#include "tests/hours/hour_bench.hpp"
#include "tests/support/scene_data.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::SceneHarness;
using nlohmann::json;
namespace fs = std::filesystem;

using core::addPart;
using core::readJson;

// Test data for the harness: how long every named animation state lasts, in seconds, for the man,
// the dog and the cart. The states are mostly short so that whole rows can be played. A routine's
// timing in these tests follows from this table, so the fixed waits further down (2.0 s, 4.9 s)
// must be rechecked when a length here changes.
core::HarnessOptions options() {
    core::HarnessOptions o;
    o.animations["father"] = {{"idle", 1},         {"walk", 0.6},           {"idle_carry", 1},
                              {"walk_carry", 0.6}, {"get_one_middle", 0.5}, {"get_one", 0.5},
                              {"uma_setting", 0.8}, {"scop_dig", 1.5},      {"squat_plant", 1.1},
                              {"squat_stand", 0.3}};
    o.animations["dog"] = {{"idle", 1},     {"walk", 0.6},      {"walk_weaker", 0.6}, {"sit_idle", 0.5},
                           {"sit_sippo", 1}, {"up", 0.5},       {"huse", 0.5},        {"huse_idle", 1}, {"huse_under", 0.5}, {"huse_under_idle", 1},
                           {"idle_sippo", 1}, {"huse_sippo", 1}, {"huse_under_sleep", 1}};
    o.animations["cart"] = {{"idle", 1},     {"idle_empty", 1}, {"walk", 0.6},
                            {"walk_back", 0.6}, {"turn_1", 1.5}, {"turn_2", 1.5}};
    // Sound lengths are taken from the shipped manifest instead of a table. Each entry under
    // "clips" must be a plain number, because get<double>() throws on anything else.
    const json clips = readJson(fs::path(FARM_DATA_DIR) / "audio/manifest.json")["clips"];
    for (const auto& [clip, length] : clips.items()) o.clips[clip] = length.get<double>();
    return o;
}

// The actors, the cart, the trees and the hour's own two parts.
std::string farm(bool weak) {
    // The array from hourHouse is the base, and the other objects are appended to it. The result
    // is one scene document, returned as text for loadJson.
    json objects = hourHouse(weak);
    // The farm's tree rows, which the planting shows (their own part holds more than trees).
    for (const char* trees : {"kiGroup", "kiBackGroup"})
        objects.push_back({{"id", trees}, {"name", trees}, {"active", false}});
    json templates = json::array();
    const fs::path parts = fs::path(FARM_DATA_DIR) / "scenes/farm";
    // Each part file gives its objects through addPart and, where it has them, its templates; a
    // part without a "templates" key counts as having an empty list. Each template is copied into
    // t before its pictures are replaced by placeholders, so the data read from disk stays as it
    // was.
    for (const char* part : {"cart.json", "_11.json", "_11_cart.json"}) {
        const json data = readJson(parts / part);
        addPart(objects, data);
        for (json t : data.value("templates", json::array())) {
            core::placeholderPictures(t);
            templates.push_back(t);
        }
    }
    return json{{"objects", objects}, {"templates", templates}}.dump();
}

// A test calls load() first: until then hour is null and the bench holds no farm. The marker
// counts are kept between calls, so one fixture can wait for many steps in turn without reading
// the event list again from its start.
struct Hour11 : ::testing::Test {
    SceneHarness h{options()};
    _11* hour = nullptr;
    // Returns void because the ASSERT macros need that. The random source is seeded before _11 is
    // activated, so whatever the hour draws from its activation onward is the same in each run.
    void load(bool weak) {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(farm(weak)));
        h.useRandom(core::RandomPolicy::Seeded, 11);
        engine::GameObject* o = h.object("_11");
        ASSERT_TRUE(o) << "no hour object in the bench";
        o->setActive(true);
        hour = o->getComponent<_11>();
        ASSERT_TRUE(hour);
    }
    // Counted as the events come, so that waiting for a marker stays cheap over a long play.
    size_t markers(const std::string& m) {
        const auto& events = h.events();
        // A list shorter than what was already read means it was emptied, so counting starts over.
        // With 50 events read and 3 now present, all 3 are read as new.
        if (events.size() < seen) seen = 0, counts.clear();  // the events were cleared
        // Goes on from where the last call stopped, so each event is counted once however often a
        // waiting test asks.
        for (; seen < events.size(); ++seen)
            if (events[seen].kind == "step") ++counts[events[seen].details.value("marker", "")];
        // A marker that has not come yet gets an entry of zero here, so asking for it early gives
        // 0.
        return counts[m];
    }
    // nth is counted from the start of the event list and not from this call. To wait for the
    // second pass of a step, ask for 2, even if the first has been waited for already.
    bool runToMarker(const std::string& m, size_t nth, double maxSeconds) {
        return h.runUntil([&] { return markers(m) >= nth; }, maxSeconds);
    }
    size_t seen = 0;
    std::map<std::string, size_t> counts;
    engine::GameObject* cart() const { return h.object("cart"); }
    // The sign of the x scale is the direction: above zero faces right, below zero faces left.
    float facing(const engine::GameObject* o) const { return o->localScale().x; }
};

// Runs each test once per form, with true for the weak dog. form("naeue") gives "naeue" or
// "naeue_weaker", so one test body can name the steps of both.
struct Hour11Forms : Hour11, ::testing::WithParamInterface<bool> {
    bool weak() const { return GetParam(); }
    std::string form(const std::string& routine) const { return routine + (weak() ? "_weaker" : ""); }
};

// The quotes belong to the text searched for and close off the number. Without them "naeue 1"
// would also be found inside "naeue 10" or "naeue 18".
std::string marker(const std::string& form, int step) { return "\"" + form + " " + std::to_string(step) + "\""; }

TEST_P(Hour11Forms, TheOpeningReadiesTheCartAndDrivesOutToTheFirstPoint) {
    load(weak());
    h.world.sendMessage(h.object("_11"), "run");
    const std::string r = form("ready"), n = form("naeue");
    // The first point has no end marker of its own that is waited for here. The second "naeue 1"
    // is the start of the next point, so by then the first one is complete.
    ASSERT_TRUE(runToMarker(n + " 1", 2, 400)) << "the first point never ends";
    // Landmarks in their order, not a full list of events. The dig sound goes 0, 1, 0, which shows
    // three digs with alternating clips, and each tool must be let go before the next is taken up:
    // the shovel is released before the seedling is held.
    EXPECT_TRUE(h.expectOrdered({{"step", "_11", marker(r, 1)},
                                 {"sound", "", "se/uma_setting_0"},
                                 {"sound", "", "se/uma_setting_1"},
                                 {"arrive", "father", "\"x\":192.0"},
                                 {"sound", "", "se/car_lever"},
                                 {"step", "_11", marker(r, 7)},
                                 {"step", "_11", marker(n, 1)},
                                 {"drive", "cart", "\"from\":189.0"},
                                 {"arrive", "cart", "\"x\":1200.0"},
                                 {"step", "_11", marker(n, 6)},
                                 {"hold", "father", "cartScop"},
                                 {"step", "_11", marker(n, 10)},
                                 {"sound", "", "se/scop_dig_heavy_0"},
                                 {"sound", "", "se/scop_dig_heavy_1"},
                                 {"sound", "", "se/scop_dig_heavy_0"},
                                 {"release", "father", "cartScop"},
                                 {"hold", "father", "plantNae"},
                                 {"animation", "father", "squat_plant"},
                                 {"release", "father", "plantNae"},
                                 {"sound", "", "se/umeru"},
                                 {"step", "_11", marker(n, 26)},
                                 {"step", "_11", marker(n, 1)}}));
    EXPECT_EQ(h.countEvents("sound", "music", "bgm/am"), 1u) << "the music starts once a play";
    EXPECT_FALSE(hour->first);
    // By the start of the second point the position has moved on by exactly one step while the
    // list holds the one seedling planted so far.
    EXPECT_EQ(hour->workPosition, _11::kRowLeft + _11::kStep);
    EXPECT_EQ(hour->naeList.size(), 1u);
}

TEST_P(Hour11Forms, TheMoundComesAtTheFirstDigAndChangesLookAtTheSecondOnly) {
    load(weak());
    h.world.sendMessage(h.object("_11"), "loop");
    ASSERT_TRUE(runToMarker(form("naeue") + " 10", 1, 120));
    // Read before the first dig, because the mound is placed relative to where the man stands: 7
    // to his right and 1 up. With him at x 1150 it would be expected at 1157.
    const engine::Vec3 man = h.object("father")->position();
    EXPECT_TRUE(hour->tutiList.empty());
    h.run(2.0);  // the first dig played out
    ASSERT_EQ(hour->tutiList.size(), 1u);
    engine::GameObject* mound = hour->tutiList[0].get();
    EXPECT_NEAR(mound->position().x, man.x + 7, 0.01);
    EXPECT_NEAR(mound->position().y, man.y + 1, 0.01);
    // Copied as text, since the renderer's own name changes at the second dig.
    const std::string firstLook = mound->getComponent<engine::SpriteRenderer>()->spriteName;
    EXPECT_NE(firstLook, hour->tuti2Sprite);
    // The three looks at the mound fall 2.0, 6.9 and 11.8 s after the marker, one after each dig.
    // The same pointer is used throughout, and the list still holding one entry shows that no
    // later dig made another mound.
    h.run(4.9);  // the second dig
    EXPECT_EQ(mound->getComponent<engine::SpriteRenderer>()->spriteName, hour->tuti2Sprite);
    h.run(4.9);  // the third changes nothing
    EXPECT_EQ(hour->tutiList.size(), 1u);
    EXPECT_EQ(mound->getComponent<engine::SpriteRenderer>()->spriteName, hour->tuti2Sprite);
}

// Two whole rows: out to the right end, back to the left end, and the row changes between.
TEST_P(Hour11Forms, RowsOfEighteenTurnAtBothEndsAndStartAgainCleared) {
    load(weak());
    h.world.sendMessage(h.object("_11"), "loop");
    EXPECT_EQ(hour->workPosition, _11::kRowLeft);
    const std::string point = form("naeue") + " 1";
    ASSERT_TRUE(runToMarker(form("rowEndRight") + " 8", 1, 1500)) << "the first row never ended";
    // "loop" starts straight at the points, so the number of first steps is the number of points
    // in the row. Each of them leaves one seedling and one mound.
    EXPECT_EQ(markers(point), 18u);
    EXPECT_EQ(hour->naeList.size(), 18u);
    EXPECT_EQ(hour->tutiList.size(), 18u);
    EXPECT_FLOAT_EQ(cart()->position().x, 1510);
    EXPECT_FLOAT_EQ(cart()->position().y, -34);
    EXPECT_LT(facing(cart()), 0) << "the right end leaves the cart facing left";

    // Taken before the row change, which empties both lists. Afterwards there would be nothing
    // left to follow, and objects that stayed in the world would go unnoticed.
    std::vector<Obj> planted = hour->naeList;  // refs that empty once their object is gone
    planted.insert(planted.end(), hour->tutiList.begin(), hour->tutiList.end());
    ASSERT_TRUE(runToMarker(form("rowChange") + " 1", 1, 60));
    // The marker comes as the step begins; this short run gives the clearing time to happen.
    h.run(0.1);
    EXPECT_TRUE(hour->naeList.empty());
    EXPECT_TRUE(hour->tutiList.empty());
    for (const Obj& o : planted) EXPECT_EQ(o.get(), nullptr) << "a seedling or mound outlived its row";
    EXPECT_FALSE(hour->naeRight);
    EXPECT_EQ(hour->workPosition, _11::kRowRight) << "the new row starts at the same end";

    ASSERT_TRUE(runToMarker(form("rowEndLeft") + " 8", 1, 1500)) << "the second row never ended";
    // Markers are counted over the whole play, so two rows of 18 give 36. For the same reason the
    // second row change is waited for with 2.
    EXPECT_EQ(markers(point), 36u);
    EXPECT_FLOAT_EQ(cart()->position().x, 1110);
    EXPECT_GT(facing(cart()), 0) << "the left end leaves the cart facing right";
    ASSERT_TRUE(runToMarker(form("rowChange") + " 1", 2, 60));
    h.run(0.1);
    EXPECT_TRUE(hour->naeRight);
    EXPECT_EQ(hour->workPosition, _11::kRowLeft);
    EXPECT_TRUE(hour->naeList.empty());
    // The points never go beyond the row: the man digs only inside 1140..1480.
    for (const auto& e : h.events())
        if (e.kind == "drive") {
            // A drive without a "to" reads as 0 and fails the lower bound. The 60 units of slack
            // are there because the cart stops beside the working position and not on it.
            const float to = e.details.value("to", 0.0f);
            EXPECT_GE(to, _11::kRowLeft - 60);
            EXPECT_LE(to, _11::kRowRight + 60);
        }
}

// After "run" the cart comes from the yard, 189 to 1200, a drive of 1011 units. "loop" puts it at
// 1160, which leaves 40 units to the same first stop.
TEST_P(Hour11Forms, AfterLoopTheFirstDriveIsShort) {
    load(weak());
    h.world.sendMessage(h.object("_11"), "loop");
    EXPECT_FLOAT_EQ(cart()->position().x, 1160);
    ASSERT_TRUE(runToMarker(form("naeue") + " 3", 1, 60));
    // The first drive in the list is the one wanted, so the search must begin at the first event;
    // later points add drives of their own.
    const auto drive = std::find_if(h.events().begin(), h.events().end(), [](const auto& e) { return e.kind == "drive"; });
    ASSERT_NE(drive, h.events().end());
    EXPECT_EQ(drive->details.value("from", 0.0f), 1160);
    EXPECT_EQ(drive->details.value("to", 0.0f), 1200);
}

TEST_P(Hour11Forms, ResetLeavesTheCartParkedAndTheShovelOnIt) {
    load(weak());
    h.world.sendMessage(h.object("_11"), "loop");
    // The second time this step comes, one seedling is planted and the next is in hand. The check
    // after it makes sure the reset has something to clear, as otherwise the empty lists below
    // would prove nothing.
    ASSERT_TRUE(runToMarker(form("naeue") + " 18", 2, 200)) << "the second seedling is never carried";
    ASSERT_FALSE(hour->naeList.empty());
    h.world.sendMessage(h.object("_11"), "reset");
    h.run(1);
    EXPECT_FLOAT_EQ(cart()->position().x, 208);
    EXPECT_FLOAT_EQ(cart()->position().y, -34);
    EXPECT_GT(facing(cart()), 0);
    EXPECT_TRUE(hour->first);
    EXPECT_TRUE(hour->naeRight);
    EXPECT_TRUE(hour->naeList.empty());
    EXPECT_TRUE(hour->tutiList.empty());
    EXPECT_EQ(hour->weakerCount, 0);
    // Looked up by its path, so it is found only if it hangs under the cart again and not in the
    // man's hand. Its place is checked relative to the cart, which has itself been moved.
    engine::GameObject* scop = h.object("cart/cartScop");
    ASSERT_TRUE(scop) << "the shovel is not back under the cart";
    EXPECT_FLOAT_EQ(scop->localPosition().x, -33);
    EXPECT_FLOAT_EQ(scop->localPosition().y, 12);
    EXPECT_FALSE(scop->activeSelf());
    EXPECT_TRUE(h.object("plantingBouSet")->activeSelf());
    EXPECT_FALSE(h.object("naeGroup")->activeSelf());
}

// Each form's opening into its first point, and a point from "loop".
TEST_P(Hour11Forms, AResetAfterEachStepOfTheOpeningPutsTheFarmBack) {
    load(weak());
    // The sweep may use 400 s and 40 steps. Asking for 40 back means it has to fill its step limit
    // and may not end early because the time ran out.
    EXPECT_GE(h.checkResetAfterEachStep("_11", "run", 400, 40), 40);
}

TEST_P(Hour11Forms, AResetAfterEachStepOfAPointPutsTheFarmBack) {
    load(weak());
    core::ResetCheck check{"_11", "loop", 90, 30};
    // Runs after each reset of the sweep, and the text in at tells which step was reset when a
    // check fails.
    check.afterReset = [](SceneHarness& s, const std::string& at) {
        engine::GameObject* cart = s.object("cart");
        EXPECT_FLOAT_EQ(cart->position().x, 208) << at;
        EXPECT_TRUE(s.object("cart/cartScop")) << at;
    };
    EXPECT_GE(h.checkResetAfterEachStep(check), 30);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour11Forms, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Weak") : std::string("Normal"); });

// The weak dog sleeps through the row and walks along only at points 0, 5, 10 and 15.
TEST_F(Hour11, TheWeakDogMovesAtEveryFifthPoint) {
    load(true);
    h.world.sendMessage(h.object("_11"), "loop");
    ASSERT_TRUE(runToMarker("rowEndRight_weaker 9", 1, 1500));
    std::vector<double> points;
    // All first steps of the row with their times. Each time opens one point and closes the one
    // before it.
    for (const auto& e : h.events())
        if (e.kind == "step" && e.details.value("marker", "") == "naeue_weaker 1") points.push_back(e.time);
    ASSERT_EQ(points.size(), 18u);
    // A far end for the last point, so that point 17 has an interval too, from its start to
    // everything after it.
    points.push_back(1e9);
    std::vector<int> walked;
    // A walk belongs to the point whose start is at or before it and whose end is after it: one at
    // the exact start of point 5 counts for 5 and not for 4. The break enters a point once, even
    // if the dog walks several times in it.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        for (const auto& e : h.events())
            if (e.kind == "walk" && e.path == "dog" && e.time >= points[i] && e.time < points[i + 1]) {
                walked.push_back(static_cast<int>(i));
                break;
            }
    EXPECT_EQ(walked, (std::vector<int>{0, 5, 10, 15}));
}

// The shipped farm at eleven: out to the field and planting, without a complaint.
TEST(Hour11Shipped, AtElevenTheManDrivesOutAndPlantsWithoutAnError) {
    core::ShippedFarm farm("hour11-shipped", engine::DateTime::make(2027, 1, 3, 11, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    // Drawing is turned off before 12000 frames are played, 200 s at 60 frames a second. The
    // checks below read only objects and the log, so no picture is needed.
    farm.platform->renderer->setDrawing(false);
    farm.frames(60 * 200);
    engine::GameObject* o = farm.world.find("_11");
    ASSERT_TRUE(o && o->activeInHierarchy());
    const auto* hour = o->getComponent<_11>();
    ASSERT_TRUE(hour);
    EXPECT_FALSE(hour->naeList.empty()) << "no seedling planted in the first minutes";
    engine::GameObject* cart = farm.world.find("cart");
    ASSERT_TRUE(cart);
    EXPECT_GE(cart->position().x, 1200) << "the cart is out on the field";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
