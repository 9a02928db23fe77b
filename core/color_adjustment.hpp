#pragma once
// The colour zone of the hour, on the object tagged "TimeZone": hue,
// saturation and brightness per background layer, one colour for marked
// sprites and the clock texts, one camera filter and the night stars.
#include <array>
#include <string>

#include "engine/render/camera.hpp"
#include "engine/world.hpp"

namespace core {

using Obj = engine::Ref<engine::GameObject>;

class ColorAdjustmentScript : public engine::Component {
public:
    using Layers = std::array<engine::Vec3, 9>;  // per layer tag: (hue shift, saturation, brightness)

    const std::array<std::string, 9> tags{"Back_Sky",     "Back_BackCloud", "Back_MidleCloud",
                                          "Back_FrontCloud", "Back_Mori",   "Back_Kusahara",
                                          "Back_Jmen",    "Back_Zenkei",    "Back_World"};
    Layers hsvs_5 = neutral(), hsvs_6 = neutral(), hsvs_7 = neutral(), hsvs_8_15 = neutral(), hsvs_16 = neutral(),
           hsvs_17 = neutral(), hsvs_18 = neutral(), hsvs_19 = neutral(), hsvs_20_4 = neutral();
    // Index zone - 1. Points at the fields above, so scene data loaded at any time is seen.
    const std::array<const Layers*, 9> timeZoneHsvs{&hsvs_5,  &hsvs_6,  &hsvs_7,  &hsvs_8_15, &hsvs_16,
                                                    &hsvs_17, &hsvs_18, &hsvs_19, &hsvs_20_4};
    std::array<engine::Color, 9> timeZoneColors{};  // index zone - 1
    Obj starGroup;
    int timeZoneNum = 1;
    engine::Ref<engine::ColorGradientFilter> elec, neon, hue, therma;

    static void fields(engine::Fields& f);

    // hour -1 re-applies the current zone.
    void timeZoneChange(int hour);
    static int hourToTimeZoneNum(int hour);
    void hsvChange(int num);
    void colorChange();
    // num is a zone, or -4 for the room by day.
    void cameraFilterChange(int num);
    void timeZoneHsvChangeToObject(Obj obj);
    void timeZoneHsvChangeToObjectTargetHour(Obj obj, int targetHour);

    engine::Color zoneColor() const;
    static bool starsShown(int zone) { return zone == 1 || zone == 8 || zone == 9; }

private:
    static Layers neutral();
    void applyLayer(engine::GameObject& obj, int zone, size_t layer) const;
};

// The sprite of this object takes the current zone colour on activation (when
// the flag is set) and on every zone change.
class colorStatus : public engine::Component {
public:
    bool startTimeZoneColorChange = false;
    static void fields(engine::Fields& f);
    void onEnable() override;
};

// This layer object takes the current zone's hue, saturation and brightness on activation.
class hsvStatus : public engine::Component {
public:
    bool startTimeZoneColorChange = false;
    static void fields(engine::Fields& f);
    void onEnable() override;
};

// The zone component of the scene, or null.
ColorAdjustmentScript* findColorAdjustment(const engine::World& world);
// Every active sprite carrying a colorStatus takes c (the zone's colour, or a room light's).
void paintMarkedSprites(const engine::World& world, engine::Color c);
// Sets c on whatever colourable parts obj carries (sprite, interface picture, text).
void paintObject(engine::GameObject* obj, engine::Color c);

// Lamps, the camera target, parallax, panorama and pixel snapping with the zones.
void registerSceneryComponents();

}  // namespace core
