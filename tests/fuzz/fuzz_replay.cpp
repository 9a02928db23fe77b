// A scripted input replay (--input FILE).
#include <sstream>
#include <string>

#include "engine/input/replay.hpp"
#include "tests/fuzz/fuzz_support.hpp"

// The parser reads from a stream, so the bytes are first copied into one held in memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::istringstream in{std::string(fuzz::text(data, size))};
    engine::InputReplay::parse(in, "fuzz.txt");
    return 0;
}
