// Hours 20 and 21, the desk work: the skeleton of each form, the runs of work
// motions with their turns on the chair, the music once per start, the room
// lamp and the desk lights, the machine's parts, a reset after each step, and
// the shipped farm at 20:00 and 21:00.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/color_adjustment.hpp"
#include "core/lights.hpp"
#include "core/main_script.hpp"
#include "core/se_name_script.hpp"
#include "engine/render/camera.hpp"
#include "hours/evening/hour_20.hpp"
#include "hours/evening/hour_21.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::ExpectedEvent;
using core::RandomPolicy;
using core::SceneHarness;
using engine::DateTime;

// The moment the fixture's core stands at: the second evening after the first
// start, so the machine shows level 4 (the left parts only).
const DateTime kStart = DateTime::make(2024, 6, 1, 10, 0, 0);
// 58 hours and 10 minutes after kStart. It is both the harness's starting clock (options) and the
// `now` that prepare writes into the core, so the two have to stay the same moment.
const DateTime kNow = DateTime::make(2024, 6, 3, 20, 10, 0);

// The lengths given here set the pace of the scenes, and some tests lean on them: the time limits
// passed to runTo and the windows such as t0 + 6 to t0 + 6.1 were chosen against these clips.
// Changing a length, or dropping a name that an hour plays, can move a marker out of its window.
core::HarnessOptions options() {
    core::HarnessOptions o;
    o.start = kNow;
    o.animations["father"] = {{"idle", 1},          {"walk", 0.8},         {"idle_back", 1},   {"walk_back", 0.8},
                              {"back_work_middle", 1}, {"get_one_middle", 0.5}, {"get_one_up", 0.5},
                              {"danboll_get", 0.8}, {"desk_sit", 0.6},     {"desk_stand", 0.6}, {"isu_book", 1}};
    for (int k = 0; k < 6; ++k) o.animations["father"]["desk_work_" + std::to_string(k)] = 0.4;
    o.animations["dog"] = {{"idle", 1},       {"walk", 0.6},       {"walk_weaker", 0.6},     {"sit_idle", 0.5},
                           {"sit_sippo", 1},  {"huse", 0.5},       {"huse_sippo", 1},        {"huse_under", 0.5},
                           {"huse_under_idle", 1}, {"huse_under_sleep", 1}, {"huse_idle", 1}, {"idle_sippo", 1}};
    o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}, {"bgm/pm", 90},  {"se/dish_wash", 1},
               {"se/switch_0", 0.2}, {"se/door_room", 0.5},     {"se/isu_hiku", 0.4}};
    // The counts match what the hours draw from: six work sounds for six work motions, five
    // rummaging sounds, two page sounds. The tests read a motion or sound number as the single
    // digit after the name, which holds while the numbers stay below 10.
    for (int k = 0; k < 6; ++k) o.clips["se/work_" + std::to_string(k)] = 0.2;
    for (int k = 0; k < 5; ++k) o.clips["se/danboll_asaru_" + std::to_string(k)] = 0.3;
    for (int k = 0; k < 2; ++k) o.clips["se/book_" + std::to_string(k)] = 0.3;
    return o;
}

// `extra` is pasted after the closing brace of the renderer, so it has to be empty or begin with a
// comma, as kLit and kTint do. The result is a run of components to be put between the brackets of
// a "components" list.
std::string sprite(const std::string& extra = "") {
    return R"({"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}})" + extra;
}
const std::string kLit = R"(, {"type": "colorStatus"})";
const std::string kTint = R"(, {"type": "lightReflectionScript", "fields": {"lightColor": [1, 0.8, 0.5, 1]}})";

// Returns bare fields without braces, to be placed inside a "fields" object. `door` is pasted as
// raw JSON: an id must bring its own quotes ("\"doorOpen\"") and hour 21 passes null. For null the
// door is also left out of resetActiveFalseObjects, so that list never holds a null entry.
std::string deskFields(const char* door) {
    return std::string(R"("deskLight": "deskLight", "isu": "isu", "danboll": "danboll", "doorOpen_room": )") + door +
           R"(, "roomLightColor": [1, 0.9, 0.72, 1], "lightRoom": "lightRoom", "chair": "readingChair",
           "chairEmptySprite": "harness_pixel",
           "resetActiveFalseObjects": ["deskLight", "lightRoom", "readingChair")" +
           (std::string(door) == "null" ? "" : std::string(", ") + door) +
           R"(], "resetActiveTrueObjects": ["isu", "danboll"])";
}

