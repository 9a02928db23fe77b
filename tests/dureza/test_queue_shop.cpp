// The kidney's incoming queue and tube, block levels, EXP and the blood-power shop,
// driven through the controller on a small world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/alert.hpp"
#include "core/main_script.hpp"
#include "core/remote_config.hpp"
#include "core/text_storage.hpp"
#include "core/vibration.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/components.hpp"
#include "engine/save_store.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"
#include "tests/support/test_world.hpp"

namespace fs = std::filesystem;
using engine::DateTime;

namespace dureza {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Start and current time are both set to this, so a test is on day 0 until it moves m->now.
const DateTime kStart = DateTime::make(2021, 3, 10, 9, 0, 0);

// rangeInt gives min + offset (within the range), rangeFloat its min.
class OffsetRandom : public engine::RandomSource {
public:
    explicit OffsetRandom(int offset) : offset_(offset) {}
    // The cap keeps the result below maxExclusive, and the inner max returns min for an empty
    // range. With offset 1, a range of 3 up to but not including 6 gives 4.
    int rangeInt(int min, int maxExclusive) override { return std::min(min + offset_, std::max(min, maxExclusive - 1)); }
    float rangeFloat(float min, float) override { return min; }

private:
    int offset_;
};

std::string ballSprite(int index) { return "ball_" + std::to_string(index); }

// Builds the scene in SetUp but leaves the kidney inactive. A test first changes saves, prices or
// flags, then calls begin(), which writes the level file and starts the kidney; what the start
// reads has to be in place before that call.
class QueueShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* mainObject = world.createObject("main");
        mainObject->tag = "Main";
        rc = mainObject->addComponent<core::remoteConfigScript>();
        m = mainObject->addComponent<core::mainScript>();
        m->setEnabled(false);  // only its fields are read
        mainObject->addComponent<core::vibrationScript>();
        texts = world.createObject("textStrage", mainObject)->addComponent<core::textStorage>();
        // Indexed by language number. Tests that leave the language alone see the fourth text,
        // "Blood power" or "You can buy".
        texts->bloodPower = {"ちから", "-", "힘", "Blood power", "力"};
        texts->firstBuyEnable = {"かえる", "-", "구매", "You can buy", "買"};
        m->remoteConfig = rc;
        m->textStorageRef = texts;
        m->maxLife = 100;
        m->startDate = kStart;
        m->now = kStart;

        engine::GameObject* alertObject = world.createObject("alert");
        alertObject->tag = "Alert";
        alert = alertObject->addComponent<core::alertScript>();
        engine::GameObject* panel = world.createObject("panel", alertObject);
        alert->panel = panel;
        alert->panelText = panel->addComponent<engine::UiText>();
        panel->setActive(false);

        engine::GameObject* canvas = world.createObject("kidneyCanvas");
        canvas->addComponent<engine::Canvas>()->referenceHeight = 1280;
        menu = world.createObject("menuGroup", canvas);
        // The closed position. An opened menu slides to x = 0, and a button press moves y by 10
        // for a moment.
        menu->addComponent<engine::UiRect>()->position = {-670, -400};
        title = world.createObject("title", menu)->addComponent<engine::UiText>();
        price = world.createObject("price", menu)->addComponent<engine::UiText>();
        icon = world.createObject("icon", menu)->addComponent<engine::UiImage>();
        // One mark for each level that can be bought; mark i is lit once the level is above i.
        for (int i = 0; i < maxParameterLevel; ++i)
            marks.push_back(world.createObject("mark" + std::to_string(i), menu)->addComponent<engine::UiImage>());
        engine::GameObject* effectObject = world.createObject("effect", canvas);
        effectObject->addComponent<engine::SpriteRenderer>();
        effect = effectObject->addComponent<engine::SpriteAnimator>();
        effect->controller = "hint";
        effectObject->setActive(false);
        expText = world.createObject("exp", canvas)->addComponent<engine::UiText>();

