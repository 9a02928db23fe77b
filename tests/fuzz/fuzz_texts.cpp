// The text tables (data/text/*.json), then a death notice built from them.
#include "core/text_storage.hpp"
#include "engine/world.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    engine::World world;
    auto* texts = world.createObject("texts")->addComponent<core::textStorage>();
    if (texts->loadText(fuzz::text(data, size), "fuzz.json")) texts->deadInfomationFor(12);
    world.destroyAll();
    return 0;
}