// The room at the desk, the core with its six channels, the zone component with
// its filters, the machine's parts (unless `parts` is false) and both hours.
std::string farm(bool weak, bool robot, bool parts = true) {
    // Two lists are built side by side: the channel objects, which become children of main, and
    // their quoted ids, which go into seAudio. The comma comes before an entry and is skipped for
    // the first, because JSON allows no trailing comma.
    std::string channels, channelIds;
    for (int i = 0; i < 6; ++i) {
        channels += std::string(i ? "," : "") + R"({"id": "se_)" + std::to_string(i) +
                    R"(", "name": "se_)" + std::to_string(i) + R"(", "components": [{"type": "audioSource"}]})";
        channelIds += std::string(i ? "," : "") + "\"se_" + std::to_string(i) + "\"";
    }
    // Every filter starts with a comma, since the list follows the camera2D component. The ids are
    // the ones the zone's elec, neon, hue and therma fields refer to. All four start disabled, so
    // a filter that a test finds on was switched on by the scene.
    std::string filters;
    for (const char* kind : {"electric", "neon", "hue", "thermal"})
        filters += std::string(R"(, {"type": "colorGradientFilter", "id": ")") + kind +
                   R"(", "enabled": false, "fields": {"kind": ")" + kind + R"("}})";
    // The leading comma belongs to this fragment, so the object list stays valid when `parts` is
    // false and the string is empty. All four part objects start inactive, which means a part seen
    // active was shown during play. lastWorkParts carries no lightReflectionScript, so
    // Desk::tinting cannot be asked about it.
    const std::string machine = !parts ? "" : R"(,
  {"id": "parts", "name": "parts", "tag": "SleepMachineParts", "components": [{"type": "sleepMachinePartsScript",
     "fields": {"deskParts": "deskPartsSprite", "leftParts": "leftParts", "rightParts": "rightParts",
       "lastWorkParts": "lastWorkParts", "danboll": "danboll", "partsSprites": [)" +
                                              [] {
                                                  std::string s;
                                                  for (int k = 0; k < 9; ++k) s += std::string(k ? "," : "") + "\"harness_pixel\"";
                                                  return s;
                                              }() +
                                              R"(]}}],
   "children": [
     {"id": "deskParts", "name": "deskParts", "active": false, "components": [
        {"type": "spriteRenderer", "id": "deskPartsSprite", "fields": {"spriteName": "harness_pixel"}})" +
                                              kTint + R"(]},
     {"id": "leftParts", "name": "leftParts", "active": false, "components": [)" + sprite(kTint) + R"(]},
     {"id": "rightParts", "name": "rightParts", "active": false, "components": [)" + sprite(kTint) + R"(]},
     {"id": "lastWorkParts", "name": "lastWorkParts", "active": false, "components": [)" + sprite() + R"(]}]})";
    // Objects refer to one another by id, regardless of their order in the list: the zone names
    // filters that stand on the camera further down. The man and the robot share the controller
    // "father", so one animation table serves all forms. Only objects with a colorStatus (kLit)
    // are checked for the room's colour, and those with a lightReflectionScript (kTint) for the
    // lamps' tint. The last entry of timeZoneColors is the colour kZone9 spells out.
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father", "dogWeaker": )" +
           std::string(weak ? "true" : "false") + R"(, "over2030": )" + std::string(robot ? "true" : "false") +
           R"(, "seAudio": [)" + channelIds + R"(]}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}, )" + channels + R"(]},
  {"id": "zone", "name": "zone", "tag": "TimeZone", "components": [{"type": "ColorAdjustmentScript", "fields": {
     "timeZoneColors": ["#c8b0d0", "#f0c8a8", "#fff0d8", "#ffffff", "#fff4e0", "#ffd8a8", "#f0a070", "#8080b8", "#505890"],
     "timeZoneNum": 9, "elec": "electric", "neon": "neon", "hue": "hue", "therma": "thermal"}}]},
  {"id": "camera", "name": "camera", "components": [{"type": "camera2D"})" + filters + R"(]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}}, {"type": "sortingGroup", "fields": {"sortingOrder": 1}})" + kTint + R"(],
   "children": [{"name": "fatherMask", "active": false}, {"name": "dogTogetherPoint", "transform": {"position": [20, 0]}}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}})" + kTint + R"(]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"name": "backgroundGroup"},
  {"id": "shelf", "name": "shelf", "active": false},
  {"id": "wall", "name": "wall", "components": [)" + sprite(kLit) + R"(]},
  {"id": "isu", "name": "isu", "transform": {"position": [472, 182]}, "components": [)" + sprite(kLit) + R"(]},
  {"id": "danboll", "name": "danboll", "transform": {"position": [509, 182]}, "components": [)" + sprite(kLit) + R"(]},
  {"id": "readingChair", "name": "readingChair", "active": false, "transform": {"position": [469, 182]},
   "components": [)" + sprite(kLit) + R"(]},
  {"id": "deskLight", "name": "deskLight", "tag": "Light", "active": false, "transform": {"position": [480, 200]},
   "components": [)" + sprite() + R"(]},
  {"id": "lightRoom", "name": "lightRoom", "tag": "Light", "active": false, "transform": {"position": [500, 250]},
   "components": [)" + sprite() + R"(]})" + machine + R"(,
  {"id": "_20", "name": "_20", "active": false, "components": [{"type": "_20", "fields": {)" + deskFields("\"doorOpen\"") +
           R"(}}],
   "children": [{"id": "doorOpen", "name": "doorOpen", "active": false, "components": [)" + sprite(kLit) + R"(]}]},
  {"id": "_21", "name": "_21", "active": false, "components": [{"type": "_21", "fields": {"restartLoop": false, )" +
           deskFields("null") + R"(}}]}
]})";
}

// The form is carried by two flags of the core: Weak sets dogWeaker, Robot sets over2030, and
// Normal leaves both false. There is no form for both at once.
enum class Form { Normal, Weak, Robot };
const char* name(Form f) { return f == Form::Normal ? "Normal" : f == Form::Weak ? "Weak" : "Robot"; }

// One scene with its harness, built afresh by each test. The usual order is to construct it, call
// start, move time on with runTo or h.run, and then read the event log or the objects. The log
// keeps growing until clearEvents, so counts cover everything since the scene was built.
struct Desk {
    SceneHarness h{options()};

    // The order matters. The save value is set before the load that may read it, and prepare comes
    // last because the load overwrites the core's flags and clock. The load is checked with EXPECT
    // because the fatal ASSERT macros return from the function, which a constructor does not
    // allow.
    explicit Desk(Form form, bool parts = true, RandomPolicy policy = RandomPolicy::Lowest) {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        EXPECT_TRUE(h.loadJson(farm(form == Form::Weak, form == Form::Robot, parts)));
        h.useRandom(policy, 20);
        prepare(h, form);
    }
    // The core's flags and clock as the fixture's moment has them (its load reads the save's).
    static void prepare(SceneHarness& h, Form form) {
        // Static, and given the harness, so that the reset sweep can call it on the harness it is
        // handed, without a Desk. It writes both flags, false as well as true, so nothing read
        // from the save is left in them.
        if (auto* m = h.component<core::mainScript>("main")) {
            m->dogWeaker = form == Form::Weak;
            m->over2030 = form == Form::Robot;
            m->startDate = kStart;
            m->now = kNow;
        }
    }
    double t0 = 0;  // game time of the message
    // t0 is taken before the hour is activated, so the expected times count from the very start.
    // The first steps run inside sendMessage: their markers carry exactly t0 and are already in
    // the log when start returns.
    void start(const char* hour, const char* message) {
        t0 = h.world.time().time;
        h.object(hour)->setActive(true);
        h.world.sendMessage(h.object(hour), message);
    }
    // Runs until the marker is traced on the hour, reading each event once.
    bool runTo(const std::string& hour, const std::string& marker, double maxSeconds) {
        // The search begins at the present end of the log, so a marker traced before the call,
        // even by start itself, is not found. Calling it for a marker that has already passed
        // therefore waits for its next occurrence. `seen` lives outside the lambda and keeps its
        // place between checks. The marker must match in full: "machineCreate 3a 1" is not met by
        // "machineCreate 3a 11".
        size_t seen = h.events().size();
        return h.runUntil(
            [&] {
                const auto& all = h.events();
                for (; seen < all.size(); ++seen)
                    if (all[seen].kind == "step" && all[seen].path == hour &&
                        all[seen].details.value("marker", "") == marker)
                        return true;
                return false;
            },
            maxSeconds);
    }
    std::vector<std::string> markers(const std::string& hour) const {
        std::vector<std::string> out;
        for (const auto& e : h.events())
            if (e.kind == "step" && e.path == hour) out.push_back(e.details.value("marker", ""));
        return out;
    }
    // The component is dereferenced at once, so the path must name an object with a
    // SpriteRenderer; `tinting` needs a lightReflectionScript in the same way.
    engine::Color colour(const char* path) const { return h.component<engine::SpriteRenderer>(path)->color; }
    bool tinting(const char* path) const { return h.component<core::lightReflectionScript>(path)->reflectionEnabled; }
    // The filters are asked in a fixed order and the first one enabled is returned, null when none
    // is. If neon comes back, elec is known to be off; a later filter that is also on would not be
    // reported.
    const engine::ColorGradientFilter* filterOn() const {
        auto* zone = h.component<core::ColorAdjustmentScript>("zone");
        for (const auto* f : {zone->elec.get(), zone->neon.get(), zone->hue.get(), zone->therma.get()})
            if (f && f->enabled()) return f;
        return nullptr;
    }
};

// Alpha is not compared. The tolerance of 0.001 is smaller than one step of an 8-bit channel
// (1/255, about 0.0039), so a colour that is off by a single step fails.
void expectColour(engine::Color c, engine::Color want, const std::string& what) {
    EXPECT_NEAR(c.r, want.r, 1e-3) << what;
    EXPECT_NEAR(c.g, want.g, 1e-3) << what;
    EXPECT_NEAR(c.b, want.b, 1e-3) << what;
}
// The same numbers as roomLightColor in deskFields; change both together.
const engine::Color kRoomLight{1, 0.9f, 0.72f, 1};
const engine::Color kZone9{0x50 / 255.0f, 0x58 / 255.0f, 0x90 / 255.0f, 1};

// ---- the skeletons ---------------------------------------------------------------

TEST(DeskWork20, TheNormalEveningFromTheSinkToTheDeskAndTheDogAsleep) {
    Desk d(Form::Normal);
    d.start("_20", "run");
    ASSERT_TRUE(d.runTo("_20", "dogSleep 6", 400));
    // The events must come in this order, with others allowed between them. The third text is
    // looked for inside the event's details, so "huse_under\"" keeps its closing quote: without
    // it, huse_under_idle or huse_under_sleep would match too. Numbers after it bound the event's
    // time.
    EXPECT_TRUE(d.h.expectOrdered({
        {"step", "_20", "run 1"},
        {"place", "father", "279"},
        {"place", "dog", "292"},
        {"step", "_20", "run 3"},
        {"step", "_20", "ready 0"},
        {"step", "_20", "ready 1"},
        {"animation", "father", "back_work_middle"},
        {"animation", "dog", "sit_idle"},
        {"sound", "", "se/dish_wash", d.t0 + 0.5, d.t0 + 0.6},
        {"step", "_20", "ready 3", d.t0 + 6, d.t0 + 6.1},
        {"arrive", "father", "213"},
        {"step", "_20", "ready 6"},
        {"sound", "", "se/switch_0"},
        {"arrive", "father", "388"},
        {"step", "_20", "ready 10"},
        {"sound", "", "se/door_room"},
        {"activate", "_20/doorOpen"},
        {"step", "_20", "ready 11"},
        {"step", "_20", "ready 12"},
        {"arrive", "father", "483"},
        {"step", "_20", "ready 15"},
        {"activate", "deskLight"},
        {"activate", "lightRoom"},
        {"step", "_20", "ready 17"},
        {"animation", "father", "danboll_get"},
        {"sound", "", "se/danboll_asaru_1"},
        {"step", "_20", "ready 19"},
        {"order", "isu", "3"},
        {"arrive", "father", "475"},
        {"step", "_20", "ready 21"},
        {"animation", "father", "desk_sit"},
        {"step", "_20", "ready 23"},
        {"step", "_20", "machineCreate 1"},
        {"step", "_20", "dogSleep 1"},
        {"sound", "", "bgm/pm"},
        {"step", "_20", "dogSleep 2"},
        {"animation", "dog", "huse_sippo"},
        {"step", "_20", "dogSleep 4"},
        {"animation", "dog", "huse_under\""},
        {"step", "_20", "dogSleep 5 stay"},
        {"animation", "dog", "huse_under_sleep"},
        {"animation", "dog", "huse_under_idle"},
        {"step", "_20", "dogSleep 6"},
        {"animation", "dog", "huse_under_sleep"},
    }));
    // The dog sat by the desk on its own before it lay down.
    EXPECT_NEAR(d.h.object("dog")->position().x, 495, 1e-3);
    EXPECT_EQ(d.h.object("dog")->localScale().x, -1);
    // Lowest stays of 5 s and blinks of 0.1 s: twelve of them spend the 60 s.
    size_t stays = 0;
    // The count is exact because runTo stopped at the first "dogSleep 6": the log holds one round
    // of dozing, with no stays from a later one.
    for (const std::string& m : d.markers("_20")) stays += m == "dogSleep 5 stay";
    EXPECT_EQ(stays, 12u);
}

TEST(DeskWork20, TheWeakDogGetsUpAfterTheDoorAndSleepsThroughTheBaseRoutine) {
    Desk d(Form::Weak);
    d.start("_20", "run");
    ASSERT_TRUE(d.runTo("_20", "machineCreate 3a 0", 200));
    // The marker just reached is the first work motion. Two more minutes give the hour's own
    // dozing time to show up if it were started, which makes the check for its absence below worth
    // something.
    d.h.run(120);
    EXPECT_TRUE(d.h.expectOrdered({
        {"step", "_20", "ready_weaker 1", d.t0, d.t0},
        {"animation", "dog", "huse_under_sleep"},
        {"step", "_20", "ready_weaker 10"},
        {"step", "_20", "ready_weaker 10 stand"},
        {"animation", "dog", "huse_idle"},
        {"step", "_20", "ready_weaker 11"},
        {"walk", "dog"},
        {"step", "_20", "ready_weaker 12"},
        {"arrive", "father", "483"},
        {"step", "_20", "ready_weaker 23"},
        {"step", "_20", "machineCreate 1"},
    }));
    const std::vector<std::string> all = d.markers("_20");
    // rfind with position 0 can only match at the beginning, so it returns 0 exactly when the
    // marker starts with "dogSleep". The count for "ready_weaker 0" compares whole markers, so
    // "ready_weaker 10" does not add to it.
    for (const std::string& m : all) EXPECT_NE(m.rfind("dogSleep", 0), 0u) << "the hour's own dozing never runs: " << m;
    EXPECT_EQ(std::count(all.begin(), all.end(), "ready_weaker 0"), 0) << "no first frame's wait";
    // The base's sleep after the walk: "huse" then "huse_under_sleep", the dog at 495.
    EXPECT_TRUE(d.h.expectOrdered({{"arrive", "dog", "495"}, {"animation", "dog", "\"huse\""},
                                   {"animation", "dog", "huse_under_sleep"}}));
    EXPECT_EQ(d.h.countEvents("routine_start", "_20", "dogTogether"), 0u);
}

// An hour and the message it starts with.
struct Entry {
    const char* hour;
    const char* message;
};
// `hour + 1` skips the leading underscore, which GoogleTest advises against in test names: "_20"
// with "run" becomes "20run".
std::string entryName(const ::testing::TestParamInfo<Entry>& info) {
    return std::string(info.param.hour + 1) + info.param.message;
}

// After 2030 both hours show the robot reading at the desk, whatever the entry.
class DeskRobot : public ::testing::TestWithParam<Entry> {};

// A start and end time of t0 mean that the whole picture, from the chair to the first page, stands
// within the call to start, before any time has passed.
TEST_P(DeskRobot, TheRobotReadsAtTheDeskPageAfterPage) {
    Desk d(Form::Robot);
    d.start(GetParam().hour, GetParam().message);
    d.h.run(200);
    const std::string hour = GetParam().hour;
    EXPECT_TRUE(d.h.expectOrdered({
        {"step", hour, std::string(GetParam().message) + " 2", d.t0, d.t0},
        {"step", hour, "bookRead_2030 1"},
        {"activate", "readingChair"},
        {"place", "father", "469"},
        {"face", "father", "left"},
        {"order", "father", "7"},
        {"place", "dog", "495"},
        {"animation", "dog", "huse_under_sleep"},
        {"step", hour, "bookRead_2030 2", d.t0, d.t0},
        {"step", hour, "bookRead_2030 2", d.t0 + 10, d.t0 + 10.1},  // the lowest page lasts 10 s
    }));
    EXPECT_FALSE(d.h.object("isu")->activeSelf());
    EXPECT_FALSE(d.h.object("danboll")->activeSelf());
    EXPECT_TRUE(d.h.object("deskLight")->activeSelf());
    EXPECT_EQ(d.h.countEvents("step", hour, "machineCreate"), 0u);
    // With a page each 10 s, 200 s hold the pages begun at 0, 10 and so on to 190, which makes 20.
    // The one due at 200 may fall just inside or outside, because a wait ends on a frame and can
    // run slightly over, hence 20 or 21.
    EXPECT_GE(d.h.countEvents("sound", "", "se/book_0"), 20u);
    EXPECT_LE(d.h.countEvents("sound", "", "se/book_0"), 21u);
    EXPECT_TRUE(d.tinting("father"));
}

INSTANTIATE_TEST_SUITE_P(Entries, DeskRobot,
                         ::testing::Values(Entry{"_20", "run"}, Entry{"_20", "loop"}, Entry{"_21", "run"}), entryName);

// ---- the desk work ---------------------------------------------------------------

// Where the chair turns come and how long a run lasts, at the lowest and the highest draws.
struct DrawCase {
    const char* name;
    RandomPolicy policy;
    // Counted from 1, while the markers count from 0: a turn after motion 11 falls in the wait
    // that follows "machineCreate 3a 10".
    std::vector<int> turnsAfter;  // the motion numbers (from 1) after which the man turns
    int motions;
};
class DeskRuns : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DeskRuns, TurnsOnTheChairAfterTheDrawnCountsAndRunsTheDrawnLength) {
    const DrawCase& c = GetParam();
    Desk d(Form::Normal, true, c.policy);
    d.start("_21", "run");
    ASSERT_TRUE(d.runTo("_21", "machineCreate 4", 200));
    // Each turn is a place and a face inside the wait after its motion.
    std::vector<int> turns;
    std::vector<std::pair<float, std::string>> where;
    int motion = 0;
    for (const auto& e : d.h.events()) {
        if (e.kind == "step" && e.path == "_21") {
            const std::string m = e.details.value("marker", "");
            // 17 is the length of "machineCreate 3a ", so what is left is the motion's index.
            // "machineCreate 3a 10" gives 10, and adding one makes it motion 11.
            if (m.rfind("machineCreate 3a ", 0) == 0) motion = std::stoi(m.substr(17)) + 1;
        }
        // The test for motion > 0 drops the facings of the opening, before any work. A facing
        // found later is booked to the motion whose marker was read last.
        if (e.kind == "face" && e.path == "father" && motion > 0) {
            turns.push_back(motion);
            where.emplace_back(d.h.object("father")->position().x, e.details.value("facing", ""));
        }
    }
    // The face of step 4 (he faces right to stand up) is the last one.
    ASSERT_FALSE(turns.empty());
    // This counts on the facing of step 4 being in the log already when runTo returns at that
    // step's marker. If a wait were put between the two, this line would throw away a real turn
    // instead.
    turns.pop_back();
    EXPECT_EQ(turns, c.turnsAfter);
    // The trailing space keeps the count to the numbered motion markers. The log and the hour's
    // own `length` must both give the drawn length, so a run that stops early or goes on too long
    // fails here.
    EXPECT_EQ(d.h.countEvents("step", "_21", "machineCreate 3a "), size_t(c.motions));
    EXPECT_EQ(d.h.component<_21>("_21")->length, c.motions);
}

