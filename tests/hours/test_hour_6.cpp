// Hour 6, coffee and breakfast: the skeleton and the end picture of each form,
// the series of eating cycles and the dog's smells under both random extremes,
// the robot's dog emptying its dish, the robot's state names kept for good,
// "run"'s end against "loop", the music both ask for, and a reset after each step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/main_script.hpp"
#include "engine/render/components.hpp"
#include "hours/morning/hour_6.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::ExpectedEvent;
using core::RandomPolicy;
using core::SceneHarness;

// Picks which set of routines a test drives. setForm turns it into two flags on the main script,
// and the three name helpers below turn it into the routine names that show up in the step
// markers.
enum class Form { normal, weak, robot };

// The bench's stock of animator states and sound clips, by name. The controller names father, dog
// and dripper are the ones farm() gives its animators, so a rename has to be made in both places.
// The robot needs no table of its own, because farm() points robotAnimation at "father" too.
core::HarnessOptions options() {
    core::HarnessOptions o;
    o.start = engine::DateTime::make(2027, 1, 3, 6, 0, 0);
    auto& man = o.animations["father"];
    for (const char* s : {"idle", "walk", "idle_back", "walk_back", "idle_fronthand", "walk_fronthand"}) man[s] = 0.6;
    for (const char* s : {"isu_window_idle", "isu_window_return", "isu_stand", "isu_sit", "back_houtyou",
                          "coffeebottle_in", "mill_use", "mill_in", "get_one_middle", "get_one", "back_nabe_mix",
                          "hisyaku_in", "kettle_in", "kettle_in_idle", "kettle_out", "squat_idle", "squat_dog_sit",
                          "squat_get", "squat_dog_flat", "squat_stand", "squat_dognade", "squat_get_under",
                          "dripper_remove", "dripper_in", "dogfood", "morning_panget", "morning_paneat",
                          "morning_eat", "morning_coffee", "morning_window", "morning_window_idle",
                          "morning_window_return", "isu_cup", "isu_window"})
        man[s] = 0.5;
    auto& dog = o.animations["dog"];
    for (const char* s : {"idle", "walk", "walk_weaker", "huse_under_sleep", "huse_under_idle", "sit_idle",
                          "sit_sippo", "huse", "huse_idle", "huse_under", "huse_over", "huse_over_return",
                          "huse_sippo", "up", "idle_sippo", "smell", "eat", "eat_get"})
        dog[s] = 0.4;
    for (const char* s : {"Default", "connect_coffee_empty", "drip_0", "drip_1", "drip_2", "connect_coffee_coffee",
                          "cut_coffee", "cut_empty"})
        o.animations["dripper"][s] = 1;
    // This assignment replaces the whole table, so it has to stand before the loops that add the
    // "se/" entries; placed after them it would drop them all.
    o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}, {"bgm/radio", 200}};
    for (const char* c : {"nabe_gutu_0", "coffeebottle_open", "coffeemame_in", "coffeebottle_close", "mill_run",
                          "mill_end", "coffeekona_in", "hera_mix_2", "kettle_in", "table_put_lite", "drip_start",
                          "drip_stop", "drip_idle", "table_put_heavy_0", "table_put_heavy_1", "dustbox_0",
                          "dustbox_1", "coffee_in", "dish_get", "reizouko_open", "reizouko_close", "kan_open",
                          "kan_food", "isu_hiku", "nuno_open", "knife_get", "knife_put", "pan_cheese", "cop_get",
                          "hera_mix_5"})
        o.clips["se/" + std::string(c)] = 0.5;
    // Numbered variants: table_knock_0 to table_knock_4 here, and asi_father_room_0 to
    // asi_father_room_7 in the next loop.
    for (int i = 0; i < 5; ++i) o.clips["se/table_knock_" + std::to_string(i)] = 0.3;
    for (int i = 0; i < 8; ++i) o.clips["se/asi_father_room_" + std::to_string(i)] = 0.2;
    return o;
}

// One scene object as JSON text, with the id doubling as the name so that references and lookups
// by name agree. The text in `more` is spliced in behind the renderer inside the components array,
// so it must be empty or begin with a comma, as the dripper's animator does.
std::string sprite(const std::string& id, float x, float y, int order, bool active = true,
                   const std::string& more = "") {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "transform": {"position": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(]}, "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": )" +
           std::to_string(order) + "}}" + more + "]}";
}

