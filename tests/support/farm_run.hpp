#pragma once
// Runs the farm program as a player would start it, and keeps what it printed.
#include <string>

namespace testing_support {

struct FarmRun {
    int code = -1;  // the exit code; -1 when it did not exit normally
    std::string output;
};

// args follow the program's name; stderr is kept with stdout.
FarmRun runFarm(const std::string& args);

}  // namespace testing_support
