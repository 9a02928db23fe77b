// Every data loader against the files that once crashed or hung the game:
// nesting deep enough to overflow the stack, numbers no double holds, and
// doubles no float holds. Each is one clear error naming the file, never a
// crash, an escaped exception or a value reaching the physics.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <functional>
#include <string>

#include "core/text_storage.hpp"
#include "dureza/levels.hpp"
#include "engine/audio/audio.hpp"
#include "engine/input/replay.hpp"
#include "engine/json_file.hpp"
#include "engine/log.hpp"
#include "engine/platform/remote_config.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/sprite.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;

std::string deep(int levels) { return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']'); }

// Each loader given one file's text; true when it took the file.
struct Loader {
    const char* name;
    std::function<bool(const std::string& text, testing_support::TestWorld& bench)> load;
    // A file the loader takes, with "@" where the bad value goes.
    std::string shape;
};

bool loadScene(const std::string& text, testing_support::TestWorld& bench) {
    fs::create_directories(bench.dir / "scenes");
    std::ofstream(bench.dir / "scenes" / "fuzzed.json") << text;
    return bench.world.loadSceneNow("fuzzed");
}

bool loadLevels(const std::string& text, testing_support::TestWorld& bench) {
    std::ofstream(bench.dir / "levels.json") << text;
    dureza::LevelTables tables;
    return dureza::loadLevelTables(bench.dir / "levels.json", tables);
}

bool loadTexts(const std::string& text, testing_support::TestWorld& bench) {
    auto* texts = bench.world.createObject("texts")->addComponent<core::textStorage>();
    return texts->loadText(text, "texts.json");
}

// A parser that hands its error back, logged as the loaders log theirs.
template <class Parse>
auto reporting(Parse parse) {
    return [parse](const std::string& text, testing_support::TestWorld&) {
        std::string error;
        const bool ok = parse(text, error);
        if (!ok) engine::logError("refused: ", error);
        return ok;
    };
}

const Loader kLoaders[] = {
    {"scene", loadScene, R"({"objects": [{"name": "a", "transform": {"position": [@, 0]}}]})"},
    {"sprites",
     [](const std::string& text, testing_support::TestWorld&) { return engine::SpriteLibrary().loadAtlasText(text, "a.json"); },
     R"({"sprites": {"s": {"size": [1, 1], "color": "#ffffff", "pivot": [@, 0]}}})"},
    {"animations",
     [](const std::string& text, testing_support::TestWorld&) { return engine::AnimationLibrary().loadText(text, "a.json"); },
     R"({"controllers": {"c": {"states": {"Default": {"frames": [["s", 1]], "speed": @}}}}})"},
    {"audio manifest", reporting([](const std::string& t, std::string& e) { return engine::AudioSystem::parseManifest(t, e).has_value(); }),
     R"({"clips": {"se/a": @}})"},
    {"texts", loadTexts, R"({"endroll": [@]})"},
    {"remote tuning", reporting([](const std::string& t, std::string& e) { return engine::RemoteConfigService::parseValues(t, e).has_value(); }),
     R"({"maxDeadTime": @})"},
    {"levels", loadLevels, R"({"block_status": @})"},
};

std::string with(const std::string& shape, const std::string& value) {
    std::string s = shape;
    s.replace(s.find('@'), 1, value);
    return s;
}

class DataFile : public ::testing::TestWithParam<Loader> {
protected:
    testing_support::TestWorld bench{"farm-data-file"};
    engine::LogCapture log;

    void expectRefused(const std::string& text, const char* reason) {
        log.clear();
        EXPECT_FALSE(GetParam().load(text, bench)) << text.substr(0, 80);
        EXPECT_TRUE(log.contains(reason)) << log.text();
    }
};

TEST_P(DataFile, DeepNestingIsRefusedAtParseTime) {
    // Deep inside an otherwise good file, where the loader would copy or dump it.
    expectRefused(with(GetParam().shape, deep(20000)), "nested deeper than 64 levels");
    expectRefused(with(GetParam().shape, deep(65)), "nested deeper than 64 levels");
}

TEST_P(DataFile, ANumberNoDoubleHoldsIsOneClearError) {
    expectRefused(with(GetParam().shape, "1e999"), "1e999");
}

INSTANTIATE_TEST_SUITE_P(Loaders, DataFile, ::testing::ValuesIn(kLoaders), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (c == ' ') c = '_';
    return n;
});