        // Set up only once its data is in place, as a loaded scene would.
        kidney = world.createObject("kidney");
        kidney->tag = "Mavik";
        kidney->setActive(false);
        // Unlike the balls, the blocks are not handed to the script here; tests read them back
        // from mavik->blocks after the start.
        for (int i = 0; i < gridCells; ++i) {
            engine::GameObject* o = world.createObject("block" + std::to_string(i), kidney);
            o->addComponent<engine::SpriteRenderer>();
            o->addComponent<bloodBlockScript>();
        }
        mavik = kidney->addComponent<mavikScript>();
        for (int i = 0; i < IncomingQueue::size; ++i) {
            engine::GameObject* o = world.createObject("ball" + std::to_string(i), kidney);
            // Ten different heights, from 40 down to -14, so a ball that ends in the wrong slot
            // can be told by its position.
            o->setLocalPosition({30, 40 - 6.0f * static_cast<float>(i), 0});
            mavik->incodeBalls.emplace_back(o->addComponent<engine::SpriteRenderer>());
            o->addComponent<bloodBallScript>();
            // The script rotates incodeBalls as the tube moves. This second list keeps the first
            // order, so a test can follow a single ball.
            balls.push_back(mavik->incodeBalls.back().get());
        }
        // Four colours with five sprites each take 0 to 19; 23 is the ball shown for sleep and for
        // the ad block.
        for (int i = 0; i < 24; ++i) mavik->bloodBallSprites.push_back(ballSprite(i));
        mavik->expText = expText;
        mavik->menuGroup = menu;
        mavik->menuInfomationTexts = {Obj(&title->gameObject())};
        mavik->menuPlaceTexts = {price};
        mavik->menuIcons = {Obj(&icon->gameObject())};
        for (engine::UiImage* mark : marks) mavik->menuLevelGageSprites.emplace_back(&mark->gameObject());
        mavik->menuEffect = effect;
    }


    // Level tables: every block pays money 100; level L hits with power L + 1.
    void begin() {
        fs::create_directories(dir / "kidney");
        std::ofstream out(dir / "kidney" / "levels.json");
        out << R"({"block_status": {"sheets": [{"name": "block", "list": [)";
        for (int level = 0; level <= maxBlockLevel; ++level)
            out << (level ? "," : "") << R"({"level": )" << level << R"(, "life": 10, "money": 100})";
        out << R"(]}]}, "pressure_status": {"sheets": [{"name": "pressure", "list": [)";
        for (int level = 0; level <= maxParameterLevel; ++level) {
            // Rows past the end of places cost 100. With the default list the step from level 0
            // costs 100, the next one 200 and later ones 100.
            const int place = static_cast<size_t>(level) < places.size() ? places[static_cast<size_t>(level)] : 100;
            out << (level ? "," : "") << R"({"level": )" << level << R"(, "place": )" << place
                << R"(, "pressure_power": )" << level + 1 << "}";
        }
        out << "]}]}}";
        // Closed by hand so the whole text is on disk before the kidney is activated and reads it.
        out.close();
        kidney->setActive(true);
        world.frame(kFrame);
    }

    // Stops on the first frame at or after the given time, so it can run over by up to one frame,
    // about 0.017 s. Tests therefore look about 0.05 s or more to either side of a moment.
    void runUntil(double time) {
        while (world.time().time < time) world.frame(kFrame);
    }

    // Members are built in this order and destroyed in reverse, so the random source and the log
    // capture are in place before the world exists and outlast it.
    engine::ScopedRandom random{std::make_unique<engine::SeededRandom>(7)};
    engine::LogCapture log;
    // Writes the one controller the hint needs. Its run state holds a single frame for one second
    // and does not loop, so a finished play stays at normalized time 1 until it is started again.
    testing_support::TestWorld bench{"farm-queue", [](const fs::path& d) {
        fs::create_directories(d / "animations");
        std::ofstream(d / "animations" / "hint.json")
            << R"({"controllers": {"hint": {"states": {)"
            << R"("Default": {"frames": [["hint_0", 0.5]]}, "run": {"frames": [["hint_1", 1.0]], "loop": false}}}}})";
    }};
    fs::path& dir = bench.dir;
    engine::World& world = bench.world;
    std::unique_ptr<engine::SaveStore>& store = bench.store;
    std::unique_ptr<engine::Platform>& platform = bench.platform;
    core::remoteConfigScript* rc = nullptr;
    core::mainScript* m = nullptr;
    core::textStorage* texts = nullptr;
    core::alertScript* alert = nullptr;
    engine::GameObject* menu = nullptr;
    engine::UiText *title = nullptr, *price = nullptr, *expText = nullptr;
    engine::UiImage* icon = nullptr;
    std::vector<engine::UiImage*> marks;
    engine::SpriteAnimator* effect = nullptr;
    engine::GameObject* kidney = nullptr;
    std::vector<engine::SpriteRenderer*> balls;  // in their first order
    mavikScript* mavik = nullptr;
    // Written to the level file by begin(), so a test that wants other prices has to assign them
    // before that.
    std::vector<int> places = {0, 100, 200};
};

