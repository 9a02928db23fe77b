#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/datetime.hpp"

namespace farm {

struct Options {
    bool headless = false;
    std::optional<engine::DateTime> clock;  // the device clock starts here
    std::optional<double> runFor;           // seconds of game time, then quit
    std::string saveDir;
    std::string traceFile;
    std::optional<uint64_t> seed;
    std::string scene = "start";
    std::string screenshot;  // headless: the last frame as a PNG
    std::string language;    // overrides the system language
    std::string inputFile;   // scripted input to replay
    bool network = false;    // the device reports a network
};

// Parses argv. On --help prints usage and returns exit code 0 in `exitCode`;
// on a bad option or date prints a clear message and returns 2.
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);

std::string defaultSaveDir();

}  // namespace farm