// The counter's props under their parent at (388, 215), the table's glass and cup, the scene.
std::string farm() {
    // Six audio sources, se_0 to se_5, and the matching list of ids for the main script's seAudio.
    // Both strings grow in the same loop, so the order of the ids is the order of the children.
    std::string channels, channelIds;
    for (int i = 0; i < 6; ++i) {
        const std::string id = "se_" + std::to_string(i);
        // The comma goes before every element but the first, since JSON allows none after the
        // last.
        channels += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "name": ")" + id +
                    R"(", "components": [{"type": "audioSource"}]})";
        channelIds += std::string(i ? "," : "") + "\"" + id + "\"";
    }
    // Takes scene coordinates and stores them relative to the kitchen object, so the numbers below
    // can be read against the positions the tests expect. The bottle at (270, 195) is written as
    // (-118, -20), which lands on (270, 195) again once the parent's (388, 215) is added.
    auto local = [](const std::string& id, float x, float y, int order, bool active = true,
                    const std::string& more = "") { return sprite(id, x - 388, y - 215, order, active, more); };
    // The hour's object starts inactive, which lets a test set the form before waking it. The cop
    // and the cup stand at the root, the other props under the kitchen. Some fields differ from
    // the objects they refer to: reizouko_open points at fridgeOpen and dogfood_kan at kan. The
    // tests look props up by the object's name, not by the field's.
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father", "seAudio": [)" +
           channelIds + R"(]}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}, )" + channels + R"(]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "sortingGroup", "fields": {"sortingOrder": 1}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}},
     {"type": "fatherScript", "fields": {"havePoints": [[0, 0]], "spr": "father"}}],
   "children": [{"name": "fatherMask", "active": false}, {"name": "dogTogetherPoint", "transform": {"position": [20, 0]}}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": 5}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"name": "backgroundGroup"},
  )" + sprite("cop", 352, 193, -2) + ", " + sprite("cup", 337, 193, -2) + R"(,
  {"id": "kitchen", "name": "kitchen", "transform": {"position": [388, 215]}, "children": [)" +
           local("bottle", 270, 195, -1) + ", " + local("kettle", 244, 196, -1) + ", " + local("mill", 283, 195, -1) +
           ", " +
           local("dripper", 292, 195, -1, true,
                 R"(, {"type": "spriteAnimator", "fields": {"controller": "dripper"}})") +
           ", " + local("hisyaku", 258, 195, -1) + ", " + local("yuge", 234, 203, -1, false) + ", " +
           local("fridgeOpen", 322, 182, -21, false) + ", " + local("cream", 321, 199, -20, false) + ", " +
           local("dish", 289, 190, -1, false) + ", " + local("dishPan", 289, 190, 0, false) + ", " +
           local("kago", 348, 193, -2) + ", " + local("kagonuno", 348, 193, -1) + ", " +
           local("dogdish", 327, 182, 7) + ", " + local("dogfood_food", 327, 182, 8, false) + ", " +
           local("kan", 272, 182, -1) + ", " + local("kanOpen", 272, 182, 0, false) + R"(]},
  {"id": "_6", "name": "_6", "active": false, "components": [{"type": "_6", "fields": {
     "bottle": "bottle", "kettle": "kettle", "mill": "mill", "cup": "cup", "dish": "dish", "dishPan": "dishPan",
     "cream": "cream", "kago": "kago", "kagonuno": "kagonuno", "dripper": "dripper", "reizouko_open": "fridgeOpen",
     "yuge": "yuge", "hisyaku": "hisyaku", "dogfood_kan": "kan", "dogfood_kan_open": "kanOpen",
     "dogfood_food": "dogfood_food", "dogdish": "dogdish", "cop": "cop",
     "parent": "kitchen",
     "parentReturnObjects": ["bottle", "kettle", "mill", "dripper", "hisyaku", "cup", "dish", "cream", "dogdish", "kan"],
     "resetActiveFalseObjects": ["yuge", "dish", "dishPan", "cream", "fridgeOpen", "dogfood_food", "kanOpen"],
     "resetActiveTrueObjects": ["bottle", "kettle", "mill", "dripper", "hisyaku", "cup", "cop", "kago", "kagonuno",
                                "dogdish", "kan"]}}]}
]})";
}

// By name, wherever the man has left it, shown or not.
engine::GameObject* named(const engine::World& world, const std::string& name) {
    // A path such as "kitchen/kettle" stops fitting once the prop hangs under the man, while its
    // bare name still does. The first match wins, so prop names must stay unique in the scene. The
    // world keeps ownership of the object, and the result is null when nothing matches.
    for (const auto& o : world.objects())
        if (!o->destroyed() && o->name == name) return o.get();
    return nullptr;
}

// Both flags are written each time, so going from robot back to normal also clears over2030. A
// failed ASSERT leaves only this helper; the calling test carries on.
void setForm(SceneHarness& h, Form form) {
    auto* main = h.component<core::mainScript>("main");
    ASSERT_TRUE(main);
    main->dogWeaker = form == Form::weak;
    main->over2030 = form == Form::robot;
}

