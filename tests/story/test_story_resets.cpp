// Each story scene's reset after each of its first step markers, on the test
// bench: the story's own scene parts with placeholder pictures, the shipped
// animation states and clip lengths, and a small room around them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/scene_harness.hpp"

namespace story {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Every picture becomes the bench's one pixel.
void placeholderPictures(json& j) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key == "spriteName" || key == "chairEmptySprite") value = "harness_pixel";
            else if ((key == "partsSprites" || key == "dogSprites") && value.is_array())
                for (auto& v : value) v = "harness_pixel";
            else placeholderPictures(value);
        }
    } else if (j.is_array()) {
        for (auto& v : j) placeholderPictures(v);
    }
}

core::HarnessOptions options() {
    core::HarnessOptions o;
    o.start = engine::DateTime::make(2027, 3, 10, 14, 0, 0);
    const fs::path data = FARM_DATA_DIR;
    for (const char* file : {"animations/actors.json", "animations/story.json"}) {
        const json controllers = readJson(data / file)["controllers"];
        for (const auto& [name, controller] : controllers.items())
            for (const auto& [state, s] : controller["states"].items()) {
                double length = 0;
                for (const auto& f : s["frames"]) length += f[1].get<double>();
                o.animations[name][state] = length;
            }
    }
    const json clips = readJson(data / "audio/manifest.json")["clips"];
    for (const auto& [clip, length] : clips.items())
        o.clips[clip] = length.get<double>();
    return o;
}

json room() {
    const char* text = R"([
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "fatherPlayer", "robotAnimation": "robotPlayer", "mainCamera": "cam",
                "textStorageRef": "texts"}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage", "id": "texts", "fields": {
     "endroll": ["a@b", "-", "a@b", "One.@\u00a5Two.@@Three.", "a@b"],
     "trueEndroll": ["a@b", "-", "a@b", "One.@@Two.", "a@b"]}}]}]},
  {"id": "father", "name": "father", "tag": "Father", "transform": {"position": [40, 182]}, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "id": "fatherPlayer", "fields": {"controller": "father"}},
     {"type": "fatherScript"}],
   "children": [{"id": "robot", "name": "robot", "components": [
      {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
      {"type": "spriteAnimator", "id": "robotPlayer", "enabled": false, "fields": {"controller": "robot"}}]},
     {"name": "fatherMask", "active": false}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "transform": {"position": [58, 182]}, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}, {"type": "dogScript"}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "seChannels", "name": "seChannels", "tag": "AudioSource_Se", "children": [
     {"name": "se_0", "components": [{"type": "audioSource"}]}, {"name": "se_1", "components": [{"type": "audioSource"}]},
     {"name": "se_2", "components": [{"type": "audioSource"}]}, {"name": "se_3", "components": [{"type": "audioSource"}]},
     {"name": "se_4", "components": [{"type": "audioSource"}]}, {"name": "se_5", "components": [{"type": "audioSource"}]}]},
  {"id": "cameraTarget", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"id": "camera", "name": "camera", "transform": {"position": [44, 192, -10]},
   "components": [{"type": "camera2D", "id": "cam"}]},
  {"id": "backgroundGroup", "name": "backgroundGroup", "children": [{"name": "skyGroup"}]}
])";
    return json::parse(text);
}

json benchScene() {
    json objects = room();
    const fs::path parts = fs::path(FARM_DATA_DIR) / "scenes/farm";
    for (const char* part : {"machine.json", "endroll.json", "night.json", "last_work.json", "sleep.json",
                             "wakeup.json", "dead.json"}) {
        json p = readJson(parts / part);
        placeholderPictures(p);
        for (auto& o : p["objects"]) {
            if (!o.contains("parent")) {
                objects.push_back(o);
                continue;
            }
            // One scene here: a part's root hung under an earlier object becomes its child.
            const std::string parent = o["parent"];
            o.erase("parent");
            for (auto& root : objects)
                if (root.value("id", "") == parent) root["children"].push_back(o);
        }
    }
    return {{"objects", objects}};
}

struct ResetCase {
    const char* scene;
    const char* message;
    int steps;
};

class StoryReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(StoryReset, EveryStepIsPutBackByTheReset) {
    const ResetCase& c = GetParam();
    core::SceneHarness bench{options()};
    bench.expectError("no alertScript");
    bench.expectError("no hand point for sprite \"harness_pixel\"");  // the bench's man has one picture
    ASSERT_TRUE(bench.loadJson(benchScene().dump())) << ::testing::PrintToString(bench.errors());
    EXPECT_GE(bench.checkResetAfterEachStep(c.scene, c.message, 40, c.steps), std::min(c.steps, 3)) << c.scene;
}

INSTANTIATE_TEST_SUITE_P(Scenes, StoryReset,
                         ::testing::Values(ResetCase{"dreamParent", "run", 4}, ResetCase{"lastWork_0", "run", 10},
                                           ResetCase{"lastWork_1", "run", 12}, ResetCase{"lastWork_1", "loop", 10},
                                           ResetCase{"lastWork_2", "run", 10}, ResetCase{"lastWork_3", "run", 3},
                                           ResetCase{"lastWork_4", "run", 12}, ResetCase{"sleep", "run", 5},
                                           ResetCase{"wakeup", "run", 6}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + "_" + info.param.message;
                         });

}  // namespace
}  // namespace story
