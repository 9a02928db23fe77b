// Hour 10, the cheese washing: the skeleton of each form, the passes under the
// lowest and highest draws (which cheese, where, standing or squatting, put
// back as taken), the brushing sounds, a reset after each step of every
// entry, "run"'s end against "loop", missing props, and the shipped farm at ten.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/render_system.hpp"
#include "hours/morning/hour_10.hpp"
#include "tests/hours/hour_bench.hpp"
#include "tests/support/scene_data.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::RandomPolicy;
using core::SceneHarness;
using nlohmann::json;
namespace fs = std::filesystem;

using core::placeholderPictures;
using core::readJson;

// The harness settings that each fixture is built from: a length for each animation state of the
// man and the dog, and a length for each sound clip. The states are shortened, but the clips keep
// their shipped lengths, so bounds that rest on sound timing, such as the number of brushing
// strokes, follow the manifest.
core::HarnessOptions options() {
    core::HarnessOptions o;
    // Short states, so that a whole opening plays in a couple of minutes of game time.
    o.animations["father"] = {{"idle", 1},           {"walk", 0.6},        {"idle_carry", 1},     {"walk_carry", 0.6},
                              {"idle_back", 1},      {"walk_back", 0.6},   {"walk_nuno", 0.6},    {"idle_nuno", 1},
                              {"get_one_middle", 0.5}, {"get_two", 0.5},   {"squat_idle", 0.4},   {"squat_get", 0.5},
                              {"squat_stand", 0.3},  {"cup_get", 0.5},     {"nuno_wear", 0.4},    {"nuno_get", 0.4},
                              {"nuno_put", 0.4},     {"cheese_wash", 0.5}, {"hammer", 0.3},       {"back_get_middle", 0.5},
                              {"back_work_middle", 0.6}};
    o.animations["dog"] = {{"idle", 1},       {"walk", 0.6},     {"walk_weaker", 0.6}, {"sit_idle", 0.5},
                           {"sit_sippo", 1},  {"huse", 0.5},     {"huse_under", 0.5},  {"huse_under_sleep", 1},
                           {"huse_idle", 1},  {"idle_sippo", 1}, {"huse_sippo", 1}};
    // The clips the hour plays, at their shipped lengths.
    const json clips = readJson(fs::path(FARM_DATA_DIR) / "audio/manifest.json")["clips"];
    // A length that is not a number makes get throw, so a malformed manifest entry fails the test
    // while its fixture is being built.
    for (const auto& [clip, length] : clips.items()) o.clips[clip] = length.get<double>();
    return o;
}

// A small house around the hour's own part and the stove it shares.
std::string farm(bool weak, const std::function<void(json&)>& edit = {}) {
    // The base house comes first as an array, and the objects of the two shipped parts are
    // appended to it, so the scene holds one flat list.
    json objects = hourHouse(weak);
    const fs::path parts = fs::path(FARM_DATA_DIR) / "scenes/farm";
    for (const char* part : {"_10.json", "stove.json"}) {
        json data = readJson(parts / part);
        // Works on the part in place, so it has to come before the part's objects are copied into
        // the list.
        placeholderPictures(data);
        for (const auto& o : data["objects"]) objects.push_back(o);
    }
    json scene = {{"objects", objects}};
    // Runs last, on the assembled scene, so an edit can reach objects from the shipped parts as
    // well as from the base house. The default is an empty function, which tests false and is
    // skipped.
    if (edit) edit(scene);
    return scene.dump();
}

// A piece of an event's details as dumped text. The JSON library writes object keys in
// alphabetical order without spaces, so action and clip stand side by side only while no other key
// sorts between them.
constexpr const char* kMorningMusic = R"("action":"play","clip":"bgm/am")";

// The quotes are part of the text: where details are searched as text, the closing one keeps step
// 1 from also matching step 14.
std::string marker(const std::string& form, int step) { return "\"" + form + " " + std::to_string(step) + "\""; }

