// An animation controller file (data/animations/*.json).
#include "engine/render/animator.hpp"
#include "tests/fuzz/fuzz_support.hpp"

// The library is new for each input, so no result depends on the inputs before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    engine::AnimationLibrary library;
    library.loadText(fuzz::text(data, size), "fuzz.json");
    return 0;
}