// ---- block levels ---------------------------------------------------------------

TEST_F(QueueShopTest, BlockLevelsFollowTheDaysAndTheStory) {
    begin();
    enum class Draw { Lowest, Highest };
    struct Case {
        const char* name;
        double days;
        Draw draw;
        bool exhibition, asleep, over2030;
        int debugLevel;
        int level;
    };
    // The same rules as for the free function, now fed from the controller's fields. An exhibition
    // day counts as three, so 1.5 days become 4.5 and the highest draw gives 4, while 2.4 become
    // 7.2 and stop at 7. Sleep and over2030 win over the days, sleep also over the developer
    // level; -1 means no developer level.
    const Case cases[] = {
        {"first start, the 1 in 10001 chance", 0, Draw::Lowest, false, false, false, -1, 1},
        {"first start, usual", 0, Draw::Highest, false, false, false, -1, 0},
        {"day 3 at noon, lucky", 3.5, Draw::Lowest, false, false, false, -1, 4},
        {"day 3 at noon, unlucky", 3.5, Draw::Highest, false, false, false, -1, 3},
        {"day 6 at the end", 6.9999, Draw::Highest, false, false, false, -1, 6},
        {"day 9", 9, Draw::Highest, false, false, false, -1, 7},
        {"demo build counts three days a day", 1.5, Draw::Highest, true, false, false, -1, 4},
        {"demo build from day 3", 2.4, Draw::Lowest, true, false, false, -1, 7},
        {"cold sleep", 9, Draw::Lowest, false, true, false, -1, 0},
        {"after 2030", 9, Draw::Lowest, false, false, true, -1, 0},
        {"developer level", 0, Draw::Highest, false, false, false, 5, 5},
        {"developer level loses to the sleep", 0, Draw::Highest, false, true, false, 5, 0},
        {"bad developer level is ignored", 9, Draw::Highest, false, false, false, 12, 7},
    };
    for (const Case& c : cases) {
        // The first arm names the base pointer type so that both arms of the conditional share one
        // type.
        engine::ScopedRandom draw(c.draw == Draw::Lowest ? std::unique_ptr<engine::RandomSource>(new engine::LowestRandom)
                                                         : std::make_unique<engine::HighestRandom>());
        // Each field is set again for each case, so nothing carries over from the case before.
        m->now = kStart + engine::TimeSpan::fromSeconds(c.days * 86400);
        m->exhibitionBuild = c.exhibition;
        m->isSleep = c.asleep;
        m->over2030 = c.over2030;
        mavik->debugBlockLevel = c.debugLevel;
        EXPECT_EQ(mavik->blockLevelGet(), c.level) << c.name;
    }
    EXPECT_TRUE(log.contains("debugBlockLevel 12"));
}

// ---- the queue and its tube -------------------------------------------------------

TEST_F(QueueShopTest, TakingShiftsTheQueueAndTheAdBlockJoinsTheBack) {
    begin();
    std::vector<QueueEntry> before;
    for (int slot = 0; slot < IncomingQueue::size; ++slot) before.push_back(mavik->queue().peek(slot));

    const QueueEntry front = mavik->blockGet();
    EXPECT_EQ(front.color, before[0].color);
    EXPECT_EQ(front.level, before[0].level);
    // After one take, each slot holds what stood one slot behind it; the last slot is left out
    // because it holds a new entry.
    for (int slot = 0; slot + 1 < IncomingQueue::size; ++slot)
        EXPECT_EQ(mavik->queue().peek(slot).color, before[static_cast<size_t>(slot) + 1].color) << slot;
    EXPECT_LT(mavik->queue().peek(9).color, IncomingQueue::adColor);
    EXPECT_FALSE(mavik->isAdBlock);

    // The request is used up by the next take: the ad block joins at slot 9, adEnabled goes back
    // to false and isAdBlock records that one was queued.
    mavik->adEnabled = true;
    mavik->blockGet();
    EXPECT_EQ(mavik->queue().peek(9).color, IncomingQueue::adColor);
    EXPECT_FALSE(mavik->adEnabled);
    EXPECT_TRUE(mavik->isAdBlock);
    mavik->blockGet();
    EXPECT_EQ(mavik->queue().peek(8).color, IncomingQueue::adColor);
    EXPECT_LT(mavik->queue().peek(9).color, IncomingQueue::adColor);  // one ad block per request
    // Three takes without a frame in between; the count waits for the kidney's update, which moves
    // the tube.
    EXPECT_EQ(mavik->queue().pending(), 3);                         // nothing redrawn yet
}

