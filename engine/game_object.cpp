/*
 * Keeps the object tree and its transforms consistent, and carries activity changes to the
 * components. A world matrix is the product of the local placements from the root down, and
 * setting a world value goes back through the parent's inverse. Activity is computed from the
 * parent's state and pushed down the tree, with the World delivering the enable and disable calls
 * unless it is loading. Parent links and child lists are changed together in setParent.
 */
#include "engine/game_object.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace engine {

// ---- affine --------------------------------------------------------------

Affine2 Affine2::trs(Vec3 pos, float rotationDeg, Vec3 scale) {
    const double r = rotationDeg * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
    Affine2 m;
    // Each column is a rotated axis times its scale. With 90 degrees and scale (2, 3) the columns
    // are about (0, 2) and (-3, 0), so the point (1, 0) lands on (0, 2).
    m.a = cs * scale.x;
    m.b = sn * scale.x;
    m.c = -sn * scale.y;
    m.d = cs * scale.y;
    m.tx = pos.x;
    m.ty = pos.y;
    m.tz = pos.z;
    m.sz = scale.z;
    return m;
}

// The right operand is applied first, so parent * local takes local points to the parent's space.
// Swapping the operands gives a different placement.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 m;
    m.a = a * o.a + c * o.b;
    m.b = b * o.a + d * o.b;
    m.c = a * o.c + c * o.d;
    m.d = b * o.c + d * o.d;
    m.tx = a * o.tx + c * o.ty + tx;
    m.ty = b * o.tx + d * o.ty + ty;
    m.tz = tz + sz * o.tz;
    m.sz = sz * o.sz;
    return m;
}

Vec3 Affine2::apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, tz + sz * p.z}; }

Affine2 Affine2::inverse() const {
    Affine2 m;
    const float det = determinant();
    // A matrix flattened by a zero scale has no inverse, and the identity is returned in its
    // place.
    if (det == 0) return m;
    m.a = d / det;
    m.b = -b / det;
    m.c = -c / det;
    m.d = a / det;
    // Uses the inverted columns just computed, so it has to follow them. With x scale 2 and tx 10,
    // m.a is 0.5 and m.tx is -5, which takes 14 back to 2.
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    m.sz = sz != 0 ? 1 / sz : 0;
    m.tz = -tz * m.sz;
    return m;
}

namespace {
// Splits a matrix into rotation and scale; a mirror goes into the x scale, so a
// figure that faces left keeps a negative horizontal scale.
void decompose(const Affine2& m, float& rotationDeg, Vec3& scale) {
    float sx = std::hypot(m.a, m.b);
    double theta = std::atan2(m.b, m.a);
    // A negative determinant means a mirror. For a = -1, d = 1 the first column alone would read
    // as a half turn with a flipped y; negating it gives 0 degrees and scale (-1, 1). Two negative
    // scales have a positive determinant and come back as a half turn with positive scales.
    if (m.determinant() < 0) {
        sx = -sx;
        theta = std::atan2(-m.b, -m.a);
    }
    const float cs = static_cast<float>(std::cos(theta)), sn = static_cast<float>(std::sin(theta));
    // Projects the second column onto the rotated y axis. Any shear, as from a rotated child under
    // an unevenly scaled parent, is dropped because a rotation and a scale cannot hold it.
    const float sy = -sn * m.c + cs * m.d;
    rotationDeg = static_cast<float>(theta * 180.0 / std::numbers::pi);
    if (std::fabs(rotationDeg) < 1e-4f) rotationDeg = 0;
    scale = {sx, sy, m.sz};
}
}  // namespace

// ---- game object ----------------------------------------------------------

GameObject::~GameObject() = default;

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

void GameObject::setActive(bool on) {
    if (destroyed() || activeSelf_ == on) return;
    activeSelf_ = on;
    // Templates only remember the flag, since refreshActive would keep them inactive anyway.
    if (template_) return;
    const bool wasActive = activeInHierarchy_;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    // Under an inactive parent nothing shows yet, but it decides what will.
    if (wasActive == activeInHierarchy_ && !world_->loading_)
        traceObject("set_active", this, [on] { return nlohmann::json{{"active", on}}; });
}

// Keeps activeInHierarchy_ equal to the object's own flag combined with its parent's state, and
// false for templates and destroyed objects. An unchanged result ends the walk, so a child
// switched off by itself shields everything below it.
void GameObject::refreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive && !template_ && !destroyed();
    if (now == activeInHierarchy_) return;
    World& w = *world_;
    if (now) {
        // The flag is set before the callbacks run, so they already see the new state, and this
        // object is handled before its children.
        activeInHierarchy_ = true;
        if (!w.loading_) {
            if (trace().enabled()) trace().event("activate", path());
            w.wake(*this);
            w.deliverEnable(*this);
        }
        // Goes by index and reads the size each time, because children_ may grow while a child is
        // being refreshed and iterators would not survive that.
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(true);
    } else {
        activeInHierarchy_ = false;
        if (!w.loading_) {
            if (trace().enabled()) trace().event("deactivate", path());
            w.deliverDisable(*this);
        }
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(false);
    }
}

