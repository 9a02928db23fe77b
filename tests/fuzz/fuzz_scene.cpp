// A scene file: parsed as the loader parses it, then built into a world and loaded again
// over itself, as a scene load replaces the one before.
#include <filesystem>

#include "engine/json_file.hpp"
#include "engine/platform/platform.hpp"
#include "engine/world.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static const bool registered = (engine::registerEngineComponents(), true);
    (void)registered;
    std::string error;
    const auto scene = engine::parseJson(fuzz::text(data, size), error);
    if (!scene) return 0;
    engine::World world;
    // Parts are looked for where there are none: a missing part is one more refusal.
    const std::filesystem::path nowhere = "/nonexistent-farm-fuzz";
    if (world.loadSceneFromJson(*scene, "fuzz.json", nowhere)) world.loadSceneFromJson(*scene, "fuzz.json", nowhere);
    world.destroyAll();
    return 0;
}