TEST_F(QueueShopTest, StartFillsTheQueueAndDrawsEveryBall) {
    begin();
    for (int slot = 0; slot < IncomingQueue::size; ++slot) {
        const QueueEntry e = mavik->queue().peek(slot);
        // On day 0 a level is 0 or 1, so a colour shows just its first or second sprite.
        EXPECT_EQ(balls[static_cast<size_t>(slot)]->spriteName, ballSprite(e.color * 5 + (e.level ? 1 : 0))) << slot;
    }
    // Sleep overrides colour and level in the sprite choice, so all ten balls turn to 23 whatever
    // the refill drew.
    m->isSleep = true;  // the farewell refills the tube with sleep balls
    mavik->incodeColorStart();
    for (engine::SpriteRenderer* ball : balls) EXPECT_EQ(ball->spriteName, ballSprite(23));
}

TEST_F(QueueShopTest, AGroupOfFiveMovesTheTubeInFiveStepsAndShowsTheNewEntries) {
    begin();
    std::vector<engine::Vec3> places;
    for (engine::SpriteRenderer* ball : balls) places.push_back(ball->gameObject().localPosition());
    // No frame runs between these takes, so the update finds five pending at once and moves the
    // tube as a single group.
    for (int i = 0; i < 5; ++i) mavik->blockGet();
    const double t0 = world.time().time;
    // Frames of 5 ms are shorter than the 20 ms step, so the state between two steps can be seen.
    world.frame(0.005);  // the kidney's update starts the animation
    EXPECT_TRUE(mavik->pixelPerfectEnabled);
    // One step has already rotated the list: ball 0 went to the back, and ball 9 now stands at
    // index 8 with sorting order -8. The leaving ball gets 1, above the rest.
    EXPECT_EQ(mavik->incodeBalls[9].get(), balls[0]);  // the front ball is on its way out
    EXPECT_EQ(balls[0]->sortingOrder, 1);
    EXPECT_EQ(balls[9]->sortingOrder, -8);

    // Steps of 0.02 s: at 0.05 s the third step runs.
    while (world.time().time < t0 + 0.05) world.frame(0.005);
    // Steps run at about 0, 0.02 and 0.04 s, so three balls have left the front by now.
    EXPECT_EQ(mavik->incodeBalls[0].get(), balls[3]);
    EXPECT_TRUE(mavik->pixelPerfectEnabled);

    while (world.time().time < t0 + 0.12) world.frame(0.005);
    EXPECT_FALSE(mavik->pixelPerfectEnabled);
    for (size_t i = 0; i < balls.size(); ++i) {
        engine::SpriteRenderer* ball = mavik->incodeBalls[i].get();
        // Five steps bring ball 5 to the front and balls 0 to 4 behind ball 9.
        ASSERT_EQ(ball, balls[(i + 5) % balls.size()]) << i;
        // Positions must match the starting ones, otherwise the tube would drift a little further
        // with each group.
        EXPECT_FLOAT_EQ(ball->gameObject().localPosition().x, places[i].x) << i;
        EXPECT_FLOAT_EQ(ball->gameObject().localPosition().y, places[i].y) << i;
        const QueueEntry e = mavik->queue().peek(static_cast<int>(i));
        EXPECT_EQ(ball->spriteName, ballSprite(e.color * 5 + (e.level ? 1 : 0))) << i;
    }
}

