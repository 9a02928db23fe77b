// The ad block's countdown and question, the newspaper and the festival, and the
// cold sleep's blocks, on a small world with the core, the panel and the kidney.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "core/alert.hpp"
#include "core/main_script.hpp"
#include "core/remote_config.hpp"
#include "core/text_storage.hpp"
#include "core/vibration.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/save_store.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"
#include "tests/support/test_world.hpp"

namespace fs = std::filesystem;
using engine::DateTime;

namespace dureza {
namespace {

// Runs the kidney's ad block, newspaper, festival and cold sleep in a small world and checks the
// state at chosen moments of game time. AdSleepTest builds the main object, the alert and an
// inactive kidney, wires them together and then activates the kidney; a test starts a routine or
// taps a block, advances with run and looks. Draws come from LowestRandom, which makes slots, days
// and shakes predictable. Most waits end shortly before or after a change, so a shifted delay
// shows up as a failure. Tests that loop over cases reset saved keys, flags and routines
// themselves, since the whole loop shares one world.
constexpr double kFrame = 1.0 / 60.0;
const DateTime kStart = DateTime::make(2021, 3, 10, 9, 0, 0);
const std::string kFestivalLine = "festival!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

// The newspaper's 14 pictures and the block's own states.
void writeAnimations(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file);
    out << R"({"controllers": {"paper": {"states": {"Default": {"frames": [["p", 1]]})";
    // State names are group and day, from "0-0" to "1-6"; the newspaper tests compare against
    // these names.
    for (int g = 0; g < 2; ++g)
        for (int d = 0; d < 7; ++d) out << R"(, ")" << g << "-" << d << R"(": {"frames": [["p", 1]]})";
    out << R"(}}, "block": {"states": {"Default": {"frames": [["b", 1]]}, "push": {"frames": [["b", 1]]},)"
        << R"( "explosion0": {"frames": [["b", 1]]}, "explosion1": {"frames": [["b", 1]]},)"
        << R"( "explosion2": {"frames": [["b", 1]]}}}}})";
}

// Starts on a component and notes the game time another routine ends at.
Routine noteEnd(RoutineHandle routine, engine::World* world, double* endedAt) {
    // Resumes once the given routine has ended. The result goes out through a pointer, so the
    // target and the world must outlive this routine.
    co_await routine;
    *endedAt = world->time().time;
}

class AdSleepTest : public ::testing::Test {
protected:
    // Read by SetUp, so a derived fixture has to set it in its constructor.
    bool startAsleep = false;

