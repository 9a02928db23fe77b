// The farm program end to end: options, exit codes, a headless run with a trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/image.hpp"
#include "tests/support/farm_run.hpp"

namespace {

namespace fs = std::filesystem;

using testing_support::FarmRun;
using testing_support::runFarm;

// Gives each test its own folder, named after the process and the test, so tests running in
// parallel do not share a save. The name of a parameterised test contains a slash before its
// index, so the path gains a level and needs create_directories().
struct FarmCli : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("farm-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left files here, and an old save would
        // change the run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

struct BadOption {
    const char* args;   // "$DIR" stands for the test's folder
    const char* named;  // what the message must name
};

// Joins the folder fixture with one BadOption per test, so each refused option passes or fails on
// its own.
class FarmCliBadOption : public FarmCli, public ::testing::WithParamInterface<BadOption> {};

TEST_P(FarmCliBadOption, IsRefusedWithAClearMessageAndTwo) {
    std::string args = GetParam().args;
    // Each "$DIR" is replaced, not just the first. The search starts over every time, which ends
    // because the folder's path does not itself hold that text.
    for (size_t at = args.find("$DIR"); at != std::string::npos; at = args.find("$DIR"))
        args.replace(at, 4, dir.string());
    // The options in front are ones the other tests run with successfully, so the refusal can be
    // put down to args.
    FarmRun r = runFarm("--headless --save-dir " + (dir / "save").string() + " " + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
    EXPECT_NE(r.output.find(GetParam().named), std::string::npos) << args << "\n" << r.output;
}

// The values fail for different reasons: 2023 has no 29 February, nan and inf parse as
// floating-point numbers but are no usable length, -1 can wrap round in an unsigned conversion,
// and 18446744073709551616 is 2^64, one too many for 64 bits. The file cases give a folder, an
// absent file and a trace inside an absent folder.
INSTANTIATE_TEST_SUITE_P(Options, FarmCliBadOption,
                         ::testing::Values(BadOption{"--bogus", "--bogus"},
                                           BadOption{"--clock \"2023-02-29 10:00:00\"", "--clock"},
                                           BadOption{"--clock tomorrow", "--clock"},
                                           BadOption{"--clock \"\"", "--clock"},
                                           BadOption{"--run-for -3", "--run-for"},
                                           BadOption{"--run-for nan", "--run-for"},
                                           BadOption{"--run-for inf", "--run-for"},
                                           BadOption{"--seed abc", "--seed"},
                                           BadOption{"--seed -1", "--seed"},
                                           BadOption{"--seed 18446744073709551616", "--seed"},
                                           BadOption{"--scene ../etc", "--scene"},
                                           BadOption{"--input $DIR", "--input"},
                                           BadOption{"--input $DIR/none.txt", "--input"},
                                           BadOption{"--trace $DIR/missing/t.jsonl", "--trace"}));

TEST_F(FarmCli, HelpListsTheOptionsAndTheLargestSeedIsTaken) {
    FarmRun help = runFarm("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--run-for"), std::string::npos);
    // This seed is 2^64 - 1, one below the value refused above, so the two tests pin the limit
    // from both sides. A run of 0 s is valid too.
    FarmRun r = runFarm("--headless --run-for 0 --seed 18446744073709551615 --save-dir " + (dir / "save").string());
    EXPECT_EQ(r.code, 0) << r.output;
}

TEST_F(FarmCli, AnUnknownLanguageWarnsNamingTheKnownOnesAndTheFallback) {
    FarmRun r = runFarm("--headless --run-for 0 --lang xx --save-dir " + (dir / "save").string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("--lang: the game has texts in ja, ko, en and zh_TW"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"xx\" falls back to English"), std::string::npos) << r.output;
    // en_US and zh-Hant are spelled differently from the names in the warning but must be
    // recognised as well. Since the warning starts with "--lang", its absence shows that none was
    // given.
    for (const char* known : {"ja", "ko", "en_US", "zh_TW", "zh-Hant"}) {
        FarmRun ok = runFarm(std::string("--headless --run-for 0 --lang ") + known + " --save-dir " +
                             (dir / "save").string());
        EXPECT_EQ(ok.output.find("--lang"), std::string::npos) << known << "\n" << ok.output;
    }
}

TEST_F(FarmCli, HeadlessRunBootsIntoTheFarmOnTheGivenClockAndQuits) {
    const fs::path trace = dir / "trace.jsonl";
    FarmRun r = runFarm("--headless --clock \"2027-01-03 11:40:00\" --run-for 7 --seed 7 --save-dir " +
                        (dir / "save").string() + " --trace " + trace.string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / "save" / "save.db"));
    std::ifstream in(trace);
    std::vector<nlohmann::json> lines;
    // The trace holds one JSON object per line. parse() throws on a broken one, which fails the
    // test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> scenes;
    std::vector<nlohmann::json> runs;
    for (auto& l : lines) {
        if (l["kind"] == "scene_load") scenes.push_back(l["details"]["scene"]);
        if (l["kind"] == "message" && l["details"]["method"] == "run") runs.push_back(l);
    }
    // The counts are asserted rather than expected because the lines after them index into the
    // vectors.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_NE(scenes[0].find("start"), std::string::npos);
    EXPECT_NE(scenes[1].find("farm"), std::string::npos);
    // The boot hands over after about 4.5 s of the simulated clock; hour 11 starts then.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["path"], "_11");
    // The 18 characters stop before the last digit of the seconds, so a start from 11:40:00 to
    // 11:40:09 passes and the exact boot time does not matter.
    EXPECT_EQ(runs[0]["device"].get<std::string>().substr(0, 18), "2027-01-03 11:40:0");
    // 7 s at 60 frames a second make the 420 frames.
    EXPECT_NE(r.output.find("after 7 s of game time, 420 frames"), std::string::npos) << r.output;
}

TEST_F(FarmCli, ClocksAtTheEndsOfTheCalendarRunAndExitCleanly) {
    // Past the last second of 9999 with a trace; and year 1, before anything the story knows.
    for (const char* clock : {"9999-12-31 23:59:57", "0001-01-01 00:00:00"}) {
        const fs::path trace = dir / "trace.jsonl";
        // The 9999 run crosses the end of the year 3 s in and has 5 s to go. Both passes use the
        // same save folder, so the year 1 run starts on what the first one left there.
        FarmRun r = runFarm(std::string("--headless --clock \"") + clock + "\" --run-for 8 --save-dir " +
                            (dir / "save").string() + " --trace " + trace.string());
        EXPECT_EQ(r.code, 0) << clock << "\n" << r.output;
        EXPECT_EQ(r.output.find("exception"), std::string::npos) << clock << "\n" << r.output;
        EXPECT_NE(r.output.find("after 8 s of game time"), std::string::npos) << clock << "\n" << r.output;
        EXPECT_GT(fs::file_size(trace), 0u);
    }
}

TEST_F(FarmCli, AMissingSceneExitsWithOne) {
    // The name is well formed, unlike "../etc" above, so it passes the option check that gives 2
    // and fails with 1 when its file is not found.
    FarmRun r = runFarm("--headless --run-for 1 --scene nowhere --save-dir " + (dir / "save").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("nowhere.json"), std::string::npos) << r.output;
}

}  // namespace

