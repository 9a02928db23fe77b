// Hour 16, splitting wood: the log's pictures and the heap through one log, the
// light blows' sounds, the throw and the fetch, the dog following the man, the
// resets at the moments that hold something, the weak form after an interrupted
// run, the skeleton and a reset after each step of both forms, the shipped farm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/camera_target.hpp"
#include "core/main_script.hpp"
#include "core/scene/actors.hpp"
#include "engine/render/render_system.hpp"
#include "hours/evening/hour_16.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::SceneHarness;
using TraceEventList = std::vector<core::TraceEvent>;

// Each controller name maps to its states, and the number with a state is how long it plays. The
// actors' names must match the "controller" fields that farm() writes, so a state a routine plays
// has to be added here under the same controller.
core::HarnessOptions options() {
    core::HarnessOptions o;
    o.animations["father"] = {{"idle", 1},          {"walk", 0.8},          {"walk_carry", 0.8}, {"idle_carry", 1},
                              {"get_one", 0.5},     {"get_two", 0.5},       {"get_one_back", 0.5},
                              {"ono_one", 0.5},     {"ono_two", 0.5},       {"throw", 0.5},
                              {"squat_idle", 0.5},  {"squat_dog_mix0", 1},  {"squat_get", 0.5},
                              {"squat_stand", 0.5}, {"squat_dognade", 1}};
    o.animations["dog"] = {{"idle", 1},      {"walk", 0.6},        {"run", 0.4},      {"walk_weaker", 0.6},
                           {"idle_sippo", 1}, {"sit_idle", 0.5},    {"sit_sippo", 1},  {"up", 0.5},
                           {"break", 0.5},   {"squat", 0.5},       {"huse", 0.5},     {"huse_idle", 1},
                           {"huse_sippo", 1}, {"huse_under", 0.5}, {"huse_under_idle", 1}, {"huse_under_sleep", 1}};
    auto& log = o.animations["maruta"];
    // The log gets states 2 to 7 and none for 1, because picture 1 is the one it starts with:
    // logPicture() reads 1 for a fresh log, and the first change the tests expect is to "2".
    for (int n = 2; n <= 7; ++n) log[std::to_string(n)] = 1;
    o.animations["maki"] = {{"throw", 0.3}};
    auto& heap = o.animations["makis"];
    // Splitting counts the heap up through cut_1 to cut_12, stacking counts it down from 11 to 0.
    // The two conditions trim the ends: n = 0 adds only "0" and n = 12 adds only "cut_12", so each
    // direction has twelve states.
    for (int n = 0; n <= 12; ++n) {
        if (n > 0) heap["cut_" + std::to_string(n)] = 1;
        if (n < 12) heap[std::to_string(n)] = 1;
    }
    o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}, {"bgm/pm", 90}, {"se/uma_asi_2", 0.3}, {"se/put_heavy_0", 0.3},
               {"se/table_knock_2", 0.3}, {"se/table_knock_3", 0.3}, {"se/ono_two_0", 0.3}, {"se/ono_two_1", 0.3},
               {"se/asi_dog_room_up", 0.2}};
    // Three numbered variants of each sound, _0 to _2. The tests below check which variant each
    // blow and each picked-up piece uses, so the suffixes matter.
    for (const char* name : {"ono_one_", "maki_get_", "maki_put_"})
        for (int i = 0; i < 3; ++i) o.clips["se/" + std::string(name) + std::to_string(i)] = 0.3;
    for (const char* g : {"room", "kusa", "tuti"})
        for (int i = 0; i < 8; ++i) {
            o.clips["se/asi_father_" + std::string(g) + "_" + std::to_string(i)] = 0.2;
            o.clips["se/asi_dog_" + std::string(g) + "_" + std::to_string(i)] = 0.2;
        }
    return o;
}