    void SetUp() override {
        engine::GameObject* mainObject = world.createObject("main");
        mainObject->tag = "Main";
        rc = mainObject->addComponent<core::remoteConfigScript>();
        m = mainObject->addComponent<core::mainScript>();
        m->setEnabled(false);  // its routines (the bars, sounds) still run
        vib = mainObject->addComponent<core::vibrationScript>();
        texts = world.createObject("textStrage", mainObject)->addComponent<core::textStorage>();
        // The texts all differ, so the question test can tell which one was picked.
        texts->adSelect = {"yomu?", "-", "ilg?", "read?", "du?"};
        m->textStorageRef = texts;
        m->remoteConfig = rc;
        // Both dates start out equal, which makes it day 0; tests move only now to reach a later
        // day.
        m->startDate = kStart;
        m->now = kStart;
        m->isSleep = startAsleep;

        engine::GameObject* canvas = world.createObject("canvas");
        canvas->addComponent<engine::Canvas>();
        engine::GameObject* alertObject = world.createObject("alert", canvas);
        alertObject->tag = "Alert";
        alertObject->addComponent<engine::UiRect>()->position = {0, core::alertScript::upY};
        alert = alertObject->addComponent<core::alertScript>();
        alert->main = m;
        // The loop runs over the addresses of the alert's own fields, so each new object is stored
        // straight into its field.
        for (Obj* part : {&alert->panel, &alert->maru, &alert->batu}) {
            engine::GameObject* o = world.createObject("part", alertObject);
            o->addComponent<engine::UiRect>();
            o->setActive(false);
            *part = o;
        }
        alert->panelText = world.createObject("text", alertObject)->addComponent<engine::UiText>();

        // Built inactive, so the controller's set-up finds its blocks.
        engine::GameObject* kidney = world.createObject("kidney");
        kidney->setActive(false);
        kidney->tag = "Mavik";
        mavik = kidney->addComponent<mavikScript>();
        m->mavik = mavik;
        engine::GameObject* panel = world.createObject("panel", kidney);
        // The resting position: the festival test sees the panel shaken to (-1, 63) and expects it
        // back at exactly this place.
        panel->setLocalPosition({0, 64, 0});
        mavik->panel = panel;
        // Blocks are made in id order, row by row: id 23 is row 3, column 5, because 3 * 6 + 5 =
        // 23.
        for (int i = 0; i < gridCells; ++i) {
            engine::GameObject* o = world.createObject("block" + std::to_string(i), panel);
            o->addComponent<engine::SpriteRenderer>();
            o->addComponent<engine::BoxCollider2D>();
            auto* anim = o->addComponent<engine::SpriteAnimator>();
            anim->controller = "block";
            anim->setEnabled(false);  // off for plain blocks
            auto* b = o->addComponent<bloodBlockScript>();
            b->spr = o->getComponent<engine::SpriteRenderer>();
            b->surface = world.createObject("surface", o)->addComponent<engine::SpriteRenderer>();
            b->anim = anim;
        }
        // The names count from 1 and the list from 0, so "ad_1" is entry 0.
        for (int k = 1; k <= 12; ++k) mavik->adSurfaceSprites.push_back("ad_" + std::to_string(k));
        mavik->sleepBlockSprites = {"sleep_0", "sleep_1", "sleep_2", "sleep_3"};
        mavik->adCountDownBatuSptire = "batu";
        paper = makeHidden("paper");
        paper->addComponent<engine::SpriteRenderer>();
        auto* paperAnim = paper->addComponent<engine::SpriteAnimator>();
        paperAnim->controller = "paper";
        mavik->zozereverod = paperAnim;
        closeButton = makeHidden("close", canvas);
        closeButton->addComponent<engine::UiRect>();
        closeButton->addComponent<engine::UiImage>();
        auto* closeAnim = closeButton->addComponent<engine::SpriteAnimator>();
        closeAnim->controller = "paper";
        mavik->adCountdown = closeAnim;
        mask = makeHidden("mask");
        overrideCanvas = makeHidden("override", canvas);
        mavik->zozereverodMask = mask;
        mavik->zozereverodOverrideCanvas = overrideCanvas;
        tv = world.createObject("camera")->addComponent<engine::OldTvFilter>();
        tv->setEnabled(false);
        mavik->oldTvFilter = tv;

        // Activated only after the references above are set, because its set-up runs now and uses
        // them.
        kidney->setActive(true);
        world.frame(kFrame);  // set-up and start
        if (!startAsleep) {
            // Each test starts the interval loop itself, with its own state.
            mavik->stopAllRoutines();
            // Colours 2 and 3 alternate like a chessboard, (0,0) = 2, (0,1) = 3, (1,0) = 3, so no
            // block touches one of its own colour.
            for (int r = 0; r < gridRows; ++r)
                for (int c = 0; c < gridColumns; ++c) mavik->grid().setBlock({r, c}, 2 + (r + c) % 2, 0);
        }
    }

