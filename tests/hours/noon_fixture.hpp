/*
 * Supplies the noon tests with harness options, scene text and two readers of step markers. The
 * options name the states that the man, the dog and the drone can play, and the scene text
 * attaches those controllers to its objects. Other hours can build on both: the options can be
 * extended, and the text is complete JSON that can be parsed and added to. After the run, one
 * reader plays on to a marker and the other tells when it was traced.
 */
#pragma once
// A small house for the noon tests: the core, the actors, the camera target,
// the colour zone with its delivery child (drone, box, trees) and hour 12 with
// its props and the shared table glass. States are short so a whole lunch
// plays in a few game minutes.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/scene_harness.hpp"

namespace hours::testing {

// Returned by value, so a caller can add states or replace lengths without affecting the next
// test.
inline core::HarnessOptions noonOptions() {
    core::HarnessOptions o;
    auto& man = o.animations["father"];
    // Poses and long actions last a second, walks 0.6 and short moves half a second. A state has
    // to stand in just one of these lists, since a later one would overwrite its length.
    for (const char* s : {"idle", "idle_carry", "idle_back", "squat_idle", "squat_work", "lunch_eat",
                          "lunch_window_idle", "isu_window_idle", "squat_dog_mix0", "squat_dog_sit", "squat_dog_flat",
                          "squat_dognade"})
        man[s] = 1;
    for (const char* s : {"walk", "walk_carry", "walk_back"}) man[s] = 0.6;
    for (const char* s : {"squat_get", "squat_get_under", "squat_stand", "get_one_middle", "get_two", "get_one_up",
                          "hisyaku_get", "hisyaku_in", "back_get_middle", "isu_sit", "pasta_in", "pasta_get",
                          "pasta_sauce", "lunch_pasta", "lunch_water", "lunch_window", "lunch_window_return",
                          "isu_window", "isu_window_return"})
        man[s] = 0.5;
    // "walk_weaker" stands beside "walk" with the same length, so the weak flag does not change
    // how long a walk cycle takes.
    auto& dog = o.animations["dog"];
    for (const char* s : {"idle", "sit_sippo", "idle_sippo", "huse_sippo", "huse_under_idle", "huse_under_sleep",
                          "huse_idle"})
        dog[s] = 1;
    for (const char* s : {"walk", "walk_weaker"}) dog[s] = 0.6;
    for (const char* s : {"sit_idle", "up", "huse", "huse_under", "huse_over", "huse_over_return"}) dog[s] = 0.5;
    o.animations["drone"] = {{"move", 1}, {"hover", 1}, {"move_carry", 1}, {"hover_carry", 1}, {"release", 1.2}};
    // The shipped clip table: the hour plays many of its sounds.
    std::ifstream manifest(std::string(FARM_DATA_DIR) + "/audio/manifest.json");
    // The last argument turns exceptions off: a missing or malformed file gives a discarded value,
    // which is not an object, and the clip table simply stays empty.
    const nlohmann::json clips = nlohmann::json::parse(manifest, nullptr, false);
    // The key must be checked before it is read, because indexing a const JSON object with a
    // missing key is undefined. Entries whose length is not a number are skipped, since converting
    // them would throw.
    if (clips.is_object() && clips.contains("clips"))
        for (const auto& [path, length] : clips["clips"].items())
            if (length.is_number()) o.clips[path] = length.get<double>();
    return o;
}

// The drone starts at droneX; weak and robot set the core's flags.
inline std::string noonFarm(float droneX = 655, bool weak = false, bool robot = false,
                            const std::string& copSprites = R"(["cop_empty", "cop_full"])") {
    // The channel objects and the list of their ids grow together, se_0 to se_5, so the core's
    // seAudio refers to channels that exist.
    std::string channels, channelIds;
    for (int i = 0; i < 6; ++i) {
        channels += std::string(i ? "," : "") + R"({"id": "se_)" + std::to_string(i) + R"(", "name": "se_)" +
                    std::to_string(i) + R"(", "components": [{"type": "audioSource"}]})";
        channelIds += std::string(i ? "," : "") + "\"se_" + std::to_string(i) + "\"";
    }
    // Makes one object with a one-pixel sprite, using the id as the name too. It adds no comma
    // after itself, so the callers place those. The children are ready JSON text, which lets props
    // nest; without them the key is left out.
    auto prop = [](const std::string& id, float x, float y, int order, bool active = true,
                   const std::string& children = "") {
        return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
               R"(, "transform": {"position": [)" + std::to_string(x) + ", " + std::to_string(y) +
               R"(]}, "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": )" +
               std::to_string(order) + "}}]" + (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
    };
    // Two fields joined by a comma, with none at either end; the text around them brings its own.
    const std::string flags = std::string(R"("dogWeaker": )") + (weak ? "true" : "false") + R"(, "over2030": )" +
                              (robot ? "true" : "false");
    // The reset lists mirror how the props start: what is listed under resetActiveFalseObjects is
    // created inactive, and what is under resetActiveTrueObjects active. A new prop should keep to
    // this, or a reset would leave the scene unlike its first state. The glass "cop" stands
    // outside "_12" yet is in that hour's list. Dish, pasta and sauce are nested with local
    // offsets, so the sauce lies at y 183 + 1 + 2 = 186. copSprites is pasted in as it is and must
    // be a JSON array.
    return R"({"objects": [
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father", )" +
           flags + R"(, "seAudio": [)" + channelIds + R"(]}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}, )" + channels + R"(]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}},
     {"type": "audioSource"}, {"type": "fatherScript", "fields": {"spr": "father", "audio": "father"}}],
   "children": [{"name": "fatherMask", "active": false}, {"name": "dogTogetherPoint", "transform": {"position": [18, 0]}}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"name": "backgroundGroup", "children": [{"name": "skyGroup"}]},
  {"id": "timeZone", "name": "timeZone", "tag": "TimeZone", "children": [
    {"id": "delivery", "name": "delivery", "active": false, "components": [{"type": "delivery", "fields": {
       "kiGroup": "kiGroup", "kiBackGroup": "kiBackGroup", "drone": "drone", "droneAni": "drone", "danboll": "box",
       "parent": "drone", "parentReturnObjects": ["box"],
       "resetActiveFalseObjects": ["drone", "kiGroup", "kiBackGroup"], "resetActiveTrueObjects": ["box"]}}]}]},
  {"id": "drone", "name": "drone", "active": false, "transform": {"position": [)" +
           std::to_string(droneX) + R"(, 0]}, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": -39}},
     {"type": "spriteAnimator", "fields": {"controller": "drone"}}],
   "children": [)" + prop("box", 0, 0, -40) + R"(]},
  )" + prop("kiGroup", 0, -34, -48, false) + "," + prop("kiBackGroup", 0, -34, -70, false) + "," +
           prop("cop", 352, 193, -2) + R"(,
  {"id": "_12", "name": "_12", "active": false, "components": [{"type": "_12", "fields": {
     "bottle": "bottle", "dish": "dish", "dishPasta": "dishPasta", "dishPastaSauce": "dishPastaSauce",
     "sauceKan": "sauceKan", "sauceKan_open": "sauceKan_open", "cop": "cop", "copSprites": )" +
           copSprites + R"(,
     "ladle": "ladle", "yuge": "yuge", "dogdish": "dogdish", "dogfood_food": "dogfood_food", "hisyaku": "hisyaku",
     "kamado_open": "stoveOpen", "danboll": "parcel", "danboll_put": "boxes",
     "door_myhouse_open": "frontDoor", "door_room_open": "roomDoor",
     "parent": "_12", "parentReturnObjects": ["bottle", "dish", "sauceKan", "hisyaku", "parcel"],
     "resetActiveFalseObjects": ["stoveOpen", "yuge", "dish", "dishPasta", "dishPastaSauce", "sauceKan_open",
                                 "parcel", "frontDoor", "roomDoor"],
     "resetActiveTrueObjects": ["boxes", "bottle", "cop", "hisyaku", "sauceKan", "ladle", "dogdish", "dogfood_food"]}}],
   "children": [)" +
           prop("bottle", 300, 183, -1) + "," +
           prop("dish", 290, 183, -1, false,
                prop("dishPasta", 0, 1, -1, false, prop("dishPastaSauce", 0, 2, 0, false))) +
           "," + prop("sauceKan", 281, 183, -1) + "," + prop("sauceKan_open", 357, 193, 0, false) + "," +
           prop("dogdish", 344, 182, 7, true, prop("dogfood_food", 0, 1, 8)) + "," + prop("yuge", 247, 203, -20, false) +
           "," + prop("hisyaku", 250, 195, -1) + "," + prop("ladle", 286, 203, -21) + "," +
           prop("stoveOpen", 209, 184, -21, false) + "," + prop("parcel", 354, -34, -50, false) + "," +
           prop("boxes", 487, 187, -20) + "," + prop("frontDoor", 333, -25, -55, false) + "," +
           prop("roomDoor", 405, 182, -26, false) + R"(]}
]})";
}