// The form shows only in the ending: none for normal, "_weaker" for weak, "_2030" for the robot.
// These strings must equal the routine names in the traced markers, or runTo waits until its time
// is up.
std::string coffeeName(Form f) {
    return f == Form::robot ? "coffeeCreate_2030" : f == Form::weak ? "coffeeCreate_weaker" : "coffeeCreate";
}
std::string breakfastName(Form f) {
    return f == Form::robot ? "breakfast_2030" : f == Form::weak ? "breakfast_weaker" : "breakfast";
}
// The dog's own routine, traced alongside the man's breakfast, so its markers are mixed in with
// the breakfast's in the event log.
std::string challengeName(Form f) {
    return f == Form::robot ? "dogEatChallenge_2030" : f == Form::weak ? "dogEatChallenge_weaker" : "dogEatChallenge";
}
// The exact marker, quoted, so "x 1" does not match "x 10".
std::string marker(const std::string& routine, const std::string& step) {
    return "\"" + routine + " " + step + "\"";
}

// A loaded farm with the form chosen and the hour awake, but no message sent: each test decides
// itself between "run" and "loop". Every Bench has its own harness, so two of them in one test
// share no world and no event log.
struct Bench {
    SceneHarness h{options()};
    _6* scene = nullptr;

    // The order matters: the expected error and the stored count are in place before the farm
    // loads, and the random policy and the form before the hour's object is activated.
    explicit Bench(Form form, RandomPolicy policy = RandomPolicy::Seeded) {
        h.expectError("no hand point for sprite \"harness_pixel\"");  // the bench's man has one picture
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        // EXPECT rather than ASSERT, because ASSERT returns from the enclosing function in a way a
        // constructor does not allow.
        EXPECT_TRUE(h.loadJson(farm()));
        h.useRandom(policy, 6);
        setForm(h, form);
        h.object("_6")->setActive(true);
        scene = h.component<_6>("_6");
    }
    // Plays until the marker is traced, reading each event once.
    bool runTo(const std::string& routine, const std::string& step, double maxSeconds) {
        // The bare text without quotes is enough here, because it is compared for equality with
        // the whole marker: "breakfast 1" equals neither "breakfast 1.1" nor "breakfast_2030 1".
        const std::string wanted = routine + " " + step;
        // The search begins at the end of the current log, so a marker traced before this call is
        // not found. Successive calls therefore have to name markers in the order in which they
        // are reached.
        size_t seen = h.events().size();
        return h.runUntil(
            [&] {
                const auto& all = h.events();
                // `seen` outlives a single check of the condition, so each check reads only what
                // was added since the last one. Events without a marker yield an empty string and
                // fall through.
                for (; seen < all.size(); ++seen)
                    if (all[seen].kind == "step" && all[seen].details.value("marker", "") == wanted) return true;
                return false;
            },
            maxSeconds);
    }
    // Markers of routine between the first `from` and the first `to` after it.
    int countBetween(const std::string& counted, const std::string& from, const std::string& to) const {
        // Scans the whole log from its start, so `from` must first occur at the place meant. With
        // the markers 1, 4.1, 4.1, 5.1, counting 4.1 from 1 to 5.1 gives 2. The result -1 keeps
        // "the end was not reached" apart from a true count of 0.
        int n = 0;
        bool inside = false;
        for (const auto& e : h.events()) {
            if (e.kind != "step") continue;
            const std::string m = e.details.value("marker", "");
            // The event that opens the span cannot also close it, but it does reach the count
            // below, so it is included if it is the counted marker itself.
            if (!inside && m == from) inside = true;
            else if (inside && m == to) return n;
            if (inside && m == counted) ++n;
        }
        return -1;  // never closed
    }
    int order(const std::string& name) const {
        engine::GameObject* o = named(h.world, name);
        auto* r = o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
        // -999 is an order no prop in farm() has, so a missing prop or renderer shows up as a
        // failed comparison instead of a null access.
        return r ? r->sortingOrder : -999;
    }
};

// ---- the three forms: their skeleton and the picture the coffee ends on --------

struct Hour6Form : ::testing::TestWithParam<Form> {};

