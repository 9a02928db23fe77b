// The dream of the cart drives on the story's bench: one cycle's steps in order
// under three draws, its drives through the farm's cart drive, the hay over the
// field and the dog's chase, a reset after every step putting the tedder back
// with its colour as before, and the shipped night of day 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "story/dream_cart.hpp"
#include "tests/story/story_bench.hpp"
#include "tests/story/story_farm.hpp"
#include "tests/support/tedder_checks.hpp"

namespace story {
namespace {

using core::RandomPolicy;
using core::SceneHarness;

// One dream on a fresh bench, active but not yet running: a test either sends run for the whole
// cycle or calls a single part such as moveCar by itself.
struct Bench {
    SceneHarness h{story_test::options()};
    dream_3* dream = nullptr;
    explicit Bench(RandomPolicy policy = RandomPolicy::Seeded) {
        // Expected errors are registered ahead of the load, so those logged during it are already
        // covered.
        h.expectError("no alertScript");
        h.expectError("no hand point for sprite \"harness_pixel\"");
        EXPECT_TRUE(h.loadJson(story_test::benchScene().dump())) << ::testing::PrintToString(h.errors());
        // The policy goes in before the dream is activated, so draws made on activation follow it
        // too.
        h.useRandom(policy, 3);
        h.object("dream_3")->setActive(true);
        dream = h.component<dream_3>("dream_3");
    }
    void run() { h.world.sendMessage(h.object("dream_3"), "run"); }
    engine::GameObject* cart() const { return h.object("tedder"); }
    float rake() const { return h.object("tedder/tedderRake")->position().x; }
    // Counts over all events since the bench began, so times is a running total: asking for "turn
    // 1" twice waits for the second cycle, not for two more. The marker must match whole, so "turn
    // 1" does not count "turn 10".
    bool markerSeen(const std::string& marker, size_t times = 1) const {
        size_t n = 0;
        for (const auto& e : h.events())
            n += e.kind == "step" && e.path == "dream_3" && e.details.value("marker", "") == marker;
        return n >= times;
    }
    bool playUntil(const std::string& marker, size_t times, double maxSeconds) {
        return h.runUntil([&] { return markerSeen(marker, times); }, maxSeconds);
    }
    std::string cartState() const { return cart()->getComponent<engine::SpriteAnimator>()->currentState(); }
};

// ---- one cycle

class Dream3Cycle : public ::testing::TestWithParam<RandomPolicy> {};

// The order of the steps must hold whatever is drawn, so the same lists are checked under each
// policy.
TEST_P(Dream3Cycle, TheFortyStepsDriveLeftTurnDriveRightTurnAndBeginAgain) {
    Bench b(GetParam());
    b.run();
    // No frame has been played since run was sent, so the message itself must have placed,
    // mirrored and untagged the cart.
    EXPECT_EQ(b.cart()->position().x, -680);
    EXPECT_LT(b.cart()->localScale().x, 0);
    EXPECT_EQ(b.cart()->tag, "Untagged") << "out of the colour zones' layer";
    ASSERT_TRUE(b.playUntil("turn 1", 2, 400)) << "a second cycle";
    std::vector<core::ExpectedEvent> steps;
    for (int i = 1; i <= 6; ++i) steps.push_back({"step", "dream_3", "run " + std::to_string(i)});
    for (int i = 1; i <= 40; ++i) steps.push_back({"step", "dream_3", "turn " + std::to_string(i)});
    steps.push_back({"step", "dream_3", "turn 1"});
    EXPECT_TRUE(b.h.expectOrdered(steps));
    // The Part's picture of one cycle, drives, turns and the man's walks among the steps.
    EXPECT_TRUE(b.h.expectOrdered({{"step", "dream_3", "turn 1"},
                                   {"animation", "tedder", "\"idle_father\""},
                                   {"drive", "tedder", "\"to\":-1150"},
                                   {"arrive", "tedder", "\"facing\":\"left\""},
                                   {"step", "dream_3", "turn 3"},
                                   {"animation", "tedder", "\"getoff\""},
                                   {"walk", "father", "\"to\":-1168"},
                                   {"animation", "father", "\"uma_setting\""},
                                   {"animation", "tedder", "\"turn_1\""},
                                   {"place", "tedder", "\"x\":-1120"},
                                   {"animation", "tedder", "\"turn_2\""},
                                   {"walk", "dog", "\"to\":-1115"},
                                   {"animation", "tedder", "\"risein\""},
                                   {"step", "dream_3", "turn 21"},
                                   {"drive", "tedder", "\"to\":-650"},
                                   {"arrive", "tedder", "\"facing\":\"right\""},
                                   {"walk", "father", "\"to\":-632"},
                                   {"place", "tedder", "\"x\":-680"},
                                   {"walk", "dog", "\"to\":-690"},
                                   {"step", "dream_3", "turn 40"}}));
    EXPECT_TRUE(b.h.expectOrdered({{"sound", "music", "bgm/pm\",\"loop\":false", 10, 11.2}})) << "once, after 10 s";
    // Counted after the second cycle has begun, so music started anew with each cycle would fail
    // here.
    EXPECT_EQ(b.h.countEvents("sound", "music", "bgm/pm"), 1u);
    // The dream's turns are silent and nobody climbs with a sound: only the drives loop.
    EXPECT_EQ(b.h.countEvents("sound", "", "se/car_run\""), 3u) << "two drives a cycle, and the next cycle's first";
    EXPECT_EQ(b.h.countEvents("sound", "", "se/car_risein"), 0u);
    EXPECT_EQ(b.h.countEvents("sound", "", "se/car_getoff"), 0u);
    EXPECT_TRUE(b.h.expectOrdered({{"step", "dream_3", "turn 40"}, {"drive", "tedder", "\"from\":-680"}}))
        << "a cycle ends where it began";
    EXPECT_EQ(b.h.object("father")->localScale().y, 0) << "hidden: the tedder draws him";
}

INSTANTIATE_TEST_SUITE_P(Policies, Dream3Cycle,
                         ::testing::Values(RandomPolicy::Lowest, RandomPolicy::Highest, RandomPolicy::Seeded));

// ---- the drives, through the farm's one cart drive

struct Drive {
    const char* name;
    float from, to;
    // Whether the way is long enough to reach 15. From 4, gaining 8 a second, that takes (15 * 15
    // - 4 * 4) / (2 * 8), about 13 units: the 470 of Leg and Back suffice, the 10 and 9 of the
    // short ones do not.
    bool reachesTop;
};

class Dream3Drive : public ::testing::TestWithParam<Drive> {};

TEST_P(Dream3Drive, RampsToFifteenSlowsOnlyAfterItAndPairsItsHoofbeats) {
    const Drive d = GetParam();
    Bench b;
    b.cart()->setPosition({d.from, -34, 0});
    // Called without run, so no step of the cycle moves the cart and the speeds below belong to
    // this drive alone.
    b.dream->moveCar(d.to, 0, "");
    auto* player = b.cart()->getComponent<engine::SpriteAnimator>();
    std::vector<float> speeds, playbacks;
    float was = d.from;
    // The exact comparison can end the loop because the drive finishes on its target; the frame
    // limit stops one that never arrives, and the assertion after the loop reports it.
    for (int frame = 0; frame < 60 * 60 && b.cart()->position().x != d.to; ++frame) {
        b.h.run(SceneHarness::kStep);
        // Speed is taken from the distance covered in the frame, not from a value the drive
        // reports.
        speeds.push_back(std::abs(b.cart()->position().x - was) / static_cast<float>(SceneHarness::kStep));
        playbacks.push_back(static_cast<float>(player->stateSpeed("walk")));
        was = b.cart()->position().x;
    }
    ASSERT_EQ(b.cart()->position().x, d.to) << "ends exactly on its target";
    speeds.pop_back();  // the arrival frame snaps to the target
    playbacks.pop_back();
    ASSERT_FALSE(speeds.empty());
    EXPECT_NEAR(speeds.front(), 4, 0.01) << "starts at 4";
    // Playback is 0.5 + 0.5 * speed / 15, thus 1 at top speed. The first frame moves at 4, but the
    // playback is read after it, when the speed has already grown by 8 * kStep.
    EXPECT_NEAR(playbacks.front(), 0.5 + 0.5 * (4 + 8 * SceneHarness::kStep) / 15, 1e-3);  // 0.633 plus a frame
    const float top = *std::max_element(speeds.begin(), speeds.end());
    if (d.reachesTop) {
        EXPECT_NEAR(top, 15, 0.01);
        EXPECT_FLOAT_EQ(*std::max_element(playbacks.begin(), playbacks.end()), 1);
        const auto peak = std::find_if(speeds.begin(), speeds.end(), [](float s) { return s > 14.99f; });
        // Searched from the peak on, because the drive starts at 4, which is below the floor of 5
        // that holds while slowing.
        EXPECT_GE(*std::min_element(peak, speeds.end()), 5 - 0.01) << "never below 5 once at top speed";
        EXPECT_LT(speeds.back(), 15) << "slowing in its last 15 units";
    } else {
        EXPECT_TRUE(std::is_sorted(speeds.begin(), speeds.end())) << "never slows before top speed";
        EXPECT_LT(top, 15);
    }
    // Hoofbeats: pairs 0.25 s apart, the pairs 0.6 s of state time apart, no clip twice in a row.
    b.h.run(0.5);  // the last pair's second beat
    std::vector<std::pair<double, std::string>> hooves;
    for (const auto& e : b.h.events())
        if (e.kind == "sound" && e.text().find("se/uma_asi_") != std::string::npos)
            hooves.emplace_back(e.time, e.details.value("clip", e.text()));
    // Compares neighbours across the pairs as well, so the first beat of a pair must differ from
    // the last one of the pair before.
    for (size_t i = 1; i < hooves.size(); ++i) EXPECT_NE(hooves[i].second, hooves[i - 1].second) << i;
    EXPECT_EQ(hooves.size() % 2, 0u);
    // Odd indices are the second beats: 1 is compared with 0, 3 with 2, and the gaps between pairs
    // are stepped over.
    for (size_t i = 1; i < hooves.size(); i += 2) EXPECT_NEAR(hooves[i].first - hooves[i - 1].first, 0.25, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Dream3Drive,
                         ::testing::Values(Drive{"Leg", -680, -1150, true}, Drive{"Back", -1120, -650, true},
                                           Drive{"Short", -680, -690, false}, Drive{"ShortRight", -680, -671, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the hay and the dog

TEST(Dream3, ATuftEveryFifteenHundredthsOverTheFieldFromAPoolThatStaysSmall) {
    Bench b;
    b.run();
    double over = 0;
    size_t thrown = 0, seen = 0;
    for (int frame = 0; frame < 60 * 150; ++frame) {
        // Read before the frame runs, so a throw in this frame is judged by where the rake stood
        // at its start.
        const float x = b.rake();
        const bool on = x >= -1100 && x <= -700;
        b.h.run(SceneHarness::kStep);
        bool flew = false;
        // seen carries on from frame to frame, so each event is looked at once.
        for (; seen < b.h.events().size(); ++seen) flew |= b.h.events()[seen].kind == "kusaFly";
        if (flew) {
            ASSERT_TRUE(on) << x;
            ++thrown;
            // over counts only the time the rake spends above the field and stands still outside
            // it: the third tuft is due at 0.45 s of it, however long the turn between two drives
            // takes.
            EXPECT_NEAR(over, 0.15 * static_cast<double>(thrown), 1e-6);
        }
        // Added after the check, so over holds the time up to the start of the frame in which a
        // tuft flies.
        if (on) over += SceneHarness::kStep;
    }
    // At the top speed of 15 the 400 units of field take about 26.7 s, time for some 177 tufts, so
    // one full pass is enough.
    EXPECT_GT(thrown, 150u);
    EXPECT_LE(b.dream->hay.kusaList.size(), 6u) << "landed tufts fly again";
    EXPECT_GE(b.dream->hay.kusaList.size(), 4u);
}

TEST(Dream3, TheDogStopsTwentyFiveShortOfTheRakeLooksUpForThreeSecondsAndRunsOn) {
    Bench b;
    b.run();
    auto* dogPlayer = b.h.component<engine::SpriteAnimator>("dog");
    std::string last;
    double upSince = -1;
    int pauses = 0;
    for (int frame = 0; frame < 60 * 150; ++frame) {
        b.h.run(SceneHarness::kStep);
        const std::string now = dogPlayer->currentState();
        const double t = b.h.world.time().time;
        const float dog = b.h.object("dog")->position().x;
        // Only a change from run to up while hay is flying counts as a pause; the dog may look up
        // at other times, and those are not measured.
        if (last == "run" && now == "up" && b.dream->hay.isFlying) {
            ++pauses;
            upSince = t;
            // The absolute distance serves drives to the left and to the right alike.
            EXPECT_NEAR(std::abs(dog - b.rake()), 25, 1.5) << "at " << t;
            EXPECT_EQ(dog, std::nearbyint(dog)) << "put on a whole unit";
        }
        // upSince is -1 while no counted pause is open, so a run that follows some other look up
        // is not timed.
        if (upSince >= 0 && last == "up" && now == "run") {
            EXPECT_NEAR(t - upSince, 3, 0.05) << "waits 3 s";
            upSince = -1;
        }
        // Updated last, since both checks above need the state of the frame before.
        last = now;
    }
    EXPECT_GE(pauses, 2) << "it catches up with the rake again and again";
}

// ---- resets

struct Effect {
    // has says whether the tedder carries a colour effect before the dream, on whether that effect
    // is enabled; on means nothing without has.
    const char* name;
    bool has, on;
};

class Dream3Reset : public ::testing::TestWithParam<Effect> {};

TEST_P(Dream3Reset, AfterEachStepTheTedderStandsParkedWithItsColourAsBefore) {
    const Effect e = GetParam();
    Bench b;
    // Puts the tedder into its starting condition before the dream runs, so that the state after a
    // reset can be compared with it.
    const auto effect = [e](SceneHarness& bench) {
        if (!e.has) return;
        auto* fx = bench.object("tedder")->addComponent<engine::HsvEffect>();
        fx->setEnabled(e.on);
    };
    // The limit of 60 steps lies above the 46 of run and one cycle, so the resets can reach past
    // the cycle's end into the next one.
    const int markers = b.h.checkResetAfterEachStep(
        {.objectPath = "dream_3", .message = "run", .maxSeconds = 130, .maxSteps = 60, .prepare = effect,
         .afterReset = [e](SceneHarness& bench, const std::string& at) {
             engine::GameObject* car = bench.object("tedder");
             core::testing::expectTedderParked(*car, at);
             const auto* fx = car->getComponent<engine::HsvEffect>();
             // Checked both ways: an effect that was there must not be lost, and a tedder that had
             // none must not keep one.
             EXPECT_EQ(fx != nullptr, e.has) << at;
             if (fx) {
                 EXPECT_EQ(fx->enabled(), e.on) << at << ": the effect as before the dream";
             }
             EXPECT_EQ(bench.object("tedderHayField(Clone)"), nullptr) << at;
             EXPECT_EQ(bench.object("kusa_fry(Clone)"), nullptr) << at;
             EXPECT_EQ(bench.object("dog")->parent(), nullptr) << at;
             // Running, the dream flattens the father to a y scale of 0 while the tedder draws
             // him; the reset has to stand him up again.
             EXPECT_EQ(bench.object("father")->localScale().y, 1) << at;
             // The list has to be emptied along with the clones, or it would still name tufts that
             // are gone.
             EXPECT_TRUE(bench.component<dream_3>("dream_3")->hay.kusaList.empty()) << at;
         }});
    EXPECT_GE(markers, 46) << "run's six steps and the forty of a cycle";
}

INSTANTIATE_TEST_SUITE_P(Effects, Dream3Reset,
                         ::testing::Values(Effect{"On", true, true}, Effect{"Off", true, false},
                                           Effect{"None", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the dream indexes, checked at set-up

TEST(Dream3, MissingTuftStatesAndCartStatesAreSaidOnceEachAtLoad) {
    // The scene is returned by value, so the controllers swapped here do not reach other tests.
    nlohmann::json scene = story_test::benchScene();
    for (auto& t : scene["templates"])
        if (t.value("id", "") == "kusa_fry")
            for (auto& c : t["components"])
                if (c["type"] == "spriteAnimator") c["fields"]["controller"] = "father";  // no "0" to "3"
    for (auto& o : scene["objects"])
        if (o.value("id", "") == "tedder")
            for (auto& c : o["components"])
                if (c["type"] == "spriteAnimator") c["fields"]["controller"] = "dog";
    // Built without Bench, which loads the unchanged scene and expects other errors.
    SceneHarness h{story_test::options()};
    h.expectError("no alertScript");
    h.expectError("kusa_fryPrefab");
    h.expectError("carAni's controller");
    ASSERT_TRUE(h.loadJson(scene.dump()));
    const auto errors = h.errors();
    // One line for each swapped controller: a third would mean that one was reported twice. The
    // load itself still succeeds.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& line) { return line.find("dream_3") != std::string::npos; }),
              2)
        << ::testing::PrintToString(errors);
}

// ---- the shipped farm

TEST(Dream3Shipped, TheNightOfDayThreeDrivesTheTedderAndLeavesItParkedInItsColour) {
    const engine::DateTime now = engine::DateTime::make(2027, 3, 10, 23, 30, 0);
    story_test::StoryFarm story("dream-3", now, [&](engine::SaveStore& s) {
        // Three days and an hour before 23:30 on the 10th is 22:30 on the 7th, so three full days
        // have passed and the test does not sit on the edge of one.
        story_test::firstStartAt(s, now.addDays(-3).addHours(-1));
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    // Nothing below looks at a picture, so the 1600 frames are played without drawing.
    story.farm.platform->renderer->setDrawing(false);
    story.play(80, 0.05);
    ASSERT_TRUE(story.object("dream_3")->activeSelf());
    // markerTime gives -1 for a marker that never came, so zero or more means it was reached.
    EXPECT_GE(story.markerTime("dream_3", "turn 2"), 0) << "the first drive is over";
    EXPECT_GT(story.count("kusaFly", ""), 20u) << "hay flew behind the rake";
    engine::GameObject* tedder = story.object("tedder");
    ASSERT_TRUE(tedder);
    story.farm.world.sendMessage(story.object("dream_3"), "reset");
    // The reset takes the tedder from the dream's field back to its place on the farm and returns
    // the tag that run had changed to "Untagged".
    EXPECT_EQ(tedder->position().x, 309);
    EXPECT_EQ(tedder->tag, "Back_World");
    // Stricter than the check in the farm's destructor, which wants the word at the start of a
    // line; here it may not occur anywhere in the log.
    EXPECT_EQ(story.farm.log.text().find("error"), std::string::npos) << story.farm.log.text();
}

}  // namespace
}  // namespace story
