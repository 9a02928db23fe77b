// The story from its first start to its end, through the farm program on one
// save: a night, the last work's stages, the farewell into the cold sleep, a
// start in the cold sleep and one in 2030; and, apart, the death and the
// restart. Each run is read back from its trace and from the save.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/save_store.hpp"

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using nlohmann::json;

class StoryArc : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("farm-arc-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One run of the program from `clock`; the trace's lines.
    std::vector<json> run(const DateTime& clock, double seconds, const std::string& name) {
        const fs::path trace = dir / (name + ".jsonl");
        const std::string cmd = std::string(FARM_BINARY) + " --headless --seed 3 --clock \"" + clock.toString() +
                                "\" --run-for " + std::to_string(seconds) + " --save-dir " + (dir / "save").string() +
                                " --trace " + trace.string() + " > " + (dir / (name + ".log")).string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": " << cmd;
        std::vector<json> lines;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        EXPECT_FALSE(lines.empty()) << name;
        return lines;
    }
    std::unique_ptr<engine::SaveStore> save() { return engine::SaveStore::open(dir / "save"); }
    // The toxin held where the next run starts, so the days between runs do not kill the dog.
    void holdToxin(const DateTime& at) {
        auto s = save();
        s->setFloat("TOXIN_VALUE", 0);
        s->setDateTime("CASH_TOXIN_UPDATE_TIME", at);
    }
};

bool has(const std::vector<json>& lines, const std::string& kind, const std::string& path, const std::string& detail) {
    for (const json& l : lines)
        if (l.value("kind", "") == kind && l.value("path", "").find(path) != std::string::npos &&
            l["details"].dump().find(detail) != std::string::npos)
            return true;
    return false;
}

int scenesLoaded(const std::vector<json>& lines, const std::string& scene) {
    int n = 0;
    for (const json& l : lines) n += l.value("kind", "") == "scene_load" && l["details"].dump().find(scene) != std::string::npos;
    return n;
}

TEST_F(StoryArc, FromTheFirstStartThroughTheColdSleepToTheWorldOf2030) {
    const DateTime first = DateTime::make(2027, 1, 3, 21, 50, 0);
    run(first, 10, "first");
    DateTime start = save()->getDateTime("START_DATE", {});
    ASSERT_NEAR((start - first).totalSeconds(), 4.5, 0.2);

    // The night: to bed, then the dream of day 0.
    const DateTime night = DateTime::make(2027, 1, 3, 22, 30, 0);
    holdToxin(night);
    auto lines = run(night, 70, "night");
    EXPECT_TRUE(has(lines, "message", "dreamParent", "firstDream"));
    EXPECT_TRUE(has(lines, "step", "dreamParent", "sleepAll 16"));
    EXPECT_TRUE(has(lines, "message", "dream_0", "\"run\""));
    EXPECT_TRUE(has(lines, "animation", "father", "bed_in"));

    // The last work: each stage by the hours since the first start.
    for (const auto& [hours, stage] : {std::pair{150, 0}, {164, 1}, {165, 2}, {166, 3}}) {
        const DateTime at = start.addHours(hours).addSeconds(30);
        holdToxin(at);
        lines = run(at, 20, "stage" + std::to_string(stage));
        const std::string name = "lastWork_" + std::to_string(stage);
        EXPECT_TRUE(has(lines, "message", name, "\"run\"")) << name;
        EXPECT_TRUE(has(lines, "step", name, "run 1")) << name;
    }

    // The farewell: the end roll, then the cold sleep.
    const DateTime farewell = start.addHours(167).addSeconds(30);
    holdToxin(farewell);
    lines = run(farewell, 260, "farewell");
    EXPECT_TRUE(has(lines, "step", "lastWork_4", "endroll line 0"));
    EXPECT_TRUE(has(lines, "step", "lastWork_4", "goodbye 27"));
    EXPECT_TRUE(has(lines, "save", "", "OVER_ENDING"));
    EXPECT_TRUE(has(lines, "sound", "music", "bgm/am"));
    EXPECT_TRUE(has(lines, "message", "dream_5", "\"run\""));
    {
        auto s = save();
        EXPECT_TRUE(s->getBool("OVER_ENDING", false));
        EXPECT_TRUE(s->getBool("IS_SLEEP", false)) << "the sleep is saved: the title did not wait for ever";
    }

    // A start in the cold sleep: the machine, then the dreams.
    lines = run(DateTime::make(2028, 5, 1, 14, 0, 0), 30, "cold-sleep");
    EXPECT_TRUE(has(lines, "message", "sleep", "\"run\""));
    EXPECT_TRUE(has(lines, "step", "sleep", "inDream 3"));
    EXPECT_FALSE(has(lines, "message", "lastWork_4", "\"run\"")) << "the farewell does not come again";

    // 2030: the wake-up, its roll and saves, the reload, then the robot's hour.
    lines = run(DateTime::make(2030, 1, 2, 9, 0, 0), 460, "wakeup");
    EXPECT_TRUE(has(lines, "message", "wakeup", "\"run\""));
    EXPECT_TRUE(has(lines, "step", "wakeup", "trueEndroll line 0"));
    EXPECT_TRUE(has(lines, "step", "wakeup", "wake 19"));
    EXPECT_EQ(scenesLoaded(lines, "start"), 2);
    EXPECT_EQ(scenesLoaded(lines, "farm"), 2);
    EXPECT_TRUE(has(lines, "message", "_9", "\"run\"")) << "the hour runs in the world of 2030";
    {
        auto s = save();
        EXPECT_TRUE(s->getBool("OVER_2030", false));
        EXPECT_FALSE(s->getBool("IS_SLEEP", true));
    }
}

TEST_F(StoryArc, DaysAwayEndInTheDeathAndTheGameStartsAgain) {
    const DateTime first = DateTime::make(2027, 1, 3, 10, 0, 0);
    run(first, 6, "first");
    const DateTime before = save()->getDateTime("START_DATE", {});
    const auto lines = run(DateTime::make(2027, 1, 6, 20, 0, 0), 120, "death");
    EXPECT_TRUE(has(lines, "message", "dead", "\"run\""));
    EXPECT_TRUE(has(lines, "step", "dead", "bloodBlack block 23"));
    EXPECT_TRUE(has(lines, "animation", "dog", "\"dead\""));
    EXPECT_TRUE(has(lines, "step", "dead", "heIsDead 13"));
    EXPECT_EQ(scenesLoaded(lines, "start"), 2) << "the boot, then the restart after the grave";
    auto s = save();
    EXPECT_GT(s->getDateTime("START_DATE", {}), before) << "the story is set back";
    EXPECT_TRUE(s->hasKey("DEAD"));
}

}  // namespace
