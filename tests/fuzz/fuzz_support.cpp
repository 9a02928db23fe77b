/*
 * Silences the engine log once per process with a sink that drops every line.
 */
#include "tests/fuzz/fuzz_support.hpp"

#include "engine/log.hpp"

namespace fuzz {
void quietLog() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
}
}  // namespace fuzz
