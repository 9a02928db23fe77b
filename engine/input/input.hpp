#pragma once
// Pointer and key input. The platform queues events as they arrive; the world's
// platform-events phase hands them out, in order: pointers to the UI first,
// then to the top-most collider in the world; keys into per-frame states.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mathutil.hpp"
#include "engine/object.hpp"

namespace engine {

class World;
class GameObject;
struct PointerListener;

enum class Key {
    Left, Right, Up, Down, Space, Return, Escape, F1, F2, F5, F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Count_
};

// "left", "right", "up", "down", "space", "return", "escape", "f1", "f2", "f5", "f12", "a".."z".
std::optional<Key> keyFromName(std::string_view name);
std::optional<Key> keyFromSdl(int sdlKeycode);

struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
    Kind kind = Kind::PointerDown;
    int finger = 0;
    Vec2 point;           // pointer events
    bool screen = false;  // point in screen pixels (top-left origin) rather than world units
    Key key = Key::Left;  // key events
    bool operator==(const InputEvent&) const = default;
};

class Input {
public:
    explicit Input(World& world);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The top-most UI element under a screen pixel, or null (set by the app: UiSystem::hitTest).
    std::function<GameObject*(float x, float y)> uiHitTest;

    // ---- queued by the platform; handed out in the next platform-events phase.
    // On the desktop the mouse is finger 0 and keeps hovering after release;
    // other fingers leave when lifted.
    void pointerDown(int finger, Vec2 screenPixel) { queue({InputEvent::Kind::PointerDown, finger, screenPixel, true}); }
    void pointerMove(int finger, Vec2 screenPixel) { queue({InputEvent::Kind::PointerMove, finger, screenPixel, true}); }
    void pointerUp(int finger, Vec2 screenPixel) { queue({InputEvent::Kind::PointerUp, finger, screenPixel, true}); }
    void pointerDownWorld(int finger, Vec2 world) { queue({InputEvent::Kind::PointerDown, finger, world, false}); }
    void pointerMoveWorld(int finger, Vec2 world) { queue({InputEvent::Kind::PointerMove, finger, world, false}); }
    void pointerUpWorld(int finger, Vec2 world) { queue({InputEvent::Kind::PointerUp, finger, world, false}); }
    void keyDown(Key k) { queue({InputEvent::Kind::KeyDown, 0, {}, false, k}); }
    void keyUp(Key k) { queue({InputEvent::Kind::KeyUp, 0, {}, false, k}); }
    void queue(const InputEvent& e) { queue_.push_back(e); }
    // Hands out what is queued now (the frame hook does this; a replay feeding
    // later in the same phase calls it so its events count this frame).
    void flush();

    // ---- key states, valid from the platform-events phase to the next one.
    bool pressed(Key k) const { return pressed_[index(k)]; }   // went down this frame
    bool held(Key k) const { return held_[index(k)]; }
    bool released(Key k) const { return released_[index(k)]; }  // went up this frame
    // "Horizontal" (left -1, right +1) or "Vertical" (down -1, up +1); opposite keys cancel.
    float axis(std::string_view name) const;

private:
    static size_t index(Key k) { return static_cast<size_t>(k); }
    struct Finger {
        Ref<GameObject> pressed;  // got the down (world or UI)
        bool pressedUi = false;
        Ref<GameObject> hover;    // top-most under the pointer
    };
    void dispatch(const InputEvent& e);
    GameObject* topmostAt(Vec2 world) const;
    void deliver(GameObject* target, const char* kind, void (PointerListener::*method)(Vec2, int), const char* what,
                 Vec2 world, int finger);
    void setHover(Finger& f, GameObject* target, Vec2 world, int finger);

    World& world_;
    int hook_ = 0;
    std::vector<InputEvent> queue_;
    std::map<int, Finger> fingers_;
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count_);
    std::array<bool, kKeys> pressed_{}, held_{}, released_{};
    mutable std::set<std::string, std::less<>> unknownAxes_;
};

}  // namespace engine
