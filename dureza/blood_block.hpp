#pragma once
// One of the kidney's 24 blood blocks. Its grid state (colour, level, life, cell,
// fall) lives in the controller's grid model, where its index is its id; this
// component draws that state and runs the block's own timed effects: the pressed
// look, the explosion's look and its EXP payout, the particles it throws, the ad
// block's countdown and the sleep block's burst.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "dureza/common.hpp"
#include "dureza/grid_model.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/components.hpp"

namespace dureza {

class mavikScript;

class bloodBlockScript : public core::publicAction, public engine::PointerListener {
public:
    int id = 0;  // index in the controller's blocks, set by the controller at set-up

    // ---- scene data (found on the object and its children "surface", "joint0".."joint3" when not set)
    Ref<engine::SpriteRenderer> spr;                      // the block
    Ref<engine::SpriteRenderer> surface;                  // crack, stain or ad overlay
    std::array<Ref<engine::SpriteRenderer>, 4> joints{};  // above, right, below, left
    Ref<engine::SpriteAnimator> anim;  // "Default", "push", "explosion0".."explosion2"; off for plain blocks

    // ---- look
    int hibiNumber = 0, toxinNumber = 0;  // crack and stain variants 0..3
    int surfaceQuarter = 0;               // the overlay's quarter turn 0..3
    std::array<int, 4> jointStatuses{-1, -1, -1, -1};  // colour shown by each joint, -1 hidden
    bool pressed = false;                 // the damage effect's 0.1 s
    int sleepSprite = 0;                  // which of the four sleep sprites
    BlockExplodedEvent lastExplosion;     // what it was when it last burst: its particles take that colour

    // ---- ad block (mavik_ad.cpp's partner: blood_block_ad.cpp)
    float adTime = 0;
    bool adDowned = false;

    Ref<mavikScript> mavik;  // set by the controller; else found by the tag "Mavik"

    static void fields(engine::Fields& f);
    void awake() override;

    // The grid model's record of this block.
    const GridBlock& model() const;
    int num() const { return model().num; }
    int level() const { return model().level; }

    // ---- look (blood_block.cpp)
    void colorChange(int num, int level);  // sets the model's number and level, then the look
    void showLook();                       // block sprite, pressed look and overlay tint from the model
    void surfaceRiset();
    void surfaceUpdate();
    void jointsUpdate();  // joints from the model's joint statuses
    // Once a frame after the model's step: drawn position (whole units), fade-in, joints.
    void frame();
    void damageEffect();
    Routine _damageEffect();
    void onExploded(const BlockExplodedEvent& e);  // the explosion's first step
    void onRecreated();                            // the explosion's end: the new look, above the cell

    // ---- particles and EXP
    void toxinCreate(int length, bool ex);  // mavik_toxin.cpp
    Routine toxinFlowing(Obj toxin);        // mavik_toxin.cpp
    Routine addExp(int money);              // mavik_queue.cpp: the EXP payout of one explosion

    // ---- ad block (blood_block_ad.cpp)
    void adSetup();
    void adUpdate();
    void adCancel(bool notouch);
    void adExplosion();
    Routine _adExplosion();

    // ---- sleep block (blood_block_ad.cpp)
    void sleepBlockChange();
    void sleepBlockRepair();
    void sleepBlockExplosion();
    Routine _sleepBlockExplosion();

    void onPointerDown(engine::Vec2 world, int finger) override;
    void onPointerEnter(engine::Vec2 world, int finger) override;

private:
    mavikScript* controller();
    // The entry of a sprite list, or null (reported once per list) when the list cannot hold it.
    const std::string* listSprite(const std::vector<std::string>& list, int index, const char* listName);
    void pressVisibleJoints(bool pushed);

    std::set<std::string> reported_;
    bool wasFalling_ = false;  // a fall's start sets the drawing order, once
};

// A ball of the queue's tube; it only draws itself at whole units.
class bloodBallScript : public engine::Component {
public:
    engine::Vec3 cashPosition;
    static void fields(engine::Fields&) {}
    void lateUpdate() override;
    void afterDraw() override;
};

}  // namespace dureza