// Plays the coffee from "run" up to the breakfast's first marker, then checks two things: that the
// landmarks came in order, and that props, man and dog stand where the breakfast needs them.
TEST_P(Hour6Form, TheCoffeeEndsOnTheBreakfastTable) {
    const Form form = GetParam();
    Bench b(form);
    b.h.world.sendMessage(b.h.object("_6"), "run");
    ASSERT_TRUE(b.runTo(breakfastName(form), "1", 900)) << "the coffee never ends";

    const std::string c = coffeeName(form);
    // Landmarks rather than the full trace: each entry must come after the one before, with other
    // events free to fall between. An entry without a third value, like the walk, leaves the
    // detail open.
    std::vector<ExpectedEvent> skeleton = {
        {"step", "_6", marker(c, "1")},
        {"sound", "", "se/nabe_gutu_0"},
        {"step", "_6", marker(c, "6")},
        {"walk", "father"},
        {"step", "_6", marker(c, "9")},
        {"hold", "father", "bottle"},
        {"step", "_6", marker(c, "18")},
        {"animation", "father", "mill_use"},
        {"step", "_6", marker(c, "21")},
        {"animation", "kitchen/dripper", "connect_coffee_empty"},
        {"step", "_6", marker(c, "23")},
        {"hold", "father", "hisyaku"},
        {"step", "_6", marker(c, "34")},
        {"hold", "father", "kettle"},
        {"step", "_6", marker(c, "41.1")},
        {"animation", "father", form == Form::weak ? "squat_dognade" : "squat_dog_sit"},
        {"step", "_6", marker(c, "45.1")},
        {"animation", "kitchen/dripper", "drip_0"},
        {"animation", "kitchen/dripper", "drip_1"},
        {"animation", "kitchen/dripper", "drip_2"},
        {"step", "_6", marker(c, "51")},
        {"hold", "father", "dripper"},
        {"step", "_6", marker(c, "61")},
        {"hold", "father", "cup"},
        {"step", "_6", marker(c, "63")},
        {"release", "father", "cup"},
    };
    // These go in between the cup's release at step 63 and the shared tail from step 80, because
    // the list is checked in order; appended after the tail they would be looked for too late.
    if (form != Form::robot) {
        skeleton.push_back({"step", "_6", marker(c, "66")});
        skeleton.push_back({"hold", "father", "dish"});
        skeleton.push_back({"step", "_6", marker(c, "72")});
        skeleton.push_back({"hold", "father", "cream"});
    }
    for (const ExpectedEvent& e : std::vector<ExpectedEvent>{{"step", "_6", marker(c, "80")},
                                                             {"hold", "father", "dogdish"},
                                                             {"step", "_6", marker(c, "88")},
                                                             {"hold", "father", "kan"},
                                                             {"step", "_6", marker(c, "96")},
                                                             {"animation", "father", "isu_sit"},
                                                             {"step", "_6", marker(c, "98")},
                                                             {"step", "_6", marker(breakfastName(form), "1")}})
        skeleton.push_back(e);
    EXPECT_TRUE(b.h.expectOrdered(skeleton));
    // The ordered list can show that steps came, but not that they stayed away, so the robot's
    // missing dish and cream are proved by a count of zero for step 64. For the other forms the
    // count also rules out a second pass.
    EXPECT_EQ(b.h.countEvents("step", "_6", marker(c, "64")), form == Form::robot ? 0u : 1u)
        << "the robot lays no dish and no cream";

    struct Place {
        std::string path;
        float x, y;
        int order;
    };
    // Scene positions and sorting orders after the coffee. The dog's dish has moved from x 327 to
    // 344 and from order 7 to 8; the can has gone from (272, 182) on the counter to (357, 193).
    std::vector<Place> table = {{"dogdish", 344, 182, 8}, {"kan", 357, 193, -2}};
    // The robot's cup ends at x 341, the others' at 337. Since farm() also starts the cup at 337,
    // it is the hold and release in the skeleton that show it was carried in those forms.
    if (form == Form::robot) {
        table.push_back({"cup", 341, 193, -2});
        // Both start hidden in farm(), and for the robot they must still be hidden at the end.
        EXPECT_FALSE(named(b.h.world, "dish")->activeSelf());
        EXPECT_FALSE(named(b.h.world, "cream")->activeSelf());
    } else {
        table.push_back({"cup", 337, 193, -2});
        table.push_back({"dish", 339, 193, -1});
        table.push_back({"cream", 343, 193, -2});
    }
    for (const Place& p : table) {
        engine::GameObject* o = named(b.h.world, p.path);
        // Stops the test on a missing prop, because the lines below dereference it.
        ASSERT_TRUE(o) << p.path;
        EXPECT_NEAR(o->position().x, p.x, 1e-3) << p.path;
        EXPECT_NEAR(o->position().y, p.y, 1e-3) << p.path;
        EXPECT_EQ(b.order(p.path), p.order) << p.path;
    }
    // The food and the opened can are hidden at the start, so being shown proves that the feeding
    // steps have run.
    EXPECT_TRUE(named(b.h.world, "dogfood_food")->activeSelf());
    EXPECT_TRUE(named(b.h.world, "kanOpen")->activeSelf());
    engine::GameObject* man = b.h.object("father");
    engine::GameObject* dog = b.h.object("dog");
    EXPECT_NEAR(man->position().x, 336, 1e-3);
    EXPECT_EQ(man->localScale().x, 1);
    // The robot's dog sets off for its dish in the frame the breakfast starts: one frame's walk.
    EXPECT_NEAR(dog->position().x, 358, form == Form::robot ? 0.1 : 1e-3);
    // A negative x scale mirrors the sprite. The dog stands at 358 and its dish at 344, so facing
    // the dish means facing toward smaller x.
    EXPECT_EQ(dog->localScale().x, -1) << "the dog faces its dish";
    // What the man holds hangs under him as a child. The two names allowed here are the children
    // farm() gives him, so any other child is a prop he has not put down.
    for (const engine::GameObject* c : man->children())
        EXPECT_TRUE(c->name == "fatherMask" || c->name == "dogTogetherPoint") << "the man still holds " << c->name;
}