// The yard with the actors, the axe, the heap, the piece, the log template and a path of `points` points.
std::string farm(int points = 3) {
    // Six audio channels, se_0 to se_5. The objects become children of main, while the list of
    // quoted ids fills its seAudio field, so both strings have to name the same six.
    std::string channels, channelIds;
    for (int i = 0; i < 6; ++i) {
        channels += std::string(i ? "," : "") + R"({"id": "se_)" + std::to_string(i) + R"(", "name": "se_)" +
                    std::to_string(i) + R"(", "components": [{"type": "audioSource"}]})";
        channelIds += std::string(i ? "," : "") + "\"se_" + std::to_string(i) + "\"";
    }
    // A shorter path keeps the end of this line and drops its start: the index is 3 - points + i,
    // so points = 1 gives only (162, -33) and points = 2 starts at (300, 30). The landing place is
    // therefore the same for one, two or three points. More than three would index before the
    // array.
    const float line[][2] = {{430, 26}, {300, 30}, {162, -33}};
    std::string path, pathIds;
    for (int i = 0; i < points; ++i) {
        const auto& p = line[3 - points + i];
        // Each entry starts with a comma because path is appended right after the last prop in the
        // hour's child list; with no points it adds nothing and the JSON stays valid.
        path += R"(, {"id": "throw_)" + std::to_string(i) + R"(", "name": "throw_)" + std::to_string(i) +
                R"(", "transform": {"position": [)" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + "]}}";
        pathIds += std::string(i ? "," : "") + "\"throw_" + std::to_string(i) + "\"";
    }
    // Builds one prop as JSON text. The position is passed as ready-made JSON, and a null
    // controller leaves out the animator, as for the axe, which only needs a picture.
    auto prop = [](const char* id, const char* controller, const char* at, bool active) {
        return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "active": )" +
               (active ? "true" : "false") + R"(, "transform": {"position": )" + at + R"(}, "components": [
                 {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}})" +
               (controller ? std::string(R"(, {"type": "spriteAnimator", "fields": {"controller": ")") + controller +
                                 "\"}}"
                           : std::string()) +
               "]}";
    };
    // The hour starts inactive so that a test can choose the form before switching it on. The log
    // exists only as a template: a run makes "maruta(Clone)" from it. The axe is the one prop
    // active at the start, which matches the two lists of objects a reset hides and shows.
    return R"({"templates": [)" + prop("maruta", "maruta", "[515, -34]", true) + R"(], "objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father", "seAudio": [)" +
           channelIds + R"(]}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}, )" + channels + R"(]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}}, {"type": "fatherScript"}],
   "children": [{"name": "fatherMask", "active": false}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}, {"type": "dogScript"}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"name": "backgroundGroup"},
  {"id": "_16", "name": "_16", "active": false, "components": [{"type": "_16", "fields": {
     "restartLoop": false, "marutaPrefab": "maruta", "ono": "ono", "makiAni": "maki", "makisAni": "makis",
     "throwLine": [)" +
           pathIds + R"(], "parent": "_16", "parentReturnObjects": ["ono", "maki", "makis"],
     "resetActiveFalseObjects": ["maki", "makis"], "resetActiveTrueObjects": ["ono"]}}],
   "children": [)" +
           prop("ono", nullptr, "[539, -26]", true) + ", " + prop("makis", "makis", "[537, -35]", false) + ", " +
           prop("maki", "maki", "[0, 1000]", false) + path + R"(]}
]})";
}

// One loaded yard per test, with lookups that work on the harness's event log. The scene pointer
// stays null when loading fails, so a test has to assert it before doing anything else.
struct Hour16Bench {
    SceneHarness h{options()};
    _16* scene = nullptr;

