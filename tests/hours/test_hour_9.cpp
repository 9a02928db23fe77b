// Hour 9, the cheese pot: the skeleton of each form, where the churns, bottles
// and paddle end up, the length of one stirring pass, the sounds, the end of
// "run" against "loop", and a reset at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/scene/actors.hpp"
#include "engine/render/sprite.hpp"
#include "hours/morning/hour_9.hpp"
#include "tests/hours/milking_fixture.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::RandomPolicy;
using core::SceneHarness;

// State lengths scaled by `scale`; 0 makes every "until it ends" a single frame.
core::HarnessOptions options(double scale = 1) {
    // The harness has no real art or audio here, so each state and clip the hour names is given a
    // length by hand. Both the man and the robot play the "father" controller in this scene, which
    // is why one table of squats and pours serves both.
    core::HarnessOptions o;
    o.animations["father"] = {{"idle", 1},           {"walk", 0.6},          {"idle_carry", 1},
                              {"walk_carry", 0.6},   {"get_two", 0.5},       {"get_one_middle", 0.5},
                              {"milk_in", 2.5},      {"bottle_in_0", 2.5},   {"bottle_in_1", 2.1},
                              {"hera_in", 1.1},      {"hera_mix", 0.9},      {"squat_idle", 1},
                              {"squat_dog_mix0", 0.6}, {"squat_get", 0.9},   {"squat_dog_sit", 1},
                              {"squat_dog_flat", 1}, {"squat_stand", 0.7},   {"squat_fire", 1.9},
                              {"squat_dognade", 0.6}, {"squat_work", 0.6}};
    o.animations["dog"] = {{"idle", 1},         {"walk", 0.5},           {"walk_weaker", 0.8},
                           {"sit_sippo", 0.4},  {"sit_idle", 1},         {"huse", 0.8},
                           {"huse_under", 0.8}, {"huse_over", 1},        {"huse_over_return", 0.8},
                           {"huse_sippo", 0.4}, {"huse_under_sleep", 1}, {"huse_under_idle", 1},
                           {"idle_sippo", 0.3}};
    // Only names that begin with "walk" escape the scaling: walk, walk_carry and walk_weaker keep
    // their lengths, so walking is the same at any scale. Everything else shrinks: at 0.5 milk_in
    // goes from 2.5 to 1.25 s, and at 0 each state gets 0.001 s, less than a frame but still not
    // zero.
    for (auto& [controller, states] : o.animations)
        for (auto& [state, length] : states)
            if (state.rfind("walk", 0) != 0) length = scale > 0 ? length * scale : 0.001;
    // Clips are filled in after the scaling loop and keep their full lengths even at scale 0, so a
    // test that squeezes the states still hears sounds of ordinary length.
    o.clips = {{"bgm/forest", 120},       {"bgm/forest_night", 120}, {"bgm/am", 90},
               {"se/tank_get", 0.6},      {"se/tank_put", 0.6},      {"se/cheesebottle_in", 1},
               {"se/hook_0", 0.3},        {"se/hook_1", 0.3},        {"se/kamado_open", 0.6},
               {"se/match", 0.5}};
    // Seven stirring clips of 1.2 s each. The limits in the stirring test lean on this length: 180
    // s of them end to end would be 150 clips.
    for (int i = 0; i < 7; ++i) o.clips["se/hera_mix_" + std::to_string(i)] = 1.2;
    for (int i = 0; i < 4; ++i) o.clips["se/table_knock_" + std::to_string(i)] = 0.3;
    // Three takes of each, numbered 0 to 2, the range the pass test checks on the last character
    // of the wood clips.
    for (int i = 0; i < 3; ++i)
        for (const char* c : {"milk_in_", "maki_get_", "maki_put_"}) o.clips["se/" + std::string(c) + std::to_string(i)] = 0.8;
    return o;
}