    engine::GameObject* makeHidden(const char* name, engine::GameObject* parent = nullptr) {
        engine::GameObject* o = world.createObject(name, parent);
        o->setActive(false);
        return o;
    }
    void run(double seconds) { world.runFor(seconds, kFrame); }
    // at() throws on an id outside the grid instead of reading past the list.
    bloodBlockScript& blk(int id) { return *mavik->blocks.at(static_cast<size_t>(id)).get(); }
    const GridBlock& model(int id) { return mavik->grid().block(id); }
    std::string paperState() { return mavik->zozereverod->currentState(); }
    bool paperShown() { return paper->activeSelf(); }
    // Two separate things can stop taps, a block held for some reason and an open alert, and both
    // have to be clear.
    bool acceptsTaps() { return !mavik->isBlocked() && !mavik->isAlert; }
    // Turns the bottom-right block into a fresh ad block.
    bloodBlockScript& placeAdBlock() {
        // Does by hand what the queue would otherwise bring about: the grid's number, the block's
        // own set-up and the pending flag have to agree, or the countdown and the interval loop
        // would see different things.
        mavik->grid().setBlock({3, 5}, IncomingQueue::adColor, 0);
        blk(23).adSetup();
        mavik->isAdBlock = true;
        return blk(23);
    }
    // The newspaper open and its close button taken.
    void openNewspaper(int day = 3) {
        // Starts the view directly, without the question, so the filter and the ad flag stay as
        // the test left them.
        mavik->startRoutine(mavik->zozereverodView(day, false), "zozereverodView");
        run(1.05);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(closeButton->activeSelf());
    }
    size_t festivalLines() const {
        size_t n = 0;
        for (size_t at = log.text().find(kFestivalLine); at != std::string::npos;
             at = log.text().find(kFestivalLine, at + 1))
            ++n;
        return n;
    }

    // Declared before bench, so the world is built with this source and destroyed before it is
    // removed.
    engine::ScopedRandom random{std::make_unique<engine::LowestRandom>()};
    engine::LogCapture log;
    testing_support::TestWorld bench{"farm-adsleep", [](const fs::path& d) {
        testing_support::writeLevelTables(d, [](int) { return 100.0f; }, 30);
        writeAnimations(d / "animations" / "kidney.json");
        // The game's clip list: a sound table naming unknown clips stops the game.
        fs::create_directories(d / "audio");
        fs::copy_file(fs::path(FARM_DATA_DIR) / "audio" / "manifest.json", d / "audio" / "manifest.json");
    }};
    // These refer to members of bench and have to stay below it.
    engine::World& world = bench.world;
    std::unique_ptr<engine::SaveStore>& store = bench.store;
    std::unique_ptr<engine::Platform>& platform = bench.platform;
    core::remoteConfigScript* rc = nullptr;
    core::mainScript* m = nullptr;
    core::vibrationScript* vib = nullptr;
    core::textStorage* texts = nullptr;
    core::alertScript* alert = nullptr;
    mavikScript* mavik = nullptr;
    engine::GameObject *paper = nullptr, *closeButton = nullptr, *mask = nullptr, *overrideCanvas = nullptr;
    engine::OldTvFilter* tv = nullptr;
    double endedAt = -1;  // set by noteEnd
};

// ---- the ad block's countdown

struct GrowCase {
    const char* name;
    // The interval before and after one countdown. It grows by 10 and is then held between 60 and
    // 300: 295 would be 305 and becomes 300, 30 would be 40 and becomes 60.
    float before, after;
};
// GoogleTest finds this by its argument type and prints the case's name in place of raw bytes.
void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.name; }

