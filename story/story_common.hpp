#pragma once
// Small helpers every story scene shares: step markers for the trace, showing
// and hiding props, the room-light tint, and checked access to the lists the
// scene data must fill.
#include <string>
#include <vector>

#include "core/animation/public_action.hpp"
#include "engine/log.hpp"
#include "engine/render/animator.hpp"

namespace story {

using core::Obj;
using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;

// A numbered step of a scene, as a trace "step" event on the scene's object.
void mark(const engine::Component& scene, const std::string& marker);

void show(const Obj& o, bool shown);
bool shown(const Obj& o);
// The object of a player, shown or hidden.
void show(const Ref<engine::SpriteAnimator>& a, bool shown);
void play(const Ref<engine::SpriteAnimator>& a, const std::string& state);
// Sprite, interface picture or text of o take c.
void tint(const Obj& o, engine::Color c);

// The entries of list that exist, in order; each missing one (or a list shorter
// than `expected`) is logged once as an error naming the scene and the field.
std::vector<Obj> checkedList(const engine::Component& scene, const char* field, const std::vector<Obj>& list,
                             size_t expected);
template <class T>
const T* at(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

// A night hour of the colour tables and the lamps: before 6 or from 20 on.
inline bool lampHour(int hour) { return hour < 6 || hour >= 20; }

// Whole characters of a UTF-8 text, each with its length in 16-bit units.
struct Utf16Count {
    std::vector<size_t> ends;   // byte end of each character
    std::vector<int> units;     // 16-bit units up to and including each character
    int total = 0;
};
Utf16Count countUtf16(const std::string& text);
// The longest prefix of text holding at most n 16-bit units, cut between whole characters.
std::string prefixUnits(const std::string& text, int n);
// Every "¥" (U+00A5) removed.
std::string withoutYen(const std::string& text);
bool hasYen(const std::string& text);
std::vector<std::string> splitLines(const std::string& text, char at = '@');

}  // namespace story

namespace core {
class timeZoneScript;
}
namespace story {
// The camera target follows `parent` from where it is now.
void cameraParent(core::timeZoneScript& scene, const Obj& parent);
// The camera's vignetting filter on or off (added when missing).
void vignetting(core::timeZoneScript& scene, bool on);
}  // namespace story
