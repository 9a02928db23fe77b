// The notice panel, the language choice, the text tables and the merged
// vibration, driven frame by frame on a headless platform.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/alert.hpp"
#include "core/main_script.hpp"
#include "core/text_storage.hpp"
#include "core/vibration.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/vibrator.hpp"
#include "engine/world.hpp"

using namespace engine;
using core::alertScript;

namespace {

// Stands for a caller of the panel: records the answers it gets.
struct Caller : Component {
    // Answers in the order they came, so a test can check both that one was given and that it was
    // given once.
    std::vector<std::string> got;
    void done() { got.push_back("done"); }
    void yes() { got.push_back("yes"); }
    void no() { got.push_back("no"); }
    // The panel is told a method by name, and this table leads from the name to the member
    // function. It holds nothing of a single caller, so one static copy serves them all.
    const MessageTable* messages() const override {
        static const MessageTable table{{"done", &Caller::done}, {"yes", &Caller::yes}, {"no", &Caller::no}};
        return &table;
    }
};

// Only index 3 (English, the language under test) is meant to be seen.
std::vector<std::string> english(const std::string& text) { return {"ja", "-", "ko", text, "zh"}; }

// Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// Builds the panel by hand instead of loading a scene: the alert object moves up and down, its
// child panel holds the text and the buttons, and clicks reach alertScript by method name. The
// platform is declared after the world it was given, so it is destroyed first.
struct Notice : ::testing::Test {
    World w;
    std::unique_ptr<Platform> platform;
    core::mainScript* main = nullptr;
    dureza::mavikScript* kidney = nullptr;
    alertScript* alert = nullptr;
    GameObject *alertObject = nullptr, *panel = nullptr, *maru = nullptr, *batu = nullptr;
    Caller* caller = nullptr;

    void SetUp() override {
        // The component types are registered before any object is made, the test's own Caller
        // among them.
        core::registerNoticeComponents();
        dureza::registerComponents();
        ComponentRegistry::instance().add<Caller>("testCaller");
        PlatformOptions o;
        o.dataDir = FARM_DATA_DIR;
        o.language = "en";
        platform = std::make_unique<Platform>(w, o);
        w.setDataDirectory(FARM_DATA_DIR);

        // The core only lends its language here, so it never gets its set-up.
        GameObject* core = w.createObject("main");
        core->tag = "Main";
        core->setActive(false);
        main = core->addComponent<core::mainScript>();

        GameObject* mavik = w.createObject("mavik");
        // The kidney is looked up by this tag. The test that destroys it expects the tag in the
        // log.
        mavik->tag = "Mavik";
        kidney = mavik->addComponent<dureza::mavikScript>();
        caller = w.createObject("caller")->addComponent<Caller>();

        GameObject* canvas = w.createObject("canvas");
        canvas->addComponent<Canvas>();
        alertObject = w.createObject("alert", canvas);
        alertObject->tag = "Alert";
        // The alert object starts out of view at upY. It is this object that falls and rises, with
        // the panel carried along as its child.
        alertObject->addComponent<UiRect>()->position = {0, alertScript::upY};
        alertObject->addComponent<AudioSource>();
        alert = alertObject->addComponent<alertScript>();
        panel = w.createObject("panel", alertObject);
        panel->addComponent<UiRect>();
        auto* tap = panel->addComponent<UiButton>();
        tap->target = alertObject;
        tap->method = "infomationDown";
        GameObject* text = w.createObject("text", panel);
        maru = button(panel, "maru", "buttonDownMaru");
        batu = button(panel, "batu", "buttonDownBatu");
        // Fills in the references that tie the script to its objects. The panel is hidden
        // afterwards, which is its state between notices.
        alert->panel = panel;
        alert->maru = maru;
        alert->batu = batu;
        alert->panelText = text->addComponent<UiText>();
        alert->main = main;
        panel->setActive(false);
    }