// The cheese kitchen and no more: the man with a hand point, the dog, the
// stove's door and fire, and the props under one home.
std::string farm(bool weak, int tanks = 3) {
    // The variable parts of the scene are joined as JSON text first. Each list puts its comma
    // before an element and skips it for element 0, so no list starts or ends with a stray comma.
    std::string channels, channelIds, tankObjects, tankIds;
    for (int i = 0; i < 6; ++i) {
        channels += std::string(i ? "," : "") + R"({"id": "se_)" + std::to_string(i) + R"(", "name": "se_)" +
                    std::to_string(i) + R"(", "components": [{"type": "audioSource"}]})";
        channelIds += std::string(i ? "," : "") + "\"se_" + std::to_string(i) + "\"";
    }
    // Churns stand at x 645, 647 and 649, with only the middle one at order -4 and the others at
    // -5. The opening test and the mid-step reset test repeat these numbers, so they have to
    // change together.
    for (int i = 0; i < tanks; ++i) {
        const std::string id = "tank" + std::to_string(i);
        tankObjects += R"(, {"id": ")" + id + R"(", "name": ")" + id + R"(", "transform": {"position": [)" +
                       std::to_string(645 + 2 * i) + R"(, 182]}, "components": [{"type": "spriteRenderer",
           "fields": {"spriteName": "harness_pixel", "sortingOrder": )" + (i == 1 ? "-4" : "-5") + "}}]}";
        tankIds += std::string(i ? "," : "") + "\"" + id + "\"";
    }
    // One list of ids serves two fields: what goes back under cheeseProps and what is switched on
    // again at a reset. The comma depends on the churn count, so a farm with none is still valid
    // JSON.
    const std::string moved = tankIds + std::string(tanks ? "," : "") + R"("nyusan", "rennet", "hera")";
    // "_9", the stove door and the fire all start inactive: the bench wakes the hour itself, and
    // door and fire are also listed as the objects a reset switches off. The props hang under
    // cheeseProps, which sits at the origin, so their positions here are also the room positions
    // the tests compare with.
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father", "dogWeaker": )" +
           std::string(weak ? "true" : "false") + R"(, "seAudio": [)" + channelIds + R"(]}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}, )" + channels + R"(]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}},
     {"type": "fatherScript", "fields": {"havePoints": [[5, 8]], "spr": "hand"}}],
   "children": [{"name": "fatherMask", "active": false}, {"name": "dogTogetherPoint", "transform": {"position": [20, 0]}},
                {"id": "hand", "name": "hand", "components": [{"type": "spriteRenderer", "fields": {"spriteName": "father 0"}}]}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"name": "backgroundGroup"},
  {"id": "kamado_open", "name": "kamado_open", "active": false, "transform": {"position": [650, 184]}},
  {"id": "kamado_fire", "name": "kamado_fire", "active": false, "transform": {"position": [650, 185]}},
  {"id": "cheeseProps", "name": "cheeseProps", "children": [
     {"id": "hera", "name": "hera", "transform": {"position": [637, 186]}, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": -5}}]},
     {"id": "nyusan", "name": "nyusan", "transform": {"position": [657, 194]}, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": -5}}]},
     {"id": "rennet", "name": "rennet", "transform": {"position": [662, 194]}, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": -5}}]})" +
           tankObjects + R"(]},
  {"id": "_9", "name": "_9", "active": false, "components": [{"type": "_9", "fields": {
     "kamado_open": "kamado_open", "fire": "kamado_fire", "hera": "hera", "bottle_nyusan": "nyusan",
     "bottle_rennet": "rennet", "milkTanks": [)" +
           tankIds + R"(], "parent": "cheeseProps", "parentReturnObjects": [)" + moved +
           R"(], "resetActiveTrueObjects": [)" + moved +
           R"(], "resetActiveFalseObjects": ["kamado_open", "kamado_fire"]}}]}
]})";
}

// A missing object or one without a sprite gives 1000, far from the -5 and -4 in the scene, so a
// comparison fails with a readable number instead of a crash.
int orderOf(engine::GameObject* o) {
    auto* r = o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
    return r ? r->sortingOrder : 1000;
}

// A loaded kitchen with hour 9 active but no message sent yet; each test sends its own "run" or
// "loop". The scene pointer stays null when the component isn't found, so tests assert it before
// going on.
struct Hour9Bench {
    SceneHarness h;
    _9* scene = nullptr;
    Hour9Bench(bool weak, double scale = 1, int tanks = 3) : h(options(scale)) {
        // Stored before the load, so the objects find the value from their first moment.
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        // Any count but three is expected to bring an error naming milkTanks. It is announced
        // before the load, ahead of anything that could report it.
        if (tanks != 3) h.expectError("milkTanks");
        EXPECT_TRUE(h.loadJson(farm(weak, tanks)));
        // A fixed seed makes the random choice of clips the same on every run, so a failure can be
        // repeated.
        h.useRandom(RandomPolicy::Seeded, 9);
        h.object("_9")->setActive(true);
        scene = h.component<_9>("_9");
    }
    // Counts matches from zero: nth 1 is the second time the marker was reached. The countdown
    // stands last in the condition, so events with another kind or marker don't use it up. With
    // too few matches the result is empty, and callers that dereference it must have waited for
    // the marker first.
    std::optional<double> markerTime(const std::string& marker, int nth = 0) const {
        for (const auto& e : h.events())
            if (e.kind == "step" && e.details.value("marker", "") == marker && nth-- == 0) return e.time;
        return std::nullopt;
    }
    // From event `from` on: the marker may already be there when the message started its routine.
    bool runToMarker(const std::string& marker, double maxSeconds, size_t from = 0) {
        // The index lives outside the predicate and is captured by reference, so each call looks
        // only at events added since the last one. Passing the current event count as the start
        // makes the wait ignore a marker that was already reached, as the pass test does to find
        // the second pass.
        size_t seen = from;
        return h.runUntil(
            [&] {
                const auto& all = h.events();
                for (; seen < all.size(); ++seen)
                    if (all[seen].kind == "step" && all[seen].details.value("marker", "") == marker) return true;
                return false;
            },
            maxSeconds);
    }
    std::vector<std::string> clips(const std::string& prefix) const { return soundClips(h, prefix); }
    // Found by name wherever it hangs now (in the man's hand, in the room, at home).
    engine::GameObject* prop(const std::string& name) const { return h.world.find(name); }
    // The held object is read only while isHave is set, so a leftover pointer doesn't count as
    // something in the hand. A man without the script also counts as empty-handed.
    engine::GameObject* held() const {
        auto* hands = h.object("father")->getComponent<core::fatherScript>();
        return hands && hands->isHave ? hands->haveObject.get() : nullptr;
    }
};

// The weak form uses the same step names with a suffix: "ready" gives markers such as
// "ready_weaker 1" instead of "ready 1". Steps like "climb 1" and "hera_put 2" carry no suffix in
// either form.
std::string formName(bool weak, const char* routine) { return std::string(routine) + (weak ? "_weaker" : ""); }

// The parameter is true for the weak form of the dog, false for the normal one.
struct Hour9 : ::testing::TestWithParam<bool> {};

TEST_P(Hour9, TheOpeningPoursTheMilkAndBottlesAndLightsTheFire) {
    const bool weak = GetParam();
    Hour9Bench b(weak);
    ASSERT_TRUE(b.scene);
    const std::string ready = formName(weak, "ready"), mix = formName(weak, "milkMix");
    b.h.world.sendMessage(b.h.object("_9"), "run");
    ASSERT_TRUE(b.runToMarker(mix + " 1", 600)) << "the opening never reaches the stirring";
    // Only landmarks are listed, in the order they must come; steps in between, such as 30 and 31
    // of the opening, are left out. An empty path in a sound entry names no object, since the clip
    // is what matters.
    std::vector<core::ExpectedEvent> skeleton = {
        {"place", "father", "609"},
        {"step", "_9", ready + " 1"},
        {"step", "_9", ready + " 3.2 tank 0"},
        {"hold", "father", "tank0"},
        {"sound", "", "se/milk_in_0"},
        {"release", "father", "tank0"},
        {"step", "_9", ready + " 3.2 tank 1"},
        {"sound", "", "se/milk_in_1"},
        {"step", "_9", ready + " 3.2 tank 2"},
        {"sound", "", "se/milk_in_2"},
        {"hold", "father", "nyusan"},
        {"animation", "father", "bottle_in_0"},
        {"release", "father", "nyusan"},
        {"hold", "father", "rennet"},
        {"animation", "father", "bottle_in_1"},
        {"release", "father", "rennet"},
        {"step", "_9", "climb 1"},
        {"hold", "father", "hera"},
        {"sound", "", "bgm/am"},
        {"animation", "father", "hera_mix"},
        {"sound", "", "se/hook_1"},
        {"step", "_9", "down 2"},
    };
    // The forms differ only in how man and dog play before the stove; the lines before and after
    // this branch hold for both.
    if (weak) {
        skeleton.push_back({"animation", "father", "squat_dognade"});
        skeleton.push_back({"animation", "dog", "huse_under_idle"});
    } else {
        skeleton.push_back({"animation", "father", "squat_dog_mix0"});
        skeleton.push_back({"animation", "father", "squat_dog_flat"});
        skeleton.push_back({"animation", "dog", "huse_over_return"});
    }
    // The door sounds before it is shown and the match before the fire, and the first stirring
    // step comes only after both are on.
    skeleton.push_back({"sound", "", "se/kamado_open"});
    skeleton.push_back({"activate", "kamado_open", ""});
    skeleton.push_back({"sound", "", "se/match"});
    skeleton.push_back({"activate", "kamado_fire", ""});
    skeleton.push_back({"step", "_9", mix + " 1"});
    EXPECT_TRUE(b.h.expectOrdered(skeleton));
    // The ordered list can't tell whether something happened too often, so the totals are checked
    // apart: the music once, one pick-up for each of the three churns, one pour for each of the
    // two bottles.
    EXPECT_EQ(b.h.countEvents("sound", "", "bgm/am"), 1u);
    EXPECT_EQ(b.h.countEvents("sound", "", "se/tank_get"), 3u);
    EXPECT_EQ(b.h.countEvents("sound", "", "se/cheesebottle_in"), 2u);
    // Ten seconds of stirring in the opening.
    ASSERT_TRUE(b.markerTime(ready + " 30") && b.markerTime(ready + " 31"));
    // The two markers enclose the wait, and 0.02 s allows for little more than one frame at sixty
    // a second.
    EXPECT_NEAR(*b.markerTime(ready + " 31") - *b.markerTime(ready + " 30"), 10, 0.02);

    // Where the opening leaves everything.
    const float tankX[] = {645, 647, 649};
    const int tankOrder[] = {-5, -4, -5};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* t = b.prop("tank" + std::to_string(i));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->parent(), b.h.object("cheeseProps")) << "put down, back among the props";
        EXPECT_NEAR(t->position().x, tankX[i], 1e-3) << i;
        EXPECT_NEAR(t->position().y, 182, 1e-3) << i;
        EXPECT_EQ(orderOf(t), tankOrder[i]) << i;
    }
    for (const auto& [path, x] : {std::pair{"nyusan", 657.f}, {"rennet", 662.f}}) {
        engine::GameObject* bottle = b.prop(path);
        ASSERT_TRUE(bottle);
        EXPECT_NEAR(bottle->position().x, x, 1e-3) << path;
        EXPECT_NEAR(bottle->position().y, 194, 1e-3) << path;
        EXPECT_EQ(orderOf(bottle), -5) << path;
    }
    // The paddle is turned to 90 degrees while stirring, so a rotation of 0 shows that it was laid
    // down properly and not just let go.
    engine::GameObject* hera = b.prop("hera");
    EXPECT_NEAR(hera->position().x, 637, 1e-3);
    EXPECT_NEAR(hera->position().y, 186, 1e-3);
    EXPECT_EQ(hera->localRotation(), 0);
    EXPECT_EQ(b.held(), nullptr);
    EXPECT_TRUE(b.h.object("kamado_open")->activeSelf() && b.h.object("kamado_fire")->activeSelf());
    EXPECT_FLOAT_EQ(b.h.object("dog")->localScale().y, 1) << "the dog is drawn again after the play";
}

// With every state ending at once, a pass is its fixed waits plus its two walks;
// the waits of a pass add up to 198.7 s, 180 s of them stirring.
TEST_P(Hour9, OnePassOfStirringAndStokingLastsItsWaitsAndItsTwoWalks) {
    const bool weak = GetParam();
    // At scale 0 the walks keep their real speed, so their time is measured below and taken off.
    Hour9Bench b(weak, 0);
    ASSERT_TRUE(b.scene);
    const std::string mix = formName(weak, "milkMix");
    b.h.world.sendMessage(b.h.object("_9"), "loop");
    ASSERT_TRUE(b.runToMarker(mix + " 1", 1));
    // Dropping the events so far makes index 0 of each marker below belong to the first pass.
    b.h.clearEvents();
    // The first pass starts at 636 already; the second walks there from the fire.
    ASSERT_TRUE(b.runToMarker(mix + " 2", 30));
    // Timing runs from step 2 of one pass to step 2 of the next, not from step 1: that way the
    // walk back from the fire to the pot falls inside the measured span.
    const double start = *b.markerTime(mix + " 2");
    ASSERT_TRUE(b.runToMarker(mix + " 2", 230, b.h.events().size())) << "no second pass";
    const double end = *b.markerTime(mix + " 2", 1);
    // A start of -1 means no walk is open. An arrival closes the walk by putting -1 back, so an
    // arrival without a walk in the span adds nothing. A walk at 185.0 s that arrives at 187.5 s
    // adds 2.5 s and counts as one.
    double walking = 0, walkFrom = -1;
    int walks = 0;
    for (const auto& e : b.h.events()) {
        if (e.path != "father" || e.time < start || e.time > end) continue;
        if (e.kind == "walk") walkFrom = e.time;
        if (e.kind == "arrive" && walkFrom >= 0) walking += e.time - std::exchange(walkFrom, -1), ++walks;
    }
    EXPECT_EQ(walks, 2) << "from the step to the fire and back to the pot";
    // A frame or so a step for the states that end at once.
    EXPECT_NEAR(end - start - walking, 198.7, 0.4);
    EXPECT_NEAR(*b.markerTime(mix + " 7") - *b.markerTime(mix + " 6"), 180, 0.02);

    // The sounds of the pass: the paddle back with its own clip, four strokes of wood.
    EXPECT_TRUE(b.h.expectOrdered({{"step", "_9", mix + " 9"}, {"step", "_9", "hera_put 2"},
                                   {"sound", "", "se/hera_mix_1"}, {"step", "_9", "down 1"}}));
    // Collected since the events were cleared, up to the second pass reaching its step 2, so these
    // are the strokes of one stoking.
    EXPECT_EQ(b.clips("se/maki_get_").size(), 4u);
    EXPECT_EQ(b.clips("se/maki_put_").size(), 4u);
    for (const std::string& c : b.clips("se/maki_")) EXPECT_TRUE(c.back() >= '0' && c.back() <= '2') << c;
    EXPECT_EQ(b.h.countEvents("sound", "", "bgm/am"), 0u) << "only the opening plays the morning music";
}

TEST_P(Hour9, StirringSoundsNeverRepeatAndStopWithinOneSound) {
    Hour9Bench b(GetParam());
    ASSERT_TRUE(b.scene);
    const std::string mix = formName(GetParam(), "milkMix");
    b.h.world.sendMessage(b.h.object("_9"), "loop");
    ASSERT_TRUE(b.runToMarker(mix + " 8", 240));
    // The moment stirring has been switched off; the search for late sounds further down measures
    // from here.
    const double off = *b.markerTime(mix + " 8");
    std::vector<std::string> stirs = b.clips("se/hera_mix_");
    // About 150 clips of 1.2 s fit in 180 s, so 140 leaves room for gaps between them. Stopping
    // here on too few also keeps the first-clip check below from reading an empty list.
    ASSERT_GT(stirs.size(), 140u);
    EXPECT_NE(stirs.front(), "se/hera_mix_0");
    for (size_t i = 1; i < stirs.size(); ++i) EXPECT_NE(stirs[i], stirs[i - 1]) << i;
    EXPECT_FALSE(b.scene->isHeraMix);
    // Switched off, the routine ends at its next test; the paddle's own clip comes later.
    ASSERT_TRUE(b.runToMarker(mix + " 10", 10));
    // A clip that starts shortly after the switch-off is allowed, since the routine notices only
    // at its next test. The limit is one clip of 1.2 s with a little slack, plus one frame; past
    // it, only the paddle's own clip may sound.
    int late = 0;
    for (const auto& e : b.h.events())
        if (e.kind == "sound" && e.time > off + 1.25 + SceneHarness::kStep &&
            e.details.value("clip", "").rfind("se/hera_mix_", 0) == 0) {
            EXPECT_EQ(e.details.value("clip", ""), "se/hera_mix_1");
            ++late;
        }
    EXPECT_EQ(late, 1) << "only the paddle put back";
}

TEST_P(Hour9, AResetAfterEachStepOfTheOpeningPutsTheKitchenBack) {
    const bool weak = GetParam();
    // The bench isn't used here: the hour stays inactive as loaded, and the check is given its
    // path and message. States at half length shorten the many replays.
    SceneHarness h(options(0.5));
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(farm(weak)));
    // Every step of the opening, to the first of the stirring passes (the next test has those).
    const int steps = weak ? 91 : 95;
    EXPECT_EQ(h.checkResetAfterEachStep({.objectPath = "_9", .message = "run", .maxSeconds = 420, .maxSteps = steps}),
              steps);
}

TEST_P(Hour9, AResetAfterEachStepOfThePassPutsTheKitchenBack) {
    SceneHarness h(options(0.5));
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(farm(GetParam())));
    // The time limit lies above the 198.7 s that the waits of one pass take. The step count is
    // only a lower bound here, unlike in the opening.
    EXPECT_GE(h.checkResetAfterEachStep({.objectPath = "_9", .message = "loop", .maxSeconds = 215, .maxSteps = 40}),
              30);
}

// "loop" is where "run" leads: compared once the first pass has climbed the step
// and the following dog has caught up.
TEST_P(Hour9, TheEndOfTheOpeningIsWhereLoopStarts) {
    const bool weak = GetParam();
    const std::string mix = formName(weak, "milkMix");
    // Plain values only, no pointers into the scene: each bench is gone by the time the two
    // pictures are compared.
    struct Picture {
        float manX, manY, manFacing, dogX, dogFacing;
        bool door, fire;
        std::vector<std::array<float, 3>> props;  // x, y, order
        std::vector<std::string> parents;
        std::string dogState;
    };
    // Each call builds a fresh bench with the same seed, so the two messages start from the same
    // scene and neither sees what the other left.
    auto picture = [&](const char* message, double maxSeconds) {
        Hour9Bench b(weak);
        Picture p{};
        // Without a scene the picture stays all zero, which then fails against the expected 631
        // and 188.
        if (!b.scene) return p;
        b.h.world.sendMessage(b.h.object("_9"), message);
        EXPECT_TRUE(b.runToMarker(mix + " 3", maxSeconds)) << message;
        engine::GameObject *man = b.h.object("father"), *dog = b.h.object("dog");
        p = {man->position().x, man->position().y, man->localScale().x, dog->position().x, dog->localScale().x,
             b.h.object("kamado_open")->activeSelf(), b.h.object("kamado_fire")->activeSelf()};
        // A fixed order of names lets the two lists be compared element by element. Position,
        // order and parent are all kept, so a prop in the right place but under the wrong parent
        // is still noticed.
        for (const char* path : {"tank0", "tank1", "tank2", "nyusan", "rennet", "hera"}) {
            engine::GameObject* o = b.prop(std::string("") + path);
            p.props.push_back({o->position().x, o->position().y, float(orderOf(o))});
            p.parents.push_back(o->parent() ? o->parent()->path() : "");
        }
        EXPECT_EQ(b.held(), nullptr) << message;
        EXPECT_EQ(b.prop("hera")->localRotation(), 0) << message;
        if (auto* ani = dog->getComponent<engine::SpriteAnimator>()) p.dogState = ani->currentState();
        return p;
    };
    // The opening needs minutes to get to step 3 and gets 600 s; "loop" starts at the stirring, so
    // 20 s are enough.
    const Picture run = picture("run", 600), loop = picture("loop", 20);
    EXPECT_NEAR(run.manX, 631, 1e-3);
    EXPECT_NEAR(run.manY, 188, 1e-3);
    EXPECT_FLOAT_EQ(run.manX, loop.manX);
    EXPECT_FLOAT_EQ(run.manY, loop.manY);
    EXPECT_EQ(run.manFacing, 1) << "turned to the paddle";
    EXPECT_EQ(run.manFacing, loop.manFacing);
    EXPECT_FLOAT_EQ(run.dogX, loop.dogX);
    EXPECT_EQ(run.dogFacing, loop.dogFacing);
    EXPECT_TRUE(run.door && run.fire);
    EXPECT_EQ(run.door, loop.door);
    EXPECT_EQ(run.fire, loop.fire);
    EXPECT_EQ(run.props, loop.props);
    EXPECT_EQ(run.parents, loop.parents);
    // The dog's state is compared in the weak form only; in the normal form its place and facing
    // are all that is held equal.
    if (weak) {
        EXPECT_EQ(run.dogState, "huse_under_sleep");
        EXPECT_EQ(run.dogState, loop.dogState);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour9, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Weak") : std::string("Normal"); });

// A reset in the middle of a step that holds or hides something.
struct ResetCase {
    const char* message;
    const char* marker;
    const char* what;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct; without
// it a failed case would print as raw bytes.
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.message << " to " << c.marker << ": " << c.what; }

struct Hour9ResetMidStep : ::testing::TestWithParam<ResetCase> {};

TEST_P(Hour9ResetMidStep, LeavesThePaddleAtRestTheDogShownAndNothingHeld) {
    const ResetCase c = GetParam();
    Hour9Bench b(false);
    ASSERT_TRUE(b.scene);
    b.h.world.sendMessage(b.h.object("_9"), c.message);
    ASSERT_TRUE(b.runToMarker(c.marker, 600)) << c.what;
    // A fifth of a second past the marker puts the reset inside the step, while the thing is still
    // held or hidden, and the single frame after the message lets the reset take hold.
    b.h.run(0.2);
    b.h.world.sendMessage(b.h.object("_9"), "reset");
    b.h.run(1.0 / 60);
    engine::GameObject* hera = b.prop("hera");
    ASSERT_TRUE(hera) << "the paddle is back under its home";
    EXPECT_EQ(hera->localRotation(), 0) << c.what;
    EXPECT_EQ(orderOf(hera), -5) << c.what;
    EXPECT_NEAR(hera->position().x, 637, 1e-3) << c.what;
    EXPECT_EQ(b.held(), nullptr) << c.what;
    EXPECT_FALSE(b.scene->isHeraMix) << c.what;
    EXPECT_FLOAT_EQ(b.h.object("dog")->localScale().y, 1) << c.what;
    // The sign of x is the way the dog faces, which a reset may leave either way; only its size is
    // fixed.
    EXPECT_FLOAT_EQ(std::abs(b.h.object("dog")->localScale().x), 1) << c.what;
    EXPECT_NEAR(b.prop("tank1")->position().x, 647, 1e-3) << c.what;
    EXPECT_EQ(orderOf(b.prop("tank1")), -4) << c.what;
    EXPECT_FALSE(b.h.object("kamado_open")->activeSelf() || b.h.object("kamado_fire")->activeSelf()) << c.what;
    // Sounds from before the reset are dropped, then three seconds are played. That is more than
    // twice the longest effect clip, 1.2 s, so a sound loop still running would start another clip
    // in that time.
    b.h.clearEvents();
    b.h.run(3);
    EXPECT_EQ(b.clips("se/").size(), 0u) << c.what << ": nothing of the hour sounds on";
}

INSTANTIATE_TEST_SUITE_P(
    Holds, Hour9ResetMidStep,
    ::testing::Values(ResetCase{"loop", "milkMix 6", "the paddle held at 90 degrees while stirring"},
                      ResetCase{"loop", "hera_get 2", "the paddle just taken"},
                      ResetCase{"run", "ready 3.4 tank 1", "the middle churn carried"},
                      ResetCase{"run", "ready 36.3", "the dog hidden in the man's picture"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Hour9Checks, TooFewTanksIsSaidOnceAndTheOpeningGoesOn) {
    // Two churns leave index 2 missing, and scale 0 gets the opening over quickly.
    Hour9Bench b(false, 0, 2);
    ASSERT_TRUE(b.scene);
    b.h.world.sendMessage(b.h.object("_9"), "run");
    ASSERT_TRUE(b.runToMarker("milkMix 1", 400)) << "a missing churn skips its steps only";
    const auto errors = b.h.errors();
    // Exactly one message is wanted, though the opening comes to the missing churn in more than
    // one step.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("milkTanks") != std::string::npos; }),
              1);
    EXPECT_EQ(b.h.countEvents("sound", "", "se/milk_in_2"), 0u);
    EXPECT_EQ(b.h.countEvents("sound", "", "se/milk_in_1"), 1u);
}

// The shipped farm at nine: the real states, hand points and clips, no error.
TEST(Hour9Shipped, AtNineTheManCarriesTheFirstChurnWithoutAnError) {
    // No message is sent here: the clock stands at nine exactly, and the farm itself has to start
    // the hour.
    core::ShippedFarm farm("hour9-shipped", engine::DateTime::make(2027, 1, 3, 9, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    // The first churn on its way to the pot.
    farm.frames(60 * 20);
    engine::GameObject* hour = farm.world.find("_9");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* man = farm.world.findWithTag("Father");
    engine::GameObject* churn = farm.world.find("milkTank0");
    ASSERT_TRUE(man && churn);
    EXPECT_EQ(churn->parent(), man);
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