TEST_F(QueueShopTest, BallSpriteAndBrightnessFollowTheLevel) {
    begin();
    struct Case {
        int color, level;
        bool asleep;
        int sprite;
        float brightness;  // 0.7: left as it was
    };
    // Within a colour's five sprites, level 0 uses the first, 1 and 2 the second, 3 and 4 the
    // third, 6 the fourth and 7 the fifth. Brightness is 1 - (level - 1) / 12, so level 7 gives
    // 0.5. Level 0, sleep and the ad block leave brightness as it was.
    const Case cases[] = {
        {1, 0, false, 5, 0.7f},         {2, 1, false, 11, 1.0f},       {2, 2, false, 11, 1 - 1 / 12.0f},
        {0, 3, false, 2, 1 - 2 / 12.0f}, {0, 4, false, 2, 1 - 3 / 12.0f}, {3, 6, false, 18, 1 - 5 / 12.0f},
        {3, 7, false, 19, 0.5f},         {1, 7, true, 23, 0.7f},         {IncomingQueue::adColor, 3, false, 23, 0.7f},
    };
    engine::SpriteRenderer& ball = *balls[4];
    for (const Case& c : cases) {
        m->isSleep = c.asleep;
        // Sets a value no level produces, so an untouched brightness can be told from one that was
        // written.
        if (auto* hsv = ball.gameObject().getComponent<engine::HsvEffect>()) hsv->brightness = 0.7f;
        // Puts the entry straight into slot 4 and redraws that ball by hand, without a take or a
        // frame.
        mavik->queue().set(4, {c.color, c.level});
        mavik->incodeBallChengeSprite(ball, 4);
        EXPECT_EQ(ball.spriteName, ballSprite(c.sprite)) << c.color << "/" << c.level;
        // Added at run time the first time a level needs it.
        auto* hsv = ball.gameObject().getComponent<engine::HsvEffect>();
        EXPECT_FLOAT_EQ(hsv ? hsv->brightness : 0.7f, c.brightness) << c.color << "/" << c.level;
    }
}

TEST_F(QueueShopTest, BallsAreDrawnAtWholeUnitsAndKeepTheirFractions) {
    begin();
    engine::GameObject& ball = balls[2]->gameObject();
    // 2.5 lies halfway and goes to the even 2; 3.6 goes to 4.
    ball.setLocalPosition({2.5f, 3.6f, 1});
    float drawnX = 0, drawnY = 0;
    // Reads the position just before drawing, while it is rounded. After the frame the fractions
    // must be back, or slow movement would be lost to rounding.
    const int hook = world.addFrameHook(engine::FramePhase::BeforeDraw, [&] {
        drawnX = ball.localPosition().x;
        drawnY = ball.localPosition().y;
    });
    world.frame(kFrame);
    // The hook refers to local variables, so it is removed before they go out of scope.
    world.removeFrameHook(hook);
    EXPECT_FLOAT_EQ(drawnX, 2);
    EXPECT_FLOAT_EQ(drawnY, 4);
    EXPECT_FLOAT_EQ(ball.localPosition().x, 2.5f);
    EXPECT_FLOAT_EQ(ball.localPosition().y, 3.6f);
}

// ---- EXP ----------------------------------------------------------------------------

TEST_F(QueueShopTest, ABlockOfMoney100PaysInEqualPiecesFromThreeSecondsOn) {
    begin();
    struct Case {
        const char* name;
        // A function rather than a ready source, because ScopedRandom takes over a unique_ptr and
        // one held in the const table could not be moved out.
        std::unique_ptr<engine::RandomSource> (*source)();
        int pieces;
        int64_t piece;
    };
    const Case cases[] = {
        {"least", [] { return std::unique_ptr<engine::RandomSource>(new engine::LowestRandom); }, 3, 30},
        {"most", [] { return std::unique_ptr<engine::RandomSource>(new engine::HighestRandom); }, 5, 22},
        // 90 in four pieces rounds each up: 92 paid.
        {"rounded up", [] { return std::unique_ptr<engine::RandomSource>(new OffsetRandom(1)); }, 4, 23},
    };
    bloodBlockScript* block = mavik->blocks.at(0).get();
    for (const Case& c : cases) {
        mavik->exp = 1000;
        const double t0 = world.time().time;
        {
            // The source lasts just to the end of this block, so the payout has to be drawn as the
            // routine starts and not when the pieces are paid.
            engine::ScopedRandom draw(c.source());
            block->startRoutine(block->addExp(100));
        }
        runUntil(t0 + 2.95);
        EXPECT_EQ(mavik->exp, 1000) << c.name;
        // At 3.05 s exactly one piece has arrived, and by 3.6 s all of them: 3 x 30 = 90, 5 x 22 =
        // 110 or 4 x 23 = 92.
        runUntil(t0 + 3.05);
        EXPECT_EQ(mavik->exp, 1000 + c.piece) << c.name;
        runUntil(t0 + 3.6);
        EXPECT_EQ(mavik->exp, 1000 + c.pieces * c.piece) << c.name;
        EXPECT_EQ(expText->text, mavik->expShorten(mavik->exp)) << c.name;
    }
}

TEST_F(QueueShopTest, TheCounterSpeaksTheLanguageOfTheGame) {
    m->languageNumber = 0;
    begin();
    mavik->addExp(12345);
    EXPECT_EQ(expText->text, "1まん2345");
    // Changing the language does not touch the text on screen; setExp writes it again, now grouped
    // by thousands.
    m->languageNumber = 3;
    mavik->setExp();
    EXPECT_EQ(expText->text, "12k345");
    mavik->addExp(-12345);
    EXPECT_EQ(expText->text, "");
}

