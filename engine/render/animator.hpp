#pragma once
// Frame-by-frame sprite animation. Controllers come from data/animations/*.json
// (format in data/animations/README.md); a SpriteAnimator plays one of them by
// swapping the sprite of the SpriteRenderer on its object (or of its UiImage,
// for animated interface pictures). Pixel art has no
// blending: a state change is always a hard switch.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/fields.hpp"

namespace engine {

class World;
class SpriteRenderer;
class UiImage;

struct AnimationFrame {
    std::string sprite;
    double duration = 0;  // seconds at speed 1
};

struct AnimationState {
    std::string name;
    std::vector<AnimationFrame> frames;  // never empty
    bool loop = true;
    double speed = 1;
    double duration = 0;  // sum of the frame durations
};

struct AnimationController {
    std::string name;
    std::string file;  // where it was loaded from
    double speed = 1;
    std::map<std::string, AnimationState> states;  // always has "Default"
    // Optional bool parameter: setBool(parameter, v) plays whenTrue / whenFalse.
    std::string parameter, whenTrue, whenFalse;
    const AnimationState* state(const std::string& name) const;
};

class AnimationLibrary {
public:
    // Bad data gives one error naming the file, controller, state and key, and
    // the whole file is skipped. False when any file had an error.
    bool loadDirectory(const std::filesystem::path& dir);
    bool loadFile(const std::filesystem::path& file);
    // One file's controllers from its text; `name` names it in errors.
    bool loadText(std::string_view text, const std::string& name);
    const AnimationController* find(const std::string& name) const;  // nullptr when unknown
    size_t size() const { return controllers_.size(); }

private:
    std::map<std::string, std::unique_ptr<AnimationController>> controllers_;  // stable addresses
};

class SpriteAnimator : public Component {
public:
    std::string controller;
    float speed = 1;  // times the controller's and the state's speed
    std::string startState = "Default";
    static void fields(Fields& f);

    void start() override;

    // Switches to state; the state already playing goes on undisturbed.
    void play(const std::string& state);
    // Always starts state from its first frame.
    void playFromStart(const std::string& state);
    // Same as play: pixel art does not blend, so seconds (>= 0) is ignored.
    void crossFade(const std::string& state, double seconds);
    // Plays the controller's whenTrue / whenFalse state when the value changes (it starts false).
    void setBool(const std::string& name, bool value);

    // Real seconds one pass of state takes at the current speeds; 0 (logged) when unknown.
    double stateLength(const std::string& state) const;
    const std::string& currentState() const;  // empty before anything played
    // Time in the current state over its length; grows past 1 while a looping state repeats,
    // stays at 1 once a one-shot state ended.
    double normalizedTime() const;
    // The current state, and not a one-shot state that reached its end.
    bool isPlaying(const std::string& state) const;

    // A script's playback speed for one state (1 until set), on top of the player's
    // and the data's; it stays with that state whichever plays, so a script that
    // drives one state's speed leaves the others alone. speed >= 0.
    void setStateSpeed(const std::string& state, double speed);
    double stateSpeed(const std::string& state) const;
    void resetStateSpeeds();  // every state back to 1

    // Advances by dt scaled seconds (the AnimationSystem calls this each frame).
    void step(double dt);

private:
    bool ready() const;  // finds the controller and renderer once; false (logged once) when missing
    const AnimationState* lookUp(const std::string& state) const;
    void enter(const AnimationState& state);
    void show(size_t frame);
    void showSprite(const std::string& sprite);
    double rate(const AnimationState& state) const;
    void reportOnce(const std::string& message) const;

    mutable const AnimationController* data_ = nullptr;
    mutable Ref<SpriteRenderer> renderer_;
    mutable Ref<UiImage> image_;
    mutable bool bound_ = false, failed_ = false;
    mutable std::set<std::string> reported_;
    std::vector<std::pair<const AnimationState*, double>> stateSpeeds_;  // only those set, few
    double scripted(const AnimationState& state) const;
    const AnimationState* state_ = nullptr;
    double time_ = 0;  // seconds into the state at speed 1
    size_t frame_ = 0;
    bool boolValue_ = false;
};

// Steps every active, enabled SpriteAnimator in the world's animation phase,
// after tweens and before late updates.
class AnimationSystem {
public:
    explicit AnimationSystem(World& world);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

private:
    World& world_;
    int hook_;
};

void registerAnimationComponents();

}  // namespace engine
