// Pointer routing (UI first, then the top-most collider), per-finger press and
// hover tracking, key states across frames, and replay files.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/input/input.hpp"
#include "engine/input/replay.hpp"
#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"

using namespace engine;

namespace {

struct Probe : Component, PointerListener {
    std::vector<std::string>* log = nullptr;
    bool throws = false;
    void note(const char* kind, Vec2 w, int finger) {
        if (throws) throw std::runtime_error("probe failed");
        std::ostringstream s;
        s << gameObject().name << "." << kind << finger << "@" << w.x << "," << w.y;
        log->push_back(s.str());
    }
    void onPointerDown(Vec2 w, int f) override { note("down", w, f); }
    void onPointerUp(Vec2 w, int f) override { note("up", w, f); }
    void onPointerEnter(Vec2 w, int f) override { note("enter", w, f); }
    void onPointerExit(Vec2 w, int f) override { note("exit", w, f); }
};

struct InputTest : ::testing::Test {
    World world;
    Input input{world};
    std::vector<std::string> log;

    // A 4x4 box centred on (x, y); a sorting order puts a sprite renderer on it.
    GameObject* box(const std::string& name, float x, float y, std::optional<int> order = {}) {
        GameObject* o = world.createObject(name);
        o->setPosition({x, y, 0});
        o->addComponent<BoxCollider2D>()->size = {4, 4};
        if (order) o->addComponent<SpriteRenderer>()->sortingOrder = *order;
        o->addComponent<Probe>()->log = &log;
        return o;
    }
    void step() { world.frame(0.1); }
};

TEST_F(InputTest, APressOnOverlappingCollidersHitsOnlyTheTopMost) {
    struct Case {
        std::optional<int> firstOrder, secondOrder;
        bool disableSecondCollider;
        const char* hit;
    };
    const Case cases[] = {
        {5, 0, false, "first"},
        {0, 0, false, "second"},    // a tie goes to the later object
        {{}, {}, false, "second"},  // no sprites: order 0 both
        {1, {}, false, "first"},    // a sprite above the unsorted default
        {-1, {}, false, "second"},
        {0, 9, true, "first"},      // a disabled collider takes no hits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        for (auto& o : world.objects()) world.destroy(o.get());
        step();
        log.clear();
        box("first", 0, 0, c.firstOrder);
        GameObject* second = box("second", 1, 1, c.secondOrder);
        if (c.disableSecondCollider) second->getComponent<BoxCollider2D>()->setEnabled(false);
        input.pointerDownWorld(0, {0.5f, 0.5f});
        step();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], std::string(c.hit) + ".enter0@0.5,0.5");
        EXPECT_EQ(log[1], std::string(c.hit) + ".down0@0.5,0.5");
        input.pointerUpWorld(0, {50, 50});
        step();
    }
}

TEST_F(InputTest, HoverChangesGiveExitThenEnterAndNothingWhileOnTheSameObject) {
    box("a", 0, 0);
    box("b", 10, 0);
    const std::pair<Vec2, std::vector<std::string>> moves[] = {
        {{0, 0}, {"a.enter0@0,0"}},
        {{1, 1}, {}},
        {{10, 0}, {"a.exit0@10,0", "b.enter0@10,0"}},
        {{30, 0}, {"b.exit0@30,0"}},
    };
    for (auto& [at, expected] : moves) {
        log.clear();
        input.pointerMoveWorld(0, at);
        step();
        EXPECT_EQ(log, expected) << at.x;
    }
}

TEST_F(InputTest, TheReleaseGoesToThePressedObjectOnly) {
    box("a", 0, 0);
    box("b", 10, 0);
    input.pointerDownWorld(0, {0, 0});
    input.pointerMoveWorld(0, {10, 0});
    input.pointerUpWorld(0, {10, 0});
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter0@0,0", "a.down0@0,0", "a.exit0@10,0", "b.enter0@10,0",
                                             "a.up0@10,0"}));
}

TEST_F(InputTest, AnObjectDestroyedBetweenDownAndUpIsSkipped) {
    GameObject* a = box("a", 0, 0);
    input.pointerDownWorld(0, {0, 0});
    step();
    world.destroy(a);
    input.pointerMoveWorld(0, {1, 0});
    step();  // the object is freed at the end of this frame
    input.pointerUpWorld(0, {0, 0});
    input.pointerMoveWorld(0, {30, 0});
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter0@0,0", "a.down0@0,0"}));
}

