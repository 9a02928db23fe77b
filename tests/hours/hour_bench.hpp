/*
 * Builds the scene objects as parsed JSON, so that a bench can go on editing them before use. The
 * objects refer to each other by id: the core names its six sound channels and the man's player,
 * and the man names his hand's renderer. Those ids must stay in step with the fields that hold
 * them.
 */
#pragma once
// The house an hour's bench plays in: the core (enabled by the hour, not by
// itself) with its sound channels, the man with his hand, the dog, the music
// source, the camera target and the background group.
#include <nlohmann/json.hpp>

namespace hours {

// Returns the bare array, not a whole scene: the caller puts it under a key and can append the
// hour's own objects to it.
inline nlohmann::json hourHouse(bool weak) {
    // The parse throws on malformed text, so a slip in this literal fails at once.
    nlohmann::json objects = nlohmann::json::parse(R"([
  {"id": "main", "name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
     "fields": {"fatherAnimation": "father", "robotAnimation": "father",
                "seAudio": ["se_0", "se_1", "se_2", "se_3", "se_4", "se_5"]}}],
   "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]},
     {"id": "se_0", "name": "se_0", "components": [{"type": "audioSource"}]},
     {"id": "se_1", "name": "se_1", "components": [{"type": "audioSource"}]},
     {"id": "se_2", "name": "se_2", "components": [{"type": "audioSource"}]},
     {"id": "se_3", "name": "se_3", "components": [{"type": "audioSource"}]},
     {"id": "se_4", "name": "se_4", "components": [{"type": "audioSource"}]},
     {"id": "se_5", "name": "se_5", "components": [{"type": "audioSource"}]}]},
  {"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "sortingGroup", "fields": {"sortingOrder": 1}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}},
     {"type": "fatherScript", "fields": {"havePoints": [[4, 8]], "spr": "hand"}}],
   "children": [{"name": "fatherMask", "active": false}, {"name": "dogTogetherPoint", "transform": {"position": [20, 0]}},
     {"name": "hand", "components": [{"type": "spriteRenderer", "id": "hand",
        "fields": {"spriteName": "father 0"}}]}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}, {"type": "dogScript"}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]},
  {"id": "target", "name": "cameraTarget", "tag": "CameraTarget", "components": [{"type": "cameraTargetScript"}]},
  {"name": "backgroundGroup"}
])");
    // The flag is set by position: object 0 must stay "main" and its component 0 the mainScript,
    // or it would land in another object's fields.
    objects[0]["components"][0]["fields"]["dogWeaker"] = weak;
    return objects;
}

}  // namespace hours
