/*
 * Drives a lamp with a cone and a ground light, a sprite tinted by its distance to objects tagged
 * "Light", and a mask that changes sprite along a curve. The first two work in a routine that runs
 * once a frame and ends itself when its flag is cleared; the third works in update. Unlit sprites
 * fall back to the colour of the current zone.
 */
#include "core/lights.hpp"

#include <algorithm>
#include <cmath>

#include "core/main_script.hpp"
#include "engine/random.hpp"

namespace core {

using engine::Color;
using engine::GameObject;
using engine::Routine;
using engine::Vec3;

namespace {

// The ground light keeps its width but is never mirrored.
void unmirror(GameObject& o) {
    // Needed after every change of parent, because the local scale is relative to the parent. An x
    // of -2 becomes 2, while y is set to 1 whatever it was.
    const Vec3 s = o.localScale();
    o.setLocalScale({std::fabs(s.x), 1, 0});
}

}  // namespace

// ---- lightScript ---------------------------------------------------------------

void lightScript::fields(engine::Fields& f) {
    f.add("bodySpr", &lightScript::bodySpr)
        .add("onOffSprites", &lightScript::onOffSprites)
        .add("lightGroup", &lightScript::lightGroup)
        .add("jimenLight", &lightScript::jimenLight)
        .add("lightEnabled", &lightScript::lightEnabled);
}

// Index 0 is the unlit sprite and 1 the lit one; a list too short for the index leaves the sprite
// as it is.
void lightScript::showSprite(size_t index) {
    if (bodySpr && index < onOffSprites.size()) bodySpr->setSprite(onOffSprites[index]);
}

void lightScript::lightOn() {
    // Set before the routine starts, since its loop tests the flag first and would end at once.
    lightEnabled = true;
    showSprite(1);
    if (GameObject* cone = lightGroup.get()) cone->setActive(true);
    if (auto* own = gameObject().getComponent<engine::SpriteRenderer>()) own->color = {1, 1, 1, 1};
    if (GameObject* ground = jimenLight.get()) {
        ground->setParent(nullptr, true);
        unmirror(*ground);
    }
    if (GameObject* cone = lightGroup.get()) cone->setParent(nullptr, true);
    // Detached, the light no longer moves with the lamp by itself; the routine carries it.
    stopRoutine(routine_);
    // The previous routine was stopped just above, so switching on twice still leaves one routine
    // moving the lights.
    routine_ = startRoutine(lighting(), "lighting");
}

void lightScript::lightOff() {
    // Clearing the flag is enough to end the routine at its next step, so it is not stopped here.
    lightEnabled = false;
    showSprite(0);
    if (auto* own = gameObject().getComponent<engine::SpriteRenderer>())
        if (const ColorAdjustmentScript* zone = findColorAdjustment(world())) own->color = zone->zoneColor();
    GameObject* cone = lightGroup.get();
    if (GameObject* ground = jimenLight.get()) {
        // The ground light goes under the cone and the cone under the lamp, so deactivating the
        // cone hides both.
        ground->setParent(cone, true);
        unmirror(*ground);
    }
    if (cone) {
        cone->setParent(&gameObject(), true);
        cone->setActive(false);
    }
}

Routine lightScript::lighting() {
    while (lightEnabled) {
        // Read anew each frame to follow a moving lamp. A lamp at (50, 120) puts the cone at (50,
        // 113) and the ground light at (37, 181).
        const Vec3 lamp = gameObject().position();
        if (GameObject* cone = lightGroup.get()) cone->setPosition({lamp.x, lamp.y - 7, 0});
        // Indoors the floor is at 181, outdoors the ground at -34.
        if (GameObject* ground = jimenLight.get()) ground->setPosition({lamp.x - 13, lamp.y < 100 ? -34.0f : 181.0f, 0});
        co_await engine::nextFrame();
    }
}

// ---- lightReflectionScript -----------------------------------------------------

void lightReflectionScript::fields(engine::Fields& f) {
    f.add("lightColor", &lightReflectionScript::lightColor)
        .add("distance", &lightReflectionScript::distance)
        .add("reflectionEnabled", &lightReflectionScript::reflectionEnabled);
}

void lightReflectionScript::awake() {
    spr = gameObject().getComponent<engine::SpriteRenderer>();
    colorAdjust = findColorAdjustment(world());
}

Color lightReflectionScript::zoneColor() {
    // Looks again for as long as awake or an earlier call found nothing; until then the default
    // colour is used.
    if (!colorAdjust) colorAdjust = findColorAdjustment(world());
    return colorAdjust ? colorAdjust->zoneColor() : Color{};
}

void lightReflectionScript::riset() {
    reflectionEnabled = true;
    lights.clear();
    // The lights are gathered once per call, so one that appears later counts only after the next
    // riset.
    for (GameObject* o : world().findAllWithTag("Light")) lights.emplace_back(o);
    stopRoutine(routine_);
    routine_ = startRoutine(lighting(), "lighting");
}

void lightReflectionScript::stop() {
    // The routine is left running on purpose: its next step sees the flag, gives the sprite the
    // zone colour back and ends.
    reflectionEnabled = false;
    lights.clear();
}

Routine lightReflectionScript::lighting() {
    bool paintedOutside = false;
    while (true) {
        if (!reflectionEnabled) {
            if (spr) spr->color = zoneColor();
            co_return;
        }
        const float x = gameObject().position().x;
        // Start value beyond ordinary ranges, so with no lights left the sprite counts as outside.
        // Only the horizontal distance is measured.
        float d = 100000;
        for (const Obj& l : lights)
            if (const GameObject* o = l.get()) d = std::min(d, std::fabs(o->position().x - x));
        if (d < distance) {
            const Color z = zoneColor();
            // d is never negative, so distance is above 0 in this branch and the division holds.
            // With distance 40 and d 10, t is 0.25: a quarter of the way from lightColor to the
            // zone colour.
            const float t = d / distance;
            if (spr)
                spr->color = {lightColor.r + t * (z.r - lightColor.r), lightColor.g + t * (z.g - lightColor.g),
                              lightColor.b + t * (z.b - lightColor.b), 1};
            paintedOutside = false;
        } else if (!paintedOutside) {
            // Painted once on leaving the range, not every frame, so a colour set by other code
            // afterwards stays until a light comes near again.
            if (spr) spr->color = zoneColor();
            paintedOutside = true;
        }
        co_await engine::nextFrame();
    }
}

// ---- deskLightScript -----------------------------------------------------------

void deskLightScript::fields(engine::Fields& f) {
    f.add("mask", &deskLightScript::mask)
        .add("maskSprites", &deskLightScript::maskSprites)
        .add("curveNumber", &deskLightScript::curveNumber)
        .add("duration", &deskLightScript::duration);
}

void deskLightScript::awake() {
    if (GameObject* m = world().findWithTag("Main")) main = m->getComponent<mainScript>();
}

void deskLightScript::update() {
    const mainScript* m = main.get();
    if (m && curveNumber >= 0 && size_t(curveNumber) < m->kusaCurves.size() && duration > 0) {
        const float v = m->kusaCurves[size_t(curveNumber)].evaluate(time / duration);
        // Splits the curve value into thirds: 0.5 gives 1, and exactly 1 would give 3, which the
        // clamp brings back to 2.
        const int k = std::clamp(int(std::floor(v * 3)), 0, 2);
        // cashCurveNumber holds the sprite step shown last, not a curve index; the mask is written
        // only when the step changes.
        if (k != cashCurveNumber) {
            if (mask && size_t(k) < maskSprites.size()) mask->spriteName = maskSprites[size_t(k)];
            cashCurveNumber = k;
        }
    }
    // Each round ends with a new random curve. If its index lies beyond kusaCurves, the check
    // above skips the round and the mask keeps its sprite.
    if (duration <= time) {
        time = 0;
        curveNumber = engine::random().rangeInt(0, 10);
    }
    time += float(world().time().deltaTime);
}

}  // namespace core
