#pragma once
// Tweens: eased changes of a property over time, stepped in the frame's tween
// phase. Each has a target whose disappearance kills it, can be killed by its
// handle (optionally jumping to the end) and can be waited on in a routine:
//   co_await world.tweens().wait(handle);   // resumes once it completed or was killed
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ease.hpp"
#include "engine/mathutil.hpp"
#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace engine {

class World;
class GameObject;

struct TweenHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TweenHandle&) const = default;
};

// Anything with a colour a tween can drive (sprites, images).
struct ColorHolder {
    virtual ~ColorHolder() = default;
    virtual Color tweenColor() const = 0;
    virtual void setTweenColor(Color c) = 0;
};

struct TweenOptions {
    Ease ease = Ease::OutQuad;  // the usual default of tweening libraries
    bool snap = false;          // values rounded to whole units in between and at the end
    bool unscaled = false;      // run on unscaled time
    double delay = 0;
    std::function<void()> onComplete;  // after the final value, not on kill
};

class TweenManager {
public:
    explicit TweenManager(World& world);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    TweenHandle moveTo(GameObject& obj, Vec3 worldTarget, double duration, TweenOptions o = {});
    TweenHandle localMoveTo(GameObject& obj, Vec3 localTarget, double duration, TweenOptions o = {});
    TweenHandle scaleTo(GameObject& obj, Vec3 target, double duration, TweenOptions o = {});
    // owner: the object whose disappearance kills the tween (the colour holder's component).
    TweenHandle colorTo(const Object& owner, ColorHolder& holder, Color target, double duration, TweenOptions o = {});
    TweenHandle alphaTo(const Object& owner, ColorHolder& holder, float target, double duration, TweenOptions o = {});
    TweenHandle floatTo(const Object& owner, std::function<float()> get, std::function<void(float)> set, float target,
                        double duration, TweenOptions o = {});
    // Catmull-Rom path through the points (local positions), starting from where obj is.
    TweenHandle localPath(GameObject& obj, std::vector<Vec3> points, double duration, TweenOptions o = {});
    // Random shake of the local position around where it is; back there at the end.
    TweenHandle shakePosition(GameObject& obj, double duration, Vec3 strength, int vibrato = 10, TweenOptions o = {});

    void kill(TweenHandle h, bool complete = false);
    void killAllOf(const Object& target, bool complete = false);
    bool active(TweenHandle h) const;
    size_t count() const;

    WaitUntil wait(TweenHandle h);

    void step();  // the world's tween phase

private:
    struct Tween;
    // to: a callable giving the target as JSON, asked only when the trace is on.
    template <class To>
    TweenHandle add(std::unique_ptr<Tween> t, const char* op, To&& to);
    World& world_;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace engine