TEST_P(Hour6Form, RunAndLoopAskForTheRadioQuietlyAndLooping) {
    // A new Bench for each message, so the second start cannot pass on music left playing by the
    // first. The message is printed with a failure to tell the two apart.
    for (const char* message : {"run", "loop"}) {
        Bench b(GetParam());
        b.h.world.sendMessage(b.h.object("_6"), message);
        b.h.run(2);  // the forest fades out over 1 s first
        auto* music = b.h.component<engine::AudioSource>("music");
        ASSERT_TRUE(music);
        EXPECT_EQ(music->clip(), "bgm/radio") << message;
        EXPECT_TRUE(music->isPlaying()) << message;
        EXPECT_TRUE(music->loop()) << message;
        EXPECT_FLOAT_EQ(music->volume(), 0.2f) << message;
    }
}

// Has the harness reset the hour after one step after another, first through "run" and then
// through "loop", and adds the checks particular to this hour in afterReset.
TEST_P(Hour6Form, AResetAfterEachStepPutsTheHouseBack) {
    const Form form = GetParam();
    Bench b(form, RandomPolicy::Lowest);  // the shortest waits: the breakfast's first series comes soon
    core::ResetCheck check;
    check.objectPath = "_6";
    check.maxSeconds = 1200;
    // The whole coffee and the breakfast's first series: with the dog interlude, or the robot's first look out.
    check.maxSteps = form == Form::robot ? 102 : 152;
    // Sets the form again whenever the harness prepares a round, so each round plays the routines
    // of the form under test. The form is captured by value, as the lambda is kept in `check`.
    check.prepare = [form](SceneHarness& h) { setForm(h, form); };
    // The values are those farm() starts with: the dog unmirrored at scale 1 and order 5. Looking
    // the dripper up as "kitchen/dripper" also relies on it being back under its parent rather
    // than in the man's hand.
    check.afterReset = [](SceneHarness& h, const std::string& at) {
        engine::GameObject* dog = h.object("dog");
        EXPECT_EQ(dog->localScale().x, 1) << at << "the dog's scale";
        EXPECT_EQ(dog->localScale().y, 1) << at << "the dog's scale";
        EXPECT_EQ(h.component<engine::SpriteAnimator>("kitchen/dripper")->currentState(), "Default") << at;
        EXPECT_EQ(h.component<engine::SpriteRenderer>("dog")->sortingOrder, 5) << at;
        // The harness calls this at more than one moment and says which in `at`. The sound
        // channels are only required to be silent at the later moment; before that the check ends
        // here. Channel 0 is left out of the loop below.
        if (at.find("2 s later") == std::string::npos) return;
        for (int i = 1; i < 6; ++i) {
            EXPECT_FALSE(h.component<engine::AudioSource>("main/se_" + std::to_string(i))->isPlaying())
                << at << "loop channel " << i;
        }
    };
    // The result is the number of steps checked. Comparing it with the cap makes a routine that
    // stalls or runs out of time fail, instead of passing on the few steps it reached.
    EXPECT_GE(b.h.checkResetAfterEachStep(check), check.maxSteps);
    // The same check object is used again, so the path, the preparation and the extra checks carry
    // over; only the message and the two limits change.
    check.message = "loop";
    check.maxSeconds = 400;
    check.maxSteps = 40;
    EXPECT_GE(b.h.checkResetAfterEachStep(check), check.maxSteps);
}

