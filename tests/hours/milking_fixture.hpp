/*
 * Supplies the milking benches with harness options, scene text and two readers of the event
 * trace. The options give lengths to the animation states and clips, and the scene text names the
 * same controllers, so the two must be changed together. A bench passes both to a harness, then
 * runs it to a marker or lists the sounds it played.
 */
#pragma once
// The barn of the milking hours for scene-bench fixtures: the actors, the barn
// doors, the milking machine, the herd and a hen; each hour adds its own object.
#include <string>
#include <vector>

#include "tests/hours/animal_fixture.hpp"
#include "tests/support/scene_harness.hpp"

namespace hours {

// Each controller maps its state names to lengths in seconds. A controller named in milkingFarm
// needs its entry here under the same name.
inline core::HarnessOptions milkingOptions() {
    core::HarnessOptions o;
    o.animations["father"] = {{"idle", 1},         {"walk", 0.8},       {"idle_carry", 1}, {"walk_carry", 0.8},
                              {"idle_back", 1},    {"walk_back", 0.8},  {"get_one_middle", 0.5},
                              {"squat_idle", 0.5}, {"squat_work", 0.5}, {"squat_get", 0.5},
                              {"squat_stand", 0.5}, {"milk_get", 1},    {"back_work_middle", 1},
                              {"get_one_back", 0.5}};
    o.animations["dog"] = {{"idle", 1},     {"walk", 0.6},       {"sit_idle", 0.5},       {"sit_sippo", 1},
                           {"huse", 0.5},   {"huse_sippo", 1},   {"huse_under", 0.5},     {"huse_under_idle", 1},
                           {"huse_under_sleep", 1}, {"walk_weaker", 0.6}, {"huse_idle", 1}, {"idle_sippo", 1}};
    // The cows and the hen come from animal(), which starts them in "idle", so both "usi" and
    // "niwa" must have that state.
    o.animations["usi"] = {{"idle", 1}, {"walk", 0.5}, {"eat_nod", 1}, {"eat_catch", 1}, {"eat_up", 0.5}, {"eat", 1}};
    o.animations["niwa"] = {{"idle", 1}, {"walk", 0.5}};
    o.animations["machine"] = {{"use", 1}};
    o.clips = {{"bgm/forest", 120}, {"bgm/forest_night", 120}, {"bgm/am", 90}, {"bgm/pm", 90}, {"se/car_turn", 1},
               {"se/milkmachine_joint", 0.5}, {"se/milkmachine_push_0", 0.3}, {"se/milkmachine_push_1", 0.3},
               {"se/milkmachine_push_2", 0.3}, {"se/tank_get", 0.5}, {"se/tank_put", 0.5}};
    // Adds 24 footstep clips, eight for each of three grounds, from "se/asi_father_room_0" to
    // "se/asi_father_tuti_7".
    for (const char* g : {"room", "kusa", "tuti"})
        for (int i = 0; i < 8; ++i) o.clips["se/asi_father_" + std::string(g) + "_" + std::to_string(i)] = 0.2;
    return o;
}

// The barn with its doors, the machine, three cows and a hen, and the hour's own object last.
inline std::string milkingFarm(bool weak, const std::string& hourObject) {
    // One loop fills two lists, the channel objects and the quoted ids that refer to them, so the
    // two cannot differ in count or order.
    std::string channels, channelIds;
    for (int i = 0; i < 6; ++i) {
        // The comma goes before each entry but the first, which leaves none trailing.
        channels += std::string(i ? "," : "") + R"({"id": "se_)" + std::to_string(i) + R"(", "name": "se_)" +
                    std::to_string(i) + R"(", "components": [{"type": "audioSource"}]})";
        channelIds += std::string(i ? "," : "") + "\"se_" + std::to_string(i) + "\"";
    }
    // The text is pasted together without escaping. hourObject follows a comma and closes the
    // list, so it must be at least one JSON object with no comma at its end; an empty string would
    // leave a trailing comma, which JSON does not allow. The herd, the flock and the open door
    // start inactive, the closed door active. Each animal's name is also its id, which is how the
    // group scripts' lists find cow0 to cow2 and hen0.
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father", "dogWeaker": )" +
           std::string(weak ? "true" : "false") + R"(, "seAudio": [)" + channelIds + R"(]}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}, )" + channels + R"(]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}}, {"type": "sortingGroup"},
     {"type": "spriteAnimator", "fields": {"controller": "father"}},
     {"type": "fatherScript", "fields": {"havePoints": [[5, 9]], "spr": "hands"}}],
   "children": [{"name": "fatherMask", "active": false}, {"name": "dogTogetherPoint", "transform": {"position": [20, 0]}},
     {"id": "hands", "name": "hands", "active": false, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "father 0"}}]}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"id": "doorOpen", "name": "doorOpen", "active": false},
  {"id": "doorClose", "name": "doorClose"},
  {"id": "doorFarm", "name": "doorFarm", "active": false, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}}]},
  {"id": "leftExit", "name": "leftExit", "active": false},
  {"id": "barn", "name": "barn"},
  {"name": "backgroundGroup"},
  {"id": "machine", "name": "milkMachine", "transform": {"position": [67, 182]}, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": 3}},
     {"type": "spriteAnimator", "fields": {"controller": "machine"}}]},
  {"id": "herd", "name": "herd", "active": false, "components": [{"type": "usiGroupScript",
     "fields": {"usis": ["cow0", "cow1", "cow2"]}}], "children": [)" +
           animal("cow0", "usiScript", "usi", "usiAni") + "," + animal("cow1", "usiScript", "usi", "usiAni") + "," +
           animal("cow2", "usiScript", "usi", "usiAni") + R"(]},
  {"id": "flock", "name": "flock", "active": false, "components": [{"type": "niwatoriGroupScript",
     "fields": {"niwas": ["hen0"]}}], "children": [)" +
           animal("hen0", "niwatoriScript", "niwa", "niwaAni") + R"(]},
  )" + hourObject + R"(
]})";
}

// Plays until the marker is traced, reading each event once.
inline bool runToMarker(core::SceneHarness& h, const std::string& marker, double maxSeconds) {
    // Starts at the first event, so a marker traced before this call also counts and ends the run
    // at once. To wait for a second occurrence of the same marker, this helper is not enough.
    size_t seen = 0;
    return h.runUntil(
        [&] {
            const auto& all = h.events();
            // The position lives outside the lambda and is kept between its calls, so each call
            // looks at new events and not at the whole trace again. The kind is tested first, so
            // the details are read for step events alone, and one without a marker reads as empty
            // text.
            for (; seen < all.size(); ++seen)
                if (all[seen].kind == "step" && all[seen].details.value("marker", "") == marker) return true;
            return false;
        },
        maxSeconds);
}

// The clips played so far whose names start with prefix, in order.
inline std::vector<std::string> soundClips(const core::SceneHarness& h, const std::string& prefix) {
    // Repeated clips stay in the list, so its size counts plays and not distinct names.
    std::vector<std::string> out;
    for (const auto& e : h.events())
        if (e.kind == "sound") {
            // The prefix must match at position 0: "se/tank" finds "se/tank_get" but not a name
            // that has it further in. An empty prefix lets every sound through.
            const std::string clip = e.details.value("clip", "");
            if (clip.rfind(prefix, 0) == 0) out.push_back(clip);
        }
    return out;
}

}  // namespace hours
