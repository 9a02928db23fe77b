#pragma once
// Lamps with a light cone and a pool of light on the ground, the tint of
// actors near a lamp, and the flicker of the desk lamp.
#include <string>
#include <vector>

#include "core/color_adjustment.hpp"
#include "engine/render/components.hpp"

namespace core {

class mainScript;

class lightScript : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> bodySpr;
    std::vector<std::string> onOffSprites;  // 0 unlit, 1 lit
    Obj lightGroup;                         // the light cone
    Obj jimenLight;                         // the pool of light on the ground
    bool lightEnabled = false;

    static void fields(engine::Fields& f);

    void lightOn();
    void lightOff();
    engine::Routine lighting();

private:
    void showSprite(size_t index);
    engine::RoutineHandle routine_;
};

class lightReflectionScript : public engine::Component {
public:
    engine::Color lightColor;
    float distance = 40;
    std::vector<Obj> lights;  // the objects tagged "Light" at the last riset
    engine::Ref<engine::SpriteRenderer> spr;
    engine::Ref<ColorAdjustmentScript> colorAdjust;
    bool reflectionEnabled = false;

    static void fields(engine::Fields& f);
    void awake() override;

    void riset();
    void stop();
    engine::Routine lighting();

private:
    engine::Color zoneColor();
    engine::RoutineHandle routine_;
};

class deskLightScript : public engine::Component {
public:
    engine::Ref<engine::SpriteMask> mask;
    std::vector<std::string> maskSprites;  // 3 frames
    int curveNumber = 0;                   // which of the ten shared curves
    int cashCurveNumber = 0;               // the frame shown
    float duration = 4;
    float time = 0;
    engine::Ref<mainScript> main;

    static void fields(engine::Fields& f);
    void awake() override;
    void update() override;
};

}  // namespace core
