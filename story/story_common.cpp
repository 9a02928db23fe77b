/*
 * Holds the helpers story scenes call to trace steps, switch props, check scene lists, measure and
 * cut text, and steer the camera. show(), play() and the camera helpers do nothing when the object
 * they need is absent, so a scene with missing props keeps running. The text helpers work on UTF-8
 * bytes, leave their argument unchanged and share nothing but the constant kYen.
 */
#include "story/story_common.hpp"

#include "core/color_adjustment.hpp"
#include "engine/trace.hpp"

namespace story {

void mark(const engine::Component& scene, const std::string& marker) {
    if (engine::trace().enabled()) engine::trace().step(scene.gameObject().path(), marker);
}

void show(const Obj& o, bool on) {
    // setActive() is called only on a real change, so repeating show() with the same value does
    // not touch the object.
    if (engine::GameObject* g = o.get(); g && g->activeSelf() != on) g->setActive(on);
}

bool shown(const Obj& o) { return o && o->activeSelf(); }

void show(const Ref<engine::SpriteAnimator>& a, bool on) {
    if (engine::SpriteAnimator* p = a.get()) show(Obj(&p->gameObject()), on);
}

void play(const Ref<engine::SpriteAnimator>& a, const std::string& state) {
    if (engine::SpriteAnimator* p = a.get()) p->play(state);
}

void tint(const Obj& o, engine::Color c) { core::paintObject(o.get(), c); }

std::vector<Obj> checkedList(const engine::Component& scene, const char* field, const std::vector<Obj>& list,
                             size_t expected) {
    std::vector<Obj> out;
    for (size_t i = 0; i < expected; ++i) {
        if (i < list.size() && list[i]) {
            out.push_back(list[i]);
            continue;
        }
        engine::logError(scene.gameObject().path(), ": ", field, "[", i, "] is missing in the scene data; left out");
        // An empty Obj holds the missing place, so index i keeps its meaning and the result has
        // exactly `expected` entries. Extra entries in list are dropped.
        out.push_back(Obj{});
    }
    return out;
}

Utf16Count countUtf16(const std::string& text) {
    Utf16Count c;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        // A broken sequence counts byte by byte, so nothing is ever cut inside a whole character.
        for (size_t k = 1; k < len; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) len = 1;
        i += len;
        // A character of four bytes takes a surrogate pair in UTF-16, so two units. For "a¥"
        // followed by an emoji, ends is 1, 3, 7 and units is 1, 2, 4; prefixUnits() with n = 3
        // therefore cuts at byte 3.
        c.total += len == 4 ? 2 : 1;
        c.ends.push_back(i);
        c.units.push_back(c.total);
    }
    return c;
}

std::string prefixUnits(const std::string& text, int n) {
    const Utf16Count c = countUtf16(text);
    size_t end = 0;
    for (size_t k = 0; k < c.ends.size() && c.units[k] <= n; ++k) end = c.ends[k];
    return text.substr(0, end);
}

namespace {
const std::string kYen = "\xC2\xA5";
}

bool hasYen(const std::string& text) { return text.find(kYen) != std::string::npos; }

std::string withoutYen(const std::string& text) {
    std::string out = text;
    // The search resumes at the same index because the rest of the text has moved up to it.
    for (size_t at = out.find(kYen); at != std::string::npos; at = out.find(kYen, at)) out.erase(at, kYen.size());
    return out;
}

std::vector<std::string> splitLines(const std::string& text, char at) {
    // Starting with one entry means the result is never empty: "" gives one empty line, and "a@@b"
    // gives "a", "" and "b".
    std::vector<std::string> out(1);
    for (char ch : text) {
        if (ch == at)
            out.emplace_back();
        else
            out.back() += ch;
    }
    return out;
}

}  // namespace story

#include "core/camera_target.hpp"
#include "core/main_script.hpp"
#include "core/scene/time_zone_script.hpp"
#include "engine/render/camera.hpp"

namespace story {

namespace {
core::cameraTargetScript* follow(core::timeZoneScript& scene) {
    engine::GameObject* t = scene.cameraTarget.get();
    return t ? t->getComponent<core::cameraTargetScript>() : nullptr;
}
}  // namespace

void cameraParent(core::timeZoneScript& scene, const Obj& parent) {
    if (core::cameraTargetScript* f = follow(scene)) f->changeParent(parent, false);
}

void vignetting(core::timeZoneScript& scene, bool on) {
    engine::Camera2D* cam = scene.main ? scene.main->mainCamera.get() : nullptr;
    if (!cam) cam = scene.world().findObjectOfType<engine::Camera2D>();
    if (!cam) return;
    auto* v = cam->gameObject().getComponent<engine::VignettingFilter>();
    if (!v) {
        // Switching off a filter that was never added needs no work, so none is created.
        if (!on) return;
        v = cam->gameObject().addComponent<engine::VignettingFilter>();
    }
    v->setEnabled(on);
}

}  // namespace story
