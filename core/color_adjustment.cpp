/*
 * Turns the hour into one of nine colour zones and paints the scene for it. A zone change stores
 * the zone number, then gives the tagged layers their hue, saturation and brightness, recolours
 * marked sprites and clock texts, and switches the camera filter. Objects that become active
 * between changes catch up through their marker's onEnable, which finds the zone component by tag
 * and reads its current zone. Zones count from 1 and the tables from 0, so lookups subtract one.
 */
#include "core/color_adjustment.hpp"

#include <algorithm>

#include "core/camera_target.hpp"
#include "core/lights.hpp"
#include "core/main_script.hpp"
#include "core/parallax.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/ui.hpp"

namespace core {

using engine::Color;
using engine::GameObject;

ColorAdjustmentScript* findColorAdjustment(const engine::World& world) {
    GameObject* o = world.findWithTag("TimeZone");
    return o ? o->getComponent<ColorAdjustmentScript>() : nullptr;
}

void paintMarkedSprites(const engine::World& world, Color c) {
    for (colorStatus* s : world.findObjectsOfType<colorStatus>())
        if (auto* spr = s->gameObject().getComponent<engine::SpriteRenderer>()) spr->color = c;
}

// Replaces the whole colour, alpha included, so a part that was half transparent takes the alpha
// of c.
void paintObject(GameObject* obj, Color c) {
    if (!obj) return;
    if (auto* s = obj->getComponent<engine::SpriteRenderer>()) s->color = c;
    if (auto* i = obj->getComponent<engine::UiImage>()) i->color = c;
    if (auto* t = obj->getComponent<engine::UiText>()) t->color = c;
}

// ---- ColorAdjustmentScript ------------------------------------------------------

ColorAdjustmentScript::Layers ColorAdjustmentScript::neutral() {
    Layers l;
    l.fill({0, 1, 1});
    return l;
}

void ColorAdjustmentScript::fields(engine::Fields& f) {
    using C = ColorAdjustmentScript;
    f.add("hsvs_5", &C::hsvs_5)
        .add("hsvs_6", &C::hsvs_6)
        .add("hsvs_7", &C::hsvs_7)
        .add("hsvs_8_15", &C::hsvs_8_15)
        .add("hsvs_16", &C::hsvs_16)
        .add("hsvs_17", &C::hsvs_17)
        .add("hsvs_18", &C::hsvs_18)
        .add("hsvs_19", &C::hsvs_19)
        .add("hsvs_20_4", &C::hsvs_20_4)
        .add("timeZoneColors", &C::timeZoneColors)
        .add("starGroup", &C::starGroup)
        .add("timeZoneNum", &C::timeZoneNum)
        .add("elec", &C::elec)
        .add("neon", &C::neon)
        .add("hue", &C::hue)
        .add("therma", &C::therma);
}

// The tests run in rising order, so each one only sees hours the earlier ones let through. Zone 9
// spans midnight: hours up to 4 and from 20 on both land there, as does any negative number. Hour
// 17 gives 17 - 11 = 6.
int ColorAdjustmentScript::hourToTimeZoneNum(int hour) {
    if (hour <= 4) return 9;
    if (hour == 5) return 1;
    if (hour == 6) return 2;
    if (hour <= 8) return 3;
    if (hour <= 15) return 4;
    if (hour <= 19) return hour - 11;  // 16..19 -> 5..8
    return 9;
}

void ColorAdjustmentScript::timeZoneChange(int hour) {
    // The zone is stored before anything is painted, because hsvChange and colorChange read
    // timeZoneNum instead of taking it as an argument.
    if (hour != -1) timeZoneNum = hourToTimeZoneNum(hour);
    for (int layer = 0; layer < int(tags.size()); ++layer) hsvChange(layer);
    colorChange();
    cameraFilterChange(timeZoneNum);
}

Color ColorAdjustmentScript::zoneColor() const {
    // Clamped before the subtraction, so the index stays within 0 to 8 whatever scene data put in
    // timeZoneNum: 0 reads the first colour, 12 the last.
    return timeZoneColors[size_t(std::clamp(timeZoneNum, 1, 9) - 1)];
}

// The effect is added on the first call for an object and reused afterwards. The zone is clamped
// here but layer is not, so callers must pass an index into tags.
void ColorAdjustmentScript::applyLayer(GameObject& obj, int zone, size_t layer) const {
    auto* effect = obj.getComponent<engine::HsvEffect>();
    if (!effect) effect = obj.addComponent<engine::HsvEffect>();
    const engine::Vec3 v = (*timeZoneHsvs[size_t(std::clamp(zone, 1, 9) - 1)])[layer];
    effect->hue = v.x;
    effect->saturation = v.y;
    effect->brightness = v.z;
}

void ColorAdjustmentScript::hsvChange(int num) {
    if (num >= 0 && num < int(tags.size()))
        for (GameObject* o : world().findAllWithTag(tags[size_t(num)])) applyLayer(*o, timeZoneNum, size_t(num));
    // Outside the range check: a num that matches no layer still brings the stars in line with the
    // zone.
    if (GameObject* stars = starGroup.get()) stars->setActive(starsShown(timeZoneNum));
}

void ColorAdjustmentScript::colorChange() {
    const Color c = zoneColor();
    paintMarkedSprites(world(), c);
    GameObject* mainObject = world().findWithTag("Main");
    const mainScript* main = mainObject ? mainObject->getComponent<mainScript>() : nullptr;
    // Marked sprites are painted by now, so a scene without the main component only goes without
    // the clock parts.
    if (!main) return;
    auto paintText = [&c](const Ref<engine::UiText>& t) {
        if (t) t->color = c;
    };
    for (const auto& t : main->yearTexts) paintText(t);
    for (const auto& t : main->timeTexts) paintText(t);
    paintText(main->dayText);
    paintObject(main->dayTextBack.get(), c);
    paintObject(main->landscapeMukiButton.get(), c);
    paintObject(main->portraitMukiButton.get(), c);
}

void ColorAdjustmentScript::cameraFilterChange(int num) {
    // All four go off first, since the filter of the previous zone is not remembered; at most one
    // is on afterwards.
    for (auto* f : {elec.get(), neon.get(), hue.get(), therma.get()})
        if (f) f->setEnabled(false);
    struct Setting {
        engine::ColorGradientFilter* filter;
        float switchValue, fade;
    };
    Setting s{neon.get(), 0, 0.095f};  // zone 2, the room by day and anything else
    // num is not clamped like the table lookups: 2, -4 and any number without a case keep the
    // setting above. Several zones share a filter and differ in strength, as 1 and 9 do with elec.
    switch (num) {
        case 1: s = {elec.get(), 0, 0.196f}; break;
        case 3: s = {therma.get(), 1, 0.1f}; break;
        case 4: s = {hue.get(), 0, 0.058f}; break;
        case 5: s = {neon.get(), 0, 0.1f}; break;
        case 6: s = {therma.get(), 1, 0.138f}; break;
        case 7: s = {therma.get(), 0, 0.235f}; break;
        case 8: s = {neon.get(), 0, 0.115f}; break;
        case 9: s = {elec.get(), 0, 0.25f}; break;
        default: break;
    }
    if (!s.filter) return;
    s.filter->setEnabled(true);
    s.filter->switchValue = s.switchValue;
    s.filter->strength = s.fade;
}

void ColorAdjustmentScript::timeZoneHsvChangeToObject(Obj obj) {
    GameObject* o = obj.get();
    if (!o) return;
    // The position of the object's tag in tags is its layer index; an object with any other tag is
    // left alone.
    const auto it = std::find(tags.begin(), tags.end(), o->tag);
    if (it != tags.end()) applyLayer(*o, timeZoneNum, size_t(it - tags.begin()));
}

// Paints one object for another hour while timeZoneNum and the rest of the scene stay as they are.
// Hour 18 gives zone 7, so the values come from hsvs_18. Here -1 does not mean the current zone;
// it maps to zone 9 like any early hour.
void ColorAdjustmentScript::timeZoneHsvChangeToObjectTargetHour(Obj obj, int targetHour) {
    GameObject* o = obj.get();
    if (!o) return;
    const auto it = std::find(tags.begin(), tags.end(), o->tag);
    if (it != tags.end()) applyLayer(*o, hourToTimeZoneNum(targetHour), size_t(it - tags.begin()));
}

// ---- markers -------------------------------------------------------------------

void colorStatus::fields(engine::Fields& f) {
    f.add("startTimeZoneColorChange", &colorStatus::startTimeZoneColorChange);
}

void colorStatus::onEnable() {
    if (!startTimeZoneColorChange) return;
    const ColorAdjustmentScript* zone = findColorAdjustment(world());
    auto* spr = gameObject().getComponent<engine::SpriteRenderer>();
    // Without a zone component in the scene the sprite keeps the colour it has.
    if (zone && spr) spr->color = zone->zoneColor();
}

void hsvStatus::fields(engine::Fields& f) { f.add("startTimeZoneColorChange", &hsvStatus::startTimeZoneColorChange); }

void hsvStatus::onEnable() {
    if (!startTimeZoneColorChange) return;
    if (ColorAdjustmentScript* zone = findColorAdjustment(world())) zone->timeZoneHsvChangeToObject(&gameObject());
}

void registerSceneryComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<ColorAdjustmentScript>("ColorAdjustmentScript");
    r.add<colorStatus>("colorStatus");
    r.add<hsvStatus>("hsvStatus");
    r.add<lightScript>("lightScript");
    r.add<lightReflectionScript>("lightReflectionScript");
    r.add<deskLightScript>("deskLightScript");
    r.add<cameraTargetScript>("cameraTargetScript");
    r.add<parallaxScript>("parallaxScript");
    r.add<zenkeiScript>("zenkeiScript");
    r.add<pixelBase>("pixelBase");
    r.add<pixelSnapRestore>("pixelSnapRestore");
}

}  // namespace core
