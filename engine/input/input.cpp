/*
 * Turns queued key and pointer events into per-frame key states and listener callbacks. A hook in
 * the platform-events phase clears the pressed and released flags, and flush() then passes the
 * queued events one by one to dispatch(). Key events change only the state arrays. Pointer events
 * are hit-tested, and the object found goes through setHover() and deliver(). What a finger
 * pressed and hovers is kept between events as Refs, so an object destroyed in the meantime reads
 * as null.
 */
#include "engine/input/input.hpp"

#include <SDL2/SDL_keycode.h>

#include <cctype>

#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/trace.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

// Names must be lower case here, because keyFromName() lowers its input before comparing.
constexpr std::pair<std::string_view, Key> kNamedKeys[] = {
    {"left", Key::Left},     {"right", Key::Right},   {"up", Key::Up}, {"down", Key::Down},
    {"space", Key::Space},   {"return", Key::Return}, {"escape", Key::Escape},
    {"f1", Key::F1},         {"f2", Key::F2},         {"f5", Key::F5}, {"f12", Key::F12},
};

// Needs Key::A to Key::Z to stay consecutive and in order; offset runs from 0 to 25, so 2 gives
// Key::C.
Key letter(int offset) { return static_cast<Key>(static_cast<int>(Key::A) + offset); }

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    std::string lower(name);
    // std::tolower is undefined for negative values, so a char above 127 has to go through
    // unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [n, k] : kNamedKeys)
        if (n == lower) return k;
    // "Q" becomes 'q', whose offset 16 gives Key::Q.
    if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') return letter(lower[0] - 'a');
    return std::nullopt;
}

std::optional<Key> keyFromSdl(int sdlKeycode) {
    switch (sdlKeycode) {
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_F1: return Key::F1;
        case SDLK_F2: return Key::F2;
        case SDLK_F5: return Key::F5;
        case SDLK_F12: return Key::F12;
        default: break;
    }
    // SDL numbers its letter keys by their lower-case ASCII codes, so the range is contiguous and
    // a subtraction finds the letter.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return letter(sdlKeycode - SDLK_a);
    return std::nullopt;
}

Input::Input(World& world) : world_(world) {
    // The first Input made for a world becomes its service; a later one still gets its own hook
    // but does not replace it.
    if (!world_.services().input) world_.services().input = this;
    // Flags are cleared before the flush, not after, so a press stays readable until this phase of
    // the next frame. The hook captures this, so the destructor has to remove it.
    hook_ = world_.addFrameHook(FramePhase::PlatformEvents, [this] {
        pressed_.fill(false);
        released_.fill(false);
        flush();
    });
}

Input::~Input() {
    world_.removeFrameHook(hook_);
    if (world_.services().input == this) world_.services().input = nullptr;
}

void Input::flush() {
    // Events queued by listeners wait for the next frame.
    std::vector<InputEvent> events;
    // Swapping empties queue_ before any listener runs; a listener that queues an event would
    // otherwise grow the vector being iterated. The flags are not cleared here, so a second flush
    // in a frame adds to them.
    events.swap(queue_);
    for (const InputEvent& e : events) dispatch(e);
}

float Input::axis(std::string_view name) const {
    auto diff = [this](Key minus, Key plus) { return (held(plus) ? 1.0f : 0.0f) - (held(minus) ? 1.0f : 0.0f); };
    if (name == "Horizontal") return diff(Key::Left, Key::Right);
    if (name == "Vertical") return diff(Key::Down, Key::Up);
    // insert() reports true only for a new name, so code polling a misspelt axis every frame logs
    // it once.
    if (unknownAxes_.insert(std::string(name)).second) logWarning("input: unknown axis \"", name, "\"");
    return 0;
}

