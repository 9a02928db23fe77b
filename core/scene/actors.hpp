#pragma once
// The man's and the dog's own components: each keeps what it holds at the
// hand (or mouth) point of the picture it shows, and plays its footsteps by
// the ground it stands on.
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/component.hpp"
#include "engine/mathutil.hpp"
#include "engine/render/components.hpp"

namespace core {

// Shared by both actors: the held object and the footstep clip choice.
class actorHold : public engine::Component {
public:
    std::vector<engine::Vec2> havePoints;  // scene data: per sprite number, in the actor's local space
    engine::Ref<engine::SpriteRenderer> spr;  // scene data
    bool isHave = false;
    engine::Ref<engine::GameObject> haveObject;
    engine::Vec2 haveObjectDifferencePoint{};
    engine::Ref<engine::AudioSource> audio;  // scene data: the footstep source
    int asiotoNumber = 0;
    float asiotoVolume = 1;

    // The hand point of the current picture; (0, 1000) for a picture that has none.
    engine::Vec2 callHavePoint() const;
    void lateUpdate() override;  // after the routines and the players moved everything

protected:
    explicit actorHold(std::vector<std::string> prefixes) : prefixes_(std::move(prefixes)) {}
    // One step: a clip number never the same as the last one, played once.
    void step(const std::vector<std::string>& clips, float volume);

private:
    std::vector<std::string> prefixes_;
    mutable std::string reported_;  // a bad sprite name is reported once, not every frame
};

class fatherScript : public actorHold {
public:
    std::vector<std::string> asioto_room, asioto_kusa, asioto_tuti;  // scene data: clip paths
    fatherScript() : actorHold({"father ", "robot "}) {}
    static void fields(engine::Fields& f);
    void asiotoPlay(bool kaidan);
};

class dogScript : public actorHold {
public:
    std::vector<std::string> asioto_room, asioto_kusa;  // scene data: clip paths
    dogScript() : actorHold({"dog "}) {}
    static void fields(engine::Fields& f);
    void asiotoPlay(bool isWeaker);
    engine::Routine asiotoDilay(float dilayTime, bool isWeaker);
    engine::Routine roomAddAsioto();
};

// The footstep ground of a world position.
enum class Ground { Room, Grass, Soil };
Ground groundAt(float x, float y);

// Makes "fatherScript" and "dogScript" known to scene data.
void registerActors();

}  // namespace core