namespace {

TEST_F(FarmCli, HeadlessScreenshotIsTheDrawnFrame) {
    const fs::path shot = dir / "shot.png";
    FarmRun r = runFarm("--headless --scene look --run-for 0.5 --save-dir " + (dir / "save").string() +
                        " --screenshot " + shot.string());
    ASSERT_EQ(r.code, 0) << r.output;
    auto image = engine::readPng(shot);
    // Asserted first because the checks below dereference image.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 288);  // portrait, 4 screen pixels to the unit
    EXPECT_EQ(image->height, 512);
    // Sky at the top middle, ground near the bottom (colours from the look atlas).
    EXPECT_EQ(image->at(144, 200), (engine::Rgba{0x8f, 0xc8, 0xf0, 255}));
    // Rows count down from the top, so 460 of 512 is near the bottom. The colours are compared
    // exactly, so the sampled points must stay in flat areas of the scene.
    EXPECT_EQ(image->at(144, 460), (engine::Rgba{0x5a, 0x9a, 0x3c, 255}));
}

TEST_F(FarmCli, ScreenshotNeedsHeadlessAndABadReplayFileStopsTheStart) {
    EXPECT_EQ(runFarm("--screenshot x.png").code, 2);
    const fs::path replay = dir / "input.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it. Its first line is valid and its second is not, hence "input.txt:2" below.
    // Bad content gives 1, while an absent input file is refused as an option with 2.
    std::ofstream(replay) << "0.5 down world 1 2\nnonsense here\n";
    FarmRun r = runFarm("--headless --run-for 1 --save-dir " + (dir / "save").string() + " --input " + replay.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("input.txt:2"), std::string::npos) << r.output;
}

}  // namespace