TEST_F(QueueShopTest, NegativeSavedExpStartsAtZero) {
    // Saved before begin(), because the kidney reads its EXP while starting.
    store->setLong("EXP", -50);
    begin();
    EXPECT_EQ(mavik->exp, 0);
    EXPECT_TRUE(log.contains("saved EXP -50"));
}

// ---- prices and buying -------------------------------------------------------------------

TEST_F(QueueShopTest, PricesTakeTheTuningAndTheDemoBuild) {
    places = {0, -25, -30000000, 7};
    begin();
    struct Case {
        int level;
        float magnification;
        bool exhibition;
        int64_t price;
    };
    // Level 0 reads -25 and costs 2500. Level 2 reads 7: times 1.5 it is 10.5, rounded to 10, with
    // a demo third of 3. A magnification of 0 is read as 1, which leaves 7.
    const Case cases[] = {
        {0, 1, false, 2500}, {1, 1, false, 3000000000}, {2, 1.5f, false, 10}, {2, 1.5f, true, 3}, {2, 0, false, 7},
    };
    for (const Case& c : cases) {
        rc->placeMagnification = c.magnification;
        m->exhibitionBuild = c.exhibition;
        EXPECT_EQ(mavik->blockPlaceGet(c.level), c.price) << c.level << " x " << c.magnification;
    }
    rc->placeMagnification = 1;
    m->exhibitionBuild = false;
    mavik->parameterLevels = 1;
    // One EXP short of 3000000000, then exactly enough; both amounts are beyond a signed 32-bit
    // integer.
    mavik->exp = 2999999999;
    EXPECT_FALSE(mavik->expBuyEnabledCheck());
    mavik->exp = 3000000000;
    EXPECT_TRUE(mavik->expBuyEnabledCheck());

    // A bad tuning value is said once, not at every check.
    rc->placeMagnification = -1;
    // The 0 among the cases was a bad value too; clearing leaves just what -1 adds to the log.
    log.clear();
    mavik->blockPlaceGet(0);
    mavik->blockPlaceGet(0);
    const std::string said = log.text();
    EXPECT_NE(said.find("placeMagnification"), std::string::npos);
    // The first and the last match are at the same place, so the name was logged once for two
    // calls.
    EXPECT_EQ(said.find("placeMagnification"), said.rfind("placeMagnification"));
}

TEST_F(QueueShopTest, BuyingWithExactlyThePriceSavesTheLevelAndEmptiesTheCounter) {
    // Exactly the price of the first level, so a check that asked for more than the price would
    // fail here.
    store->setLong("EXP", 100);
    begin();
    EXPECT_EQ(title->text, "Blood power");
    EXPECT_EQ(price->text, "100");
    EXPECT_FLOAT_EQ(mavik->power(), 1);

    mavik->menuButtonDown();
    EXPECT_EQ(mavik->exp, 0);
    EXPECT_EQ(expText->text, "");
    EXPECT_EQ(mavik->parameterLevels, 1);
    // Both values reach the store during the purchase itself, before another frame runs.
    EXPECT_EQ(store->getInt("PARAMETER_LEVELS", -1), 1);
    EXPECT_EQ(store->getLong("EXP", -1), 0);
    EXPECT_FLOAT_EQ(mavik->power(), 2);
    // The next level costs 200 and the counter is empty, so icon and price fade to half at once.
    EXPECT_EQ(price->text, "200");
    EXPECT_FLOAT_EQ(icon->color.a, 0.5f);
    EXPECT_FLOAT_EQ(price->color.a, 0.5f);
    EXPECT_EQ(marks[0]->color, mavik->menuLevelLightColor);
    EXPECT_EQ(marks[1]->color, mavik->menuLevelDarkColor);

    // The press: down 10 and back after 0.1 s.
    EXPECT_FLOAT_EQ(engine::uiLocalPosition(*menu).y, -410);
    world.runFor(0.15, kFrame);
    EXPECT_FLOAT_EQ(engine::uiLocalPosition(*menu).y, -400);

    mavik->menuButtonDown();  // 200 is not there
    EXPECT_EQ(mavik->parameterLevels, 1);
}