    // The stored count and the expected errors are set before the load, since the load itself can
    // already report them. With fewer than two points the complaint about throwLine is expected
    // too.
    explicit Hour16Bench(bool weak = false, int points = 3) {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        h.expectError("no hand point");  // the bench's actors have one picture without a hand
        if (points < 2) h.expectError("throwLine");
        // A fatal gtest assertion cannot be used in a constructor, so a failed load just returns
        // and leaves scene null for the test's own ASSERT_TRUE to catch.
        if (!h.loadJson(farm(points))) return;
        // The form is set while the hour is still inactive, so that activation already finds the
        // right value.
        h.component<core::mainScript>("main")->dogWeaker = weak;
        h.object("_16")->setActive(true);
        scene = h.component<_16>("_16");
    }
    void send(const char* message) { h.world.sendMessage(h.object("_16"), message); }
    engine::GameObject* obj(const std::string& path) const { return h.object(path); }
    // A prop wherever it hangs now: under the hour, in a hand or loose.
    engine::GameObject* prop(const std::string& name) const {
        // The bare name is tried first, for a prop lying loose in the world, then the hour and the
        // two actors. The result is null when it hangs in none of these places, so callers that
        // can meet that case assert it.
        for (const char* under : {"", "_16/", "father/", "dog/"})
            if (engine::GameObject* o = h.object(under + name)) return o;
        return nullptr;
    }
    engine::GameObject* piece() const { return prop("maki"); }
    // The marker's time, from the nth (0 first) on.
    double markerTime(const std::string& marker, int nth = 0) const {
        // The count drops only on a matching marker, because the && chain stops earlier for other
        // events. With nth = 1 the first match compares 1 with 0 and lowers it, and the second
        // match returns its time. No match gives -1, which runToMarker reads as "not yet".
        for (const auto& e : h.events())
            if (e.kind == "step" && e.details.value("marker", "") == marker && nth-- == 0) return e.time;
        return -1;
    }
    // The whole log since the last clearEvents() is searched, not just what comes next. A marker
    // that has already been passed returns at once, so waiting for a repeat needs nth = 1 or a
    // cleared log.
    bool runToMarker(const std::string& marker, double maxSeconds, int nth = 0) {
        return h.runUntil([&] { return markerTime(marker, nth) >= 0; }, maxSeconds);
    }
    // The states the object played, in order.
    std::vector<std::string> states(const std::string& path) const {
        // The path is the one the object had when the state was played. The heap is "_16/makis"
        // while it stands under the hour and "makis" once the man has put it down elsewhere, so
        // the caller must ask for the right one.
        std::vector<std::string> out;
        for (const auto& e : h.events())
            if (e.kind == "animation" && e.path == path && e.details.value("state", "") != "Default")
                out.push_back(e.details.value("state", ""));
        return out;
    }
};

