#pragma once
// The classroom's person: Space and the arrow keys while the player has
// control, and every chore as a scripted routine that takes control away and
// gives it back (the ending never does).
#include <array>
#include <set>
#include <string>
#include <vector>

#include "core/animation/public_action.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"

namespace classroom {

using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;

class kokubanScript;
class rockerScript;

// A wait of game time. Frame times add up with rounding errors: without the slack a wait of a
// whole number of frames sometimes takes one frame more. Far below a frame.
inline engine::WaitSeconds after(double seconds) { return engine::seconds(seconds - 1e-4); }

// A named scene object, or null with one warning per name and component.
class NamedObjects {
public:
    engine::GameObject* find(engine::World& world, const std::string& name);

private:
    std::set<std::string> reported_;
};

class hitoScript : public core::publicAction, public engine::TriggerListener {
public:
    // ---- scene data
    Ref<engine::SpriteAnimator> anim;
    float walkValue = 30;   // units a second at full axis
    float limitWall = 115;  // x stays strictly inside -limitWall..limitWall
    core::Obj spacePoint;   // the Space hint over the head: scale 1 shown, 0 hidden
    std::array<std::string, 4> startSpr;  // seated: two writing, two stopping
    Ref<engine::Camera2D> letterBox;
    Ref<engine::AudioSource> bgm, soundEffect;  // every sound plays on soundEffect, one at a time
    std::string kaku;                           // kept with the scene, never played
    std::array<std::string, 4> walkSe, houkiSe;  // clip paths
    Ref<kokubanScript> kokuban;
    Ref<rockerScript> rocker;
    core::Obj openRocker, bag;
    engine::Color endColor;

    // ---- state
    bool walk = false;
    bool right = true;
    bool up = false;  // on the podium
    bool isRemote = false;
    float remoteHorizontal = 0;
    int flag = 0;
    std::string selectEnabledEventName;
    bool spacePush = false;
    bool isEnd = false;
    float walkSeTime = 0;
    bool isHouki = false;
    core::Obj frontGomi;

    static constexpr float kHeapMargin = 2;  // over a frame's step, so a walk to a heap arrives

    static void fields(engine::Fields& f);
    std::string checkLoaded(const std::vector<engine::GameObject*>& loaded) const override;

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider2D& other) override;
    void onTriggerExit(engine::Collider2D& other) override;

    RoutineHandle wait(float second);
    Routine _wait(float second);
    void se(const std::string& clip, bool loop = false);
    void _se(const std::string& clipName, bool loop = false);
    RoutineHandle remoteMove(float speed, float positionX, bool rightFinish);
    Routine _remoteMove(float speed, float positionX, bool rightFinish);

    Routine startEvent();
    Routine kokubanSetup();
    Routine rockerSetup();
    Routine clean();
    Routine cleanSe();
    Routine keyGet();
    Routine bagGet();
    Routine jump();

private:
    void startChore(const std::string& spot);
    void face(bool toRight);
    void play(const std::string& state);
    void showSprite(const std::string& name);
    void showHint(bool on);
    void mark(const char* marker) const;
    engine::GameObject* named(const std::string& name) { return named_.find(world(), name); }
    Routine writing(float seconds, bool untilSpace);

    NamedObjects named_;
    int startSprShown_ = 0;
};

}  // namespace classroom
