// Hour 5, the waking and the hay: the skeleton of each form, a reset after each
// step, the end of "run" against "loop", the machine's parts absent, too few hay
// bundles, and the shipped farm at five.
#include <gtest/gtest.h>

#include <cmath>

#include "core/camera_target.hpp"
#include "core/lights.hpp"
#include "core/main_script.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "hours/morning/hour_5.hpp"
#include "tests/hours/animal_fixture.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::ExpectedEvent;
using core::SceneHarness;

// The lengths this hour's timing rests on. The man's table is given to both the father and the
// robot, since the same routines play on either player and ask it for the same states.
core::HarnessOptions options() {
    core::HarnessOptions o;
    const std::map<std::string, double> man = {
        {"idle", 1},          {"walk", 0.8},           {"idle_fronthand", 1}, {"walk_fronthand", 0.8},
        {"idle_carry", 1},    {"walk_carry", 0.8},     {"bed_idle", 1},       {"bed_out", 1.5},
        {"get_one_middle", 0.5}, {"get_one_up", 0.5},  {"get_two", 0.5},      {"squat_idle", 0.5},
        {"squat_get", 0.5},   {"squat_stand", 0.5},    {"squat_dog_mix0", 1}, {"squat_dog_mix1", 1},
        {"squat_dog_sit", 1}, {"squat_dog_flat", 1},   {"isu_sit", 0.5},      {"isu_window", 0.5},
        {"isu_window_idle", 1}};
    o.animations["father"] = man;
    o.animations["robot"] = man;
    o.animations["dog"] = {{"idle", 1},          {"walk", 0.6},        {"walk_weaker", 0.6},   {"bed_sleep", 1},
                           {"bed_wake", 0.5},    {"sit_idle", 0.5},    {"sit_sippo", 1},       {"idle_sippo", 1},
                           {"huse", 0.5},        {"huse_idle", 1},     {"huse_sippo", 1},      {"huse_under", 0.5},
                           {"huse_over", 0.5},   {"huse_over_return", 0.5}, {"huse_under_idle", 1},
                           {"huse_under_sleep", 1}};
    o.animations["usi"] = {{"idle", 1}, {"walk", 0.5}, {"eat_nod", 1}, {"eat_catch", 1}, {"eat_up", 0.5}, {"eat", 1}};
    o.animations["niwa"] = {{"idle", 1}, {"walk", 0.5}};
    // The music is long against the sound effects, so a loop of it outlasts the few seconds the
    // tests look at after the hour has settled.
    o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}, {"bgm/radio", 200}};
    for (const char* se : {"huton_0", "huton_1", "door_room", "door_open", "door_close", "hook_0", "hook_1",
                           "lantern_on", "hosikusa_0", "hosikusa_1", "switch_0", "radio_on", "isu_hiku"})
        o.clips["se/" + std::string(se)] = 0.4;
    for (int i = 0; i < 5; ++i) o.clips["se/table_knock_" + std::to_string(i)] = 0.2;
    // The sprites farm() refers to by name besides the plain pixel: the man's hands and the
    // lantern's off and on pictures.
    o.sprites = {"father 0", "lantern 0", "lantern 1"};
    return o;
}

// The defaults describe the normal form with all four bundles, so a test names just what differs,
// such as {.bundles = 2}.
struct Farm {
    bool weak = false, robot = false;
    int bundles = 4;
    bool machineParts = false;
};

// One component as JSON text, to be put into a "components" list; the caller supplies the commas
// around it.
std::string sprite(const std::string& name, int order = 0) {
    return R"({"type": "spriteRenderer", "fields": {"spriteName": ")" + name + R"(", "sortingOrder": )" +
           std::to_string(order) + "}}";
}