// "loop" is the picture "run" leads into, with the bread shown on the dish.
TEST_P(Hour6Form, LoopStartsWhereTheCoffeeEnds) {
    const Form form = GetParam();
    // Everything is kept as text, so two pictures compare with == and a mismatch prints as
    // readable words.
    struct Picture {
        std::map<std::string, std::string> props;
        std::string man, dog, music;
    };
    const std::vector<std::string> props = {"bottle", "kettle", "mill", "dripper", "hisyaku", "cup",  "cop",
                                            "dish",   "dishPan", "cream", "kago",   "kagonuno", "fridgeOpen",
                                            "yuge",   "dogdish", "dogfood_food", "kan", "kanOpen"};
    // Only reads the world, so it can be called at any moment without disturbing the run. A
    // missing prop is reported and left out, and the others are still recorded.
    auto record = [&](Bench& b) -> Picture {
        Picture p;
        for (const std::string& name : props) {
            engine::GameObject* o = named(b.h.world, name);
            if (!o) {
                ADD_FAILURE() << name;
                continue;
            }
            // On the counter "run" shifts the kettle, the ladle and the dripper along, which "loop"
            // leaves as the scene holds them: only whether they show is compared there.
            const bool counter = name == "bottle" || name == "kettle" || name == "mill" || name == "dripper" ||
                                 name == "hisyaku" || name == "yuge";
            // A shown prop without a parent at (352, 193) with order -2 reads "shown at
            // 352.000000,193.000000 order -2 under root". A counter prop is just "shown" or
            // "hidden".
            p.props[name] = std::string(o->activeSelf() ? "shown" : "hidden") +
                            (counter ? "" : " at " + std::to_string(o->position().x) + "," +
                                                std::to_string(o->position().y) + " order " +
                                                std::to_string(b.order(name)) + " under " +
                                                (o->parent() ? o->parent()->name : std::string("root")));
        }
        // Each pair joins an object's name to the address of the field its text goes into, so man
        // and dog share one piece of code.
        for (const auto& [who, out] : {std::pair{"father", &p.man}, std::pair{"dog", &p.dog}}) {
            engine::GameObject* o = b.h.object(who);
            // Whole units: the robot's dog may have taken its first step toward the dish.
            *out = std::to_string(std::lround(o->position().x)) + " facing " + std::to_string(o->localScale().x) + " " +
                   o->getComponent<engine::SpriteAnimator>()->currentState();
        }
        p.music = b.h.component<engine::AudioSource>("music")->clip();
        return p;
    };
    Bench ran(form);
    ran.h.world.sendMessage(ran.h.object("_6"), "run");
    ASSERT_TRUE(ran.runTo(breakfastName(form), "1", 900));
    // Taken in the frame in which runTo finds the marker; running on would let the man and the dog
    // move away from the picture being compared.
    Picture afterRun = record(ran);
    Bench looped(form);
    looped.h.world.sendMessage(looped.h.object("_6"), "loop");
    // Both pictures in the moment the breakfast starts.
    Picture afterLoop = record(looped);
    // Only the music is read again after this wait. The props, the man and the dog keep the values
    // recorded right after the message, before any further frame.
    looped.h.run(1.5);  // the radio replaces the forest after its fade
    afterLoop.music = looped.h.component<engine::AudioSource>("music")->clip();
    // The differences: "loop" shows the bread, which "run" leaves as the scene holds it, and
    // lights no steam over the pot, which "run" shows for the hour.
    if (form != Form::robot) {
        // The first five letters are enough to tell "shown" from "hidden". The entry is then
        // overwritten with the other picture's, so that the comparison of the whole map further
        // down does not trip over this known difference. The robot gets no such exception: its
        // dishPan must be the same in both.
        EXPECT_EQ(afterLoop.props["dishPan"].substr(0, 5), "shown");
        afterLoop.props["dishPan"] = afterRun.props["dishPan"];
    }
    // The steam's two states are checked outright and then taken out of both maps, so the
    // difference stays pinned while the remaining props are compared as one.
    EXPECT_EQ(afterRun.props["yuge"], "shown");
    EXPECT_EQ(afterLoop.props["yuge"], "hidden");
    afterLoop.props.erase("yuge");
    afterRun.props.erase("yuge");
    EXPECT_EQ(afterRun.props, afterLoop.props);
    EXPECT_EQ(afterRun.dog, afterLoop.dog);
    // The man's first breakfast state is the same; his place and facing too.
    EXPECT_EQ(afterRun.man, afterLoop.man);
    EXPECT_EQ(afterLoop.music, "bgm/radio");
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour6Form, ::testing::Values(Form::normal, Form::weak, Form::robot),
                         [](const auto& info) {
                             // The names end up in the test's full name, so they must be unique
                             // and made of letters and digits only.
                             return std::string(info.param == Form::robot  ? "Robot"
                                                : info.param == Form::weak ? "Weak"
                                                                           : "Normal");
                         });

// ---- the breakfast under the two random extremes --------------------------------

struct Series {
    // form and policy are the input of a case; cycles and smells are the counts it must produce.
    Form form;
    RandomPolicy policy;
    int cycles;  // eating cycles before the dog interlude
    int smells;  // smell cycles in the first pass of the dog's challenge
};

struct Hour6Breakfast : ::testing::TestWithParam<Series> {};