struct Hour10 : ::testing::Test {
    SceneHarness h{options()};
    // Puts the scene in place and switches the hour on without starting an entry; the test then
    // sends "run" or "loop" itself. It has to return void because the ASSERT macros leave by a
    // plain return, and they leave only this function, not the calling test.
    void load(bool weak, RandomPolicy policy = RandomPolicy::Seeded, const std::function<void(json&)>& edit = {}) {
        // Stored before the scene is loaded, so the value is already there for whatever reads it
        // at load.
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(farm(weak, edit)));
        // Set while the hour is not yet switched on by this function, so what it draws from then
        // on follows the policy.
        h.useRandom(policy, 10);
        engine::GameObject* hour = h.object("_10");
        ASSERT_TRUE(hour) << "no hour object in the bench";
        hour->setActive(true);
    }
    // The time of the nth (from 1) trace of the marker, -1 when it never came.
    double markerTime(const std::string& form, int step, int nth = 1) const {
        const std::string m = form + " " + std::to_string(step);
        // The count goes down only on a match, because the && chain stops earlier otherwise: with
        // nth 2 the first match leaves 1 and the second leaves 0 and returns its time. The marker
        // is compared whole, so no quotes are needed here.
        for (const auto& e : h.events())
            if (e.kind == "step" && e.details.value("marker", "") == m && --nth == 0) return e.time;
        return -1;
    }
    // False when the time runs out first. Step 1 opens each washing pass, so waiting for its
    // second trace means waiting for one whole pass, and its fourth for three.
    bool runToMarker(const std::string& form, int step, int nth, double maxSeconds) {
        return h.runUntil([&] { return markerTime(form, step, nth) >= 0; }, maxSeconds);
    }
    // Counts over a half-open span, from included and to excluded, so an event on the border of
    // two adjoining spans is counted once. The detail is sought anywhere in the dumped text: a
    // bare prefix matches a family of clips, while a quoted word matches only the whole value.
    size_t countBetween(const std::string& kind, const std::string& detail, double from, double to) const {
        size_t n = 0;
        for (const auto& e : h.events())
            if (e.kind == kind && e.time >= from && e.time < to && e.details.dump().find(detail) != std::string::npos)
                ++n;
        return n;
    }
    // The object has to exist, since the result of the lookup is used unchecked.
    engine::Vec3 at(const std::string& path) const { return h.object(path)->position(); }
    // By name wherever it hangs now (a released prop hangs at the root), shown or not.
    engine::GameObject* named(const std::string& name) const {
        // Walks the flat list of objects and takes the first live one with the name, whoever its
        // parent is. The pointer is borrowed from the world, and null means that no such object is
        // left.
        for (const auto& o : h.world.objects())
            if (!o->destroyed() && o->name == name) return o.get();
        return nullptr;
    }
};

// Runs each test for both forms of the hour. The parameter is true for the weak one, whose markers
// carry their own names, so tests ask ready() and washing() instead of spelling them out.
struct Hour10Forms : Hour10, ::testing::WithParamInterface<bool> {
    bool weak() const { return GetParam(); }
    std::string ready() const { return weak() ? "ready_weaker" : "ready"; }
    std::string washing() const { return weak() ? "cheeseWashing_weaker" : "cheeseWashing"; }
};