TEST_F(InputTest, ThrowingListenersAreLoggedAndTheOthersStillHear) {
    GameObject* a = box("a", 0, 0);
    a->getComponent<Probe>()->throws = true;
    a->addComponent<Probe>()->log = &log;
    LogCapture capture;
    input.pointerDownWorld(0, {0, 0});
    step();
    EXPECT_TRUE(capture.contains("onPointerDown")) << capture.text();
    EXPECT_TRUE(capture.contains("probe failed"));
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter0@0,0", "a.down0@0,0"}));
}

TEST_F(InputTest, TheUiTakesThePointerBeforeTheWorldAndClicksOnReleaseOverTheSameElement) {
    box("field", 0, 0);
    GameObject* panel = world.createObject("panel");
    panel->addComponent<Probe>()->log = &log;
    int clicks = 0;
    panel->addComponent<UiButton>()->onClick = [&] { ++clicks; };
    // Without a renderer screen pixels are world units; the panel covers x < 1.
    input.uiHitTest = [&](float x, float) { return x < 1 ? panel : nullptr; };

    input.pointerDownWorld(0, {0, 0});
    input.pointerUpWorld(0, {0, 1});
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"panel.enter0@0,0", "panel.down0@0,0", "panel.up0@0,1"}));
    EXPECT_EQ(clicks, 1);

    // Released off the element: no click, and the world still saw nothing of the press.
    log.clear();
    input.pointerDown(0, {0, 0});
    input.pointerUp(0, {1.5f, 0});
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"panel.down0@0,0", "panel.up0@1.5,0", "panel.exit0@1.5,0",
                                             "field.enter0@1.5,0"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, TwoFingersHitTwoObjectsIndependently) {
    box("a", 0, 0);
    box("b", 10, 0);
    input.pointerDownWorld(0, {0, 0});
    input.pointerDownWorld(1, {10, 0});
    input.pointerUpWorld(1, {10, 0});
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter0@0,0", "a.down0@0,0", "b.enter1@10,0", "b.down1@10,0",
                                             "b.up1@10,0", "b.exit1@10,0"}));
    log.clear();
    input.pointerUpWorld(0, {0, 0});
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.up0@0,0"}));  // the mouse stays hovering
}

TEST_F(InputTest, EachHitIsTracedWithItsObjectPath) {
    GameObject* a = box("a", 0, 0);
    a->setParent(world.createObject("yard"));
    std::vector<nlohmann::json> lines;
    trace().setSink([&](const nlohmann::json& j) {
        if (j["kind"] == "pointer") lines.push_back(j);
    });
    input.pointerDownWorld(2, {0.5f, 0});
    step();
    trace().setSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["path"], "yard/a");
    EXPECT_EQ(lines[1]["details"], (nlohmann::json{{"kind", "down"}, {"finger", 2}, {"x", 0.5}, {"y", 0.0}}));
}

TEST_F(InputTest, KeysArePressedHeldAndReleasedAcrossFrames) {
    struct Frame {
        std::vector<std::pair<bool, Key>> events;  // true: down
        bool pressedLeft, heldLeft, releasedLeft;
        float horizontal, vertical;
    };
    const Frame frames[] = {
        {{{true, Key::Left}, {true, Key::Up}}, true, true, false, -1, 1},
        {{}, false, true, false, -1, 1},
        {{{true, Key::Left}, {true, Key::Right}}, false, true, false, 0, 1},  // a repeat is no new press
        {{{false, Key::Left}, {false, Key::Up}, {true, Key::Down}}, false, false, true, 1, -1},
        {{}, false, false, false, 1, -1},
        {{{true, Key::Left}, {false, Key::Left}}, true, false, true, 1, -1},  // a tap between two frames counts
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << (&f - frames));
        for (auto [down, key] : f.events) down ? input.keyDown(key) : input.keyUp(key);
        step();
        EXPECT_EQ(input.pressed(Key::Left), f.pressedLeft);
        EXPECT_EQ(input.held(Key::Left), f.heldLeft);
        EXPECT_EQ(input.released(Key::Left), f.releasedLeft);
        EXPECT_EQ(input.axis("Horizontal"), f.horizontal);
        EXPECT_EQ(input.axis("Vertical"), f.vertical);
    }
    LogCapture capture;
    EXPECT_EQ(input.axis("Sideways"), 0);
    EXPECT_TRUE(capture.contains("Sideways"));
}