    // Both buttons start hidden at buttonY and report to the alert object, not to the caller.
    // alertScript passes the answer on.
    GameObject* button(GameObject* parent, const char* name, const char* method) {
        GameObject* b = w.createObject(name, parent);
        b->addComponent<UiRect>()->position = {0, alertScript::buttonY};
        auto* click = b->addComponent<UiButton>();
        click->target = alertObject;
        click->method = method;
        b->setActive(false);
        return b;
    }

    void tapPanel() { panel->getComponent<UiButton>()->click(); }
    void press(GameObject* b) { b->getComponent<UiButton>()->click(); }
    const std::string& shown() const { return alert->panelText->text; }
    float panelY() const { return alertScript::localY(*alertObject); }
    // Two seconds are enough for the whole fall, and one second covers the 0.7 s of the rise. Both
    // go in steps of 0.1 s, so the movement really runs through its frames.
    void fall() { w.runFor(2.0, 0.1); }
    void rise() { w.runFor(1.0, 0.1); }
    // The state between two notices: nothing shown, the kidney released and the panel at its exact
    // height. A notice that leaves any of these behind would disturb the next one.
    void expectUp() {
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FALSE(maru->activeSelf());
        EXPECT_FALSE(batu->activeSelf());
        EXPECT_FALSE(kidney->isAlert);
        EXPECT_EQ(panelY(), alertScript::upY);
    }
};

TEST_F(Notice, TextsSplitIntoPagesAtEveryAtSign) {
    // Each sign makes one page more, so "a@@b" has an empty page in the middle, "end@" an empty
    // one at the end and "" a single empty page. The full-width sign is three bytes long and must
    // be cut out whole. Its literal is split in two because "\xA0b" would be read as one longer
    // hex number.
    const struct {
        std::string text;
        std::vector<std::string> pages;
    } cases[] = {
        {"one page", {"one page"}},
        {"", {""}},
        {"a@@b", {"a", "", "b"}},
        {"a\xEF\xBC\xA0" "b@c", {"a", "b", "c"}},  // the full-width "＠"
        {"end@", {"end", ""}},
    };
    for (const auto& c : cases) {
        alert->changePanelText(english(c.text));
        EXPECT_EQ(alert->pageTexts, c.pages) << c.text;
        EXPECT_EQ(alert->pageCount, 0);
    }
    // Language 2 takes the third entry of the table, so the English text passed in must not show
    // up.
    main->languageNumber = 2;
    alert->changePanelText(english("x"));
    EXPECT_EQ(alert->pageTexts, std::vector<std::string>{"ko"});
}

TEST_F(Notice, InformationPagesThenClosesAndAnswersOnlyItsOwnCaller) {
    alert->info(english("one@@three"), 0, &caller->gameObject(), "done");
    EXPECT_TRUE(kidney->isAlert);  // the kidney waits from the first frame of the fall
    EXPECT_EQ(shown(), "one");
    for (int i = 0; i < 20; ++i) {
        w.frame(0.1);
        EXPECT_EQ(panelY(), std::round(panelY()));  // drawn at whole units all the way down
    }
    EXPECT_EQ(panelY(), alertScript::downY);
    // The text has two signs in a row, so the second page is empty. It is still a page of its own
    // and needs its own tap.
    tapPanel();
    EXPECT_EQ(shown(), "");
    tapPanel();
    EXPECT_EQ(shown(), "three");
    EXPECT_TRUE(caller->got.empty());
    // The tap on the last page sends the answer at once, before the panel has gone up.
    tapPanel();
    EXPECT_EQ(caller->got, std::vector<std::string>{"done"});
    tapPanel();  // taps while it rises are not taken
    rise();
    expectUp();
    EXPECT_EQ(caller->got.size(), 1u);

    // No answer object and no method: the old caller keeps its place but hears nothing.
    alert->info(english("bye"), 0, {}, "");
    // The caller of the first notice must not be called again, so its list has to stay at one
    // answer through the whole second notice.
    fall();
    tapPanel();
    rise();
    expectUp();
    EXPECT_EQ(caller->got.size(), 1u);
}

TEST_F(Notice, QuestionShowsItsButtonsOnTheLastPageAndAnswersOnce) {
    // The first case has no second button, the others have both, and each button is chosen at
    // least once.
    const struct {
        bool batuVisible;
        bool pressYes;
        const char* answer;
    } cases[] = {{false, true, "yes"}, {true, false, "no"}, {true, true, "yes"}};
    for (const auto& c : cases) {
        caller->got.clear();
        alert->alert(english("q1@q2"), 0, &caller->gameObject(), "yes", "no", c.batuVisible);
        fall();
        // The text has two pages, and on the first one no button may show. The tap that turns to
        // "q2" brings them in.
        EXPECT_FALSE(maru->activeSelf());
        EXPECT_FALSE(batu->activeSelf());
        tapPanel();
        EXPECT_EQ(shown(), "q2");
        EXPECT_TRUE(maru->activeSelf());
        EXPECT_EQ(batu->activeSelf(), c.batuVisible);
        tapPanel();  // past the last page the buttons decide
        EXPECT_TRUE(panel->activeSelf());

        GameObject* chosen = c.pressYes ? maru : batu;
        press(chosen);
        EXPECT_EQ(alertScript::localY(*chosen), alertScript::buttonPressedY);
        // The first press has already answered. Pressing again and pressing the other button must
        // add nothing to the list, although the panel has not yet gone up.
        press(chosen);
        press(c.pressYes ? batu : maru);
        EXPECT_EQ(caller->got, std::vector<std::string>{c.answer});
        rise();
        expectUp();
        // The pressed button is put back during the rise, so the next question finds it at its
        // normal height.
        EXPECT_EQ(alertScript::localY(*chosen), alertScript::buttonY);
    }
}

TEST_F(Notice, DeathNoticeShowsTheDaysLostEverywhere) {
    auto* texts = w.createObject("textStrage")->addComponent<core::textStorage>();
    texts->deadInfomation = {"$DAYS$日", "-", "$DAYS$일", "Back $DAYS$ days@$DAYS$, $DAYS$$DAYS$", "$DAYS$天"};
    // Puts 3 in place of the mark in each language, also where it stands several times in one
    // text. The English text becomes "Back 3 days@3, 33", where the two marks side by side make
    // the 33.
    const auto notice = texts->deadInfomationFor(3);
    for (const auto& t : notice) EXPECT_EQ(t.find("$DAYS$"), std::string::npos) << t;
    EXPECT_EQ(notice[0], "3日");
    alert->info(notice, 0, {}, "");
    EXPECT_EQ(shown(), "Back 3 days");
    fall();
    tapPanel();
    EXPECT_EQ(shown(), "3, 33");
}

TEST_F(Notice, RequestWaitsForTheFestivalToEnd) {
    // While isBoost is set the request is kept, and the kidney is not told to wait for it yet. One
    // frame after the flag drops, the notice opens with its own text.
    kidney->isBoost = true;
    alert->info(english("later"), 0, {}, "");
    w.runFor(3.0, 0.1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(kidney->isAlert);
    kidney->isBoost = false;
    w.frame(0.1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(kidney->isAlert);
    EXPECT_EQ(shown(), "later");
}

// A question leaves taps on; the next notice must not be paged or closed while it falls.
TEST_F(Notice, TapDuringTheFallAfterAQuestionIsIgnored) {
    alert->alert(english("sure?"), 0, &caller->gameObject(), "yes", "no", true);
    fall();
    press(maru);
    // Asked while the question is still on its way up. The request has to wait its turn and leave
    // the old text in place until then.
    alert->info(english("notice@page two"), 0, &caller->gameObject(), "done");
    EXPECT_EQ(shown(), "sure?");  // waits for the question to go up
    w.runFor(1.0, 0.1);           // the rise (0.7 s), then a little of the next fall
    ASSERT_TRUE(panel->activeSelf());
    ASSERT_EQ(shown(), "notice");
    // Makes sure the panel is still falling, because a tap after the landing would rightly turn
    // the page. Larger values are higher up.
    ASSERT_GT(panelY(), alertScript::downY);
    tapPanel();
    EXPECT_EQ(shown(), "notice");
    fall();
    tapPanel();
    EXPECT_EQ(shown(), "page two");
    tapPanel();
    rise();
    expectUp();
    EXPECT_EQ(caller->got, (std::vector<std::string>{"yes", "done"}));
}

// The core's set-up runs before its child's: the tables must come from the file all the same.
TEST_F(Notice, FirstPlayNoticeComesFromTheFileAndFallsAfterThreeSeconds) {
    GameObject* child = w.createObject("textStrage");
    // Kept inactive so that its own set-up has not read the file when firstInfomation asks for the
    // texts. The tables therefore have to be loaded on that request.
    child->setActive(false);
    auto* texts = child->addComponent<core::textStorage>();
    texts->source = "text/texts.json";
    main->textStorageRef = texts;
    main->firstInfomation();
    EXPECT_EQ(alert->pageTexts.size(), 3u);
    EXPECT_EQ(shown(), alert->pageTexts[0]);
    EXPECT_FALSE(shown().empty());
    // The text is set at once, but the panel stays up for three seconds: at 2.9 s it has not
    // moved, and at 4.9 s the fall is over.
    w.runFor(2.9, 0.1);
    EXPECT_EQ(panelY(), alertScript::upY);
    w.runFor(2.0, 0.1);
    EXPECT_EQ(panelY(), alertScript::downY);
    EXPECT_TRUE(alert->infomationCallbackEnabled);
}

TEST_F(Notice, MissingPanelOrKidneyIsLoggedNotFatal) {
    LogCapture log;
    w.destroy(kidney->gameObject().root());
    // A frame passes after destroying the object, so that it is gone from the world before the
    // panel looks for it.
    w.frame(0.1);
    alert->info(english("alone"), 0, &caller->gameObject(), "done");
    // The missing kidney is logged, but the notice still falls, closes and answers its caller.
    EXPECT_TRUE(log.contains("tagged \"Mavik\""));
    fall();
    tapPanel();
    rise();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(caller->got, std::vector<std::string>{"done"});

    // Destroys the canvas with everything under it, so the alert, panel and button pointers must
    // not be used from here on. The two calls that follow go through main and log one line each.
    w.destroy(alertObject->root());
    w.frame(0.1);
    log.clear();
    main->info(english("x"), 0, {}, "");
    main->alert(english("x"), 0, {}, "yes", "no", true);
    EXPECT_EQ(count(log.text(), "tagged \"Alert\""), 2u);
}

TEST_F(Notice, LanguageComesFromTheDevice) {
    // Traditional Chinese, told by region or by "Hant", gives 4. The other Chinese locales and
    // French fall back to 3, the English index.
    const struct {
        const char* locale;
        int number;
    } cases[] = {
        {"ja_JP", 0}, {"ko_KR", 2}, {"en_US", 3}, {"fr", 3}, {"zh_CN", 3}, {"zh-Hans", 3},
        {"zh_TW", 4}, {"zh_HK", 4}, {"zh_MO", 4}, {"zh-Hant", 4}, {"zh-Hant-CN", 4},
    };
    for (const auto& c : cases) {
        platform->device.setLanguageOverride(c.locale);
        // Cleared for each case, so that a number left by the one before cannot pass for a result.
        main->languageNumber = -1;
        main->checkLanguage();
        EXPECT_EQ(main->languageNumber, c.number) << c.locale;
    }
}

TEST_F(Notice, KoreanSwapsInItsOwnTextObjects) {
    GameObject* caption = w.createObject("caption");
    GameObject* captionKo = w.createObject("captionKo");
    captionKo->setActive(false);
    kidney->menuInfomationTexts = {caption};
    main->menuInfomationTextsKorea = {captionKo};
    GameObject* textKo = w.createObject("textKo", panel);
    auto* uiKo = textKo->addComponent<UiText>();
    textKo->setActive(false);
    main->alertTextKorea = textKo;
    // Kept before the language changes, because panelText points to the Korean text afterwards and
    // the old object could not be reached through it.
    GameObject* text = &alert->panelText->gameObject();

    platform->device.setLanguageOverride("en");
    main->checkLanguage();
    EXPECT_TRUE(caption->activeSelf());
    EXPECT_EQ(alert->panelText.get(), text->getComponent<UiText>());

    // Korean swaps whole objects, not just strings: the old ones are hidden, the Korean ones
    // shown, and both the kidney's list and the panel's text now point to the new ones.
    platform->device.setLanguageOverride("ko");
    main->checkLanguage();
    EXPECT_FALSE(caption->activeSelf());
    EXPECT_TRUE(captionKo->activeSelf());
    EXPECT_EQ(kidney->menuInfomationTexts, std::vector<core::Obj>{captionKo});
    EXPECT_FALSE(text->activeSelf());
    EXPECT_TRUE(textKo->activeSelf());
    EXPECT_EQ(alert->panelText.get(), uiKo);
}

// ---- text tables

struct Texts : ::testing::Test {
    World w;
    // The process number in the name keeps test programs that run at the same time out of each
    // other's folders, which matters because TearDown deletes the whole folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("farm_test_texts-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(dir);
        w.setDataDirectory(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    core::textStorage* make(const std::string& source, core::textStorage::Table firstAlert) {
        GameObject* o = w.createObject("textStrage");
        // Inactive while its fields are filled, since the set-up reads source and should find the
        // scene's table already there.
        o->setActive(false);
        auto* t = o->addComponent<core::textStorage>();
        t->source = source;
        t->firstAlert = std::move(firstAlert);
        o->setActive(true);  // set-up
        return t;
    }
};

TEST_F(Texts, BadFileLogsOneErrorAndKeepsTheScenesTables) {
    // From text that is no JSON down to a good table next to an unknown name. The last one shows
    // that a single bad entry rejects the file, including the part that was fine.
    const char* bad[] = {
        "not json",
        "[\"a\"]",
        R"({"firstAlert": "x"})",
        R"({"firstAlert": ["a", 2, "c", "d", "e"]})",
        R"({"adSelect": ["a", "b", "c", "d", "e"], "nonsense": []})",
    };
    const core::textStorage::Table mine{"0", "1", "2", "3", "4"};
    for (const char* content : bad) {
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before make() reads it.
        std::ofstream(dir / "t.json") << content;
        LogCapture log;
        auto* t = make("t.json", mine);
        EXPECT_EQ(count(log.text(), "error: "), 1u) << content;
        EXPECT_TRUE(log.contains("t.json")) << content;
        EXPECT_EQ(t->firstAlert, mine) << content;
        EXPECT_TRUE(t->adSelect.size() == 5 && t->adSelect[0].empty()) << content;  // nothing half taken
    }
    // A file that isn't there counts like a bad one: a single error, and the scene's table stays.
    LogCapture log;
    auto* t = make("missing.json", mine);
    EXPECT_EQ(count(log.text(), "error: "), 1u);
    EXPECT_EQ(t->firstAlert, mine);
}

TEST_F(Texts, FileReplacesTablesAndShortTablesArePadded) {
    std::ofstream(dir / "t.json") << R"({"firstAlert": ["a", "b"], "adSelect": ["0", "1", "2", "3", "4"]})";
    LogCapture log;
    auto* t = make("t.json", {"old"});
    // The file's two entries replace the scene's {"old"} entirely, and empty strings fill up to
    // five. The short table is mentioned in the log, but not as an error.
    EXPECT_EQ(t->firstAlert, (core::textStorage::Table{"a", "b", "", "", ""}));
    EXPECT_EQ(t->adSelect[4], "4");
    EXPECT_EQ(t->endroll, core::textStorage::Table(5));  // absent from the file and from the scene
    EXPECT_TRUE(log.contains("\"firstAlert\" has 2 of 5"));
    EXPECT_EQ(count(log.text(), "error: "), 0u);
}

TEST_F(Texts, GameTextsHaveEveryLanguage) {
    // Switches from the temporary folder to the game's own data, so this checks the real texts.
    // The log has to stay empty, without even a note about a short table.
    w.setDataDirectory(FARM_DATA_DIR);
    LogCapture log;
    auto* t = make("text/texts.json", {});
    EXPECT_EQ(log.text(), "");
    const std::vector<const core::textStorage::Table*> all{
        &t->firstAlert, &t->deadInfomation, &t->notificationWeaker, &t->notificationDying, &t->notificationDead,
        &t->bloodPower, &t->firstBuyEnable, &t->adSelect,       &t->endroll,           &t->trueEndroll};
    for (const auto* table : all) {
        ASSERT_EQ(table->size(), 5u);
        // Index 1 is left out of the check, so that language may be empty.
        for (size_t language : {0u, 2u, 3u, 4u}) EXPECT_FALSE((*table)[language].empty()) << language;
    }
    for (size_t language : {0u, 2u, 3u, 4u}) {
        // The first notice has to split into three pages in each of these languages, and the death
        // notice needs its mark, or the number of days could not be filled in.
        EXPECT_EQ(alertScript::splitPages(t->firstAlert[language]).size(), 3u) << language;
        EXPECT_NE(t->deadInfomation[language].find("$DAYS$"), std::string::npos) << language;
    }
}

// ---- vibration

TEST(Vibration, RequestsOfAFrameMergeIntoOnePulse) {
    using V = core::vibrationScript;
    // The requests are made in the given order within one frame. A break gives 20 whether it comes
    // before or after a touch, and ten touches make one pulse of 3 instead of ten.
    const struct {
        const char* name;
        std::vector<void (V::*)()> requests;
        std::vector<int64_t> pulses;
    } cases[] = {
        {"touch then break", {&V::vibration_touch, &V::vibration_break}, {20}},
        {"break then touch", {&V::vibration_break, &V::vibration_touch}, {20}},
        {"ten touches", std::vector<void (V::*)()>(10, &V::vibration_touch), {3}},
        {"nothing", {}, {}},
    };
    core::registerNoticeComponents();
    for (const auto& c : cases) {
        // Declared before the world that keeps a pointer to it, so it is destroyed after that
        // world.
        RecordingVibrator vibrator;
        World w;
        w.services().vibrator = &vibrator;
        auto* v = w.createObject("main")->addComponent<V>();
        // One frame runs before the requests, so that the new component is set up when they
        // arrive.
        w.frame(0.1);
        for (auto request : c.requests) (v->*request)();
        w.frame(0.1);
        EXPECT_EQ(vibrator.pulses(), c.pulses) << c.name;
        w.frame(0.1);  // played once, not again
        EXPECT_EQ(vibrator.pulses(), c.pulses) << c.name;
    }
}

TEST(Vibration, WithoutAVibratorNothingHappens) {
    World w;
    auto* v = w.createObject("main")->addComponent<core::vibrationScript>();
    // No vibrator was given to this world. The request must pass without a crash and leave
    // vibCheck at -1, so nothing is waiting for a later frame.
    v->vibration_break();
    w.frame(0.1);
    EXPECT_EQ(v->vibCheck, -1);
}

}  // namespace