// Builds the whole scene as text. The parts that vary in number are made first, each as a pair of
// object text and id list, so that the objects and the fields pointing at them cannot drift apart.
std::string farm(const Farm& f) {
    std::string channels, channelIds;
    // Six sound channels, made as children of the main object and listed in seAudio in the same
    // order, so index 3 there is se_3.
    for (int i = 0; i < 6; ++i) {
        channels += std::string(i ? "," : "") + R"({"id": "se_)" + std::to_string(i) + R"(", "name": "se_)" +
                    std::to_string(i) + R"(", "components": [{"type": "audioSource"}]})";
        channelIds += std::string(i ? "," : "") + "\"se_" + std::to_string(i) + "\"";
    }
    std::string bundles, bundleIds;
    // Each bundle's text starts with its own comma because it is appended after the cup; with no
    // bundles the JSON stays valid. The ids form a list of their own and have a comma between
    // entries only.
    for (int i = 0; i < f.bundles; ++i) {
        const std::string id = "hay" + std::to_string(i);
        bundles += R"(, {"id": ")" + id + R"(", "name": ")" + id + R"(", "active": false,
            "transform": {"position": [112, 182]}, "components": [)" + sprite("harness_pixel", 13) +
                   R"(, {"type": "lightReflectionScript"}]})";
        bundleIds += std::string(i ? "," : "") + "\"" + id + "\"";
    }
    // The lambda is called on the spot to turn the weak flag into a JSON word.
    const std::string flag = [](bool b) { return std::string(b ? "true" : "false"); }(f.weak);
    // Some of these values return as expectations: the lantern's place (347, -2) is where it must
    // hang again at the end, and roomLightColor is what the wall must show. In
    // resetActiveFalseObjects the comma after the bundles is added only when there are some.
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "robot", "dogWeaker": )" + flag +
           R"(, "over2030": )" + (f.robot ? "true" : "false") + R"(, "seAudio": [)" + channelIds + R"(]}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}, )" + channels + R"(]},
  {"id": "zone", "name": "zone", "tag": "TimeZone", "components": [{"type": "ColorAdjustmentScript",
     "fields": {"timeZoneColors": ["#c8b0d0", "#f0c8a8", "#fff0d8", "#ffffff", "#fff4e0", "#ffd8a8", "#f0a070",
                                   "#8080b8", "#505890"]}}]},
  {"id": "father", "name": "father", "tag": "Father", "components": [)" + sprite("harness_pixel") + R"(,
     {"type": "sortingGroup", "fields": {"sortingOrder": 1}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}},
     {"type": "fatherScript", "fields": {"havePoints": [[5, 9]], "spr": "hands"}},
     {"type": "lightReflectionScript"}],
   "children": [{"name": "fatherMask", "active": false}, {"name": "dogTogetherPoint", "transform": {"position": [18, 0]}},
                {"id": "hands", "name": "hands", "components": [)" + sprite("father 0") + R"(]},
                {"id": "robot", "name": "robot", "components": [)" + sprite("harness_pixel") + R"(,
                   {"type": "spriteAnimator", "enabled": false, "fields": {"controller": "robot"}}]}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [)" + sprite("harness_pixel", 5) + R"(,
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}, {"type": "lightReflectionScript"}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"name": "backgroundGroup", "children": [{"name": "skyGroup"}]},
  {"id": "wall", "name": "wall", "components": [)" + sprite("harness_pixel", -30) + R"(, {"type": "colorStatus"}]},
  {"id": "roomDoor", "name": "roomDoor", "active": false, "components": [)" + sprite("harness_pixel") + R"(]},
  {"id": "houseDoor", "name": "houseDoor", "active": false, "tag": "Back_World", "components": [)" +
           sprite("harness_pixel") + R"(]},
  {"id": "barnDoor", "name": "barnDoor", "active": false, "tag": "Back_World", "components": [)" +
           sprite("harness_pixel") + R"(]},
  {"id": "lantern", "name": "lantern", "transform": {"position": [347, -2]}, "components": [)" +
           sprite("lantern 0", 11) + R"(,
     {"type": "lightScript", "fields": {"bodySpr": "lantern", "onOffSprites": ["lantern 0", "lantern 1"],
        "lightGroup": "lanternLight", "jimenLight": "lanternPool"}}],
   "children": [{"id": "lanternLight", "name": "lanternLight", "tag": "Light", "active": false,
                 "transform": {"position": [0, -7]}, "children": [{"id": "lanternPool", "name": "lanternPool"}]}]},
  {"id": "cop", "name": "cop", "transform": {"position": [352, 193]}, "components": [)" + sprite("harness_pixel") +
           R"(]},
  {"id": "cup", "name": "cup", "transform": {"position": [337, 193]}, "components": [)" + sprite("harness_pixel") +
           R"(]})" + bundles + R"(,
  {"id": "herd", "name": "herd", "active": false, "components": [{"type": "usiGroupScript",
     "fields": {"usis": ["cow0", "cow1", "cow2"]}}], "children": [)" +
           animal("cow0", "usiScript", "usi", "usiAni") + "," + animal("cow1", "usiScript", "usi", "usiAni") + "," +
           animal("cow2", "usiScript", "usi", "usiAni") + R"(]},
  {"id": "horseHome", "name": "horseHome", "children": [)" + animal("uma", "usiScript", "usi", "usiAni") + R"(]},
  {"id": "flock", "name": "flock", "active": false, "components": [{"type": "niwatoriGroupScript",
     "fields": {"niwas": ["hen0"]}}], "children": [)" +
           animal("hen0", "niwatoriScript", "niwa", "niwaAni") + R"(]})" +
           (f.machineParts ? R"(, {"name": "parts", "tag": "SleepMachineParts"})" : "") + R"(,
  {"id": "_5", "name": "_5", "active": false, "components": [{"type": "_5", "fields": {
     "doorOpen_room": "roomDoor", "doorOpen_farm": "barnDoor", "doorOpen_myhouse": "houseDoor",
     "lantern": "lantern", "usiGroup": "herd", "uma": "uma", "niwaGroup": "flock",
     "hosikusas": [)" + bundleIds + R"(], "roomLightColor": [1, 0.9, 0.7, 1], "cop": "cop", "cup": "cup",
     "resetActiveFalseObjects": ["roomDoor", "houseDoor", "barnDoor", )" + bundleIds +
           (f.bundles ? ", " : "") + R"("herd", "uma", "flock"],
     "resetActiveTrueObjects": ["lantern", "cop", "cup"]}}]}
]})";
}

// The horse is put away like the herd.
void hideHorse(SceneHarness& h) { h.object("horseHome/uma")->setActive(false); }

// Shared by the plain tests and both parameterised suites. The helpers below read the harness's
// event log, where a "step" event of _5 carries the marker of the step a routine has reached.
struct Hour5 : ::testing::Test {
    SceneHarness h{options()};
    // The save is filled before the scene loads, because the robot flag is read from it, and the
    // horse is hidden before the hour wakes. Nothing plays until the test sends "run" or "loop".
    // False means the scene did not load.
    bool load(const Farm& f) {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        h.store->setBool("OVER_2030", f.robot);  // the core reads it from the save
        if (!h.loadJson(farm(f))) return false;
        hideHorse(h);
        h.object("_5")->setActive(true);
        return true;
    }
    _5* scene() const { return h.component<_5>("_5"); }
    // The marker must match in full, so "esayari 6" does not stop at "esayari 66". The search
    // begins at the start of the log: a marker already recorded ends it at once.
    bool runToMarker(const std::string& marker, double maxSeconds) {
        size_t seen = 0;
        return h.runUntil(
            [&] {
                // The position in the log outlives each call of this check, so an event is looked
                // at once however often the condition is asked.
                const auto& all = h.events();
                for (; seen < all.size(); ++seen)
                    if (all[seen].kind == "step" && all[seen].path == "_5" &&
                        all[seen].details.value("marker", "") == marker)
                        return true;
                return false;
            },
            maxSeconds);
    }
    // Time of the first event that fits, or -1 if none does. Path and detail match as parts of the
    // text, so a detail of "esayari 5" would also find "esayari 55"; give the longest form that is
    // needed.
    double timeOf(const std::string& kind, const std::string& path, const std::string& detail) const {
        for (const auto& e : h.events())
            if (e.kind == kind && e.path.find(path) != std::string::npos &&
                e.details.dump().find(detail) != std::string::npos)
                return e.time;
        return -1;
    }
    // For failure messages: it tells how far the hour got before it stuck, and is empty if no step
    // was marked.
    std::string lastMarker() const {
        std::string last;
        for (const auto& e : h.events())
            if (e.kind == "step" && e.path == "_5") last = e.details.value("marker", "");
        return last;
    }
    // Counts by part of the marker, so "26.3 hay" takes in the step of each bundle and "_weaker"
    // those of both weak routines. Unlike lastMarker() it does not ask which object made the step.
    size_t markers(const std::string& containing) const {
        size_t n = 0;
        for (const auto& e : h.events())
            n += e.kind == "step" && e.details.value("marker", "").find(containing) != std::string::npos;
        return n;
    }
};

// ---- the skeleton of each form --------------------------------------------------------

struct Form {
    const char* name;
    // Both go into the scene unchanged. They may be set together, and then the robot decides which
    // routines play.
    bool weak, robot;
    const char* wake;  // the routines this form plays
    const char* feed;
    const char* man;   // whose player draws the man
    // The man has arrived at 402 before this walk, so the weak form's first 100 units end at 302,
    // while the normal form names 220 straight away.
    const char* firstWalk;  // to the kitchen: in one go, or first 100 units while the weak dog catches up
};

class Hour5Forms : public Hour5, public ::testing::WithParamInterface<Form> {};

// Plays the hour once from bed to window, then checks it twice: the log for the order of events on
// the way, the scene for the state it ends in.
TEST_P(Hour5Forms, WakesFeedsTheAnimalsAndSitsDownAtTheWindow) {
    const Form& form = GetParam();
    ASSERT_TRUE(load({.weak = form.weak, .robot = form.robot}));
    h.world.sendMessage(h.object("_5"), "run");
    // Short names, as they are the front part of nearly all markers below: w + " 1" is "wakeUp 1"
    // or "wakeUp_weaker 1".
    const std::string w = form.wake, e = form.feed;
    ASSERT_TRUE(runToMarker(e + " 66", 1500)) << "hour 5 stops at " << lastMarker();
    // The dog's last animation and the repeated knocking come after the final marker, so the hour
    // is given three seconds more.
    h.run(3);
    const std::string man = form.man;
    // The events must come in this order, but others may lie between them, which is why the step
    // numbers have gaps. Two numbers at the end of an entry bound its time in seconds: step 2
    // comes at 8, the first se/huton_1 at 8.2 and se/huton_0 at 11.2. The quotes inside a state's
    // name make it match whole.
    EXPECT_TRUE(h.expectOrdered({
        {"place", "father", "548"},
        {"place", "dog", "530"},
        {"step", "_5", w + " 1", 0, 0.1},
        {"animation", man, "\"bed_idle\""},
        {"animation", "dog", "\"bed_sleep\""},
        {"step", "_5", w + " 2", 8, 8.1},
        {"animation", man, "\"bed_out\""},
        {"sound", "", "se/huton_1", 8.2, 8.3},
        {"sound", "", "se/huton_0", 11.2, 11.3},
        {"step", "_5", w + " 4"},
        {"order", "father", "\"order\":6"},
        {"arrive", "father", "402"},
        {"step", "_5", w + " 7"},
        {"activate", "roomDoor"},
        {"sound", "", "se/door_room"},
        {"walk", "dog", "411"},
        {"step", "_5", w + " 11"},
        {"animation", man, "\"squat_dog_mix0\""},
        {"animation", man, "\"squat_dog_mix1\""},
        {"animation", man, "\"squat_dog_mix0\""},
        {"step", "_5", w + " 14"},
        {"walk", "father", form.firstWalk},
        {"step", "_5", w + " 15"},
        {"arrive", "dog", "230"},
        {"step", "_5", e + " 1"},
        {"step", "_5", e + " 2"},
        {"sound", "", "se/door_open"},
        {"move", "father", "[333.0,-25.0]"},
        {"place", "dog", "309"},
        {"activate", "houseDoor"},
        {"step", "_5", e + " 7"},
        {"hold", "father", "lantern"},
        {"step", "_5", e + " 9"},
        {"sound", "", "se/lantern_on"},
        {"activate", "lanternLight"},
        {"step", "_5", e + " 12"},
        {"arrive", "father", "146"},
        {"step", "_5", e + " 15"},
        {"activate", "barnDoor"},
        {"step", "_5", e + " 20"},
        {"place", "father", "168"},
        {"activate", "herd"},
        {"activate", "uma"},
        {"activate", "flock"},
        {"step", "_5", e + " 25"},
        {"release", "father", "lantern"},
        {"move", "lantern", "[18.0,215.0]"},
        {"sound", "", "se/hook_1"},
        {"step", "_5", e + " 26.3 hay 0"},
        {"hold", "father", "hay0"},
        {"sound", "", "se/hosikusa_0"},
        {"place", "hay0", "-188"},
        {"step", "_5", e + " 26.5 hay 3"},
        {"place", "hay3", "-68"},
        {"step", "_5", e + " 26.7"},
        {"arrive", "father", "\"x\":9.0"},
        {"step", "_5", e + " 28"},
        {"hold", "father", "lantern"},
        {"step", "_5", e + " 32"},
        {"deactivate", "herd"},
        {"deactivate", "uma"},
        {"deactivate", "flock"},
        {"step", "_5", e + " 36"},
        {"deactivate", "barnDoor"},
        {"step", "_5", e + " 43"},
        {"release", "father", "lantern"},
        {"move", "lantern", "[347.0,-2.0]"},
        {"step", "_5", e + " 47"},
        {"deactivate", "roomDoor"},
        {"step", "_5", e + " 51"},
        {"sound", "", "se/switch_0"},
        {"step", "_5", e + " 55"},
        {"sound", "", "se/radio_on"},
        {"step", "_5", e + " 58.1"},
        {"animation", man, "\"squat_dog_mix0\""},
        {"animation", man, "\"squat_dog_sit\""},
        {"animation", man, "\"squat_dog_flat\""},
        {"step", "_5", e + " 61"},
        {"animation", man, "\"isu_sit\""},
        {"sound", "", "se/isu_hiku"},
        {"step", "_5", e + " 65"},
        {"animation", man, "\"isu_window_idle\""},
        {"sound", "", "se/table_knock_"},
        {"step", "_5", e + " 66"},
        {"animation", "dog", "\"huse_under_sleep\""},
    }));
    // The radio after 2.2 s, once the forest has faded out for 1 s.
    EXPECT_NEAR(timeOf("sound", "music", "bgm/radio") - timeOf("step", "_5", e + " 55"), 3.2, 0.05);
    // The markers of this hour hold a space, so markers(" ") is the number of all steps. In the
    // weak form the weak routines must account for all of them; in the normal and robot forms
    // there may be none, even though the robot's farm has a weak dog.
    EXPECT_EQ(markers("_weaker"), form.weak && !form.robot ? markers(" ") : 0u) << "one form from start to end";

    // The end picture: at the window, the dog asleep under the table, the lantern out on its hook,
    // the hay in the barn, the animals put away.
    EXPECT_NEAR(h.object("father")->position().x, 336, 0.01);
    // The x scale carries the facing, so 1 here and for the dog fixes the way they look as well as
    // where they are.
    EXPECT_EQ(h.object("father")->localScale().x, 1);
    EXPECT_NEAR(h.object("dog")->position().x, 342, 0.01);
    EXPECT_EQ(h.object("dog")->localScale().x, 1);
    // Compared exactly: the lantern is set back to its starting place, not walked there, so no
    // rounding is to be expected.
    const engine::Vec3 lamp = h.object("lantern")->position();
    EXPECT_EQ(lamp.x, 347);
    EXPECT_EQ(lamp.y, -2);
    EXPECT_FALSE(h.component<core::lightScript>("lantern")->lightEnabled);
    // The bundles lie 40 apart from -188 on: -188, -148, -108 and -68. A null parent shows that
    // the man let go of each and that it now stands at the root of the scene.
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* b = h.object("hay" + std::to_string(i));
        EXPECT_TRUE(b->activeSelf()) << i;
        EXPECT_EQ(b->position().x, 40.0f * i - 188) << i;
        EXPECT_EQ(b->parent(), nullptr) << i;
    }
    EXPECT_FALSE(h.object("herd")->activeSelf());
    // The cop is put away for the end picture, though a reset shows it again.
    EXPECT_FALSE(h.object("cop")->activeSelf());
    // The wall has a colorStatus and stands for the room. Its colour must be the roomLightColor
    // from farm(), alpha included.
    const engine::Color lit = h.component<engine::SpriteRenderer>("wall")->color;
    EXPECT_EQ(lit, (engine::Color{1, 0.9f, 0.7f, 1})) << "the room light";
    EXPECT_GE(h.countEvents("sound", "", "se/table_knock_"), 2u) << "the knocking goes on";
}

