/*
 * Tests world points against boxes and circles in the object's own space, and lets scripts push,
 * set or read a rigidbody's velocity whether or not its Box2D body exists yet. The hit tests read
 * the component's fields and the object's transform directly, so they need no physics step. The
 * velocity methods ask Physics2D::bodyFor for the body; without one they gather values in the
 * pending fields, which the next sync hands over and clears. World units are divided by 16 on the
 * way into Box2D and multiplied by 16 on the way out.
 */
#include "engine/physics/colliders.hpp"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/physics/physics.hpp"
#include "engine/render/components.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

// The point in the object's own space; false when the object is squashed flat.
bool toLocal(const GameObject& o, Vec2 world, Vec2& local) {
    const Affine2 m = o.localToWorld();
    if (m.determinant() == 0) return false;
    const Vec3 p = m.inverse().apply({world.x, world.y, 0});
    local = {p.x, p.y};
    return true;
}

const SpriteAsset* spriteOf(const GameObject& o) {
    const SpriteRenderer* r = o.getComponent<SpriteRenderer>();
    return r ? r->sprite() : nullptr;
}

}  // namespace

void Collider2D::onDisable() {
    if (Physics2D* p = world().services().physics) p->colliderGone(*this);
}

void BoxCollider2D::fields(Fields& f) {
    f.add("isTrigger", &BoxCollider2D::isTrigger)
        .add("pointerTarget", &BoxCollider2D::pointerTarget)
        .add("offset", &BoxCollider2D::offset)
        .add("size", &BoxCollider2D::size);
}

Vec2 BoxCollider2D::effectiveSize() const {
    // Just the exact pair 0,0 means the sprite's size. A size of 0,10 is taken as given, and
    // containsPoint then rejects every point.
    if (!(size == Vec2{})) return size;
    const SpriteAsset* s = spriteOf(gameObject());
    return s ? Vec2{static_cast<float>(s->width()), static_cast<float>(s->height())} : Vec2{};
}

Vec2 BoxCollider2D::effectiveOffset() const {
    if (!(size == Vec2{})) return offset;
    const SpriteAsset* s = spriteOf(gameObject());
    // The collider's own offset is ignored here: a 32 by 16 sprite with its pivot at 0,0 gives
    // 16,8.
    return s ? Vec2{s->width() / 2.0f - s->pivot.x, s->height() / 2.0f - s->pivot.y} : offset;
}

bool BoxCollider2D::containsPoint(Vec2 world) const {
    const Vec2 half = effectiveSize() * 0.5f;
    Vec2 p;
    if (half.x <= 0 || half.y <= 0 || !toLocal(gameObject(), world, p)) return false;
    const Vec2 d = p - effectiveOffset();
    return std::fabs(d.x) <= half.x && std::fabs(d.y) <= half.y;
}

void CircleCollider2D::fields(Fields& f) {
    f.add("isTrigger", &CircleCollider2D::isTrigger)
        .add("pointerTarget", &CircleCollider2D::pointerTarget)
        .add("offset", &CircleCollider2D::offset)
        .add("radius", &CircleCollider2D::radius);
}

bool CircleCollider2D::containsPoint(Vec2 world) const {
    Vec2 p;
    if (radius <= 0 || !toLocal(gameObject(), world, p)) return false;
    const Vec2 d = p - offset;
    return d.x * d.x + d.y * d.y <= radius * radius;
}

void Rigidbody2D::fields(Fields& f) {
    f.add("bodyType", &Rigidbody2D::bodyType)
        .add("gravityScale", &Rigidbody2D::gravityScale)
        .add("mass", &Rigidbody2D::mass)
        .add("linearDamping", &Rigidbody2D::linearDamping)
        .add("fixedRotation", &Rigidbody2D::fixedRotation)
        .add("simulated", &Rigidbody2D::simulated);
}

namespace {
constexpr float kMetre = Physics2D::kUnitsPerMetre;
}

void Rigidbody2D::addImpulse(Vec2 impulse) {
    Physics2D* p = world().services().physics;
    if (b2Body* b = p ? p->bodyFor(*this) : nullptr) {
        // With mass 2, an impulse of 32 becomes 2 in Box2D, which is 1 metre or 16 units per
        // second: 32 / 2.
        b->ApplyLinearImpulseToCenter({impulse.x / kMetre, impulse.y / kMetre}, true);
        p->touched_ = true;
    } else {
        pendingImpulse_ = pendingImpulse_ + impulse;
    }
}

void Rigidbody2D::setVelocity(Vec2 v) {
    Physics2D* p = world().services().physics;
    if (b2Body* b = p ? p->bodyFor(*this) : nullptr) {
        p->touched_ = true;
        b->SetLinearVelocity({v.x / kMetre, v.y / kMetre});
        b->SetAwake(true);
    } else {
        pendingVelocity_ = v;
        // A set velocity replaces impulses gathered before it; later ones add on top.
        pendingImpulse_ = {};
    }
}

Vec2 Rigidbody2D::velocity() const {
    const Physics2D* p = world().services().physics;
    if (const b2Body* b = p ? p->bodyFor(*this) : nullptr) {
        const b2Vec2 v = b->GetLinearVelocity();
        return {v.x * kMetre, v.y * kMetre};
    }
    // Uses the same mass floor as syncObject. Velocity 10, impulse 6 and mass 2 read as 13.
    return pendingVelocity_.value_or(Vec2{}) + pendingImpulse_ * (1 / std::max(mass, 1e-4f));
}

}  // namespace engine