TEST_F(QueueShopTest, SavedLevelsAreCheckedAndTheTopLevelSellsNothing) {
    struct Case {
        int saved, level;
    };
    const Case cases[] = {{maxParameterLevel, maxParameterLevel}, {99, 0}};
    for (const Case& c : cases) {
        store->setInt("PARAMETER_LEVELS", c.saved);
        // The kidney is still inactive, so menuStart is called by hand to read each saved level;
        // 99 is above the top and becomes 0.
        mavik->menuStart();
        EXPECT_EQ(mavik->parameterLevels, c.level) << c.saved;
    }
    store->setInt("PARAMETER_LEVELS", maxParameterLevel);
    store->setLong("EXP", 1000000);
    begin();
    // At the top there is no next row: the price is empty, nothing is faded as too dear, and a
    // press takes no EXP.
    EXPECT_EQ(price->text, "");
    EXPECT_FLOAT_EQ(mavik->power(), maxParameterLevel + 1);
    for (engine::UiImage* mark : marks) EXPECT_EQ(mark->color, mavik->menuLevelLightColor);
    mavik->buyEnabledCheck();
    EXPECT_FLOAT_EQ(icon->color.a, 1);
    EXPECT_FLOAT_EQ(price->color.a, 1);
    mavik->menuButtonDown();
    EXPECT_EQ(mavik->exp, 1000000);
    EXPECT_EQ(mavik->parameterLevels, maxParameterLevel);
}

// ---- the menu -------------------------------------------------------------------------------

TEST_F(QueueShopTest, TheMenuSlidesAndIgnoresCallsWhileBusy) {
    m->overEnding = true;  // no hint, so no information panel gets in the way
    begin();
    const auto menuX = [&] { return engine::uiLocalPosition(*menu).x; };
    struct Case {
        const char* name;
        bool alert, blocked;
    };
    // Each flag alone has to stop the menu. Half a second would be enough for a full slide, so an
    // unchanged position shows that none began.
    for (const Case& c : {Case{"alert", true, false}, Case{"blocked", false, true}}) {
        mavik->isAlert = c.alert;
        mavik->isBlock = c.blocked;
        mavik->callMenu();
        world.runFor(0.5, kFrame);
        EXPECT_FALSE(mavik->callMenuSwitch) << c.name;
        EXPECT_FLOAT_EQ(menuX(), -670) << c.name;
        mavik->isAlert = false;
        mavik->isBlock = false;
    }

    mavik->callMenu();
    EXPECT_TRUE(mavik->callMenuSwitch);
    EXPECT_TRUE(mavik->isCallMenu);
    EXPECT_FLOAT_EQ(icon->color.a, 0.5f);  // checked at once
    world.runFor(0.2, kFrame);
    // Were this press accepted, callMenuSwitch would turn false and the menu would head back while
    // still opening.
    mavik->callMenu();  // still moving
    // Enough EXP to buy, so the unchanged level shows that the moving menu refused the press.
    mavik->exp = 5000;
    mavik->menuButtonDown();  // still moving
    EXPECT_EQ(mavik->parameterLevels, 0);
    EXPECT_TRUE(mavik->callMenuSwitch);
    // At about 0.42 s the menu has arrived, but isCallMenu stays set a little longer, and presses
    // are refused until it clears.
    world.runFor(0.22, kFrame);
    EXPECT_FLOAT_EQ(menuX(), 0);
    EXPECT_TRUE(mavik->isCallMenu);
    world.runFor(0.1, kFrame);
    EXPECT_FALSE(mavik->isCallMenu);
    EXPECT_TRUE(log.contains("callmenu!!!"));

    world.runFor(1.0, kFrame);  // the open menu's checker sees the EXP
    EXPECT_FLOAT_EQ(icon->color.a, 1);

    // In this layout the menu closes to menuPosition, -790, and not to the -670 it started from.
    m->aspect16_9_over = true;
    m->menuPosition = -790;
    mavik->callMenu();
    world.runFor(0.55, kFrame);
    EXPECT_FALSE(mavik->callMenuSwitch);
    EXPECT_FLOAT_EQ(menuX(), -790);
    // An open menu would fade the icon for want of EXP; staying at 1 shows that closing ended the
    // repeated check.
    mavik->exp = 0;
    world.runFor(2, kFrame);  // closed: no more checks
    EXPECT_FLOAT_EQ(icon->color.a, 1);
}