// The weak routine has the dog lie down before the first bundle and get up after the last. The
// test stops at step 29, as the rest of the hour is covered by the form test.
TEST_F(Hour5, TheWeakDogSleepsThroughTheHay) {
    ASSERT_TRUE(load({.weak = true}));
    h.world.sendMessage(h.object("_5"), "run");
    ASSERT_TRUE(runToMarker("esayari_weaker 29", 1500));
    // The dog's drawing order goes to 9 before it lies down and to 15 once the man has come back
    // to x 9, so both changes are tied to their place in the routine.
    EXPECT_TRUE(h.expectOrdered({{"step", "_5", "esayari_weaker 25"},
                                 {"animation", "dog", "\"sit_idle\""},
                                 {"order", "dog", "\"order\":9"},
                                 {"animation", "dog", "\"huse\""},
                                 {"step", "_5", "esayari_weaker 26.1 hay 0"},
                                 {"animation", "dog", "\"huse_under_sleep\""},
                                 {"step", "_5", "esayari_weaker 26.7"},
                                 {"arrive", "father", "\"x\":9.0"},
                                 {"order", "dog", "\"order\":15"},
                                 {"animation", "dog", "\"huse_under_idle\""},
                                 {"step", "_5", "esayari_weaker 27"},
                                 {"animation", "dog", "\"huse_sippo\""},
                                 {"step", "_5", "esayari_weaker 29"}}));
    // The dog stays where it lay while the man carries the hay.
    size_t dogWalks = 0;
    // True from the step of the first bundle to the step after the last. The step is looked at
    // before the walk is counted, so the window opens and closes exactly at its markers.
    bool during = false;
    for (const auto& ev : h.events()) {
        if (ev.kind == "step") {
            const std::string m = ev.details.value("marker", "");
            if (m == "esayari_weaker 26.1 hay 0") during = true;
            if (m == "esayari_weaker 26.7") during = false;
        }
        // A walk of the dog before or after the hay is allowed and adds nothing.
        dogWalks += during && ev.kind == "walk" && ev.path == "dog";
    }
    EXPECT_EQ(dogWalks, 0u);
}

