/*
 * Turns the command line into an Options value, or into an exit code when the program should stop
 * at once. CLI11 first fills plain strings and numbers; the clock, run length and seed are then
 * checked by hand and stored only if their option was given, so an absent one stays an empty
 * optional. The scene name and file paths are checked after that. The first failed check prints
 * one message and ends with code 2, while an unknown language only warns.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/main_script.hpp"

namespace farm {

// A variable set to an empty string counts as unset. With neither usable the path is relative, so
// the save lands under the working directory.
std::string defaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/farm";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/farm";
    return "farm-save";
}

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    CLI::App app{"farm - a man, his ill dog and a small farm"};
    Options o;
    std::string clockText, seedText;
    double runFor = -1;
    app.add_flag("--headless", o.headless, "No window and no sound device; frames run as fast as possible");
    auto* clockOpt = app.add_option("--clock", clockText, "Start the device clock at \"YYYY-MM-DD HH:MM:SS\"");
    auto* runOpt = app.add_option("--run-for", runFor, "Run this many seconds of game time, then quit");
    app.add_option("--save-dir", o.saveDir, "Directory of the save database (default: the user's data directory)");
    app.add_option("--trace", o.traceFile, "Write every scripted event to this file (JSON lines)");
    auto* seedOpt = app.add_option("--seed", seedText, "Seed of the random source (0 .. 2^64-1)");
    app.add_option("--scene", o.scene, "Start in this scene instead of \"start\"");
    app.add_option("--screenshot", o.screenshot, "With --headless: write the last frame to this PNG file");
    app.add_option("--lang", o.language, "Use this language code instead of the system's (ja, ko, en, zh_TW, ...)");
    app.add_option("--input", o.inputFile, "Replay the scripted input in this file");
    app.add_flag("--network", o.network, "The device reports a network (off by default)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help
        // would end with code 2.
        exitCode = app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        // Called for its message alone: CLI11's own code for the error is dropped in favour of 2.
        app.exit(e);
        exitCode = 2;
        return std::nullopt;
    }
    auto refuse = [&](const std::string& message) -> std::optional<Options> {
        std::cerr << message << "\n";
        exitCode = 2;
        return std::nullopt;
    };
    // An option tests true when it appeared on the command line. That keeps --run-for 0, a limit
    // of zero, apart from no limit at all.
    if (*clockOpt) {
        o.clock = engine::DateTime::parse(clockText);
        if (!o.clock)
            return refuse("--clock: not a valid date-time \"" + clockText + "\" (expected \"YYYY-MM-DD HH:MM:SS\")");
    }
    if (*runOpt) {
        // NaN passes every comparison the frame loop makes and would never end the run.
        if (!std::isfinite(runFor) || runFor < 0)
            return refuse("--run-for: expected a number of seconds, 0 or more, got \"" +
                          runOpt->as<std::string>() + "\"");
        o.runFor = runFor;
    }
    if (*seedOpt) {
        uint64_t seed = 0;
        // from_chars stops at the first character that is no digit, so "12x" yields 12 with end at
        // the x; only the comparison with the end of the text refuses it. A value of 2^64 or more
        // comes back as an error in ec.
        auto [end, ec] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
        if (seedText.empty() || ec != std::errc() || end != seedText.data() + seedText.size())
            return refuse("--seed: expected a whole number from 0 to 18446744073709551615, got \"" + seedText + "\"");
        o.seed = seed;
    }
    if (o.saveDir.empty()) o.saveDir = defaultSaveDir();
    // The name must be a single path component; ".." is refused anywhere in it, even inside
    // "a..b".
    if (o.scene.empty() || o.scene.find_first_of("/\\") != std::string::npos || o.scene.find("..") != std::string::npos)
        return refuse("--scene: not a scene name \"" + o.scene + "\"");
    if (!o.screenshot.empty() && !o.headless) return refuse("--screenshot needs --headless");
    if (!o.inputFile.empty()) {
        std::error_code ec;
        // With the error_code overload a failed lookup gives false instead of throwing.
        if (!std::filesystem::is_regular_file(o.inputFile, ec))
            return refuse("--input: \"" + o.inputFile + "\" is not a readable file");
    }
    if (!o.traceFile.empty()) {
        // Asked for a trace and not getting one would go unnoticed until it is needed.
        std::FILE* f = std::fopen(o.traceFile.c_str(), "a");
        if (!f) return refuse("--trace: cannot write \"" + o.traceFile + "\" (is its folder there?)");
        // Append mode creates a missing file and keeps what an existing one holds, so this probe
        // loses no earlier trace.
        std::fclose(f);
    }
    if (!o.language.empty() && !core::knownLanguage(o.language))
        std::cerr << "--lang: the game has texts in " << core::kKnownLanguages << "; \"" << o.language
                  << "\" falls back to English\n";
    exitCode = 0;
    return o;
}

}  // namespace farm