class AdCountdown : public AdSleepTest, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(AdCountdown, TwelvePicturesThenAnOrdinaryBlockAndALongerInterval) {
    const GrowCase& c = GetParam();
    mavik->adCycleTime = c.before;
    bloodBlockScript& ad = placeAdBlock();
    // The half second puts each check in the middle between two changes: picture k is looked for
    // at k + 0.5 seconds, and the block is ordinary again at 13.5.
    run(0.5);
    EXPECT_EQ(ad.surface->spriteName, "");
    for (int k = 1; k <= 12; ++k) {
        run(1.0);
        EXPECT_EQ(ad.surface->spriteName, "ad_" + std::to_string(k)) << "second " << k;
        EXPECT_EQ(ad.num(), IncomingQueue::adColor);
    }
    run(1.0);
    EXPECT_GE(ad.num(), 0);
    EXPECT_LT(ad.num(), IncomingQueue::adColor);
    // The grid's status, the grid's drawing and the block itself each hold the number, and all
    // three must have changed together.
    EXPECT_EQ(mavik->grid().status({3, 5}), (CellStatus{0, ad.num(), 23}));
    EXPECT_EQ(mavik->grid().drawing({3, 5}), ad.num());
    EXPECT_FALSE(mavik->isAdBlock);
    EXPECT_FLOAT_EQ(mavik->adCycleTime, c.after);
    // The fallback -1 tells a missing key from a saved interval.
    EXPECT_FLOAT_EQ(store->getFloat("AD_CYCLE_TIME", -1), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdCountdown,
                         ::testing::Values(GrowCase{"Grows", 100, 110}, GrowCase{"StopsAtTheHighLimit", 295, 300},
                                           GrowCase{"StaysAtTheHighLimit", 300, 300},
                                           GrowCase{"NeverUnderTheLowLimit", 30, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the interval's start value

TEST_F(AdSleepTest, TheSavedIntervalIsKeptInsideTheLimits) {
    // Comparisons with NaN are false, so a plain clamp would let it through; it has to end as the
    // low limit, 60.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // A saved value wins over the remote one. Whichever is used is moved to the nearer limit when
    // it lies outside, 5 to 60 and 1000 to 300, and only such a correction is logged.
    const struct {
        const char* name;
        bool saved;
        float savedValue, remote, expected;
        bool logged;
    } cases[] = {
        {"saved inside", true, 150, 120, 150, false},  {"remote default", false, 0, 120, 120, false},
        {"saved too short", true, 5, 120, 60, true},   {"saved too long", true, 1000, 120, 300, true},
        {"remote no number", false, 0, nan, 60, true}, {"remote too long", false, 0, 9999, 300, true},
    };
    mavik->exp = 1'000'000'000;  // the first ad block comes at once
    for (const auto& c : cases) {
        // Removes what the case before left behind; otherwise the remote value would not be
        // reached.
        store->deleteKey("AD_CYCLE_TIME");
        if (c.saved) store->setFloat("AD_CYCLE_TIME", c.savedValue);
        rc->adCycleTime = c.remote;
        log.clear();
        const RoutineHandle loop = mavik->startRoutine(mavik->adChecker(), "adChecker");
        run(1.1);
        EXPECT_FLOAT_EQ(mavik->adCycleTime, c.expected) << c.name;
        EXPECT_EQ(log.contains("ad cycle"), c.logged) << c.name;
        // Without this the loops of earlier cases would go on beside the next one and change the
        // same interval.
        mavik->stopRoutine(loop);
    }
}

// ---- the interval loop

TEST_F(AdSleepTest, FirstAdBlockWaitsForAThirdOfTheFirstPrice) {
    const int64_t price = mavik->blockPlaceGet(0);
    // With a price under 3 the value below, price / 3 - 1, would be negative.
    if (price < 3) GTEST_SKIP() << "no shop prices in this build";
    // Just under a third, and further down a third rounded up: a price of 100 gives 32, which must
    // not be enough, and then 34, which must be.
    mavik->exp = price / 3 - 1;
    mavik->startRoutine(mavik->adChecker(), "adChecker");
    run(5);
    EXPECT_FALSE(mavik->adEnabled);
    EXPECT_FALSE(mavik->isAdBlock);
    mavik->exp = (price + 2) / 3;
    run(3.1);  // checked every 3 s
    EXPECT_TRUE(mavik->adEnabled);
    EXPECT_TRUE(mavik->isAdBlock);
}

TEST_F(AdSleepTest, ALevelBoughtPutsTheAdIntoTheQueueAndTheCountPausesWhileOneIsPending) {
    mavik->parameterLevels = 1;
    // Lowered because the interval of 5 would otherwise be raised to the usual low limit of 60.
    // With a change value of 0 it also stays at 5 throughout.
    rc->adCycleTimeLimitLow = 2;
    rc->adCycleTime = 5;
    rc->adCycleChangeValue = 0;
    mavik->startRoutine(mavik->adChecker(), "adChecker");
    run(1.05);
    EXPECT_EQ(mavik->queue().peek(0).color, IncomingQueue::adColor);  // slot 0 drawn by the lowest random
    EXPECT_TRUE(mavik->isAdBlock);
    // Already used up: adEnabled says an ad may come, isAdBlock that one is pending, and the step
    // into the queue swaps the first for the second.
    EXPECT_FALSE(mavik->adEnabled);

    mavik->adSelectFalse();  // counting again: 6 counted seconds exceed 5
    run(3);
    mavik->adComplete(false);  // a festival in between
    run(30.4);
    EXPECT_FALSE(mavik->isBoost);
    EXPECT_FALSE(mavik->adEnabled);  // only 3 seconds were counted so far
    // The count now stands at about 5, which does not exceed 5; the next 2.5 seconds bring the
    // sixth. Had the festival's 30 seconds counted, the ad would have been ready long before.
    run(2);
    EXPECT_FALSE(mavik->adEnabled);
    run(2.5);
    EXPECT_TRUE(mavik->adEnabled);
    EXPECT_TRUE(mavik->isAdBlock);
}

// ---- the question

TEST_F(AdSleepTest, APressedAdBlockAsksOnceAndTheVeryFirstQuestionOffersNoNo) {
    // A stored ZOZEREVEROD_CASHDAY marks a player who has opened a newspaper before; without it
    // the question shows no refusal button.
    const struct {
        bool openedBefore;
        bool batu;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        store->deleteKey("ZOZEREVEROD_CASHDAY");
        alert->isAlert = false;
        if (c.openedBefore) store->setInt("ZOZEREVEROD_CASHDAY", 2);
        mavik->exp = 1'000'000'000;
        const RoutineHandle loop = mavik->startRoutine(mavik->adChecker(), "adChecker");
        bloodBlockScript& ad = placeAdBlock();
        EXPECT_EQ(mavik->tap(23), TapKind::AdPress);
        EXPECT_EQ(ad.anim->currentState(), "push");
        EXPECT_GT(vib->vibCheck, 0);  // strong
        // The press only starts the push animation; the question follows within the next 0.75
        // seconds.
        EXPECT_FALSE(alert->isAlert);
        run(0.75);
        EXPECT_LT(ad.num(), IncomingQueue::adColor);  // an ordinary block now
        EXPECT_TRUE(alert->isAlert);
        EXPECT_EQ(alert->batuVisibled, c.batu) << c.openedBefore;
        EXPECT_EQ(alert->callbackObject.get(), &mavik->gameObject());
        // The alert keeps its answers as method names, so renaming either method means changing
        // these strings too.
        EXPECT_EQ(alert->callbackMaru, "adSelectTrue");
        EXPECT_EQ(alert->callbackBatu, "adSelectFalse");
        EXPECT_EQ(alert->pageTexts, std::vector<std::string>{"read?"});
        EXPECT_TRUE(mavik->batuVisibled);  // every later question offers it
        run(2);
        alert->buttonDownBatu();
        // The refusal takes effect inside the call, with no frame in between, so the interval can
        // count again at once.
        EXPECT_FALSE(mavik->isAdBlock);
        run(1);
        mavik->stopRoutine(loop);
    }
}

// ---- the newspaper

TEST_F(AdSleepTest, YesOpensTheDaysNewspaperForTheLanguageGroup) {
    // Days past the last picture stay on it: day 9 shows day 6, not 9 % 7 = 2. Language 0 reads
    // group 0, while 3 and 4 read group 1.
    const struct {
        int days, language;
        const char* state;
        int savedDay;
    } cases[] = {{9, 3, "1-6", 6}, {2, 0, "0-2", 2}, {0, 4, "1-0", 0}};
    for (const auto& c : cases) {
        m->now = kStart + engine::TimeSpan::fromDays(c.days);
        m->languageNumber = c.language;
        mavik->adAlert();
        run(2);
        alert->buttonDownMaru();
        run(0.5);
        EXPECT_TRUE(tv->enabled());
        // After half a second the filter is half way to its final 0.4; the tolerance covers the
        // frame the check falls on.
        EXPECT_NEAR(tv->fade, 0.2f, 0.02f);
        EXPECT_FALSE(paperShown());
        run(1.55);
        ASSERT_TRUE(paperShown()) << c.days;
        EXPECT_EQ(paperState(), c.state);
        EXPECT_FLOAT_EQ(tv->fade, 0.4f);
        // The mask and the extra canvas belong to the second picture group only, so language 0
        // must leave both hidden.
        EXPECT_EQ(mask->activeSelf(), c.language != 0);
        EXPECT_EQ(overrideCanvas->activeSelf(), c.language != 0);
        EXPECT_EQ(store->getInt("ZOZEREVEROD_CASHDAY", -1), c.savedDay);
        EXPECT_FALSE(acceptsTaps());
        EXPECT_FALSE(closeButton->activeSelf());

        mavik->adCountDownButton();  // still opening: not taken
        run(1.05);
        EXPECT_TRUE(paperShown());
        EXPECT_TRUE(closeButton->activeSelf());
        EXPECT_EQ(closeButton->getComponent<engine::UiImage>()->spriteName, "batu");

        mavik->adCountDownButton();
        run(2);
        EXPECT_FALSE(paperShown());
        EXPECT_FALSE(mask->activeSelf());
        // Longer than the festival's 30 seconds, so the next case does not begin inside it.
        run(31);  // the festival
    }
}

TEST_F(AdSleepTest, ClosingStartsOneThirtySecondFestival) {
    // openNewspaper skips the question, so the pending ad and the running filter that it would
    // have left are set by hand.
    mavik->isAdBlock = true;
    tv->setEnabled(true);
    tv->fade = 0.4f;
    openNewspaper();
    // Sent by name, which covers the message route as well as the direct call used in the other
    // tests.
    world.sendMessage(&mavik->gameObject(), "adCountDownButton");
    world.sendMessage(&mavik->gameObject(), "adCountDownButton");  // a second press while it closes
    run(0.6);
    EXPECT_TRUE(paperShown());
    EXPECT_FALSE(acceptsTaps());
    run(0.15);
    EXPECT_FALSE(paperShown());
    EXPECT_FALSE(closeButton->activeSelf());
    EXPECT_TRUE(acceptsTaps());
    EXPECT_EQ(festivalLines(), 1u);
    // The ad stays pending through the festival, which keeps the interval from counting until it
    // is over.
    EXPECT_TRUE(mavik->isAdBlock);
    EXPECT_FALSE(mavik->isBoost);
    run(0.3);
    EXPECT_TRUE(mavik->isBoost);
    EXPECT_EQ(mavik->panel->localPosition(), (engine::Vec3{-1, 63, 0}));  // shaking, lowest draws
    run(0.7);
    EXPECT_FALSE(tv->enabled());
    EXPECT_FLOAT_EQ(tv->fade, 0);
    // Counted from the press, this ends at 0.6 + 0.15 + 0.3 + 0.7 + 29.1 = 30.85 seconds and the
    // next step at 31.15. The boost began between 0.75 and 1.05, so it has to last about 30.
    run(29.1);
    EXPECT_TRUE(mavik->isBoost);
    run(0.3);
    EXPECT_FALSE(mavik->isBoost);
    EXPECT_FALSE(mavik->isAdBlock);
    EXPECT_EQ(mavik->panel->localPosition(), (engine::Vec3{0, 64, 0}));
    EXPECT_EQ(festivalLines(), 1u);
}

TEST_F(AdSleepTest, ClosingTheNewspaperLeavesAnotherOwnersBlock) {
    using R = mavikScript::Reason;
    const struct {
        const char* name;
        int hold;  // 0 none, 1 the death, 2 the farewell, 3 the wake-up
    } cases[] = {{"nobody", 0}, {"death", 1}, {"farewell", 2}, {"wakeUp", 3}};
    for (const auto& c : cases) {
        openNewspaper();
        // Blocks are held by reason, and closing the newspaper may give back only its own. A hold
        // taken while the paper is open must still stop taps afterwards.
        if (c.hold == 1) m->dead();
        if (c.hold == 2) mavik->setBlock(R::Farewell, true);
        if (c.hold == 3) mavik->setBlock(R::WakeUp, true);
        mavik->adCountDownButton();
        run(2);
        EXPECT_FALSE(paperShown()) << c.name;
        EXPECT_EQ(mavik->isBlocked(), c.hold != 0) << c.name;
        run(31);
        // Clears every kind of hold the cases use, whichever one this case took, so the next
        // starts free.
        mavik->isBlock = false;
        mavik->setBlock(R::Farewell, false);
        mavik->setBlock(R::WakeUp, false);
    }
}

// ---- the sleep

TEST_F(AdSleepTest, GoingToSleepTakesFifteenAndAHalfSecondsAndSavesUnlessTheDeveloperSaysNot) {
    const struct {
        // debugNotSave counts only together with debugEnabled, so of the four combinations just
        // the last leaves the sleep unsaved.
        bool debugEnabled, debugNotSave, saved;
    } cases[] = {{false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const auto& c : cases) {
        // Removed so that hasKey shows what this case wrote and not the one before.
        store->deleteKey("IS_SLEEP");
        m->isSleep = false;
        m->debugEnabled = c.debugEnabled;
        m->debugNotSave = c.debugNotSave;
        // Game time is not negative, so a value below 0 means the routine has not ended yet.
        endedAt = -1;
        const double began = world.time().time;
        mavik->startRoutine(noteEnd(mavik->sleepBlockAllChange(), &world, &endedAt), "noteEnd");
        // No frame has run yet: the routine gets as far as its first wait inside startRoutine, so
        // the sleep is set and saved before any block changes.
        EXPECT_TRUE(m->isSleep);
        EXPECT_EQ(store->hasKey("IS_SLEEP"), c.saved);
        run(15.5);
        EXPECT_LT(endedAt, 0);
        run(0.2);
        // Routines go on only at frames, so the end may lie up to two frames from the nominal
        // time.
        EXPECT_NEAR(endedAt - began, 15.6, 2 * kFrame);
        for (int id = 0; id < gridCells; ++id) {
            // Each sleep block has a number of its own, 5 to 28, so no two of them count as the
            // same colour.
            EXPECT_EQ(model(id).num, 5 + id);
            EXPECT_EQ(model(id).level, 0);
            EXPECT_EQ(mavik->grid().drawing({id / gridColumns, id % gridColumns}), 5 + id);
            EXPECT_EQ(blk(id).spr->spriteName, "sleep_0");
            EXPECT_EQ(blk(id).surface->spriteName, "");
        }
    }
}

TEST_F(AdSleepTest, TheRepairTakesThirtySecondsAndSlidesBothMarksToZero) {
    const struct {
        // The black mark starts at (max - min) / max: 72 and 24 give 48 / 72, 48 and 12 give 36 /
        // 48. A maximum below the minimum, or a minimum of 0, is logged and replaced by the values
        // for 72 and 24.
        float maxDead, minDead, black;
        bool logged;
    } cases[] = {{72, 24, 48.0f / 72, false}, {48, 12, 36.0f / 48, false}, {10, 20, 48.0f / 72, true},
                 {72, 0, 48.0f / 72, true}};
    for (const auto& c : cases) {
        // Sleep is on only while the blocks are turned; the repair then starts with the player
        // awake over a grid still full of sleep blocks.
        m->isSleep = true;
        for (int id = 0; id < gridCells; ++id) blk(id).sleepBlockChange();
        m->isSleep = false;
        m->over2030 = true;
        m->maxLife = 100;
        // With a maxLife of 100 this puts the gray mark at 40 / 100 = 0.4.
        m->toxinValue = 40;
        rc->maxDeadTime = c.maxDead;
        rc->minDeadTime = c.minDead;
        store->setFloat("TOXIN_VALUE", 40);
        log.clear();
        endedAt = -1;
        const double began = world.time().time;
        const RoutineHandle repair = mavik->startRoutine(mavik->sleepBlockAllRepair(), "sleepBlockAllRepair");
        // Waits on the handle of the repair already running, so the repair itself is started only
        // once.
        mavik->startRoutine(noteEnd(repair, &world, &endedAt), "noteEnd");
        // 30 seconds over 24 blocks is 1.25 each, so by now block 23 is bursting and block 22 is
        // still asleep.
        run(1.25);
        EXPECT_FLOAT_EQ(mavik->lifeBarBlackValue, c.black);
        EXPECT_FLOAT_EQ(mavik->lifeBarGrayValue, 0.4f);
        EXPECT_EQ(log.contains("dead times"), c.logged);
        EXPECT_TRUE(model(23).isExplotion);  // the last block first
        EXPECT_GE(model(22).num, 5);
        run(1.2);
        // The gray mark falls in 24 equal steps, one for each block; this is after the first.
        EXPECT_FLOAT_EQ(mavik->lifeBarGrayValue, 0.4f * 23 / 24);
        run(27.4);
        EXPECT_LT(endedAt, 0);
        // At 29.85 seconds the saved value is still the old one: the repair writes the 0 only when
        // it completes.
        EXPECT_FLOAT_EQ(store->getFloat("TOXIN_VALUE", -1), 40);
        run(0.2);
        EXPECT_NEAR(endedAt - began, 30, 2 * kFrame);
        EXPECT_FLOAT_EQ(mavik->lifeBarBlackValue, 0);
        EXPECT_FLOAT_EQ(mavik->lifeBarGrayValue, 0);
        EXPECT_FLOAT_EQ(store->getFloat("TOXIN_VALUE", -1), 0);
        for (int id = 0; id < gridCells; ++id) EXPECT_LT(model(id).num, IncomingQueue::adColor) << id;
        m->over2030 = false;
    }
}

class AsleepTest : public AdSleepTest {
protected:
    // Done in the constructor because GoogleTest calls SetUp right after it.
    AsleepTest() { startAsleep = true; }
};

TEST_F(AsleepTest, AGameStartedAsleepHasOnlySleepBlocksAndNoAds) {
    // Awake, this much would bring an ad at once. SetUp leaves the kidney's own routines running
    // in a game started asleep, so the missing ads come from the sleep and not from a stopped
    // loop.
    mavik->exp = 1'000'000'000;
    run(5);
    for (int id = 0; id < gridCells; ++id) {
        EXPECT_EQ(model(id).num, 5 + id);
        EXPECT_EQ(blk(id).spr->spriteName, "sleep_0");
    }
    EXPECT_FALSE(mavik->adEnabled);
    EXPECT_FALSE(mavik->isAdBlock);
    for (int slot = 0; slot < IncomingQueue::size; ++slot)
        EXPECT_NE(mavik->queue().peek(slot).color, IncomingQueue::adColor);
}

TEST_F(AsleepTest, ASleepBlockBurstsAndOpensANewspaperWithNoTapsAndNoFestival) {
    m->now = kStart + engine::TimeSpan::fromDays(2);
    const struct {
        int id;
        const char* state;  // the first one tapped opens day 6, the lowest random day 0 after
    } taps[] = {{5, "1-6"}, {17, "1-0"}};
    for (const auto& t : taps) {
        EXPECT_EQ(mavik->tap(t.id), TapKind::SleepPress);
        EXPECT_EQ(blk(t.id).anim->currentState(), "explosion0");
        EXPECT_GT(vib->vibCheck, 0);
        // The neighbour is tried right after the press, during the burst and with the paper open;
        // a second tap at any of these moments must not start another newspaper.
        EXPECT_EQ(mavik->tap(t.id + 1), TapKind::Ignored);
        run(0.35);
        // The burst is only an animation: the block keeps its number and stays a sleep block.
        EXPECT_EQ(model(t.id).num, 5 + t.id);
        EXPECT_EQ(mavik->tap(t.id + 1), TapKind::Ignored);
        run(2);
        ASSERT_TRUE(paperShown());
        EXPECT_EQ(paperState(), t.state);
        // The saved day is the calendar's, 2, although the picture shown is day 6 or 0.
        EXPECT_EQ(store->getInt("ZOZEREVEROD_CASHDAY", -1), 2);
        run(1.05);
        EXPECT_EQ(mavik->tap(t.id + 1), TapKind::Ignored);

        mavik->adCountDownButton();
        run(0.75);
        EXPECT_FALSE(paperShown());
        EXPECT_FALSE(acceptsTaps());  // until the filter has faded out
        // 1.55 seconds after the press taps are still refused, and at 1.85 they are taken; the
        // awake game takes them as soon as the paper is gone.
        run(0.8);
        EXPECT_FALSE(acceptsTaps());
        run(0.3);
        EXPECT_TRUE(acceptsTaps());
        EXPECT_FALSE(tv->enabled());
        run(1);
        // Looked at a second after taps return, by which time a festival started by the closing
        // would be shaking the panel.
        EXPECT_FALSE(mavik->isBoost);
        EXPECT_EQ(festivalLines(), 0u);
    }
}

}  // namespace
}  // namespace dureza