// Starts with "loop" to skip the coffee, and counts markers up to the dog interlude and again from
// there to the look out of the window. The two spans show that the number of eating cycles is
// settled for each series.
TEST_P(Hour6Breakfast, EatingCyclesAndSmellsFollowTheFreshDraws) {
    const Series s = GetParam();
    Bench b(s.form, s.policy);
    b.h.world.sendMessage(b.h.object("_6"), "loop");
    const std::string breakfast = breakfastName(s.form), challenge = challengeName(s.form);
    ASSERT_TRUE(b.runTo(breakfast, "5.1", 600)) << "no interlude";
    // Each eating cycle traces one 4.1, so the count of that marker is the length of the series: 2
    // under the lowest draws, 5 under the highest.
    EXPECT_EQ(b.countBetween(breakfast + " 4.1", breakfast + " 1", breakfast + " 5.1"), s.cycles);
    // The dog's routine has to have reached its marker 3 by now; otherwise the span is open and
    // the count is -1.
    EXPECT_EQ(b.countBetween(challenge + " 2", challenge + " 1", challenge + " 3"), s.smells);
    // The interlude stops the challenge and starts it afresh.
    ASSERT_TRUE(b.runTo(breakfast, "5.9", 120));
    // Exactly one first marker of the dog's routine inside the interlude: 0 would mean it was not
    // started again, 2 that it was started twice.
    EXPECT_EQ(b.countBetween(challenge + " 1", breakfast + " 5.2", breakfast + " 5.9"), 1);
    // After the interlude, a new series and then the window.
    ASSERT_TRUE(b.runTo(breakfast, "6.1", 600)) << "no look out of the window";
    // The span opens at 5.13, after the interlude, so the cycles of the first series are not
    // counted again.
    EXPECT_EQ(b.countBetween(breakfast + " 4.1", breakfast + " 5.13", breakfast + " 6.1"), s.cycles);
    EXPECT_EQ(b.h.countEvents("step", "_6", marker(breakfast, "5.1")), 1u) << "the interlude comes once";
}

// The weak dog smells twice under both extremes, so for that form only the eating cycles move with
// the draws. The robot has no row here; its breakfast is tested on its own below.
INSTANTIATE_TEST_SUITE_P(Extremes, Hour6Breakfast,
                         ::testing::Values(Series{Form::normal, RandomPolicy::Lowest, 2, 3},
                                           Series{Form::normal, RandomPolicy::Highest, 5, 4},
                                           Series{Form::weak, RandomPolicy::Lowest, 2, 2},
                                           Series{Form::weak, RandomPolicy::Highest, 5, 2}),
                         [](const auto& info) {
                             // Form and policy together make the name, such as WeakLowest, so a
                             // second row with the same pair would clash.
                             return std::string(info.param.form == Form::weak ? "Weak" : "Normal") +
                                    (info.param.policy == RandomPolicy::Lowest ? "Lowest" : "Highest");
                         });

// ---- the robot's breakfast -----------------------------------------------------------

TEST(Hour6Robot, TheDogEmptiesItsDishInTheEighthOfTenCyclesAndSleeps) {
    Bench b(Form::robot);
    b.h.world.sendMessage(b.h.object("_6"), "loop");
    ASSERT_TRUE(b.runTo("dogEatChallenge_2030", "8", 600));
    std::vector<ExpectedEvent> cycles;
    // Cycles are numbered from 0, so the eighth has index 7, and the hiding of the food is
    // expected between the markers of cycles 7 and 8.
    for (int i = 0; i < 10; ++i) {
        cycles.push_back({"step", "_6", marker("dogEatChallenge_2030", "2 cycle " + std::to_string(i))});
        if (i == 7) cycles.push_back({"deactivate", "dogfood_food"});
    }
    EXPECT_TRUE(b.h.expectOrdered(cycles));
    // Takes the first time the food is hidden; the ordered list above has already shown that it is
    // hidden at all. If the marker of cycle 8 were missing, cycle8 would stay 0 and the comparison
    // would fail, as no index is below 0.
    size_t hiddenAt = 0, cycle8 = 0;
    for (size_t i = 0; i < b.h.events().size(); ++i) {
        const auto& e = b.h.events()[i];
        // A recorded event carries the full path, so the plain == needs "kitchen/dogfood_food",
        // where the expected list above gets by with the bare name.
        if (e.kind == "deactivate" && e.path == "kitchen/dogfood_food" && !hiddenAt) hiddenAt = i;
        if (e.kind == "step" && e.details.value("marker", "") == "dogEatChallenge_2030 2 cycle 8") cycle8 = i;
    }
    EXPECT_LT(hiddenAt, cycle8) << "the food goes in the eighth cycle";
    // Empties the log so that the counts below cover only the 300 s that follow.
    b.h.clearEvents();
    b.h.run(300);
    // The routine's name without quotes or step matches any of its markers, so zero means that the
    // whole routine is silent. In the same way "eat" below also covers "eat_get".
    EXPECT_EQ(b.h.countEvents("step", "_6", "dogEatChallenge_2030"), 0u) << "the robot's dog is done for the hour";
    EXPECT_EQ(b.h.countEvents("animation", "dog", "eat"), 0u);
    EXPECT_EQ(b.h.component<engine::SpriteAnimator>("dog")->currentState(), "huse_under_sleep");
}