TEST(JsonFile, TheShippedDepthIsWellInsideTheLimit) {
    std::string error;
    EXPECT_TRUE(engine::parseJson(R"({"a": ")" + std::string(100, '[') + R"("})", error)) << error;
    EXPECT_TRUE(engine::parseJson(deep(64), error)) << error;
    EXPECT_FALSE(engine::parseJson(deep(65), error));
}

// A double that is finite but no float (or far outside any scene) in every kind of float field.
struct FloatField {
    const char* name;
    const char* scene;  // "@" is the value
    const char* named;  // the field the error names
};

class SceneFloat : public ::testing::TestWithParam<FloatField> {};

TEST_P(SceneFloat, IsRefusedBeforeAnythingUsesIt) {
    testing_support::TestWorld bench("farm-data-float");
    engine::LogCapture log;
    for (const char* value : {"1e308", "-1e39", "1e7"}) {
        log.clear();
        EXPECT_FALSE(loadScene(with(GetParam().scene, value), bench)) << value;
        EXPECT_TRUE(log.contains("fuzzed.json")) << log.text();
        EXPECT_TRUE(log.contains(GetParam().named)) << log.text();
        EXPECT_TRUE(bench.world.objects().empty());
    }
    // Within range it loads.
    EXPECT_TRUE(loadScene(with(GetParam().scene, "12.5"), bench)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SceneFloat,
    ::testing::Values(
        FloatField{"Position", R"({"objects": [{"name": "a", "transform": {"position": [@, 0]}}]})", "position"},
        FloatField{"Scale", R"({"objects": [{"name": "a", "transform": {"scale": [1, @]}}]})", "scale"},
        FloatField{"ColliderSize",
                   R"({"objects": [{"name": "a", "components": [{"type": "boxCollider2D", "fields": {"size": [@, 1]}}]}]})",
                   "size"},
        FloatField{"ColliderOffset",
                   R"({"objects": [{"name": "a", "components": [{"type": "circleCollider2D", "fields": {"offset": [0, @]}}]}]})",
                   "offset"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneFloatField, ADoubleNoFloatHoldsIsRefused) {
    testing_support::TestWorld bench("farm-data-float");
    engine::LogCapture log;
    EXPECT_FALSE(loadScene(
        R"({"objects": [{"name": "a", "components": [{"type": "circleCollider2D", "fields": {"radius": 1e308}}]}]})",
        bench));
    EXPECT_TRUE(log.contains("'a'")) << log.text();
    EXPECT_TRUE(log.contains("radius")) << log.text();
    EXPECT_TRUE(log.contains("out of range")) << log.text();
}

// Sizes no real file has, that would cost minutes: refused at once, with the limit named.
TEST(DataFileSize, AnObjectWithThousandsOfComponentsIsRefused) {
    testing_support::TestWorld bench("farm-data-size");
    engine::LogCapture log;
    std::string components;
    for (int i = 0; i < 2000; ++i) components += std::string(i ? "," : "") + R"({"type": "boxCollider2D"})";
    for (const char* list : {"objects", "templates"}) {
        log.clear();
        EXPECT_FALSE(loadScene(std::string(R"({")") + list + R"(": [{"name": "a", "components": [)" + components + "]}]}",
                               bench));
        EXPECT_TRUE(log.contains("2000 components; an object holds at most 64")) << log.text();
    }
}

TEST(DataFileSize, AReplayOfMoreThanAHundredThousandEventsIsRefused) {
    engine::LogCapture log;
    std::string text;
    for (int i = 0; i <= 100'000; ++i) text += "1 down world 1 2\n";
    std::istringstream in(text);
    EXPECT_FALSE(engine::InputReplay::parse(in, "big.txt"));
    EXPECT_TRUE(log.contains("big.txt:100001: more than 100000 events")) << log.text();
    std::istringstream fewer(text.substr(text.find('\n') + 1));
    EXPECT_TRUE(engine::InputReplay::parse(fewer, "big.txt"));
}

}  // namespace