INSTANTIATE_TEST_SUITE_P(Draws, DeskRuns,
                         ::testing::Values(DrawCase{"Lowest", RandomPolicy::Lowest, {11, 22}, 30},
                                           DrawCase{"Highest", RandomPolicy::Highest, {20}, 49}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeskWork, TheTurnsSitTheManAt474FacingLeftThenAt475FacingRight) {
    Desk d(Form::Normal);
    d.start("_21", "run");
    // Marker 11 belongs to the twelfth motion, so the turn after the eleventh is already done when
    // it is traced. In the same way marker 22 follows the second turn, which brings him back to
    // 475. For the man a scale of -1 is facing left.
    ASSERT_TRUE(d.runTo("_21", "machineCreate 3a 11", 200));
    EXPECT_NEAR(d.h.object("father")->position().x, 474, 1e-3);
    EXPECT_EQ(d.h.object("father")->localScale().x, -1);
    ASSERT_TRUE(d.runTo("_21", "machineCreate 3a 22", 200));
    EXPECT_NEAR(d.h.object("father")->position().x, 475, 1e-3);
    EXPECT_EQ(d.h.object("father")->localScale().x, 1);
}

TEST(DeskWork, MotionsNeverRepeatAndNoSoundCarriesItsMotionsNumber) {
    Desk d(Form::Normal, true, RandomPolicy::Seeded);
    d.start("_21", "run");
    d.h.run(300);
    // Per run, each motion with its sound; the seated "desk_work_0" of the opening comes before any run.
    std::vector<std::vector<int>> motions, sounds;
    // "machineCreate 2" opens a run and adds an empty list to both vectors, so the two always have
    // the same number of runs. Anything before the first such marker is skipped, which keeps out
    // the motion he sits down with.
    for (const auto& e : d.h.events()) {
        const std::string text = e.details.dump();
        if (e.kind == "step" && e.details.value("marker", "") == "machineCreate 2") {
            motions.emplace_back();
            sounds.emplace_back();
        }
        if (motions.empty()) continue;
        // 10 is the length of "desk_work_" and 8, below, that of "se/work_", so both offsets land
        // on the digit.
        if (e.kind == "animation" && e.path == "father" && text.find("desk_work_") != std::string::npos)
            motions.back().push_back(text[text.find("desk_work_") + 10] - '0');
        if (e.kind == "sound" && text.find("se/work_") != std::string::npos)
            sounds.back().push_back(text[text.find("se/work_") + 8] - '0');
    }
    ASSERT_GE(motions.size(), 2u) << "two runs at least";
    for (size_t run = 0; run < motions.size(); ++run) {
        const std::vector<int>& m = motions[run];
        // One sound per motion is what allows the two lists to be compared index by index. This
        // also holds for the last run, which the 300 s may cut short, as long as a motion and its
        // sound are started together.
        ASSERT_EQ(m.size(), sounds[run].size()) << run;
        ASSERT_FALSE(m.empty());
        EXPECT_NE(m.front(), 0) << "the first motion of a run follows motion 0";
        for (size_t k = 0; k < m.size(); ++k) {
            EXPECT_NE(sounds[run][k], m[k]) << run << " " << k;
            if (k) {
                EXPECT_NE(m[k], m[k - 1]) << run << " " << k;
            }
        }
    }
    EXPECT_EQ(d.h.countEvents("sound", "", "bgm/pm"), 1u) << "the music once per start, not per run";
}

// Between runs: he stands facing right, fetches from the box at 483 and sits again at 475.
TEST(DeskWork, BetweenRunsTheManFetchesFromTheBoxAndSitsDownAgain) {
    Desk d(Form::Normal);
    d.start("_21", "run");
    ASSERT_TRUE(d.runTo("_21", "machineCreate 3a 3", 10));  // the music has come in
    // Clearing the log here, after the music has started, is what gives the final check its
    // meaning: a count of 0 says the next run did not start the music again. The runTo that
    // follows waits for the second run's "machineCreate 2".
    d.h.clearEvents();
    ASSERT_TRUE(d.runTo("_21", "machineCreate 2", 200));
    EXPECT_TRUE(d.h.expectOrdered({{"step", "_21", "machineCreate 4"},
                                   {"face", "father", "right"},
                                   {"animation", "father", "desk_stand"},
                                   {"arrive", "father", "483"},
                                   {"step", "_21", "machineCreate 8"},
                                   {"animation", "father", "danboll_get"},
                                   {"sound", "", "se/danboll_asaru_0"},
                                   {"arrive", "father", "475"},
                                   {"step", "_21", "machineCreate 12"},
                                   {"animation", "father", "desk_sit"},
                                   {"sound", "", "se/isu_hiku"},
                                   {"step", "_21", "machineCreate 13"},
                                   {"step", "_21", "machineCreate 2"}}));
    EXPECT_EQ(d.h.countEvents("sound", "", "bgm/pm"), 0u);
}

// A sound table short of the work clips: said once, naming the field, and the
// motions past its end play no sound instead of reading beyond it.
TEST(DeskWork, AShortSoundTableIsSaidOnceAndItsMissingClipsStaySilent) {
    Desk d(Form::Normal, true, RandomPolicy::Seeded);
    d.h.expectError("work_Array holds 3 of the 6");
    // On an inactive object, so the table's own clip check stays asleep.
    auto* table = d.h.object("shelf")->addComponent<core::seNameScript>();
    // Three entries leave the indexes 0 to 2, so a draw of 3, 4 or 5 lies past the end. The table
    // has to be handed to the core before start, or the hour would work with another one.
    table->work_Array.resize(3);
    d.h.component<core::mainScript>("main")->se = table;
    d.start("_21", "run");
    d.h.run(60);
    size_t said = 0;
    for (const std::string& e : d.h.errors()) said += e.find("work_Array") != std::string::npos;
    // The draws go on for more than 40 motions, so a message logged with every missing clip would
    // be counted many times over.
    EXPECT_EQ(said, 1u);
    EXPECT_GT(d.h.countEvents("sound", "", "se/work_"), 0u);
    for (const char* clip : {"se/work_3", "se/work_4", "se/work_5"}) EXPECT_EQ(d.h.countEvents("sound", "", clip), 0u);
    EXPECT_GT(d.h.countEvents("step", "_21", "machineCreate 3a"), 40u) << "the work goes on";
}

// "loop" is where "run" leads: the man seated facing right at 475, the desk lit, the
// chair in front of him, the box and the chair shown, the robot's chair hidden.
TEST(DeskWork20, LoopStartsWhereTheRunArrivesAtTheDesk) {
    struct Picture {
        float manX, dogX, manFacing;
        bool light, glow, isu, box, robotChair;
        int isuOrder;
        // The defaulted comparison takes the members one after another and compares the floats
        // exactly, so both ways to the desk must set the very same positions, not merely close
        // ones.
        bool operator==(const Picture&) const = default;
    };
    auto picture = [](const Desk& d) {
        auto shown = [&](const char* p) { return d.h.object(p)->activeSelf(); };
        return Picture{d.h.object("father")->position().x, d.h.object("dog")->position().x,
                       d.h.object("father")->localScale().x, shown("deskLight"), shown("lightRoom"), shown("isu"),
                       shown("danboll"), shown("readingChair"),
                       d.h.component<engine::SpriteRenderer>("isu")->sortingOrder};
    };
    Desk ran(Form::Normal);
    ran.start("_20", "run");
    ASSERT_TRUE(ran.runTo("_20", "machineCreate 3a 0", 120));
    Desk looped(Form::Normal);
    looped.start("_20", "loop");
    // Counted in the log instead of awaited with runTo, which would miss a marker traced during
    // start.
    ASSERT_EQ(looped.h.countEvents("step", "_20", "machineCreate 3a 0"), 1u) << "at once";
    EXPECT_TRUE(picture(ran) == picture(looped));
    // The values follow the order of the members: man at 475, dog at 495, man facing right, then
    // desk lamp, room glow, chair and box shown, the robot's chair hidden, and the chair's sorting
    // order 3.
    EXPECT_EQ(picture(looped), (Picture{475, 495, 1, true, true, true, true, false, 3}));
}

// ---- the lamps -------------------------------------------------------------------

TEST(DeskWork20, TheRoomLampTintsTheHouseUntilTheManPutsItOut) {
    Desk d(Form::Normal);
    d.start("_20", "run");
    d.h.run(0.1);
    for (const char* p : {"wall", "isu", "danboll"}) expectColour(d.colour(p), kRoomLight, p);
    ASSERT_TRUE(d.filterOn());
    EXPECT_EQ(d.filterOn(), d.h.component<core::ColorAdjustmentScript>("zone")->neon.get()) << "hour 19's filter";
    EXPECT_FLOAT_EQ(d.filterOn()->strength, 0.115f);
    // "ready 6" comes once the man has reached the switch at 213. The short run after it lets the
    // new colours and filter be applied before they are read. With the lamp out, the room falls
    // back to the ninth zone colour.
    ASSERT_TRUE(d.runTo("_20", "ready 6", 60));
    d.h.run(0.1);
    for (const char* p : {"wall", "isu", "danboll"}) expectColour(d.colour(p), kZone9, p);
    EXPECT_EQ(d.filterOn(), d.h.component<core::ColorAdjustmentScript>("zone")->elec.get()) << "hour 20's filter";
    EXPECT_FLOAT_EQ(d.filterOn()->strength, 0.25f);
}

// The desk lamp's light reaches the actors and the parts that are shown, and the reset puts it out.
class DeskLamp : public ::testing::TestWithParam<Entry> {};

// Both entries put the man at the desk straight away, so half a second is enough to see the lamps
// at work. Parts that are not shown must stay untinted although they carry the same script.
TEST_P(DeskLamp, TheDeskLightsTintOnlyTheShownPartsAndTheResetStopsThem) {
    Desk d(Form::Normal);
    d.start(GetParam().hour, GetParam().message);
    d.h.run(0.5);
    auto* parts = d.h.object("parts");
    ASSERT_TRUE(parts);
    EXPECT_TRUE(d.h.object("parts/leftParts")->activeSelf()) << "level 4 shows the left parts";
    EXPECT_TRUE(d.tinting("parts/leftParts"));
    EXPECT_FALSE(d.tinting("parts/deskParts"));
    EXPECT_FALSE(d.tinting("parts/rightParts"));
    EXPECT_TRUE(d.tinting("father"));
    EXPECT_TRUE(d.tinting("dog"));
    expectColour(d.colour("isu"), kRoomLight, "isu");
    expectColour(d.colour("danboll"), kRoomLight, "danboll");
    EXPECT_TRUE(d.h.object("deskLight")->activeSelf());
    EXPECT_TRUE(d.h.object("lightRoom")->activeSelf());
    EXPECT_EQ(d.h.component<engine::SpriteRenderer>("isu")->sortingOrder, 3);
    EXPECT_NEAR(d.h.object("father")->position().x, 475, 1e-3);
    EXPECT_NEAR(d.h.object("dog")->position().x, 495, 1e-3);

    // The reset is sent while the hour is still active. The two lamps are in its
    // resetActiveFalseObjects and go dark; the machine's parts are not in that list, which is why
    // leftParts stays shown while its tint ends.
    d.h.world.sendMessage(d.h.object(GetParam().hour), "reset");
    d.h.run(0.1);
    for (const char* p : {"parts/leftParts", "father", "dog"}) EXPECT_FALSE(d.tinting(p)) << p;
    EXPECT_FALSE(d.h.object("deskLight")->activeSelf());
    EXPECT_FALSE(d.h.object("lightRoom")->activeSelf());
    EXPECT_TRUE(d.h.object("parts/leftParts")->activeSelf()) << "the build progress stays";
}

INSTANTIATE_TEST_SUITE_P(Entries, DeskLamp, ::testing::Values(Entry{"_20", "loop"}, Entry{"_21", "run"}), entryName);

// ---- hour 21 ---------------------------------------------------------------------

TEST(DeskWork21, PlaysAlikeForAWeakDogAndIgnoresLoop) {
    std::vector<std::string> seen[2];
    for (int weak = 0; weak < 2; ++weak) {
        Desk d(weak ? Form::Weak : Form::Normal, true, RandomPolicy::Seeded);
        d.start("_21", "run");
        // Both plays use the same seeded draws, so a difference between the two marker lists can
        // come only from the dog's flag.
        d.h.run(120);
        seen[weak] = d.markers("_21");
    }
    EXPECT_EQ(seen[0], seen[1]);
    ASSERT_GE(seen[0].size(), 3u);
    EXPECT_EQ(seen[0][2], "ready 1");
    EXPECT_EQ(seen[0][3], "ready 2");

    Desk d(Form::Normal);
    d.h.object("_21")->setActive(true);
    // sendMessage returns false here, and the object is active, so the refusal is not due to the
    // hour being asleep. No marker may follow in the next 5 s either.
    EXPECT_FALSE(d.h.world.sendMessage(d.h.object("_21"), "loop"));
    d.h.run(5);
    EXPECT_TRUE(d.markers("_21").empty());
    EXPECT_FALSE(d.h.component<_21>("_21")->restartLoop);
}

// ---- without the machine's parts -------------------------------------------------

class DeskWithoutParts : public ::testing::TestWithParam<Entry> {};

TEST_P(DeskWithoutParts, RunsAndResetsWithoutThemAndSaysSoOnce) {
    Desk d(Form::Normal, false);
    d.h.expectError("no machine parts");
    // Two full plays in one scene. The hour is switched off at the end of each, so that
    // setActive(true) in the next start is a real activation again. The message about the parts
    // may still appear just once over both.
    for (int again = 0; again < 2; ++again) {
        d.start(GetParam().hour, GetParam().message);
        d.h.run(30);
        d.h.world.sendMessage(d.h.object(GetParam().hour), "reset");
        d.h.object(GetParam().hour)->setActive(false);
    }
    size_t said = 0;
    for (const std::string& e : d.h.errors()) said += e.find("no machine parts") != std::string::npos;
    EXPECT_EQ(said, 1u);
    EXPECT_GE(d.h.countEvents("step", GetParam().hour, "machineCreate 3a"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Entries, DeskWithoutParts, ::testing::Values(Entry{"_20", "loop"}, Entry{"_21", "run"}),
                         entryName);

// ---- the reset after each step -----------------------------------------------------

struct SweepCase {
    const char* hour;
    const char* message;
    Form form;
    double seconds;
    // Guards the sweep itself: an opening that stalled early would leave few steps to reset after,
    // and the test would pass having checked very little.
    int minimum;  // markers the play must reach
};
class DeskReset : public ::testing::TestWithParam<SweepCase> {};

TEST_P(DeskReset, AResetAfterEachStepPutsTheDeskBack) {
    const SweepCase& c = GetParam();
    Desk d(c.form);
    core::ResetCheck check;
    check.objectPath = c.hour;
    check.message = c.message;
    check.maxSeconds = c.seconds;
    check.maxSteps = 400;
    // The flags have to be written through this hook, because a scene loaded during the sweep
    // would otherwise have the save's values and play another form. Capturing `c` by reference is
    // fine, as the parameter outlives the check.
    check.prepare = [&c](SceneHarness& h) { Desk::prepare(h, c.form); };
    EXPECT_GE(d.h.checkResetAfterEachStep(check), c.minimum);
}

// Every step of each opening; the normal run goes on into the dog's dozing, and the
// loop through a whole run of motions and the trip to the box to the next run.
INSTANTIATE_TEST_SUITE_P(
    Forms, DeskReset,
    ::testing::Values(SweepCase{"_20", "run", Form::Normal, 120, 100}, SweepCase{"_20", "run", Form::Weak, 60, 30},
                      SweepCase{"_20", "run", Form::Robot, 25, 4}, SweepCase{"_20", "loop", Form::Normal, 35, 70},
                      SweepCase{"_21", "run", Form::Normal, 8, 10}, SweepCase{"_21", "run", Form::Robot, 25, 4}),
    [](const auto& info) {
        // Message and form both go into the name, since GoogleTest needs unique names within a
        // suite: "_20", "run" and Weak give "20runWeak".
        return std::string(info.param.hour + 1) + info.param.message + name(info.param.form);
    });

}  // namespace
}  // namespace hours

namespace hours {
namespace {

// The shipped farm in the evening: the hour plays without an error line.
struct ShippedCase {
    int hour;
    const char* object;
    // Hour 20 needs 70 s because it begins at the sink and walks to the desk; hour 21 starts at
    // the desk and needs only 15.
    int seconds;  // the man is at his chair by then
};
class DeskShipped : public ::testing::TestWithParam<ShippedCase> {};

TEST_P(DeskShipped, TheHourRunsWithoutErrorLines) {
    const ShippedCase& c = GetParam();
    core::ShippedFarm farm("desk-shipped-" + std::to_string(c.hour), DateTime::make(2027, 1, 3, c.hour, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    // Counted in frames, 60 to the second: 70 s are 4200 frames.
    farm.frames(60 * c.seconds);
    engine::GameObject* hour = farm.world.find(c.object);
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* man = farm.world.findWithTag("Father");
    ASSERT_TRUE(man);
    // He sits at 474 when turned left and at 475 when turned right. 474.5 with a margin of 0.6
    // spans 473.9 to 475.1 and takes in both, since the draws decide which way he is turned at
    // this moment.
    EXPECT_NEAR(man->position().x, 474.5f, 0.6f) << "at the chair, turned either way";
    EXPECT_TRUE(farm.world.find("deskLight")->activeInHierarchy());
    // Error lines may be written in either of two spellings, so both are looked for; the whole log
    // is printed when one is found.
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
    EXPECT_FALSE(farm.log.contains("[error]")) << farm.log.text();
}

INSTANTIATE_TEST_SUITE_P(Evening, DeskShipped,
                         ::testing::Values(ShippedCase{20, "_20", 70}, ShippedCase{21, "_21", 15}),
                         [](const auto& info) { return "At" + std::to_string(info.param.hour); });

}  // namespace
}  // namespace hours