void Input::dispatch(const InputEvent& e) {
    using K = InputEvent::Kind;
    if (e.kind == K::KeyDown || e.kind == K::KeyUp) {
        const size_t i = index(e.key);
        if (e.kind == K::KeyDown && !held_[i]) pressed_[i] = held_[i] = true;  // key repeats are not presses
        // An up without a held key is ignored. Down and up in one flush leave pressed and released
        // both true and held false, so a quick tap is still seen.
        if (e.kind == K::KeyUp && held_[i]) {
            released_[i] = true;
            held_[i] = false;
        }
        return;
    }

    RenderSystem* renderer = world_.services().renderer;
    // The UI test wants pixels and the colliders want world units, so the missing one is
    // converted. Without a renderer both keep the raw point.
    Vec2 screen = e.point, world = e.point;
    if (renderer && e.screen) world = renderer->screenToWorld(e.point);
    if (renderer && !e.screen) screen = renderer->worldToScreen(e.point);

    // The UI sits over the world and takes the pointer first.
    GameObject* ui = uiHitTest ? uiHitTest(screen.x, screen.y) : nullptr;
    GameObject* target = ui ? ui : topmostAt(world);
    Finger& f = fingers_[e.finger];

    switch (e.kind) {
        case K::PointerDown:
            // Hover changes first, so a touch that arrives without a move gets enter before down.
            setHover(f, target, world, e.finger);
            f.pressed = target;
            f.pressedUi = ui != nullptr;
            if (target) deliver(target, "down", &PointerListener::onPointerDown, "onPointerDown", world, e.finger);
            break;
        case K::PointerMove: setHover(f, target, world, e.finger); break;
        case K::PointerUp: {
            // The release goes to whatever took the press, wherever the pointer is now.
            if (GameObject* p = f.pressed.get()) {
                deliver(p, "up", &PointerListener::onPointerUp, "onPointerUp", world, e.finger);
                // A click needs a press that began on the UI, a release over the same element, and
                // an element that outlived its own onPointerUp, hence the second look at
                // f.pressed. Sliding off a button before release gives up but no click.
                if (f.pressedUi && ui == p && f.pressed)
                    if (auto* button = p->getComponent<UiButton>(); button && button->isActiveAndEnabled())
                        world_.guarded(*button, "click", [button] { button->click(); });
            }
            f.pressed.reset();
            f.pressedUi = false;
            if (e.finger == 0) {
                setHover(f, target, world, e.finger);
            } else {
                setHover(f, nullptr, world, e.finger);
                // f refers into this map entry, so the erase comes after its last use and after
                // the exit was sent.
                fingers_.erase(e.finger);
            }
            break;
        }
        default: break;
    }
}

// Scans all objects and keeps the highest (layer index, sorting order) pair. Layer decides first:
// (1, 0) beats (0, 50).
GameObject* Input::topmostAt(Vec2 world) const {
    RenderSystem* renderer = world_.services().renderer;
    GameObject* best = nullptr;
    std::pair<int, int> bestKey;
    for (const auto& owned : world_.objects()) {
        GameObject* o = owned.get();
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        bool hit = false;
        for (Collider2D* c : o->getComponents<Collider2D>())
            if (c->enabled() && c->pointerTarget && c->containsPoint(world)) hit = true;
        if (!hit) continue;
        // An object without a sprite competes as layer "Default", order 0.
        auto* sprite = o->getComponent<SpriteRenderer>();
        std::pair<int, int> key{renderer ? renderer->sortingLayerIndex(sprite ? sprite->sortingLayer : "Default") : 0,
                                sprite ? sprite->sortingOrder : 0};
        // The !best test lets a first hit with a negative order win, since bestKey starts at (0,
        // 0).
        if (!best || key >= bestKey) {  // ties: the later object is drawn over
            best = o;
            bestKey = key;
        }
    }
    return best;
}

void Input::deliver(GameObject* target, const char* kind, void (PointerListener::*method)(Vec2, int),
                    const char* what, Vec2 world, int finger) {
    if (trace().enabled())
        trace().event("pointer", target->path(), {{"kind", kind}, {"finger", finger}, {"x", world.x}, {"y", world.y}});
    // A listener may add or destroy components while we go.
    std::vector<Ref<Component>> listeners;
    // Components added by a callback are not in this list and miss the current event.
    for (auto& c : target->components())
        if (dynamic_cast<PointerListener*>(c.get())) listeners.emplace_back(c.get());
    for (auto& ref : listeners) {
        Component* c = ref.get();
        // Checked again before each call, as an earlier listener may have destroyed or disabled
        // this one.
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* l = dynamic_cast<PointerListener*>(c);
        world_.guarded(*c, what, [&] { (l->*method)(world, finger); });
    }
}

void Input::setHover(Finger& f, GameObject* target, Vec2 world, int finger) {
    GameObject* old = f.hover.get();
    if (old == target) return;
    // Stored before the callbacks run, so they already see the new hover state. A destroyed old
    // target reads as null and gets no exit.
    f.hover = target;
    if (old) deliver(old, "exit", &PointerListener::onPointerExit, "onPointerExit", world, finger);
    if (target) deliver(target, "enter", &PointerListener::onPointerEnter, "onPointerEnter", world, finger);
}

}  // namespace engine