// The robot row sets the weak flag too and still expects the normal routine names. Its man is
// "father/robot", the child whose animator plays in his place.
INSTANTIATE_TEST_SUITE_P(
    Forms, Hour5Forms,
    ::testing::Values(Form{"Normal", false, false, "wakeUp", "esayari", "father", "220"},
                      Form{"Weak", true, false, "wakeUp_weaker", "esayari_weaker", "father", "302"},
                      // After 2030 the dog is well and the robot plays the normal form.
                      Form{"Robot", true, true, "wakeUp", "esayari", "father/robot", "220"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a reset after each step ----------------------------------------------------------

// What the hour's own effects must have left after its reset.
void hourFiveReset(SceneHarness& h, const std::string& at) {
    // These are EXPECTs and not ASSERTs, so one bad reset reports all it left behind. The text in
    // at goes in front of each message to name the step.
    EXPECT_EQ(h.object("dog")->localScale().x, 1) << at << "the dog's scale";
    EXPECT_EQ(h.object("dog")->localScale().y, 1) << at << "the dog's scale";
    EXPECT_FALSE(h.component<core::lightScript>("lantern")->lightEnabled) << at << "the lantern is lit";
    // The path finds the light only while it is a child of the lantern, so a null pointer here
    // means it was left elsewhere. The check below must not touch it in that case.
    const engine::GameObject* light = h.object("lantern/lanternLight");
    EXPECT_TRUE(light) << at << "the light is off its lantern";
    if (light) {
        EXPECT_FALSE(light->activeSelf()) << at << "the lantern's light shows";
    }
    // Both carry a lightReflectionScript that the lantern switches on, and both must be dark again
    // with it.
    for (const char* lit : {"father", "dog"}) {
        EXPECT_FALSE(h.component<core::lightReflectionScript>(lit)->reflectionEnabled) << at << lit << " lit";
    }
    auto* main = h.component<core::mainScript>("main");
    // The count starts at 1: channel 0 is left out, so a short effect still sounding there is no
    // failure.
    for (size_t c = 1; c < main->seAudio.size(); ++c) {
        EXPECT_FALSE(main->seAudio[c]->isPlaying()) << at << "loop channel " << c;
    }
    // The knocking repeats for as long as this flag stands, so a reset has to clear it.
    EXPECT_FALSE(h.component<_5>("_5")->isKnock) << at << "the knocking";
    // No animal keeps a behaviour: they are all put away.
    std::map<std::string, int> behaviours;
    // The log holds all routines ever started, finished ones included. Asking the scheduler for
    // each id sorts out those still running now; just the three behaviours named below count.
    for (const auto& e : h.events())
        if (e.kind == "routine_start" && (e.path.find("cow") != std::string::npos ||
                                          e.path.find("uma") != std::string::npos ||
                                          e.path.find("hen") != std::string::npos)) {
            const std::string name = e.details.value("name", "");
            if ((name == "cycle" || name == "milkWait" || name == "callFather") &&
                h.world.scheduler().running({e.details.value("id", uint64_t{0})}))
                ++behaviours[e.path];
        }
    // An animal enters the map with its first running behaviour, so a reset that stopped them all
    // leaves it empty and this loop does nothing.
    for (const auto& [animal, n] : behaviours) {
        ADD_FAILURE() << at << animal << " still has " << n << " behaviours";
    }
}

struct Sweep {
    const char* name;
    bool weak;
    // Sent to _5 to start the sequence whose steps are swept.
    const char* message;
    int markers;  // at least
};

class Hour5Resets : public Hour5, public ::testing::WithParamInterface<Sweep> {};

// The scene is loaded here without load(), so _5 is still inactive when the sweep takes over. The
// horse is hidden through prepare instead, which lets the sweep do it on its own benches.
TEST_P(Hour5Resets, AResetAfterEachStepPutsTheFarmBack) {
    const Sweep& s = GetParam();
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(farm({.weak = s.weak})));
    // At most 1500 seconds and 200 steps. hourFiveReset adds the effects particular to this hour
    // to what the sweep checks by itself.
    const int checked = h.checkResetAfterEachStep({.objectPath = "_5",
                                                   .message = s.message,
                                                   .maxSeconds = 1500,
                                                   .maxSteps = 200,
                                                   .prepare = hideHorse,
                                                   .afterReset = hourFiveReset});
    // A floor and not an exact number, so steps may be added freely, but a sweep that ends early
    // fails.
    EXPECT_GE(checked, s.markers);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour5Resets,
                         ::testing::Values(Sweep{"Normal", false, "run", 110}, Sweep{"Weak", true, "run", 110}),
                         [](const auto& info) { return std::string(info.param.name); });

// The loop sets its picture without going through the steps, so the sweep over "run" does not
// reach this reset.
TEST_F(Hour5, AResetAfterTheLoopLeavesNothingRunning) {
    ASSERT_TRUE(load({}));
    h.world.sendMessage(h.object("_5"), "loop");
    h.run(2);
    h.world.sendMessage(h.object("_5"), "reset");
    // Two seconds more after the reset give anything left running time to show itself in the
    // checks.
    h.run(2);
    hourFiveReset(h, "after loop: ");
    // Both are listed in resetActiveTrueObjects, so the reset must show them whatever the loop did
    // with them.
    EXPECT_TRUE(h.object("cop")->activeSelf());
    EXPECT_TRUE(h.object("cup")->activeSelf());
}

// ---- "run"'s end against "loop" -------------------------------------------------------

struct Picture {
    // What the eye would compare: places, facings taken from the x scale, and the camera target's
    // pos.
    float manX, dogX, manFacing, dogFacing, offsetX, offsetY;
    // The music is the clip's name while it plays and empty when it does not, so a stopped radio
    // does not pass for a playing one.
    std::string manState, dogState, music;
    bool cop, cup;
};

// The values are filled in by position, so they must keep the order of the fields in Picture. Six
// floats stand side by side there, and a swap of two would still compile.
Picture picture(const SceneHarness& h) {
    const engine::GameObject* man = h.object("father");
    const engine::GameObject* dog = h.object("dog");
    const auto* target = h.component<core::cameraTargetScript>("cameraTarget");
    const auto* music = h.component<engine::AudioSource>("music");
    return {man->position().x,
            dog->position().x,
            man->localScale().x,
            dog->localScale().x,
            target->pos.x,
            target->pos.y,
            h.component<engine::SpriteAnimator>("father")->currentState(),
            h.component<engine::SpriteAnimator>("dog")->currentState(),
            music->isPlaying() ? music->clip() : std::string(),
            h.object("cop")->activeSelf(),
            h.object("cup")->activeSelf()};
}

// Plays the full hour, keeps its end picture, then loads the same farm again and goes straight to
// the loop. Both get three seconds to settle before the picture is taken.
TEST_F(Hour5, LoopIsTheEndOfRunWithoutKnockingOrRoomLight) {
    ASSERT_TRUE(load({}));
    h.world.sendMessage(h.object("_5"), "run");
    ASSERT_TRUE(runToMarker("esayari 66", 1500));
    h.run(3);
    const Picture ran = picture(h);
    // Kept as a copy, since the second load replaces the wall it was read from.
    const engine::Color wallAfterRun = h.component<engine::SpriteRenderer>("wall")->color;

    // The same farm afresh, straight into its steady picture.
    ASSERT_TRUE(load({}));
    // Drops the log of the full run; without this the counts at the end would include its sounds
    // and steps.
    h.clearEvents();
    h.world.sendMessage(h.object("_5"), "loop");
    h.run(3);
    const Picture looped = picture(h);

    EXPECT_FLOAT_EQ(looped.manX, ran.manX);
    EXPECT_FLOAT_EQ(looped.dogX, ran.dogX);
    EXPECT_EQ(looped.manFacing, ran.manFacing);
    EXPECT_EQ(looped.dogFacing, ran.dogFacing);
    EXPECT_FLOAT_EQ(looped.offsetX, ran.offsetX);
    EXPECT_FLOAT_EQ(looped.offsetY, ran.offsetY);
    EXPECT_EQ(looped.manState, ran.manState);
    EXPECT_EQ(looped.dogState, ran.dogState);
    EXPECT_EQ(looped.music, ran.music);
    // Two silent pictures would be equal as well, so the clip is also named outright.
    EXPECT_EQ(looped.music, "bgm/radio");
    EXPECT_EQ(looped.cop, ran.cop);
    EXPECT_EQ(looped.cup, ran.cup);
    // The differences: no knocking, no sound effects, and the room keeps the hour's colour.
    EXPECT_EQ(h.countEvents("sound", "se_"), 0u);
    // Steps are marked by routines, so none in the log means the picture was set directly.
    EXPECT_EQ(h.countEvents("step", "_5"), 0u) << "loop starts no routine";
    // Uses the colour saved from the full run, which was the room light. The loop must leave the
    // wall in another.
    EXPECT_NE(h.component<engine::SpriteRenderer>("wall")->color, wallAfterRun);
}

// ---- scene data that is not all there ---------------------------------------------------

TEST_F(Hour5, WithoutTheMachinePartsRunSaysSoOnceAndPlays) {
    // Opened before the scene loads, so that lines written while loading are counted along with
    // those from the run.
    engine::LogCapture log;
    ASSERT_TRUE(load({}));
    h.world.sendMessage(h.object("_5"), "run");
    h.run(1);
    size_t lines = 0;
    // Each search starts one character past the last hit, so two mentions in the same line would
    // count as two.
    for (size_t at = log.text().find("SleepMachineParts"); at != std::string::npos;
         at = log.text().find("SleepMachineParts", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log.text();
    // The missing parts are worth an info line and no more: no error may follow, and the waking
    // must have started, as its first step shows.
    EXPECT_TRUE(log.contains("info: _5: no object tagged \"SleepMachineParts\"")) << log.text();
    EXPECT_FALSE(log.contains("error:")) << log.text();
    EXPECT_EQ(markers("wakeUp 1"), 1u);
}

TEST_F(Hour5, WithTooFewHayBundlesTheHourSaysWhichFieldAndCarriesWhatThereIs) {
    // Announced before loading, because the complaint comes while the scene loads and would
    // otherwise count against the test.
    h.expectError("hosikusas");
    ASSERT_TRUE(load({.bundles = 2}));
    size_t said = 0;
    // Taken before "run" is sent, so the number can be compared with the total at the end.
    for (const std::string& e : h.errors()) said += e.find("hosikusas") != std::string::npos;
    EXPECT_EQ(said, 1u);
    h.world.sendMessage(h.object("_5"), "run");
    ASSERT_TRUE(runToMarker("esayari 66", 1500));
    // Two bundles give "26.3 hay 0" and "26.3 hay 1". A step for "hay 2" would mean the man went
    // for a bundle that is not there.
    EXPECT_EQ(markers("26.3 hay"), 2u);
    EXPECT_EQ(markers("hay 2"), 0u);
    // The one complaint from loading must still be the whole list after the full hour.
    EXPECT_EQ(h.errors().size(), said) << "nothing else goes wrong";
    EXPECT_NEAR(h.object("father")->position().x, 336, 0.01);
}

}  // namespace
}  // namespace hours

namespace hours {
namespace {

// The shipped farm at five: hour 5 plays to its end picture without an error.
TEST(Hour5Shipped, AtFiveTheManFeedsTheAnimalsAndSitsDownAtTheWindow) {
    // As at seven in the other hour's test, the clock alone must start the hour; the test sends no
    // message.
    core::ShippedFarm farm("hour5-shipped", engine::DateTime::make(2027, 1, 3, 5, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.platform->renderer->setDrawing(false);  // as the headless game: the hour plays, nothing is drawn
    // 5200 frames of a tenth of a second make 520 seconds.
    farm.bench.frames(10 * 520, 1.0 / 10);  // coarse frames: the whole hour, cheaply
    engine::GameObject* hour = farm.world.find("_5");
    // Active in the hierarchy means that its parents are on too, which matters here, where the
    // hour sits in the complete scene.
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* man = farm.world.findWithTag("Father");
    ASSERT_TRUE(man);
    EXPECT_NEAR(man->position().x, 336, 0.01) << "at the window";
    // Same spacing as in the small scene, from -188 to -68, but the bundles are called hosikusa0
    // to hosikusa3 here.
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* b = farm.world.find("hosikusa" + std::to_string(i));
        ASSERT_TRUE(b) << i;
        EXPECT_TRUE(b->activeInHierarchy()) << i;
        EXPECT_EQ(b->position().x, 40.0f * i - 188) << "in the barn";
    }
    engine::GameObject* lantern = farm.world.find("lantern");
    ASSERT_TRUE(lantern);
    // The same hook as in the small scene, so the numbers used in farm() agree with those of the
    // real one.
    EXPECT_EQ(lantern->position().x, 347);
    EXPECT_EQ(lantern->position().y, -2);
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
