#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

namespace farm {

std::string defaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/farm";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/farm";
    return "farm-save";
}

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    CLI::App app{"farm - a man, his ill dog and a small farm"};
    Options o;
    std::string clockText;
    double runFor = -1;
    uint64_t seed = 0;
    app.add_flag("--headless", o.headless, "No window and no sound device; frames run as fast as possible");
    app.add_option("--clock", clockText, "Start the device clock at \"YYYY-MM-DD HH:MM:SS\"");
    auto* runOpt = app.add_option("--run-for", runFor, "Run this many seconds of game time, then quit")
                       ->check(CLI::NonNegativeNumber);
    app.add_option("--save-dir", o.saveDir, "Directory of the save database (default: the user's data directory)");
    app.add_option("--trace", o.traceFile, "Write every scripted event to this file (JSON lines)");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source");
    app.add_option("--scene", o.scene, "Start in this scene instead of \"start\"");
    app.add_option("--screenshot", o.screenshot, "With --headless: write the last frame to this PNG file");
    app.add_option("--lang", o.language, "Use this language code instead of the system's (ja, ko, en, zh_TW, ...)");
    app.add_option("--input", o.inputFile, "Replay the scripted input in this file");
    app.add_flag("--network", o.network, "The device reports a network (off by default)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        exitCode = app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        exitCode = 2;
        return std::nullopt;
    }
    if (!clockText.empty()) {
        o.clock = engine::DateTime::parse(clockText);
        if (!o.clock) {
            std::cerr << "--clock: not a valid date-time \"" << clockText << "\" (expected \"YYYY-MM-DD HH:MM:SS\")\n";
            exitCode = 2;
            return std::nullopt;
        }
    }
    if (*runOpt) o.runFor = runFor;
    if (*seedOpt) o.seed = seed;
    if (o.saveDir.empty()) o.saveDir = defaultSaveDir();
    if (o.scene.empty() || o.scene.find_first_of("/\\") != std::string::npos || o.scene.find("..") != std::string::npos) {
        std::cerr << "--scene: not a scene name \"" << o.scene << "\"\n";
        exitCode = 2;
        return std::nullopt;
    }
    if (!o.screenshot.empty() && !o.headless) {
        std::cerr << "--screenshot needs --headless\n";
        exitCode = 2;
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

}  // namespace farm
