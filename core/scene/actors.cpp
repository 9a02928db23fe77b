/*
 * Keeps a held prop at the hand or mouth of the picture being shown and chooses footstep sounds by
 * where the actor stands. The number in the sprite's name selects an entry in havePoints;
 * lateUpdate adds the stored offset and writes the prop's local position while isHave is set.
 * Footsteps go from asiotoPlay, which picks a clip list from the position, to step, which picks
 * the clip. The dog's delayed sounds are routines that come back to these same methods.
 */
#include "core/scene/actors.hpp"

#include <charconv>

#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"

namespace core {

// Lower limits belong to a stretch and upper ones do not: indoors x 10 is Room and 78 is already
// Grass. dogScript::asiotoPlay has the same limits written out, so a change here needs one there.
Ground groundAt(float x, float y) {
    if (y > 100) {  // the house floor line; outdoors is everything lower
        if (x < 10) return Ground::Soil;
        if (x < 78) return Ground::Room;
        if (x < 200) return Ground::Grass;
        return Ground::Room;
    }
    return x >= 923 && x < 1083 ? Ground::Soil : Ground::Grass;
}

engine::Vec2 actorHold::callHavePoint() const {
    const engine::SpriteRenderer* r = spr ? spr.get() : gameObject().getComponent<engine::SpriteRenderer>();
    const std::string name = r ? r->spriteName : std::string();
    std::string_view digits = name;
    // "father 12" leaves "12", which selects havePoints[12]. What remains must be digits to the
    // end and lie inside the list, or the error below is logged.
    for (const std::string& p : prefixes_)
        if (digits.starts_with(p)) digits.remove_prefix(p.size());
    size_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || n >= havePoints.size()) {
        if (reported_ != name) {
            reported_ = name;
            engine::logError(gameObject().path(), ": no hand point for sprite \"", name, "\"");
        }
        return {0, 1000};  // out of view rather than somewhere wrong
    }
    const engine::Vec2 p = havePoints[n];
    return p.x == 0 && p.y == 0 ? engine::Vec2{0, 1000} : p;
}

void actorHold::lateUpdate() {
    if (!isHave) return;
    if (engine::GameObject* held = haveObject.get()) {
        const engine::Vec2 p = callHavePoint() + haveObjectDifferencePoint;
        held->setLocalPosition({p.x, p.y, 0});
    }
}

void actorHold::step(const std::vector<std::string>& clips, float volume) {
    if (clips.empty()) return;
    const int n = static_cast<int>(clips.size());
    // Moving on by 1 to n - 1 cannot land on the same clip: with 4 clips, 2 + 3 gives 5 % 4 = 1.
    // The modulo also brings a number left from a longer list into range.
    asiotoNumber = (asiotoNumber + (n > 1 ? engine::random().rangeInt(1, n) : 0)) % n;
    if (engine::AudioSource* a = audio.get()) a->playOneShot(clips[asiotoNumber], volume);
}

void fatherScript::fields(engine::Fields& f) {
    f.add("havePoints", &fatherScript::havePoints)
        .add("spr", &fatherScript::spr)
        .add("asioto_room", &fatherScript::asioto_room)
        .add("asioto_kusa", &fatherScript::asioto_kusa)
        .add("asioto_tuti", &fatherScript::asioto_tuti)
        .add("audio", &fatherScript::audio)
        .add("asiotoVolume", &fatherScript::asiotoVolume);
}

void fatherScript::asiotoPlay(bool kaidan) {
    const engine::Vec3 p = gameObject().position();
    const Ground g = kaidan ? Ground::Room : groundAt(p.x, p.y);
    step(g == Ground::Room ? asioto_room : g == Ground::Grass ? asioto_kusa : asioto_tuti, asiotoVolume);
}

void dogScript::fields(engine::Fields& f) {
    f.add("havePoints", &dogScript::havePoints)
        .add("spr", &dogScript::spr)
        .add("asioto_room", &dogScript::asioto_room)
        .add("asioto_kusa", &dogScript::asioto_kusa)
        .add("audio", &dogScript::audio)
        .add("asiotoVolume", &dogScript::asiotoVolume);
}

void dogScript::asiotoPlay(bool isWeaker) {
    const engine::Vec3 p = gameObject().position();
    const float v = isWeaker ? asiotoVolume * 0.7f : asiotoVolume;
    if (p.y > 100) {
        // Paws are soft: near the door and on the boards by it they are barely heard.
        if (p.x < 10) return step(asioto_kusa, v / 3);
        if (p.x < 78) return step(asioto_room, v / 3);
        if (p.x < 200) return step(asioto_kusa, v);
        step(asioto_room, v);
        if (!isWeaker) startRoutine(roomAddAsioto(), "roomAddAsioto");  // the claws click a second time
        return;
    }
    step(asioto_kusa, p.x >= 923 && p.x < 1083 ? v / 3 : v);
}

engine::Routine dogScript::asiotoDilay(float dilayTime, bool isWeaker) {
    co_await engine::seconds(dilayTime);
    asiotoPlay(isWeaker);
}

engine::Routine dogScript::roomAddAsioto() {
    // This click has the full asiotoVolume, since a weak dog does not get it.
    co_await engine::seconds(0.05);
    step(asioto_room, asiotoVolume);
}

void registerActors() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<fatherScript>("fatherScript");
    r.add<dogScript>("dogScript");
}

}  // namespace core