TEST(Hour16, OneLogShowsItsPicturesAtTheRightBlowsFillsTheHeapAndGoes) {
    Hour16Bench b;
    ASSERT_TRUE(b.scene);
    b.send("run");
    ASSERT_TRUE(b.runToMarker("makiwari 19", 400));
    // Which light blow (pass, blow) each log picture came at.
    std::vector<std::string> seen;
    // Starts at -1 so that the first "marutaToMakis 1" makes it 0; the text below adds 1, which
    // numbers the passes from 1. The blow keeps its last value until the next blow marker, so a
    // picture is credited to the latest blow before it.
    int pass = -1;
    std::string blow;
    for (const auto& e : b.h.events()) {
        const std::string m = e.kind == "step" ? e.details.value("marker", "") : "";
        if (m == "marutaToMakis 1") ++pass;
        // The blow is the last character of the marker, which works because a pass has only blows
        // 0, 1 and 2.
        if (m.rfind("marutaToMakis 6 blow ", 0) == 0) blow = m.substr(m.size() - 1);
        if (e.kind == "animation" && e.path == "maruta(Clone)" && e.details.value("state", "") != "Default")
            seen.push_back(e.details.value("state", "") + "@" + std::to_string(pass + 1) + "." + blow);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2@1.1", "3@2.1", "4@3.1", "5@4.0", "6@4.1", "7@4.2"}));
    EXPECT_EQ(b.h.world.find("maruta(Clone)"), nullptr) << "the log goes after its twelfth piece";
    EXPECT_EQ(b.h.countEvents("destroy", "maruta(Clone)"), 1u);

    std::vector<std::string> heap = b.states("_16/makis"), cuts;
    for (int n = 1; n <= 12; ++n) cuts.push_back("cut_" + std::to_string(n));
    EXPECT_EQ(heap, cuts);
    std::vector<std::string> blows;
    for (const auto& e : b.h.events()) {
        const std::string clip = e.kind == "sound" ? e.details.value("clip", "") : "";
        if (clip.rfind("se/ono_one_", 0) == 0) blows.push_back(clip.substr(11));
    }
    // The twelve sounds follow the number of the piece modulo 3: piece 1 plays variant 1, piece 2
    // variant 2, piece 3 variant 0, and so on.
    EXPECT_EQ(blows, (std::vector<std::string>{"1", "2", "0", "1", "2", "0", "1", "2", "0", "1", "2", "0"}));

    // A thirteenth blow of the same log changes nothing.
    b.h.clearEvents();
    // The cut is called directly, past the routine that would normally stop at twelve, to show
    // that the cut itself refuses a log that is used up. The run of 1.5 s after it is long enough
    // for a blow of 0.5 s to show in the log.
    b.scene->makiCut();
    b.h.run(1.5);
    EXPECT_EQ(b.h.countEvents("sound", "", "ono_one"), 0u);
    EXPECT_TRUE(b.states("_16/makis").empty());
    // The empty check must come first, since front() on an empty vector is undefined. The man may
    // play other states here, as his routine goes on.
    EXPECT_TRUE(b.states("father").empty() || b.states("father").front() != "ono_one");
}

TEST(Hour16, StackingCountsTheHeapDownAndPutsEachPieceAway) {
    Hour16Bench b;
    ASSERT_TRUE(b.scene);
    b.send("run");
    ASSERT_TRUE(b.runToMarker("makiwari 25 k 11", 400));
    // Drops the cut_ pictures and the earlier sounds, so that the lists below hold only the
    // stacking.
    b.h.clearEvents();
    ASSERT_TRUE(b.runToMarker("makiwari 26", 60));
    std::vector<std::string> down, gets;
    for (int k = 11; k >= 0; --k) down.push_back(std::to_string(k));
    // Asked for by its bare name, because by now the man has carried the heap away from the hour
    // and let it go.
    EXPECT_EQ(b.states("makis"), down);
    for (const auto& e : b.h.events()) {
        const std::string clip = e.kind == "sound" ? e.details.value("clip", "") : "";
        if (clip.rfind("se/maki_get_", 0) == 0) gets.push_back(clip.substr(12));
    }
    // The variant is k modulo 3 with k running down: 11 gives 2, 10 gives 1, 9 gives 0.
    EXPECT_EQ(gets, (std::vector<std::string>{"2", "1", "0", "2", "1", "0", "2", "1", "0", "2", "1", "0"}));
    // Both counters must be back at their starting values before the next log, or its first blow
    // would go on from the old count.
    EXPECT_EQ(b.scene->pieces(), 0);
    EXPECT_EQ(b.scene->logPicture(), 1);
    EXPECT_NEAR(b.prop("makis")->position().x, 537, 1e-3);
}

TEST(Hour16, TheThrowFliesThePathAndTheDogFetchesThePiece) {
    Hour16Bench b;
    ASSERT_TRUE(b.scene);
    b.send("run");
    ASSERT_TRUE(b.runToMarker("makiThrow 6", 400));
    const double release = b.markerTime("makiThrow 6");
    auto* camera = b.h.component<core::cameraTargetScript>("cameraTarget");
    // The bare path shows that the piece has left the man's hand: in his hand it would be logged
    // under "father/".
    EXPECT_EQ(b.states("maki").back(), "throw");
    EXPECT_EQ(camera->parent.get(), b.obj("dog"));
    // The path: the points in order, 6.5 s, from where the piece is.
    bool pathSeen = false;
    for (const auto& e : b.h.events())
        if (e.kind == "tween" && e.path == "maki" && e.details.value("op", "") == "localPath") {
            pathSeen = true;
            EXPECT_NEAR(e.details.value("duration", 0.0), 6.5, 1e-6);
            EXPECT_EQ(e.details["to"].dump(), "[[430.0,26.0,0.0],[300.0,30.0,0.0],[162.0,-33.0,0.0]]");
        }
    EXPECT_TRUE(pathSeen);
    EXPECT_GT(b.piece()->position().y, -33) << "the piece starts in the air";

    // The dog brakes in the first frame that finds it at x 190 or less; until then the camera has its -25 offset.
    engine::GameObject* dog = b.obj("dog");
    // The dog's position is sampled before each frame, so when the brake appears, start is where
    // that frame found the dog and previous is where the frame before found it. If the dog stood
    // at 193 and then at 189, the brake must come in the second frame, with previous 193 and start
    // 189. That pins the threshold to one frame, whatever the dog's speed.
    float previous = dog->position().x, start = previous;
    while (b.h.countEvents("animation", "dog", "\"break\"") == 0) {
        previous = start;
        start = dog->position().x;
        b.h.run(SceneHarness::kStep);
        ASSERT_LT(b.h.world.time().time, release + 30) << "the dog never brakes";
    }
    EXPECT_GT(previous, 190);
    EXPECT_LE(start, 190);
    EXPECT_EQ(dog->localScale().x, -1) << "it runs to the left";
    // The flight takes 6.5 s from the release, so the dog has to arrive later than that, and the
    // piece must already lie at the end of the path, (162, -33).
    EXPECT_GT(b.h.world.time().time - release, 6.5) << "the piece lands before the dog gets there";
    EXPECT_NEAR(camera->pos.x, -25, 1e-3);
    EXPECT_NEAR(b.piece()->position().x, 162, 1e-3);
    EXPECT_NEAR(b.piece()->position().y, -33, 1e-3);
    EXPECT_NEAR(b.markerTime("makiThrow 7") - release, 2, 1.0 / 30);
    const TraceEventList landed = b.h.events();
    double lastPicture = -1;
    // A "Default" event stores its time and any other state sets it back to -1, so the value is a
    // real time only if the last thing the piece played was "Default". If it ended on "throw", -1
    // would fail the check below.
    for (const auto& e : landed)
        if (e.kind == "animation" && e.path == "maki") lastPicture = e.details.value("state", "") == "Default" ? e.time : -1;
    EXPECT_NEAR(lastPicture - release, 2, 1.0 / 30) << "lying again 2 s after the release";

    ASSERT_TRUE(b.runToMarker("makiThrow 9", 10));
    // The dog stops 9 short of the piece, which lies at 162.
    EXPECT_NEAR(dog->position().x, 171, 1e-3);
    ASSERT_TRUE(b.runToMarker("makiThrow 11", 5));
    EXPECT_EQ(b.piece()->parent(), dog) << "in the dog's mouth";
    ASSERT_TRUE(b.runToMarker("makiThrow 15", 30));
    // The piece is parked high above the yard rather than destroyed, because the same object is
    // used again for the second throw.
    EXPECT_EQ(b.piece()->parent(), nullptr);
    EXPECT_NEAR(b.piece()->position().y, 1000, 1e-3) << "parked";
    EXPECT_NEAR(dog->position().x, 525, 1e-3);
    EXPECT_EQ(dog->localScale().x, 0) << "hidden in the man's arms";
    ASSERT_TRUE(b.runToMarker("makiThrow 19", 20));
    EXPECT_EQ(dog->localScale().x, 1);
    EXPECT_EQ(camera->parent.get(), b.obj("father"));
    // The search text spans two neighbouring keys of the event's JSON, the end of the action and
    // the clip, so stopping the music or playing another clip does not count.
    EXPECT_EQ(b.h.countEvents("sound", "music", "\"play\",\"clip\":\"bgm/pm\""), 1u);
    // The second throw plays no music.
    ASSERT_TRUE(b.runToMarker("makiThrow 19", 200, 1));
    // The log was not cleared in between, so a count that is still 1 covers both throws.
    EXPECT_EQ(b.h.countEvents("sound", "music", "\"play\",\"clip\":\"bgm/pm\""), 1u);
}

// idleSippoFlow waits for the man to come to 555 or nearer.
struct DogFollows : ::testing::TestWithParam<float> {};

TEST_P(DogFollows, OnlyOnceTheManIsAtOrBelow555) {
    Hour16Bench b;
    ASSERT_TRUE(b.scene);
    const float man = GetParam();
    // Both actors are placed before the routine starts, so its first look at the man already sees
    // the tested position.
    b.scene->fatherPosition(man, false);
    b.scene->dogPosition(540, false);
    b.scene->startRoutine(b.scene->idleSippoFlow(500, 1), "idleSippoFlow");
    b.h.run(1);
    const bool follows = man <= 555;
    EXPECT_EQ(b.scene->isDogMove, follows);
    if (follows) {
        b.h.run(6);
        EXPECT_NEAR(b.obj("dog")->position().x, 500, 1e-3);
        EXPECT_EQ(b.obj("dog")->localScale().x, 1);
    } else {
        // The dog must not have moved at all while it waited. Then the man is put on exactly 555
        // and two frames are enough, which shows that the routine keeps looking at his position
        // rather than checking it once.
        EXPECT_NEAR(b.obj("dog")->position().x, 540, 1e-3);
        b.scene->fatherPosition(555, false);
        b.h.run(2.0 / 60);
        EXPECT_TRUE(b.scene->isDogMove) << "he came near: it goes";
    }
}

// Two places beyond the limit and two within it; 555.5 and 555 sit on either side, so a strict
// "less than" would fail at 555.
INSTANTIATE_TEST_SUITE_P(ManAt, DogFollows, ::testing::Values(600.f, 555.5f, 555.f, 530.f));

// A reset at a moment the scene holds something: the log, the flying piece, the piece in the dog's mouth, the
// hidden dog.
struct ResetAt {
    const char* marker;
    // Seconds to run on after the marker, so that the reset falls in the middle of a step rather
    // than on its first frame.
    double after;
};

struct Hour16Reset : ::testing::TestWithParam<ResetAt> {};

TEST_P(Hour16Reset, PutsTheYardBackAndNothingMovesAfterwards) {
    Hour16Bench b;
    ASSERT_TRUE(b.scene);
    b.send("run");
    ASSERT_TRUE(b.runToMarker(GetParam().marker, 400));
    b.h.run(GetParam().after);
    b.send("reset");
    engine::GameObject* dog = b.obj("dog");
    engine::GameObject* axe = b.obj("_16/ono");
    ASSERT_TRUE(axe) << "the axe is back under the hour";
    EXPECT_NEAR(axe->position().x, 539, 1e-3);
    EXPECT_NEAR(axe->position().y, -26, 1e-3);
    EXPECT_EQ(axe->localScale().x, 1);
    // Matters most for "makiThrow 15", where the dog is hidden by a horizontal scale of 0; without
    // the reset it would stay invisible in the next hour.
    EXPECT_EQ(dog->localScale().x, 1);
    EXPECT_EQ(dog->localScale().y, 1);
    EXPECT_EQ(b.scene->log(), nullptr);
    EXPECT_TRUE(b.obj("father")->children().size() == 1) << "only his mask";
    EXPECT_TRUE(dog->children().empty()) << "the dog let go";
    EXPECT_FALSE(dog->getComponent<core::dogScript>()->isHave);
    engine::GameObject* piece = b.obj("_16/maki");
    ASSERT_TRUE(piece);
    // Taken right after the reset and compared a second later: a routine or tween that survived
    // the reset would move the piece in that time.
    const engine::Vec3 at = piece->position();
    b.h.run(1);
    EXPECT_EQ(b.h.world.find("maruta(Clone)"), nullptr);
    EXPECT_NEAR(piece->position().x, at.x, 1e-3) << "the piece keeps still";
    EXPECT_NEAR(piece->position().y, at.y, 1e-3);
    EXPECT_EQ(piece->parent(), b.obj("_16"));
    // At "makiThrow 7" plus 0.5 s the piece is about 2.5 s into its 6.5 s flight, so the path
    // tween is still running when the reset comes and has to be stopped by it.
    EXPECT_EQ(b.h.world.tweens().count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Moments, Hour16Reset,
                         ::testing::Values(ResetAt{"makiwari 5", 0.5}, ResetAt{"makiThrow 7", 0.5},
                                           ResetAt{"makiThrow 12", 0.2}, ResetAt{"makiThrow 15", 1}),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in a parameter's
                             // name, and the markers contain spaces.
                             std::string name = info.param.marker;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(Hour16, AWeakRunAfterAnInterruptedOneStartsFromTheFirstPieceAndPlaysPmAtThePetting) {
    Hour16Bench b;
    ASSERT_TRUE(b.scene);
    b.send("run");
    ASSERT_TRUE(b.runToMarker("makiwari 17", 400));
    // These two assertions make sure the interrupted run really left counts behind; otherwise the
    // checks for 0 and 1 after the restart would prove nothing.
    ASSERT_GT(b.scene->pieces(), 0);
    ASSERT_GT(b.scene->logPicture(), 1);
    b.send("reset");
    // The hour is switched off while the form changes and then on again, the same order as in the
    // bench's constructor.
    b.obj("_16")->setActive(false);
    b.h.component<core::mainScript>("main")->dogWeaker = true;
    b.obj("_16")->setActive(true);
    b.h.clearEvents();
    b.send("run");
    // Checked before a single frame runs, so the counts must be right as soon as "run" has been
    // handled.
    EXPECT_EQ(b.scene->pieces(), 0);
    EXPECT_EQ(b.scene->logPicture(), 1);
    ASSERT_TRUE(b.runToMarker("makiwari_weaker 12", 120));
    EXPECT_EQ(b.states("_16/makis").front(), "cut_1");
    ASSERT_TRUE(b.runToMarker("makiThrow_weaker 5", 120));
    // Gives the time of the first start of the music, or -1 if it never starts, which then fails
    // the lower bound below.
    const double pm = [&] {
        for (const auto& e : b.h.events())
            if (e.kind == "sound" && e.details.value("clip", "") == "bgm/pm" && e.details.value("action", "") == "play")
                return e.time;
        return -1.0;
    }();
    // The forest fades out over its second first.
    EXPECT_GE(pm, b.markerTime("makiThrow_weaker 4")) << "the music starts at the first petting";
    // One second of fade and 0.05 s of slack for whole frames.
    EXPECT_LE(pm, b.markerTime("makiThrow_weaker 4") + 1.05);
    // The opening quote and the trailing space keep "makiThrow_weaker" from matching.
    EXPECT_EQ(b.h.countEvents("step", "_16", "\"makiThrow "), 0u) << "no throw for the weak dog";
}

// The order of each form's steps through one log and into the next.
struct Hour16Form : ::testing::TestWithParam<bool> {};

TEST_P(Hour16Form, Skeleton) {
    const bool weak = GetParam();
    Hour16Bench b(weak);
    ASSERT_TRUE(b.scene);
    b.send("run");
    const std::string form = weak ? "makiwari_weaker" : "makiwari";
    // Waits for the second occurrence of step 3, so the log holds one complete round and the start
    // of the next.
    ASSERT_TRUE(b.runToMarker(form + " 3", 400, 1)) << "the second log never comes";
    b.h.run(1);
    // Only landmarks are listed, and other events may lie between them. Each hold is paired with
    // its release, which checks that nothing stays in a hand when the next prop is taken.
    std::vector<core::ExpectedEvent> expected = {{"place", "dog", "490"},
                                                 {"place", "father", "551"},
                                                 {"step", "_16", form + " 1"},
                                                 {"step", "_16", form + " 3"},
                                                 {"hold", "father", "maruta(Clone)"},
                                                 {"step", "_16", form + " 7"},
                                                 {"release", "father", "maruta(Clone)"},
                                                 {"step", "_16", form + " 10"},
                                                 {"hold", "father", "ono"}};
    if (weak) {
        expected.insert(expected.end(), {{"step", "_16", "marutaToMakis 6 blow 2"},
                                         {"step", "_16", form + " 12"},
                                         {"step", "_16", form + " 13"},
                                         {"step", "_16", "makiThrow_weaker 5"},
                                         {"animation", "father", "squat_dognade"},
                                         {"step", "_16", "makiThrow_weaker 9"},
                                         {"hold", "father", "makis"},
                                         {"step", "_16", form + " 16"},
                                         {"release", "father", "makis"},
                                         {"step", "_16", form + " 17 k 11"},
                                         {"step", "_16", form + " 17 k 0"},
                                         {"step", "_16", form + " 18"}});
    } else {
        expected.insert(expected.end(), {{"step", "_16", form + " 13"},
                                         {"step", "_16", form + " 14"},
                                         {"step", "_16", "makiThrow 6"},
                                         {"release", "father", "maki"},
                                         {"step", "_16", "makiThrow 10"},
                                         {"hold", "dog", "maki"},
                                         {"step", "_16", "makiThrow 14"},
                                         {"release", "dog", "maki"},
                                         {"step", "_16", form + " 15"},
                                         {"step", "_16", form + " 17"},
                                         {"step", "_16", form + " 18"},
                                         {"step", "_16", "makiThrow 18"},
                                         {"hold", "father", "makis"},
                                         {"step", "_16", form + " 22"},
                                         {"release", "father", "makis"},
                                         {"step", "_16", form + " 25 k 11"},
                                         {"step", "_16", form + " 25 k 0"},
                                         {"step", "_16", form + " 26"}});
    }
    expected.push_back({"step", "_16", form + (weak ? " 2" : " 1")});  // the weak dog stands up first
    expected.push_back({"step", "_16", form + " 3"});
    EXPECT_TRUE(b.h.expectOrdered(expected));
    // The run ends soon after step 3 of the second log, before its first pass, so all four passes
    // belong to the first log: four passes of three blows make its twelve pieces.
    EXPECT_EQ(b.h.countEvents("step", "_16", "marutaToMakis 1"), 4u) << "four passes a log";
    // The closing quote keeps steps 10 to 19 from being counted as step 1. The normal form throws
    // twice a log, the weak form has a single petting instead.
    EXPECT_EQ(b.h.countEvents("step", "_16", weak ? "makiThrow_weaker 1\"" : "makiThrow 1\""), weak ? 1u : 2u);
}

TEST_P(Hour16Form, AResetAfterEachStepPutsTheYardBack) {
    const bool weak = GetParam();
    Hour16Bench b(weak);
    ASSERT_TRUE(b.scene);
    core::ResetCheck check;
    check.objectPath = "_16";
    check.maxSeconds = 400;
    // A cap on how many steps are tried, so the sweep ends in a bounded time; the weak form has
    // fewer steps in a round.
    check.maxSteps = weak ? 80 : 120;
    check.prepare = [weak](SceneHarness& bench) { bench.component<core::mainScript>("main")->dogWeaker = weak; };
    // The returned count has to reach a minimum, so a sweep that stalls early cannot pass just
    // because it found few steps to check.
    EXPECT_GE(b.h.checkResetAfterEachStep(check), weak ? 70 : 100);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour16Form, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Weak") : std::string("Normal"); });

TEST(Hour16, APathOfOnePointIsLoggedAndTheThrowStillLands) {
    // With one point the yard holds only the landing place (162, -33), which is no path to fly
    // along. The throw must still go on to step 9 with the piece lying there, and no tween may be
    // started for it.
    Hour16Bench b(false, 1);
    ASSERT_TRUE(b.scene);
    bool logged = false;
    for (const std::string& e : b.h.errors()) logged = logged || e.find("throwLine") != std::string::npos;
    EXPECT_TRUE(logged);
    b.send("run");
    ASSERT_TRUE(b.runToMarker("makiThrow 9", 400));
    EXPECT_EQ(b.h.countEvents("tween", "maki"), 0u);
    EXPECT_NEAR(b.piece()->position().x, 162, 1e-3);
}

// The shipped farm at four: the hour answers "run" and splits its first log without an error.
TEST(Hour16Shipped, AtFourTheManSplitsTheFirstLog) {
    core::ShippedFarm farm("hour16-shipped", engine::DateTime::make(2027, 1, 4, 16, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.platform->renderer->setDrawing(false);  // as the headless game runs; the frames are all the same
    // 2400 frames, or 40 s at 60 frames a second. The log's clone is gone after its twelfth piece,
    // so this span has to end while the first log is still being split; a change to the routine's
    // timing may need a change here.
    farm.frames(60 * 40);
    engine::GameObject* hour = farm.world.find("_16");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* heap = farm.world.find("makis");
    ASSERT_TRUE(heap && heap->activeInHierarchy());
    EXPECT_NE(farm.world.find("maruta(Clone)"), nullptr) << "the log is on the block";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
