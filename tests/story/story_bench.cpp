/*
 * Builds what the story tests run on: harness options with lengths taken from the farm's data, and
 * a scene made of a small hand-written room plus the shipped story parts. The options add up frame
 * times from the animation files and copy clip lengths from the audio manifest, so timings follow
 * the data. The scene starts from the room's actors, camera and props, then takes in each part
 * after its pictures are replaced by placeholders. Both read from FARM_DATA_DIR, so the data has
 * to be there when a test runs.
 */
#include "tests/story/story_bench.hpp"

#include "tests/support/scene_data.hpp"

namespace story_test {

using nlohmann::json;
namespace fs = std::filesystem;

using core::placeholderPictures;
using core::readJson;

core::HarnessOptions options() {
    core::HarnessOptions o;
    o.start = engine::DateTime::make(2027, 3, 10, 14, 0, 0);
    const fs::path data = FARM_DATA_DIR;
    for (const char* file : {"animations/actors.json", "animations/story.json", "animations/evening.json", "animations/noon.json"}) {
        // Kept in a named value because the loop below walks over items(), which only refers to
        // the object; called on the temporary it would be left dangling. Each controller needs a
        // "states" entry, since a const lookup doesn't create one.
        const json controllers = readJson(data / file)["controllers"];
        for (const auto& [name, controller] : controllers.items())
            for (const auto& [state, s] : controller["states"].items()) {
                // A state lasts as long as its frames together, the second value of each frame
                // being its time: frames of 0.5 and 0.25 give 0.75. A state without frames gets 0.
                double length = 0;
                for (const auto& f : s["frames"]) length += f[1].get<double>();
                // Plain assignment, so if two files describe the same state of the same
                // controller, the later file in the list wins.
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
  {"id": "backgroundGroup", "name": "backgroundGroup", "children": [{"name": "skyGroup"}]},
  {"id": "roomDoor", "name": "roomDoor"},
  {"id": "kitchenProps", "name": "kitchenProps", "transform": {"position": [388, 215]}, "children": [
    {"id": "dogdish", "name": "dogdish", "transform": {"position": [-61, -33]}, "components": [
       {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": 5}}],
     "children": [{"id": "dogfood_food", "name": "dogfood_food", "active": false, "components": [
       {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": 8}}]}]}]},
  {"id": "cop", "name": "cop", "transform": {"position": [352, 193]}},
  {"id": "cup", "name": "cup", "transform": {"position": [337, 193]}},
  {"id": "kiGroup", "name": "kiGroup", "active": false, "children": [{"name": "kiFront0", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}}]}]},
  {"id": "kiBackGroup", "name": "kiBackGroup", "active": false}
])";
    return json::parse(text);
}

json benchScene() {
    // The room goes in first, so its actors and props are already in the list when the parts are
    // added to it.
    json objects = room(), templates = json::array();
    const fs::path parts = fs::path(FARM_DATA_DIR) / "scenes/farm";
    for (const char* part : {"machine.json", "endroll.json", "night.json", "last_work.json", "sleep.json",
                             "wakeup.json", "dead.json", "hosikusaMeadow.json", "tedder.json"}) {
        // A changeable copy, because the placeholder pictures are written into it in place, before
        // anything is taken out.
        json p = readJson(parts / part);
        placeholderPictures(p);
        // A part without templates yields an empty array and adds none.
        for (auto& t : p.value("templates", json::array())) templates.push_back(t);
        core::addPart(objects, p);
    }
    // The yard's woodpile (the axe, piece, heap and throw path) that the firewood dream borrows.
    json yard = readJson(parts / "_16.json");
    placeholderPictures(yard);
    // Only the object with this id is taken; the rest of hour 16's part, its templates included,
    // stays out. An object without an id reads as an empty string and is passed over.
    for (auto& o : yard["objects"])
        if (o.value("id", "") == "woodProps") objects.push_back(o);
    // Two pairs that each start with a string become a JSON object with these two keys, not an
    // array.
    return {{"templates", templates}, {"objects", objects}};
}

}  // namespace story_test
