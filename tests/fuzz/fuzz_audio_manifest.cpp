// The audio manifest (data/audio/manifest.json).
#include <string>

#include "engine/audio/audio.hpp"
#include "tests/fuzz/fuzz_support.hpp"

// A refused manifest is a normal outcome, so both the result and the error text are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::string error;
    engine::AudioSystem::parseManifest(fuzz::text(data, size), error);
    return 0;
}