TEST_F(QueueShopTest, AMenuMoveCutShortByHidingTheKidneyLeavesTheButtonWorking) {
    m->overEnding = true;
    begin();
    mavik->callMenu();
    world.runFor(0.2, kFrame);
    // Hiding the kidney in mid-slide ends the routine that would have cleared isCallMenu. The flag
    // has to be reset another way, or later presses would be ignored for good.
    mavik->gameObject().setActive(false);
    mavik->gameObject().setActive(true);
    EXPECT_FALSE(mavik->isCallMenu);
    mavik->callMenu();
    EXPECT_FALSE(mavik->callMenuSwitch);  // the second press closes it again
}

TEST_F(QueueShopTest, WithoutAMenuGroupTheKidneyKeepsItsTaps) {
    // Cleared before begin(), so the kidney starts without it. Calls must then leave
    // callMenuSwitch false, since there is no menu to open.
    mavik->menuGroup = {};
    begin();
    mavik->callMenu();
    mavik->callMenu();
    EXPECT_FALSE(mavik->callMenuSwitch);
    const std::string said = log.text();
    EXPECT_EQ(said.find("no menuGroup"), said.rfind("no menuGroup"));
    // Needed beside the line above, which would also hold if the message were never logged.
    EXPECT_NE(said.find("no menuGroup"), std::string::npos);
}

// ---- the hint -------------------------------------------------------------------------------

TEST_F(QueueShopTest, TheFirstAffordableLevelInformsOnceAndPlaysTheHintTenTimes) {
    store->setLong("EXP", 100);
    begin();
    const double t0 = world.time().time;  // the hint's first check comes 2 s after the start
    runUntil(t0 + 1.9);
    EXPECT_FALSE(effect->gameObject().activeSelf());
    // The information panel is already up before the hint effect makes its first check at 2 s.
    EXPECT_EQ(alert->panelText->text, "You can buy");
    runUntil(t0 + 2.1);
    EXPECT_TRUE(mavik->expBuyEnabled);
    EXPECT_TRUE(effect->gameObject().activeSelf());
    EXPECT_EQ(effect->currentState(), "run");

    alert->infomationDown();  // the player reads the information
    // Plays begin every 1.5 s from 2 s on, so the ninth starts at 14 s and the tenth at 15.5 s.
    // Each lasts one second, and the effect is hidden 1.5 s after the last start, at 17 s.
    runUntil(t0 + 15.4);
    EXPECT_DOUBLE_EQ(effect->normalizedTime(), 1);  // the ninth play (14 s) is over
    runUntil(t0 + 15.6);
    EXPECT_LT(effect->normalizedTime(), 0.5);  // the tenth began at 15.5 s
    runUntil(t0 + 16.9);
    EXPECT_TRUE(effect->gameObject().activeSelf());
    runUntil(t0 + 17.1);
    EXPECT_FALSE(effect->gameObject().activeSelf());

    // The level is still affordable and unbought, yet neither the effect nor the panel comes back
    // for it.
    runUntil(t0 + 30);  // once per affordable level
    EXPECT_FALSE(effect->gameObject().activeSelf());
    EXPECT_FALSE(mavik->isAlert);
    EXPECT_FALSE(alert->panel->activeSelf());
}

TEST_F(QueueShopTest, BuyingHidesTheHintAtItsNextMark) {
    begin();
    const double t0 = world.time().time;
    runUntil(t0 + 2.5);
    // Set between two checks, which are a second apart, so the hint begins at 3 s.
    mavik->exp = 100;  // affordable from the check at 3 s
    runUntil(t0 + 3.1);
    ASSERT_TRUE(effect->gameObject().activeSelf());
    mavik->menuButtonDown();
    // The purchase clears the flag at once, but the effect is switched off at the hint's next 1.5
    // s mark, 4.5 s.
    EXPECT_FALSE(mavik->expBuyEnabled);  // 200 is not there yet
    runUntil(t0 + 4.4);
    EXPECT_TRUE(effect->gameObject().activeSelf());
    runUntil(t0 + 4.6);
    EXPECT_FALSE(effect->gameObject().activeSelf());

    mavik->exp = 200;  // the next level earns its own hint
    runUntil(t0 + 6.7);
    EXPECT_TRUE(effect->gameObject().activeSelf());
}

TEST_F(QueueShopTest, NoHintAfterTheEnding) {
    m->overEnding = true;
    store->setLong("EXP", 100);
    begin();
    // Long enough to pass the checks at 2 and 3 s, which would have shown the hint for 100 EXP.
    world.runFor(4, kFrame);
    EXPECT_FALSE(mavik->expBuyEnabled);
    EXPECT_FALSE(effect->gameObject().activeSelf());
}

}  // namespace
}  // namespace dureza
