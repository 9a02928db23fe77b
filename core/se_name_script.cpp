/*
 * Turns the header's clip lists into field and clip pairs and checks them against the audio
 * manifest when the component awakes. awake passes the world's audio system to missingClips, which
 * wraps it in a predicate; the other overload asks that predicate about each pair from entries.
 * One missing clip is enough for a quit request, while a missing audio system only skips the
 * check.
 */
#include "core/se_name_script.hpp"

#include "core/main_script.hpp"
#include "engine/audio/audio.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"

namespace core {

// For maki_get with count 4 and last "maki_get_all" the result is maki_get_0, maki_get_1,
// maki_get_2, maki_get_all: the last name takes the place of number 3. A count of 0 gives an empty
// list, even with last set.
std::vector<std::string> seNameScript::clipNames(const std::string& stem, int count, const std::string& last) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(stem + "_" + std::to_string(i));
    if (!last.empty() && !names.empty()) names.back() = last;
    return names;
}

std::vector<seNameScript::Entry> seNameScript::entries() const {
    std::vector<Entry> out;
#define SE_LIST_SINGLE(name) out.push_back({#name, name});
// Walks the vector itself, so count and last go unused here.
#define SE_LIST_ARRAY(stem, count, last)                                         \
    for (size_t i = 0; i < stem##_Array.size(); ++i)                            \
        out.push_back({std::string(#stem "_Array[") + std::to_string(i) + "]", stem##_Array[i]});
    SE_SINGLE_FIELDS(SE_LIST_SINGLE)
    SE_ARRAY_FIELDS(SE_LIST_ARRAY)
#undef SE_LIST_SINGLE
#undef SE_LIST_ARRAY
    return out;
}

std::vector<seNameScript::Entry> seNameScript::missingClips(
    const std::function<bool(const std::string& path)>& listed) const {
    std::vector<Entry> missing;
    for (Entry& e : entries()) {
        if (listed("se/" + e.clip)) continue;
        engine::logError("seNameScript: field ", e.field, " names the clip 'se/", e.clip,
                         "', which data/audio/manifest.json does not list");
        // The move must follow the log call, which still reads both strings of e.
        missing.push_back(std::move(e));
    }
    return missing;
}

std::vector<seNameScript::Entry> seNameScript::missingClips(engine::AudioSystem& audio) const {
    return missingClips([&audio](const std::string& path) { return audio.listed(path); });
}

void seNameScript::awake() {
    engine::AudioSystem* audio = world().services().audio;
    if (!audio) {
        engine::logWarning("seNameScript: no audio system; the clip names are not checked");
        return;
    }
    const auto missing = missingClips(*audio);
    if (missing.empty()) return;
    engine::logError("seNameScript: ", missing.size(), " sound clips are missing from the audio manifest; the game stops");
    world().requestQuit();
}

void registerSoundAndScreenComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<seNameScript>("seNameScript");
    r.add<CameraAspectComponents>("CameraAspectComponents");
    r.add<CameraAspectComponents2>("CameraAspectComponents2");
}

}  // namespace core