TEST(KeyNames, NamesAndSdlKeycodesMapToKeys) {
    const std::tuple<const char*, int, Key> keys[] = {
        {"left", SDLK_LEFT, Key::Left},       {"right", SDLK_RIGHT, Key::Right},    {"up", SDLK_UP, Key::Up},
        {"down", SDLK_DOWN, Key::Down},       {"space", SDLK_SPACE, Key::Space},    {"return", SDLK_RETURN, Key::Return},
        {"escape", SDLK_ESCAPE, Key::Escape}, {"f1", SDLK_F1, Key::F1},             {"f2", SDLK_F2, Key::F2},
        {"f5", SDLK_F5, Key::F5},             {"f12", SDLK_F12, Key::F12},          {"z", SDLK_z, Key::Z},
    };
    for (auto [name, sdl, key] : keys) {
        EXPECT_EQ(keyFromName(name), key) << name;
        EXPECT_EQ(keyFromSdl(sdl), key) << name;
    }
    EXPECT_EQ(keyFromName("f3"), std::nullopt);
    EXPECT_EQ(keyFromName(""), std::nullopt);
    EXPECT_EQ(keyFromSdl(SDLK_F3), std::nullopt);
}

struct ReplayFile : ::testing::Test {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("input_replay_" + std::to_string(::getpid()) + "_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    void write(const std::string& text) { std::ofstream(path) << text; }
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(ReplayFile, ParsesEventsAndSortsThemStablyByTime) {
    write("# a short walk\n"
          "\n"
          "0.5 up world 1 2\n"
          "0.25 down screen 10 -3.5 finger 2   # second finger\n"
          "0.5 key down space\n"
          "0 move world 1 2\n");
    auto replay = InputReplay::load(path);
    ASSERT_TRUE(replay);
    using K = InputEvent::Kind;
    const std::vector<std::pair<double, InputEvent>> expected = {
        {0, {K::PointerMove, 0, {1, 2}, false}},
        {0.25, {K::PointerDown, 2, {10, -3.5f}, true}},
        {0.5, {K::PointerUp, 0, {1, 2}, false}},
        {0.5, {K::KeyDown, 0, {}, false, Key::Space}},
    };
    ASSERT_EQ(replay->entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(replay->entries()[i].time, expected[i].first) << i;
        EXPECT_EQ(replay->entries()[i].event, expected[i].second) << i;
    }
}

TEST_F(ReplayFile, ABadLineIsReportedWithTheFileAndLineNumber) {
    const char* bad[] = {
        "soon down world 1 2", "-1 down world 1 2", "1 tap world 1 2", "1 down world 1", "1 down pixels 1 2",
        "1 down world 1 y", "1 down world 1 2 finger", "1 down world 1 2 finger -1", "1 down world 1 2 hand 1",
        "1 key down banana", "1 key press space", "1 key down space now", "1",
    };
    for (const char* line : bad) {
        write(std::string("0 move world 0 0\n# fine so far\n") + line + "\n0 up world 0 0\n");
        LogCapture capture;
        EXPECT_FALSE(InputReplay::load(path)) << line;
        EXPECT_TRUE(capture.contains(path.string() + ":3:")) << line << " -> " << capture.text();
    }
    LogCapture capture;
    EXPECT_FALSE(InputReplay::load(path.string() + ".missing"));
    EXPECT_TRUE(capture.contains(".missing")) << capture.text();
}

TEST_F(ReplayFile, EventsAreFedInTheFrameWhoseGameTimeReachesThem) {
    World world;
    Input input{world};
    std::vector<std::string> log;
    GameObject* a = world.createObject("a");
    a->addComponent<BoxCollider2D>()->size = {4, 4};
    a->addComponent<Probe>()->log = &log;
    write("0.05 down world 0 0\n"
          "0.1 key down space\n"
          "0.3 up world 0 0\n"
          "0.3 key up space\n");
    auto replay = InputReplay::load(path);
    ASSERT_TRUE(replay);
    replay->attach(world, input);
    const std::vector<std::vector<std::string>> perFrame = {{"a.enter0@0,0", "a.down0@0,0"}, {}, {"a.up0@0,0"}};
    for (size_t i = 0; i < perFrame.size(); ++i) {
        log.clear();
        world.frame(0.1);
        EXPECT_EQ(log, perFrame[i]) << "frame " << i;
        EXPECT_EQ(input.pressed(Key::Space), i == 0) << "frame " << i;  // same frame, not one late
        EXPECT_EQ(input.released(Key::Space), i == 2) << "frame " << i;
    }
}

}  // namespace
