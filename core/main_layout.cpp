// The screen: the orientation poll and the portrait and landscape layouts of
// the HUD and the follow camera, the landscape orientation button, the
// developer keys and screenshots, and the two camera aspect components.
#include <algorithm>
#include <cmath>

#include "core/main_script.hpp"
#include "core/se_name_script.hpp"
#include "core/vibration.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/render_system.hpp"

namespace core {
namespace {

// Polls the screen's orientation, lays out the HUD and the follow camera to suit, and takes
// screenshots on whole units. screenUpdate compares getOrientation with PrevOrientation and, on a
// change, replaces the routine in screenRoutine with portraitChange or landscapeChange; both close
// the bars, rearrange and then reopen them, except on the first layout. A screenshot takes two
// steps: lateUpdate saves and rounds the positions, and after the render screenshotTaken writes
// the picture and puts them back. The camera aspect components do their work once, in awake.
constexpr float kLayoutBars = 0.3f;  // the bars close at once and reopen over this after a layout
constexpr float kZoom = 0.1f;
constexpr float kButtonShown = 5;

// A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
float roundWhole(double v) { return static_cast<float>(engine::roundHalfEven(v)); }

const char* trueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

void mainScript::screenAndSoundFields(engine::Fields& f) {
    using M = mainScript;
    // The strings are the keys the fields are registered under, odd spellings included; a key
    // changed here no longer matches data saved under the old one.
    f.add("PrevOrientation", &M::PrevOrientation)
        .add("screenUpadateOnce", &M::screenUpadateOnce)
        .add("aspect16_9_over", &M::aspect16_9_over)
        .add("menuPosition", &M::menuPosition)
        .add("portraitCameraChilds", &M::portraitCameraChilds)
        .add("landscapeCanvas", &M::landscapeCanvas)
        .add("timeTextGroup", &M::timeTextGroup)
        .add("menuGroup", &M::menuGroup)
        .add("lifeBar", &M::lifeBar)
        .add("newspaperView", &M::newspaperView)
        .add("landscapeVisibledDuration", &M::landscapeVisibledDuration)
        .add("debugCanvas", &M::debugCanvas)
        .add("para", &M::para)
        .add("getScreenshot", &M::getScreenshot)
        .add("backScreenshot", &M::backScreenshot)
        .add("se", &M::se)
        .add("blockTouchNum", &M::blockTouchNum);
    // The screenshot's saved positions only mean something inside one frame.
}

// Returns null for an unset object, so callers must test the result. layoutReported remembers the
// field names already logged, which keeps an unset field to one error however often the layouts
// ask for it.
engine::GameObject* mainScript::hud(const Obj& object, const char* field) {
    if (engine::GameObject* o = object.get()) return o;
    if (std::find(layoutReported.begin(), layoutReported.end(), field) == layoutReported.end()) {
        layoutReported.emplace_back(field);
        engine::logError("mainScript: ", field, " is not set; the layout leaves it out");
    }
    return nullptr;
}

int mainScript::getOrientation() const {
    const engine::Screen* screen = world().services().screen;
    if (!screen) return static_cast<int>(engine::Orientation::Portrait);
    // The shape of the screen decides before its reported orientation does. A square screen counts
    // as landscape, and any landscape report other than LandscapeRight becomes LandscapeLeft.
    if (screen->width() < screen->height()) return static_cast<int>(engine::Orientation::Portrait);
    return static_cast<int>(screen->orientation() == engine::Orientation::LandscapeRight
                                ? engine::Orientation::LandscapeRight
                                : engine::Orientation::LandscapeLeft);
}

void mainScript::screenUpdate() {
    if (debugEnabled) developerKeys();
    const int o = getOrientation();
    // A turn from one landscape side to the other is a change too and runs the layout again.
    if (o == PrevOrientation) return;
    // Both layouts move the same objects and the same camera, so an unfinished one must not go on
    // beside the new one. If it is cut off with the bars closed, the new one reopens them.
    stopRoutine(screenRoutine);
    const bool landscape = o == static_cast<int>(engine::Orientation::LandscapeLeft) ||
                           o == static_cast<int>(engine::Orientation::LandscapeRight);
    screenRoutine = landscape ? startRoutine(landscapeChange(screenUpadateOnce), "landscapeChange")
                              : startRoutine(portraitChange(screenUpadateOnce), "portraitChange");
    // Cleared after the routine has received it as first, so that later layouts reopen the bars.
    screenUpadateOnce = false;
    engine::logInfo("screenChange!!!----------------------------------------------------------");
    PrevOrientation = o;
}

Routine mainScript::portraitChange(bool first) {
    isPortrait = true;
    letterBoxClose(0);
    // The two HUD groups are switched by scale, 1 or 0, which leaves their active flags alone.
    if (engine::GameObject* h = hud(portraitCameraChilds, "portraitCameraChilds")) h->setLocalScale({1, 1, 1});
    if (engine::GameObject* h = hud(landscapeCanvas, "landscapeCanvas")) h->setLocalScale({0, 0, 0});

    const engine::Screen* screen = world().services().screen;
    // Height over width, with the cast keeping it from being an integer division; without a screen
    // 16:9 is assumed.
    const double e = screen ? static_cast<double>(screen->height()) / screen->width() : 16.0 / 9.0;
    engine::Camera2D* camera = mainCamera.get();
    // The empty object makes hud log the missing camera, once, like any other unset field.
    if (!camera) hud({}, "mainCamera");
    // The clock is placed in world coordinates around the camera's present position, while the HUD
    // group is placed relative to its parent.
    const engine::Vec2 c = camera ? camera->position() : engine::Vec2{};
    auto placeClock = [&](float above) {
        if (engine::GameObject* t = hud(timeTextGroup, "timeTextGroup"))
            t->setPosition({c.x, c.y + above, t->position().z});
    };
    auto placeHud = [&](float y) {
        if (engine::GameObject* h = hud(portraitCameraChilds, "portraitCameraChilds"))
            h->setLocalPosition({0, y, h->localPosition().z});
    };
    auto placeNewspaper = [&](float y) {
        if (engine::GameObject* n = hud(newspaperView, "newspaperView")) engine::setUiLocalPosition(*n, {0, y});
    };

    if (e > 1.7) {
        // Half the view height that keeps the view 72 units wide: 16:9 gives 1.778 * 36 = 64, and
        // 19.5:9 gives 2.167 * 36 = 78.
        const float n = roundWhole(e * 72 * 0.5);
        if (camera) camera->zoomTo(n, kZoom, engine::Ease::InOutQuad);
        if (e > 1.8) {
            // On taller screens the HUD and the clock move in from the edges: with n = 78 the HUD
            // sits at -75 and the clock 73 above the camera.
            placeHud(3 - n);
            placeClock(n - 5);
            placeNewspaper(-530);
        } else {
            placeHud(-n);
            placeClock(n);
            placeNewspaper(-640);
        }
        // From 10 at 16:9 to 15 at 19.5:9.
        if (camera) camera->offsetY = roundWhole(10 + 5 * std::max(0.0, e - 1.7777778) / 0.38611114);
    } else {
        // On squarer screens the half height stays at 64 and the view grows sideways instead.
        if (camera) camera->zoomTo(64, kZoom, engine::Ease::InOutQuad);
        placeHud(-64);
        placeClock(64);
        aspect16_9_over = true;
        if (camera) camera->offsetY = 10;
        // Half the view width at a view height of 128. A 3:4 screen gives 0.75 * 64 = 48, so the
        // menu goes to -310 - 480 = -790 and the life bar to -48, the left edge.
        const float v = screen ? roundWhole(static_cast<double>(screen->width()) / screen->height() * 128 * 0.5) : 36;
        menuPosition = -310 - 10 * v;
        if (engine::GameObject* m = hud(menuGroup, "menuGroup"))
            engine::setUiLocalPosition(*m, {menuPosition, engine::uiLocalPosition(*m).y});
        if (engine::GameObject* l = hud(lifeBar, "lifeBar")) l->setLocalPosition({-v, l->localPosition().y, 10});
    }

    // Longer than the 0.1 s zoom, so the camera has settled before the bars open.
    co_await engine::seconds(kLayoutBars);
    // The first layout leaves the bars closed; a scene hand-over such as timeZoneChange opens them
    // at its own end.
    if (!first) co_await letterBoxOpen(kLayoutBars);
    engine::logInfo("portraitChange!!!! : 16_9_Over = ", trueFalse(aspect16_9_over));
}

Routine mainScript::landscapeChange(bool first) {
    isPortrait = false;
    letterBoxClose(0);
    if (engine::GameObject* h = hud(portraitCameraChilds, "portraitCameraChilds")) h->setLocalScale({0, 0, 0});
    if (engine::GameObject* h = hud(landscapeCanvas, "landscapeCanvas")) h->setLocalScale({1, 1, 1});
    // Each landscape layout brings up the orientation button, as a tap would.
    landscapeButtonDown();
    if (engine::Camera2D* camera = mainCamera.get()) camera->zoomTo(36, kZoom, engine::Ease::InOutQuad);
    // The room's floor is at 182, the outdoor ground at -34.
    const engine::GameObject* target = world().findWithTag("CameraTarget");
    // The limit of 100 lies between the two ground heights. With no target the outdoor offset is
    // used.
    landscapeCameraPositionSetup(target && target->position().y >= 100);

    co_await engine::seconds(kLayoutBars);
    if (!first) co_await letterBoxOpen(kLayoutBars);
    engine::logInfo("landscapeChange!!!!");
}

void mainScript::landscapeCameraPositionSetup(bool room) {
    if (engine::Camera2D* camera = mainCamera.get()) camera->offsetY = room ? 35.0f : 31.0f;
}

// The argument is the present orientation and the request is for the other one. Nothing is laid
// out here; screenUpdate does that once its poll sees the screen change.
void mainScript::mukiChangeButtonDown(bool portrait) {
    if (engine::Screen* screen = world().services().screen)
        screen->requestOrientation(portrait ? engine::Orientation::LandscapeLeft : engine::Orientation::Portrait);
    engine::logInfo("mukiChangeButton isPortrait = ", trueFalse(portrait));
    if (auto* v = gameObject().getComponent<vibrationScript>()) v->vibration_touch();
}

void mainScript::landscapeButtonDown() {
    // A tap while it shows keeps it up; one during its fade-out is lost.
    if (landscapeVisibledDuration == 0)
        startRoutine(landscapeButtonShow(), "landscapeButtonShow");
    else
        landscapeVisibledDuration = kButtonShown;
}

Routine mainScript::landscapeButtonShow() {
    engine::GameObject* button = hud(landscapeMukiButton, "landscapeMukiButton");
    if (button) {
        button->setActive(true);
        fadeSprite(landscapeMukiButton, 0, 1, 0.3f);
    }
    // The fade-in above is not awaited, so its 0.3 s count towards the five seconds.
    landscapeVisibledDuration = kButtonShown;
    // landscapeButtonDown can set the duration back to 5 while this loop waits, which is how a tap
    // prolongs the showing.
    while (landscapeVisibledDuration > 0) {
        landscapeVisibledDuration -= static_cast<float>(world().time().deltaTime);
        co_await engine::nextFrame();
    }
    // The button is looked up again because it may have gone during the wait.
    if (landscapeMukiButton) co_await fadeSprite(landscapeMukiButton, 1, 0, 0.3f);
    if (engine::GameObject* b = landscapeMukiButton.get()) b->setActive(false);
    // The countdown usually ends a little below 0, say at -0.01, which landscapeButtonDown would
    // take for a button still showing. The exact 0 lets the next tap start the routine again.
    landscapeVisibledDuration = 0;
}

void mainScript::developerKeys() {
    const engine::Input* input = world().services().input;
    if (!input) return;
    using engine::Key;
    double& scale = world().time().timeScale;
    // With both keys held F2 wins, because its 100 is set later. Letting go of a key returns to
    // normal speed.
    if (input->held(Key::F1)) scale = 10;
    if (input->released(Key::F1)) scale = 1;
    if (input->held(Key::F2)) scale = 100;
    if (input->released(Key::F2)) scale = 1;
    if (input->released(Key::F5) || input->pressed(Key::Escape))
        if (engine::GameObject* panel = hud(debugCanvas, "debugCanvas")) panel->setActive(!panel->activeSelf());
    if (input->released(Key::F12)) getScreenshot = true;
}

void mainScript::lateUpdate() {
    if (!getScreenshot) return;
    // Cleared before the renderer is checked, so a request that fails is logged once and not on
    // every frame.
    getScreenshot = false;
    engine::RenderSystem* renderer = world().services().renderer;
    if (!renderer) {
        engine::logError("mainScript: no renderer; no screenshot");
        return;
    }
    // The hook stays with the renderer for good, so it is added only once. It holds a Ref and not
    // a bare this, and does nothing when the script is gone.
    if (!screenshotHooked) {
        screenshotHooked = true;
        renderer->afterRender.push_back([self = Ref<mainScript>(this)](const engine::Image& screen) {
            if (mainScript* m = self.get()) m->screenshotTaken(screen);
        });
    }
    renderer->requestFrame();  // headless runs draw only the frames asked for
    // Whole units only, so the picture shows no half-pixel seams.
    animationObjects.clear();
    for (engine::SpriteAnimator* a : world().findObjectsOfType<engine::SpriteAnimator>())
        animationObjects.emplace_back(&a->gameObject());
    if (engine::GameObject* layers = para.get())
        for (engine::GameObject* layer : layers->children()) animationObjects.emplace_back(layer);
    cashPositions.clear();
    for (const Obj& o : animationObjects) {
        const engine::Vec3 p = o->localPosition();
        // Entry i belongs to animationObjects[i], and screenshotTaken relies on the two lists
        // keeping the same order. A position of 12.4 is saved here and drawn at 12; z is left as
        // it is.
        cashPositions.push_back(p);
        o->setLocalPosition({roundWhole(p.x), roundWhole(p.y), p.z});
    }
    if (engine::Camera2D* camera = mainCamera.get()) {
        cashCameraPosition = camera->position();
        camera->moveInstantlyTo({roundWhole(cashCameraPosition.x), roundWhole(cashCameraPosition.y)});
    }
    // Tells screenshotTaken that the positions are rounded and the next rendered image is the one
    // to keep.
    backScreenshot = true;
}

std::string mainScript::screenshotName(engine::DateTime t) {
    // The parts are not padded with zeros, as in 2030_1_5_9_3_7_42.png; the milliseconds keep two
    // pictures from the same second apart.
    return std::to_string(t.year()) + "_" + std::to_string(t.month()) + "_" + std::to_string(t.day()) + "_" +
           std::to_string(t.hour()) + "_" + std::to_string(t.minute()) + "_" + std::to_string(t.second()) + "_" +
           std::to_string(t.millisecond()) + ".png";
}

void mainScript::screenshotTaken(const engine::Image& screen) {
    // The hook calls this after every render; only the one lateUpdate prepared goes further.
    if (!backScreenshot) return;
    backScreenshot = false;
    const std::string name = screenshotName(deviceNow());
    if (engine::writePng(screen, name))
        engine::logInfo("screenshot written to ", name);
    else
        engine::logError("mainScript: cannot write the screenshot ", name);
    // Runs even when the file could not be written, or the scene would stay on its rounded
    // positions. Objects destroyed since then are skipped.
    for (size_t i = 0; i < animationObjects.size() && i < cashPositions.size(); ++i)
        if (engine::GameObject* o = animationObjects[i].get()) o->setLocalPosition(cashPositions[i]);
    if (engine::Camera2D* camera = mainCamera.get()) camera->moveInstantlyTo(cashCameraPosition);
}

// ---- camera aspect components ---------------------------------------------

void CameraAspectComponents::fields(engine::Fields& f) {
    f.add("_sizeH", &CameraAspectComponents::_sizeH).add("_sizeW", &CameraAspectComponents::_sizeW);
}

// Fits the design's shape into the screen, as fractions of the screen rounded to two decimals.
// With a design of height 200 and width 100 on a screen 100 wide and 160 high, d = 2 and a = 1.6,
// giving x 0.1 and width 0.8, with equal margins left and right. A taller screen gets its margins
// above and below; equal shapes return the default Viewport.
CameraAspectComponents::Viewport CameraAspectComponents::viewportFor(float designH, float designW, float screenW,
                                                                      float screenH) {
    const double d = designH / designW, a = screenH / screenW;
    auto two = [](double v) { return static_cast<float>(engine::roundHalfEven(v * 100) / 100); };
    if (d > a) return {two((1 - a / d) / 2), 0, two(a / d), 1};
    if (d < a) return {0, two((1 - d / a) / 2), 1, two(d / a)};
    return {};
}

void CameraAspectComponents::awake() {
    if (const engine::Screen* s = world().services().screen) {
        const Viewport v = viewportFor(_sizeH, _sizeW, static_cast<float>(s->width()), static_cast<float>(s->height()));
        // The engine's camera always fills the screen; the fitted rectangle is only reported.
        engine::logInfo("CameraAspectComponents: viewport ", v.x, " ", v.y, " ", v.width, " ", v.height);
    }
    // The component has nothing left to do after this one report, so it removes itself.
    world().destroy(this);
}

void CameraAspectComponents2::fields(engine::Fields& f) {
    using C = CameraAspectComponents2;
    f.add("MaxDesignHeight", &C::MaxDesignHeight)
        .add("MaxDesignWidth", &C::MaxDesignWidth)
        .add("DesignRatioW", &C::DesignRatioW)
        .add("DesignRatioH", &C::DesignRatioH)
        .add("DefaultOrthographicSize", &C::DefaultOrthographicSize);
}

void CameraAspectComponents2::awake() {
    auto* camera = gameObject().getComponent<engine::Camera2D>();
    const engine::Screen* s = world().services().screen;
    if (!camera || !s) return;
    // Stands for screens at least as wide in shape as the design; the branch below replaces it for
    // narrower ones.
    camera->orthographicSize = DefaultOrthographicSize;
    const float w = static_cast<float>(s->width()), h = static_cast<float>(s->height());
    if (w / h < DesignRatioW / DesignRatioH) {
        camera->background = {0, 0, 0, 0.1f};
        // Enlarges the half height until the design width fits: a width of 72 on a 100 by 200
        // screen gives 2 * 72 * 0.5 = 72.
        camera->orthographicSize = h / w * static_cast<float>(MaxDesignWidth) * 0.5f;
    }
}

}  // namespace core
