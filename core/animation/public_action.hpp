#pragma once
// The base of every scripted object: timed moves, scales, turns, fades and
// tints, each a routine stepped once a frame along a curve, and the random
// helpers. Each operation has a starting form (returns the routine's handle)
// and the routine itself, which callers may start on any component.
#include <optional>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/curve.hpp"
#include "engine/world.hpp"

namespace core {

using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;
using Obj = engine::Ref<engine::GameObject>;
using Curve = std::optional<engine::AnimationCurve>;  // none: the default straight line

class publicAction : public engine::Component {
public:
    // While set, running moves, scales and rotations end at their next step where they stand.
    bool stop = false;
    engine::AnimationCurve nomalAnimationCurve = engine::AnimationCurve::linear();

    static void fields(engine::Fields& f);

    RoutineHandle moveTo(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy = false,
                         Curve curve = {}, bool pixel = false);
    Routine moveToSetup(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy, Curve curve,
                        bool pixel);
    RoutineHandle moveToLocal(Obj obj, float resultPositionX, float resultPositionY, float duration,
                              bool destroy = false, Curve curve = {}, bool pixel = false);
    Routine moveToLocalSetup(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy,
                             Curve curve, bool pixel);
    RoutineHandle moveToPixel(Obj obj, float resultPositionX, float resultPositionY, float duration,
                              bool destroy = false, Curve curve = {});
    Routine _moveToPixel(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy,
                         Curve curve);
    RoutineHandle moveTo3(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy = false,
                          Curve curve = {});
    Routine moveTo3Setup(Obj obj, float resultPositionX, float resultPositionY, float duration, bool destroy,
                         Curve curve);
    RoutineHandle moveBy(Obj obj, float movePositionX, float movePositionY, float duration, Curve curve = {});
    Routine moveBySetup(Obj obj, float movePositionX, float movePositionY, float duration, Curve curve);
    RoutineHandle scaleTo(Obj obj, float resultScaleX, float resultScaleY, float duration, Curve curve = {});
    Routine scaleToSetup(Obj obj, float resultScaleX, float resultScaleY, float duration, Curve curve);
    RoutineHandle rotateTo(Obj obj, float resultRotate, float duration, Curve curve = {});
    Routine rotateToSetup(Obj obj, float resultRotate, float duration, Curve curve);
    RoutineHandle rotateBy(Obj obj, float moveRotate, float duration, bool loop = false, Curve curve = {});
    Routine rotateBySetup(Obj obj, float moveRotate, float duration, bool loop, Curve curve);
    // Panel group alpha (a group is added when missing); startAlpha -1: the current alpha.
    RoutineHandle fade(Obj obj, float startAlpha, float resultAlpha, float duration, bool destroy = false,
                       Curve curve = {});
    Routine fadeSetup(Obj obj, float startAlpha, float resultAlpha, float duration, bool destroy, Curve curve);
    RoutineHandle fadeSprite(Obj obj, float startAlpha, float resultAlpha, float duration, bool destroy = false,
                             Curve curve = {});
    Routine fadeSpriteSetup(Obj obj, float startAlpha, float resultAlpha, float duration, bool destroy, Curve curve);
    void coloration(Obj obj, int r, int g, int b, int a, float duration);
    Routine colorationSetup(Obj obj, int r, int g, int b, int a, float duration);
    // Audio: next is a clip path ("" none); nextVolume -1: the volume the source had before.
    RoutineHandle fadeAudio(Ref<engine::AudioSource> aud, float startValume, float resultValume, float duration,
                            std::string next = {}, float nextVolume = -1);
    Routine fadeSetup(Ref<engine::AudioSource> aud, float startValume, float resultValume, float duration,
                      std::string next, float nextVolume);
    void bgmFade(Ref<engine::AudioSource> aud, float duration, std::string nextClip = {}, bool reVolume = false);
    Routine bgmFadeSetup(Ref<engine::AudioSource> aud, float duration, std::string nextClip, bool reVolume);
    RoutineHandle allStop();
    Routine allStopSetup();

    // A white interface picture under this object that fades from 1 to 0 and goes.
    void startWhite(float duration);
    Obj newImage();

    static float random(float value);  // 0 to value in steps of a ten-thousandth of it
    int randomNoOverlap(int noOverlapNumber, int length);
    static float roundF(float value);
};

void registerAnimationToolkit();

}  // namespace core