TEST_P(Hour10Forms, TheOpeningWorksThroughTheCheeseRoomIntoTheWashing) {
    load(weak());
    h.world.sendMessage(h.object("_10"), "run");
    ASSERT_TRUE(runToMarker(washing(), 1, 2, 600)) << "the first washing pass never ends";
    const std::string r = ready();
    // The closing quote after cheeseKata is needed to tell it from cheeseKataOld and
    // cheeseKataOpen, which begin with the same letters.
    EXPECT_TRUE(h.expectOrdered({{"activate", "kamado_open"},
                                 {"step", "_10", marker(r, 1)},
                                 {"step", "_10", marker(r, 7)},
                                 {"deactivate", "kamado_fire"},
                                 {"hold", "father", "cheeseCup"},
                                 {"step", "_10", marker(r, 14)},
                                 {"animation", "father", "cup_get"},
                                 {"release", "father", "cheeseCup"},
                                 {"step", "_10", marker(r, 24)},
                                 {"move", "father", "[631.0,188.0]"},
                                 {"step", "_10", marker(r, 31)},
                                 {"walk", "father", "walk_nuno"},
                                 {"hold", "father", "cheeseKata\""},
                                 {"release", "father", "cheeseKata\""},
                                 {"hold", "father", "cheeseRock0"},
                                 {"hold", "father", "cheeseRock1"},
                                 {"hold", "father", "cheeseKataOld"},
                                 {"deactivate", "cheeseHammer"},
                                 {"step", "_10", marker(r, 57)},
                                 {"activate", "cheese0"},
                                 {"activate", "cheeseKataOpen"},
                                 {"deactivate", "cheeseKataOld"},
                                 {"activate", "cheeseHammer"},
                                 {"hold", "father", "cheese0"},
                                 {"step", "_10", marker(r, 66)},
                                 {"activate", "cheeseDoorOpen"},
                                 {"sound", "music", kMorningMusic},
                                 {"activate", "cheese1"},
                                 {"hold", "father", "cheese1"},
                                 {"release", "father", "cheese1"},
                                 {"hold", "father", "cheese0"},
                                 {"deactivate", "cheese0"},
                                 {"step", "_10", marker(r, 88)},
                                 {"step", "_10", marker(washing(), 1)}}));
    // The counts below end here because the washing pass has sounds of its own: it plays a
    // se/put_heavy_0 clip when the cheese goes back, which would otherwise be added to the
    // opening's.
    const double washingStarts = markerTime(washing(), 1);
    EXPECT_EQ(countBetween("sound", "se/milk_scoop", 0, washingStarts), 10u);
    EXPECT_EQ(countBetween("sound", "se/milk_shed", 0, washingStarts), 10u);
    EXPECT_EQ(countBetween("sound", "se/ono_two_", 0, washingStarts), 5u);
    EXPECT_EQ(countBetween("animation", "\"hammer\"", 0, washingStarts), 5u);
    // The weak form lays the cheese down without a sound at the washing place.
    EXPECT_EQ(countBetween("sound", "se/put_heavy_0", 0, washingStarts), weak() ? 3u : 4u);
    // Taken over the entire log, first washing pass included, so music started again there would
    // show up too.
    EXPECT_EQ(h.countEvents("sound", "music", kMorningMusic), 1u);
    if (weak()) {
        size_t dogWalks = 0;
        for (const auto& e : h.events())
            if (e.kind == "walk" && e.path == "dog" && e.time < markerTime(r, 71)) ++dogWalks;
        EXPECT_EQ(dogWalks, 0u)
            << "the weak dog sleeps until the man goes to wash";
        EXPECT_NEAR(at("dog").x, 772, 0.01);
    }
    // Cheese 1 stays where the opening set it down, through the washing.
    engine::GameObject* washed = named("cheese1");
    EXPECT_TRUE(washed->activeInHierarchy());
    EXPECT_NEAR(washed->position().x, 823, 0.01);
    EXPECT_NEAR(washed->position().y, 195, 0.01);
    EXPECT_FALSE(named("cheese0")->activeSelf());
    EXPECT_FALSE(named("kamado_open")->activeSelf());
}

TEST_P(Hour10Forms, AResetAfterEachStepOfTheOpeningPutsTheHouseBack) {
    load(weak());
    // The 88 steps of the opening and the first washing pass whole.
    EXPECT_GE(h.checkResetAfterEachStep("_10", "run", 400, 105), 105);
}

TEST_P(Hour10Forms, AResetAfterEachStepOfTheWashingPutsTheHouseBack) {
    load(weak());
    EXPECT_GE(h.checkResetAfterEachStep("_10", "loop", 120, 17), 17);
}

