#pragma once
// 2D colliders and bodies (Box2D underneath). Colliders also take pointer hits.
#include <optional>

#include "engine/fields.hpp"

namespace engine {

class Collider2D : public Component {
public:
    bool isTrigger = false;
    // Off: the collider only meets bodies; the pointer goes through it to what lies beneath.
    bool pointerTarget = true;
    Vec2 offset;
    // World-space test for pointer hits (uses the object's transform, mirrored included).
    virtual bool containsPoint(Vec2 world) const = 0;

private:
    // Ends this collider's trigger contacts at once, while it is still whole.
    void onDisable() override;
};

// A box; size 0,0 means "the size of the sprite on the same object" (centred on the sprite).
class BoxCollider2D : public Collider2D {
public:
    Vec2 size;
    static void fields(Fields& f);
    bool containsPoint(Vec2 world) const override;
    Vec2 effectiveSize() const;    // size, or the sprite's
    Vec2 effectiveOffset() const;  // offset, or the sprite's centre from its pivot
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    static void fields(Fields& f);
    bool containsPoint(Vec2 world) const override;
};

class Rigidbody2D : public Component {
public:
    std::string bodyType = "dynamic";  // "dynamic", "kinematic", "static"
    float gravityScale = 1;
    float mass = 1;
    float linearDamping = 0;
    bool fixedRotation = false;
    // Off: the body neither moves nor touches anything (its velocity is kept);
    // the object stays wherever scripts put it.
    bool simulated = true;
    static void fields(Fields& f);
    void addImpulse(Vec2 impulse);
    void setVelocity(Vec2 v);
    Vec2 velocity() const;

private:
    friend class Physics2D;
    // Kept until the body exists (bodies are made on the first step after the object appears).
    Vec2 pendingImpulse_;
    std::optional<Vec2> pendingVelocity_;
};

// Components on an object with a collider that want to hear of trigger contacts
// implement this; enter and exit come after the physics step.
struct TriggerListener {
    virtual ~TriggerListener() = default;
    virtual void onTriggerEnter(Collider2D& other) = 0;
    virtual void onTriggerExit(Collider2D& other) = 0;
};

// Components that want pointer events on their object's collider (or UI element).
struct PointerListener {
    virtual ~PointerListener() = default;
    virtual void onPointerDown(Vec2 /*world*/, int /*finger*/) {}
    virtual void onPointerUp(Vec2 /*world*/, int /*finger*/) {}
    virtual void onPointerEnter(Vec2 /*world*/, int /*finger*/) {}
    virtual void onPointerExit(Vec2 /*world*/, int /*finger*/) {}
};

}  // namespace engine