// Runs until a step marker with this text is traced (reading each event once),
// looking from event `from` on (by default: from now).
inline bool runToMarker(core::SceneHarness& h, const std::string& marker, double maxSeconds,
                        size_t from = std::string::npos) {
    // The start is fixed once, at the call. With 40 events already traced, the default begins at
    // index 40 and ignores an earlier marker of the same text; passing 0 searches the whole trace.
    size_t seen = from == std::string::npos ? h.events().size() : from;
    // The lambda holds the position by reference, so it goes on where its last call stopped.
    return h.runUntil(
        [&] {
            // A start beyond the current end is harmless: the loop does nothing until the trace
            // has grown past it.
            const auto& all = h.events();
            for (; seen < all.size(); ++seen)
                if (all[seen].kind == "step" && all[seen].details.value("marker", "") == marker) return true;
            return false;
        },
        maxSeconds);
}

// nth counts from zero, so 0 asks for the first occurrence and 1 for the second.
inline double markerTime(const core::SceneHarness& h, const std::string& marker, int nth = 0) {
    for (const auto& e : h.events())
        if (e.kind == "step" && e.details.value("marker", "") == marker && nth-- == 0) return e.time;
    // Reached when the marker was traced fewer than nth + 1 times, so a test should check for -1
    // before it subtracts times.
    return -1;
}

}  // namespace hours::testing