// "loop" is the steady state that "run" leads into.
TEST_P(Hour10Forms, LoopStartsTheWashingAsRunLeavesIt) {
    // Each prop: shown, its world place, and whether the man holds it.
    struct Picture {
        std::map<std::string, std::tuple<bool, float, float, bool>> props;
        float manX = 0, manY = 0, dogX = 0;
    };
    // Reads the state at the moment of the call, so it is called right after the marker is
    // reached, before the world moves on.
    const auto take = [&] {
        Picture p;
        for (const char* name : {"kamado_open", "kamado_fire", "cheeseCup", "cheeseKata", "cheeseKataOld",
                                 "cheeseKataOpen", "cheeseRock0", "cheeseRock1", "cheeseHammer", "cheeseBrush",
                                 "cheeseDoorOpen", "cheese0", "cheese1", "cheese2", "cheese3"}) {
            engine::GameObject* o = named(name);
            if (!o) {
                // Recorded without stopping, so the remaining props are still looked at. An ASSERT
                // could not be used here, because the lambda returns a value.
                ADD_FAILURE() << name << " missing";
                continue;
            }
            p.props[name] = {o->activeSelf(), o->position().x, o->position().y, o->parent() == h.object("father")};
        }
        p.manX = at("father").x;
        p.manY = at("father").y;
        p.dogX = at("dog").x;
        return p;
    };
    load(weak());
    h.world.sendMessage(h.object("_10"), "run");
    ASSERT_TRUE(runToMarker(washing(), 1, 1, 400));
    const Picture afterRun = take();

    // The first run's markers have to go before the second one starts. With them still in the log,
    // the wait for the first washing step would be over at once and the picture would be taken too
    // early.
    h.clearEvents();
    load(weak());
    h.world.sendMessage(h.object("_10"), "loop");
    // One second is enough here, against 400 for "run", because "loop" goes straight to the
    // washing without the opening.
    ASSERT_TRUE(runToMarker(washing(), 1, 1, 1));
    const Picture afterLoop = take();
    for (const auto& [name, prop] : afterRun.props) {
        ASSERT_TRUE(afterLoop.props.count(name)) << name;
        const auto& [active, x, y, held] = prop;
        const auto& [loopActive, loopX, loopY, loopHeld] = afterLoop.props.at(name);
        // Only a prop hidden in both pictures is passed over. One that is shown in just one of
        // them goes on to the comparison of the flags and fails there.
        if (!active && !loopActive) {
            continue;  // a hidden prop's place is not seen
        }
        EXPECT_EQ(active, loopActive) << name;
        EXPECT_NEAR(x, loopX, 0.01) << name;
        EXPECT_NEAR(y, loopY, 0.01) << name;
        EXPECT_EQ(held, loopHeld) << name;
    }
    // Both in the washing room: "run" ends at 762 by the basin, "loop" begins at 777.
    EXPECT_EQ(afterRun.manY, afterLoop.manY);
    EXPECT_NEAR(afterLoop.manX, 777, 0.5);
    EXPECT_NEAR(afterRun.manX, 762, 0.5);
    if (weak()) {
        EXPECT_NEAR(afterRun.dogX, afterLoop.dogX, 0.01) << "the weak dog sleeps at 772 either way";
    }
    // The log was cleared before the second load, so this speaks of "loop" alone.
    EXPECT_EQ(h.countEvents("sound", "music", kMorningMusic), 0u) << "the morning music is the opening's";
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour10Forms, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Weak") : std::string("Normal"); });

// One washing pass under the two extreme draws.
struct Draw {
    // Also becomes the last part of the test's name, so it must be unique among the draws and made
    // of letters, digits or underscores.
    const char* name;
    RandomPolicy policy;
    // Where the man stops to take the cheese and later to put it back. It has to be a whole
    // number, because the test turns it into text through int and adds ".0": 724 becomes 724.0, as
    // the event writes it.
    float x;
    const char* cheese;
    bool squatting;
    const char* takeSound;
};

// GoogleTest finds this by its name and the type's namespace, and then shows the draw by name in
// messages instead of as raw bytes.
void PrintTo(const Draw& d, std::ostream* os) { *os << d.name; }

struct Hour10Draws : Hour10, ::testing::WithParamInterface<Draw> {};

TEST_P(Hour10Draws, ThePassTakesAndPutsBackTheCheeseTheSameWay) {
    const Draw& d = GetParam();
    load(false, d.policy);
    // Read before the entry starts, while the cheese still lies in its own place, to compare with
    // after the reset.
    const engine::Vec3 home = named(d.cheese)->position();
    h.world.sendMessage(h.object("_10"), "loop");
    ASSERT_TRUE(runToMarker("cheeseWashing", 1, 2, 200));
    // These four times cut the pass into windows: step 2 to 3 is the taking, and step 16 to the
    // next step 1 is the putting back. The same checks on both windows show that the two mirror
    // each other.
    const double take = markerTime("cheeseWashing", 2), carry = markerTime("cheeseWashing", 3),
                 back = markerTime("cheeseWashing", 16), next = markerTime("cheeseWashing", 1, 2);
    const std::string cheese = d.cheese;
    // For the lowest draw this reads: arrive at 724, take cheese2, set it down at 777, pick it up
    // again at 782, return to 724 before step 16, then put it back and hide it.
    EXPECT_TRUE(h.expectOrdered({{"arrive", "father", "\"x\":" + std::to_string(int(d.x)) + ".0"},
                                 {"activate", cheese, "", take, carry},
                                 {"hold", "father", cheese, take, carry},
                                 {"sound", "", d.takeSound, take, carry},
                                 {"arrive", "father", "\"x\":777.0"},
                                 {"release", "father", cheese},
                                 {"arrive", "father", "\"x\":782.0"},
                                 {"hold", "father", cheese},
                                 {"arrive", "father", "\"x\":" + std::to_string(int(d.x)) + ".0", 0, back},
                                 {"sound", "", "se/put_heavy_0", back, next},
                                 {"deactivate", cheese, "", back, next}}));
    // Taken and put back in the same posture, once each.
    EXPECT_EQ(countBetween("animation", "\"squat_get\"", take, carry), d.squatting ? 1u : 0u);
    EXPECT_EQ(countBetween("animation", "\"squat_get\"", back, next), d.squatting ? 1u : 0u);
    EXPECT_EQ(countBetween("animation", "\"get_one_middle\"", take, carry), d.squatting ? 0u : 1u);
    EXPECT_EQ(countBetween("animation", "\"get_one_middle\"", back, next), d.squatting ? 0u : 1u);
    // Hidden, it stays on the man until the next is taken.
    engine::GameObject* fetched = named(d.cheese);
    EXPECT_EQ(fetched->parent(), h.object("father"));
    EXPECT_FALSE(fetched->activeSelf());
    // A reset takes it off the man, back to its place among the props.
    h.world.sendMessage(h.object("_10"), "reset");
    EXPECT_EQ(fetched->parent(), h.object("cheeseMakingProps"));
    EXPECT_FALSE(fetched->activeSelf());
    // The world plays on after the reset, so anything the stopped pass had left running would have
    // time to move the cheese or hang it on the man again.
    h.run(2);
    EXPECT_EQ(fetched->parent(), h.object("cheeseMakingProps"));
    EXPECT_NEAR(fetched->position().x, home.x, 0.01);
    EXPECT_NEAR(fetched->position().y, home.y, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Policies, Hour10Draws,
                         ::testing::Values(Draw{"Lowest", RandomPolicy::Lowest, 724, "cheese2", false, "table_knock_2"},
                                           Draw{"Highest", RandomPolicy::Highest, 846, "cheese3", true,
                                                "table_knock_1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hour10, BrushingSoundsNeverRepeatAndStopWithTheBrushing) {
    load(false);
    h.world.sendMessage(h.object("_10"), "loop");
    // The fourth first step closes the third pass, and the loop below needs it as the end of that
    // pass's span.
    ASSERT_TRUE(runToMarker("cheeseWashing", 1, 4, 300));
    for (int pass = 1; pass <= 3; ++pass) {
        const double from = markerTime("cheeseWashing", 10, pass), stop = markerTime("cheeseWashing", 11, pass);
        std::vector<std::string> clips;
        for (const auto& e : h.events())
            if (e.kind == "sound" && e.time >= from && e.time < markerTime("cheeseWashing", 1, pass + 1)) {
                const std::string clip = e.details.value("clip", "");
                // With 0 as the starting position rfind can match only at the very front, which
                // makes this a test for the prefix.
                if (clip.rfind("se/cheese_wash_", 0) != 0) continue;
                EXPECT_LT(e.time, stop) << "a brushing sound after the brushing ended, pass " << pass;
                clips.push_back(clip);
            }
        // Ten seconds at about 1.1 each give some nine strokes, so eight leaves a little room. It
        // is an ASSERT because front() below needs a clip to be there.
        ASSERT_GE(clips.size(), 8u) << pass;  // ten seconds of strokes of at most about 1.1 s
        EXPECT_NE(clips.front(), "se/cheese_wash_0") << pass;
        // Only neighbours are compared, so a clip may come back after another one has been played
        // in between.
        for (size_t i = 1; i < clips.size(); ++i) EXPECT_NE(clips[i], clips[i - 1]) << pass << " " << i;
    }
}

// A short list is said once by name, and the hour plays on without what is missing.
TEST_F(Hour10, MissingCheesesAndStonesAreSaidOnceAndSkipped) {
    // Both errors are announced before the load, so they count as expected however early the hour
    // reports them.
    h.expectError("_10: cheeses");
    h.expectError("_10: rocks");
    load(false, RandomPolicy::Lowest, [](json& scene) {
        for (auto& o : scene["objects"])
            if (o.value("id", "") == "_10") {
                // Relies on the hour's own component being the first on its object. Only the lists
                // are cut; the cheeses and stones themselves stay in the scene.
                auto& f = o["components"][0]["fields"];
                f["cheeses"] = json::array({"cheese0"});
                f["rocks"] = json::array({"cheeseRock0"});
            }
    });
    h.world.sendMessage(h.object("_10"), "run");
    ASSERT_TRUE(runToMarker("cheeseWashing", 1, 2, 600)) << "the hour stopped at a missing prop";
    size_t cheeseErrors = 0, rockErrors = 0;
    for (const std::string& e : h.errors()) {
        // The comparison adds 1 or 0, so each sum is the number of messages that name the list.
        // One of each and a total of two leave no room for another error.
        cheeseErrors += e.find("_10: cheeses") != std::string::npos;
        rockErrors += e.find("_10: rocks") != std::string::npos;
    }
    EXPECT_EQ(cheeseErrors, 1u);
    EXPECT_EQ(rockErrors, 1u);
    EXPECT_EQ(h.errors().size(), 2u) << "nothing else complains";
    // The second stone still exists in the scene, so this shows that the hour goes by its list and
    // does not look for the stone by name.
    EXPECT_EQ(h.countEvents("hold", "father", "cheeseRock1"), 0u);
}

// The shipped farm at ten: the opening plays into the washing without a complaint.
TEST(Hour10Shipped, AtTenTheManMakesCheeseAndGoesToWashWithoutAnError) {
    // No entry is sent here, unlike in the bench tests: the clock is set to ten exactly and the
    // farm has to bring the hour up by itself.
    core::ShippedFarm farm("hour10-shipped", engine::DateTime::make(2027, 1, 3, 10, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.platform->renderer->setDrawing(false);  // three minutes of the hour; what it shows is not looked at
    // At 60 frames a second, 60 * 180 = 10800 frames make the three minutes.
    farm.frames(60 * 180);
    engine::GameObject* hour = farm.world.find("_10");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* washed = farm.world.find("cheese1");
    ASSERT_TRUE(washed);
    EXPECT_TRUE(washed->activeInHierarchy()) << "the opening reached its washed cheese";
    EXPECT_NEAR(washed->position().x, 823, 0.01);
    engine::GameObject* man = farm.world.findWithTag("Father");
    ASSERT_TRUE(man);
    // The man may be caught at any point of a washing pass, so only a lower bound is checked. The
    // stops tested above lie between 724 and 846, all beyond 700.
    EXPECT_GE(man->position().x, 700) << "the man is in the washing room";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
