#pragma once
// The 2D physics system, a world service. Box2D underneath, stepped at a fixed
// 1/60 s on scaled time in the animation phase (after routines and tweens,
// before late updates). World units are pixels; Box2D gets metres of 16 units,
// the size it is tuned for.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/physics/colliders.hpp"

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

class World;

// Sets the world's gravity when its scene starts ([0, 0] where a scene has none).
class PhysicsSettings : public Component {
public:
    Vec2 gravity{0, -9.81f * 16};
    static void fields(Fields& f);
    void awake() override;
};

class Physics2D {
public:
    static constexpr float kUnitsPerMetre = 16;
    static constexpr double kStep = 1.0 / 60;
    static constexpr int kMaxStepsPerFrame = 5;

    // Hangs itself on world.services().physics; the world must outlive it.
    explicit Physics2D(World& world);
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    void setGravity(Vec2 unitsPerSecondSquared);
    Vec2 gravity() const { return gravity_; }

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    struct Recorder;
    enum class ShapeKind : uint8_t { None, Box, Circle };
    // A fixture's shape in its body's frame, scale applied: rebuilt when it changes.
    struct Shape {
        ShapeKind kind = ShapeKind::None;
        bool trigger = false;
        Vec2 offset, size;
        float radius = 0;
        bool operator==(const Shape&) const = default;
    };
    struct Fixture {
        Ref<Collider2D> collider;
        b2Fixture* fixture = nullptr;
        Shape shape;
    };
    struct Pose {
        float x = 0, y = 0, rotation = 0;
        bool operator==(const Pose&) const = default;
    };
    // What a body was last brought up to date from: while none of it changes, the
    // step leaves the body as it is (sleeping and parked bodies cost a compare).
    struct ColliderInputs {
        uint32_t slot = 0, generation = 0;
        bool trigger = false;
        Vec2 offset, size;
        float radius = 0;
        bool operator==(const ColliderInputs&) const = default;
    };
    struct Inputs {
        Affine2 matrix;
        std::string bodyType;
        float gravityScale = 0, mass = 0, linearDamping = 0;
        bool fixedRotation = false, simulated = false;
        std::vector<ColliderInputs> colliders;
    };
    struct Body {
        Ref<GameObject> object;
        Ref<Rigidbody2D> rigidbody;  // empty: the colliders' own static body
        b2Body* body = nullptr;
        std::vector<Fixture> fixtures;
        Pose pose;  // the object's pose as last placed or written back
        float mass = 0;
        bool massDirty = true;
        std::string bodyType;  // as last read, so a bad name is reported once
        uint64_t seen = 0;
        bool current = false;  // inputs hold what the last full sync saw
        bool moves = false;    // dynamic and simulated: the step may move it
        bool active = false;   // not static, and simulated: it may be awake
        Inputs inputs;
    };
    using PairKey = std::pair<uint64_t, uint64_t>;  // two colliders, lower key first
    struct ColliderOf {
        Collider2D* collider;
        ShapeKind kind;  // None: neither a box nor a circle
    };
    // The objects with a collider or a rigidbody, in creation order, and those
    // components in their order; found again when the world's objects change.
    struct Member {
        Component* component;
        Rigidbody2D* rigidbody;  // or a collider:
        ColliderOf collider;
    };
    struct Body;
    struct Members {
        GameObject* object;
        std::vector<Member> components;
        Body* body = nullptr;  // its body, while no body was erased since (bodiesErased_)
        uint64_t bodyStamp = 0;
    };

    void frameStep();
    void subStep();
    void sync();
    void findMembers();
    Body& syncObject(GameObject& object, Rigidbody2D* rigidbody, const std::vector<ColliderOf>& colliders);
    // The colliders' part of the inputs; false for a box sized by its sprite, which is read afresh each step.
    static bool colliderInputs(const std::vector<ColliderOf>& colliders, std::vector<ColliderInputs>& out);
    bool unchanged(Body& body, const GameObject& object, const Rigidbody2D* rigidbody,
                   const std::vector<ColliderOf>& colliders);
    void remember(Body& body, const GameObject& object, const Rigidbody2D* rigidbody,
                  const std::vector<ColliderOf>& colliders);
    void destroyBody(Body& body);
    void wakeOverlapping(b2Body* body);
    void writeBack();
    void dispatchTriggers();
    void notify(Collider2D& self, Collider2D& other, bool enter);
    void colliderGone(Collider2D& collider);
    b2Body* bodyFor(const Rigidbody2D& rigidbody) const;

    World& world_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<b2World> b2_;
    Vec2 gravity_;
    int hook_ = 0;
    double accumulator_ = 0;
    uint64_t stepCount_ = 0;
    std::unordered_map<uint64_t, Body> bodies_;  // by object
    std::set<PairKey> touching_;                 // trigger contacts reported as entered
    std::vector<Members> members_;
    uint64_t membersVersion_ = 0;
    uint64_t bodiesErased_ = 1;
    size_t seenCount_ = 0;  // bodies met by their objects in this step
    // Whether Box2D was handed anything since its last step, whether a body was
    // awake after it, and whether it has stepped at all.
    bool touched_ = true, awake_ = true, stepped_ = false;
    std::vector<ColliderOf> colliders_;  // one object's, reused
};

void registerPhysicsComponents();

}  // namespace engine