#include "engine/save_store.hpp"

namespace {

// The story across restarts: the toxin keys follow the model, days away kill
// the dog, and the next start announces the days lost.
TEST_F(FarmCli, DaysAwayKillTheDogAndTheNextStartAnnouncesIt) {
    // The three runs share this folder; what one run stores is what the next one starts from.
    const std::string save = " --save-dir " + (dir / "save").string();
    ASSERT_EQ(runFarm("--headless --clock \"2027-01-03 10:00:00\" --run-for 7" + save).code, 0);
    {
        // The store lives in its own block so that it is gone before the next run opens the same
        // folder.
        auto store = engine::SaveStore::open(dir / "save");
        // The first start is the device time when the farm scene set up, after the boot's 4.5 s.
        const engine::DateTime first = store->getDateTime("START_DATE", {});
        EXPECT_NEAR((first - engine::DateTime::make(2027, 1, 3, 10)).totalSeconds(), 4.5, 0.1);
        const float toxin = store->getFloat("TOXIN_VALUE", -1);
        EXPECT_GT(toxin, 20.0f);  // grew from 0.2 of the maximum life
        EXPECT_LT(toxin, 21.0f);
        EXPECT_GE(store->getDateTime("CASH_TOXIN_UPDATE_TIME", {}), engine::DateTime::make(2027, 1, 3, 10, 0, 2));
        EXPECT_FALSE(store->hasKey("DEAD"));
    }
    // Five days closed: far past the maximum.
    const fs::path trace = dir / "trace.jsonl";
    FarmRun away = runFarm("--headless --clock \"2027-01-08 10:00:00\" --run-for 9" + save + " --trace " + trace.string());
    ASSERT_EQ(away.code, 0) << away.output;
    EXPECT_NE(away.output.find("He is dead."), std::string::npos) << away.output;
    EXPECT_NE(away.output.find("dead : back to 5 days!!"), std::string::npos) << away.output;
    {
        auto store = engine::SaveStore::open(dir / "save");
        // The default of -1 makes a missing key fail here. After the first run the key did not
        // exist at all.
        EXPECT_EQ(store->getInt("DEAD", -1), 5);
        EXPECT_NEAR((store->getDateTime("START_DATE", {}) - engine::DateTime::make(2027, 1, 8, 10)).totalSeconds(), 4.5,
                    0.1);  // moved by the five days lost
        EXPECT_FLOAT_EQ(store->getFloat("TOXIN_VALUE", -1), 45.0f);
    }
    std::ifstream in(trace);
    bool deathScene = false;
    for (std::string line; std::getline(in, line);) {
        auto l = nlohmann::json::parse(line);
        // The printed lines alone do not show that the scene was started, so the trace must also
        // hold the "run" message sent to the object "dead".
        if (l["kind"] == "message" && l["path"] == "dead" && l["details"]["method"] == "run") deathScene = true;
    }
    EXPECT_TRUE(deathScene);
    // The next start shows the notice once and clears the key.
    ASSERT_EQ(runFarm("--headless --clock \"2027-01-08 10:05:00\" --run-for 6" + save).code, 0);
    auto store = engine::SaveStore::open(dir / "save");
    // Cleared means stored as 0, not removed: a removed key would read as the default -1 and fail.
    EXPECT_EQ(store->getInt("DEAD", -1), 0);
}

}  // namespace