Affine2 GameObject::localToWorld() const {
    Affine2 m = Affine2::trs(localPosition_, localRotation_, localScale_);
    for (const GameObject* p = parent_; p; p = p->parent_) m = Affine2::trs(p->localPosition_, p->localRotation_, p->localScale_) * m;
    return m;
}

void GameObject::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_ || destroyed()) return;
    // The walk starts at newParent itself, so this also refuses making an object its own parent. A
    // null parent skips the check and makes the object a root.
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == this) {
            logError("cannot make ", path(), " a child of its own descendant ", newParent->path());
            return;
        }
    }
    if (newParent && newParent->template_ != template_) {
        logError("cannot mix template and scene objects: ", path(), " under ", newParent->path());
        return;
    }
    // Must be taken before the links change, since it is computed through the current parent.
    const Affine2 worldMatrix = localToWorld();
    const GameObject* oldParent = parent_;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        // Solves parent * local = world for local. Under a parent at x 10 with scale 2, a world x
        // of 14 becomes a local x of 2.
        const Affine2 local = parent_ ? parent_->localToWorld().inverse() * worldMatrix : worldMatrix;
        localPosition_ = {local.tx, local.ty, local.tz};
        decompose(local, localRotation_, localScale_);
    }
    if (!template_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    if (trace().enabled())
        trace().event("parent", path(),
                      {{"parent", parent_ ? parent_->path() : ""}, {"from", oldParent ? oldParent->path() : ""}});
}

GameObject* GameObject::findChild(std::string_view childName) const {
    for (GameObject* c : children_)
        if (!c->destroyed() && c->name == childName) return c;
    return nullptr;
}

GameObject* GameObject::findPath(std::string_view p) const {
    const GameObject* at = this;
    while (at && !p.empty()) {
        // For "arm/hand" the first round looks up "arm" and leaves "hand". An empty path gives
        // this object, and a missing step ends the loop with null.
        const size_t slash = p.find('/');
        at = at->findChild(p.substr(0, slash));
        p = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

int GameObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void GameObject::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    // Removed before clamping, so index is the final place. Moving B to 2 in [A, B, C] leaves [A,
    // C] and then gives [A, C, B].
    std::erase(s, this);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Relies on the clamp in setSiblingIndex to bring the large index down to the end of the list.
void GameObject::setAsLastSibling() { setSiblingIndex(1 << 30); }

void GameObject::setLocalPosition(Vec3 p) { localPosition_ = p; }
void GameObject::setLocalScale(Vec3 s) { localScale_ = s; }
void GameObject::setLocalRotation(float degrees) { localRotation_ = degrees; }

Vec3 GameObject::position() const {
    if (!parent_) return localPosition_;
    // Only the parent's matrix is needed, because an object's own rotation and scale do not move
    // its origin.
    return parent_->localToWorld().apply(localPosition_);
}

void GameObject::setPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->localToWorld().inverse().apply(p) : p;
}

float GameObject::rotation() const {
    float r;
    Vec3 s;
    decompose(localToWorld(), r, s);
    return r;
}

Vec3 GameObject::lossyScale() const {
    float r;
    Vec3 s;
    decompose(localToWorld(), r, s);
    return s;
}

// Takes ownership and links the component to its object before any callback, so awake can already
// use both. On a template, an inactive object or a loading world it is only stored, with no
// callback run here.
Component* GameObject::attach(std::unique_ptr<Component> c, const std::string& typeName) {
    c->gameObject_ = this;
    c->typeName_ = typeName;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (!template_ && activeInHierarchy_ && !world_->loading_) {
        raw->awoken_ = true;
        world_->guarded(*raw, "awake", [raw] { raw->awake(); });
        // Checked again because awake may have disabled or destroyed the component or switched the
        // object off. Only a component that is still enabled gets onEnable and a place in the
        // start queue.
        if (raw->enabled_ && !raw->destroyed() && activeInHierarchy_) {
            raw->live_ = true;
            world_->guarded(*raw, "onEnable", [raw] { raw->onEnable(); });
            world_->pendingStart_.push_back(raw);
        }
    }
    return raw;
}

Component* GameObject::addComponentByName(const std::string& typeName) {
    auto c = ComponentRegistry::instance().create(typeName);
    if (!c) {
        logError("unknown component type '", typeName, "' for ", path());
        return nullptr;
    }
    return attach(std::move(c), typeName);
}

// Marks the whole subtree, children first, without freeing anything here. Scheduled work is
// stopped for all of this object's components before the first of them is invalidated.
void GameObject::markDestroyed() {
    for (GameObject* child : children_) child->markDestroyed();
    for (auto& c : components_) {
        world_->scheduler().stopAllOf(*c);
    }
    for (auto& c : components_) {
        // A component destroyed earlier is skipped, so it is not queued a second time from here.
        if (c->destroyed()) continue;
        world_->pendingComponentDestroy_.push_back(c.get());
        c->invalidate();
    }
    invalidate();
}

}  // namespace engine
