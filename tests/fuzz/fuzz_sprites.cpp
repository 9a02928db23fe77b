// A sprite atlas (data/sprites/*.json).
#include <string>

#include "engine/render/sprite.hpp"
#include "tests/fuzz/fuzz_support.hpp"

// Each input loads into an empty library, so sprites of earlier inputs cannot affect it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    engine::SpriteLibrary library;
    library.loadAtlasText(fuzz::text(data, size), "fuzz.json");
    return 0;
}