// Plays part of the robot's breakfast, resets, and then plays the whole hour as the normal form.
// The man must still use the states the robot's breakfast chose, so a reset that put the names
// back would break this test.
TEST(Hour6Robot, TheRobotsStateNamesOutliveResetAndRun) {
    Bench b(Form::robot, RandomPolicy::Lowest);
    b.h.world.sendMessage(b.h.object("_6"), "loop");
    ASSERT_TRUE(b.runTo("breakfast_2030", "4", 200));
    b.h.world.sendMessage(b.h.object("_6"), "reset");
    // The form is changed while the hour's object is inactive and before it is woken again, the
    // same order as in Bench.
    b.h.object("_6")->setActive(false);
    setForm(b.h, Form::normal);
    b.h.object("_6")->setActive(true);
    // Without this, the robot's own animations from the first part could satisfy the checks below.
    b.h.clearEvents();
    b.h.world.sendMessage(b.h.object("_6"), "run");
    ASSERT_TRUE(b.runTo("breakfast", "6.1", 1500));
    // The quotes make these exact matches, so a longer state name that merely contains "isu_cup"
    // does not count.
    EXPECT_TRUE(b.h.expectOrdered({{"step", "_6", marker("breakfast", "4.3")},
                                   {"animation", "father", "\"isu_cup\""},
                                   {"step", "_6", marker("breakfast", "6.1")},
                                   {"animation", "father", "\"isu_window_idle\""}}));
    // Unquoted on purpose for a count of zero: "morning_window" also rules out morning_window_idle
    // and morning_window_return.
    EXPECT_EQ(b.h.countEvents("animation", "father", "morning_coffee"), 0u);
    EXPECT_EQ(b.h.countEvents("animation", "father", "morning_window"), 0u);
    EXPECT_EQ(b.scene->coffee, "isu_cup");
    EXPECT_EQ(b.scene->windowReturn, "isu_window_return");
}

// ---- a missing prop ----------------------------------------------------------------

TEST(Hour6Data, AMissingPropIsNamedOnceAndItsStepsAreSkipped) {
    // Sets up by hand what Bench does in its constructor, because the scene text has to be changed
    // before it is loaded. The form is not set, so the flags stay as loaded and the markers are
    // those of the normal form.
    SceneHarness h{options()};
    h.expectError("no hand point for sprite \"harness_pixel\"");
    h.expectError("_6: no kettle in the scene data");
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    std::string data = farm();
    // Only the reference in the hour's fields is cut; the kettle itself stays in the scene. The
    // trailing comma and space belong to the match, so that what remains is valid JSON. If the
    // text in farm() is spelled differently, erase throws and the test fails at once.
    const std::string ref = R"("kettle": "kettle", )";
    data.erase(data.find(ref), ref.size());
    ASSERT_TRUE(h.loadJson(data));
    h.object("_6")->setActive(true);
    h.world.sendMessage(h.object("_6"), "run");
    size_t seen = 0;
    // Reaching the breakfast is half of the proof: the steps that need the kettle are passed over
    // and do not hold up the coffee.
    ASSERT_TRUE(h.runUntil(
        [&] {
            for (; seen < h.events().size(); ++seen)
                if (h.events()[seen].details.value("marker", "") == "breakfast 1") return true;
            return false;
        },
        900));
    size_t named = 0;
    // Adds 1 for each error line that contains the text. The count must be one although the coffee
    // has several steps with the kettle. This local variable hides the helper function of the same
    // name for the rest of the test.
    for (const std::string& e : h.errors()) named += e.find("no kettle") != std::string::npos;
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(h.countEvents("hold", "father", "kettle"), 0u);
}

}  // namespace
}  // namespace hours

namespace hours {
namespace {

// The shipped farm at six: every reference of the hour is in its data (a missing one is
// named at once), and the man leaves the window for the counter without an error.
TEST(Hour6Shipped, AtSixTheManGoesToMakeCoffeeWithoutAnError) {
    // Uses the real scene data instead of farm(), and the count is stored through the callback
    // because the farm is loaded inside this constructor.
    core::ShippedFarm farm("hour6-shipped", engine::DateTime::make(2027, 1, 3, 6, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    // 1500 frames, which is 25 s at 60 frames a second. No message is sent to the hour, so the
    // game itself has to wake it and start the man.
    farm.frames(60 * 25);
    engine::GameObject* hour = farm.world.find("_6");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* man = farm.world.findWithTag("Father");
    ASSERT_TRUE(man);
    // The props on the counter lie below x 300 in the bench's farm too, while the man's place at
    // the breakfast table is 336, so this bound tells the two apart.
    EXPECT_LT(man->position().x, 300) << "he walks to the counter";
    engine::GameObject* cup = named(farm.world, "cup");
    ASSERT_TRUE(cup);
    EXPECT_NEAR(cup->position().x, 297, 1e-3) << "the cup waits on the counter";
    // Comes last so that it covers the loading and all the frames played; on failure the whole log
    // is printed.
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
