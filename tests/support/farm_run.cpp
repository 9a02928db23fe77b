/*
 * Runs the built program through the shell, which splits and expands args, and gathers its output.
 */
#include "tests/support/farm_run.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

FarmRun runFarm(const std::string& args) {
    const std::string cmd = std::string(FARM_BINARY) + " " + args + " 2>&1";
    FarmRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // Reading to end of file comes first, because pclose waits for the child.
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace testing_support
