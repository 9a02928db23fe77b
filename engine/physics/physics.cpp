/*
 * Keeps a Box2D body for each active object with an enabled collider or rigidbody, steps them at a
 * fixed rate and copies the motion back onto the objects. A substep runs sync, then Step if
 * anything could change, then writeBack, then dispatchTriggers, so script changes reach Box2D
 * before the step and listeners run after it. Recorder gathers sensor contacts, which are folded
 * into touching_, the pairs already reported as entered. Bodies, fixtures and pairs are keyed by
 * slot and generation. The stored inputs let unchanged bodies skip the full sync, while touched_
 * and awake_ let an idle world skip the step.
 */
#include "engine/physics/physics.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

constexpr float kMetre = Physics2D::kUnitsPerMetre;
constexpr float kMinShape = 0.01f;  // units
constexpr float kDegreesPerRadian = static_cast<float>(180.0 / std::numbers::pi);

b2Vec2 toB2(Vec2 v) { return {v.x / kMetre, v.y / kMetre}; }
Vec2 fromB2(b2Vec2 v) { return {v.x * kMetre, v.y * kMetre}; }

// Fixtures and pairs name colliders by ref (slot and generation), never by pointer.
uint64_t keyOf(const Object& o) { return (static_cast<uint64_t>(o.slot()) << 32) | o.generation(); }
// Undoes keyOf: slot 3 with generation 2 is packed as 0x0000000300000002, and the casts take the
// high and low halves apart again.
template <class T>
Ref<T> refOf(uint64_t key) {
    return Ref<T>::fromRaw(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key));
}

b2BodyType bodyTypeOf(const Rigidbody2D* rb) {
    // Colliders without a rigidbody act as fixed obstacles. An unknown type name falls through to
    // dynamic, as the warning in syncObject says.
    if (!rb || rb->bodyType == "static") return b2_staticBody;
    if (rb->bodyType == "kinematic") return b2_kinematicBody;
    return b2_dynamicBody;
}

}  // namespace

// Only writes down what Box2D says during the step; listeners run after it,
// when bodies may be changed again.
struct Physics2D::Recorder : b2ContactListener {
    struct Event {
        PairKey pair;
        bool begin;
    };
    std::vector<Event> events;
    void record(b2Contact* c, bool begin) {
        b2Fixture* a = c->GetFixtureA();
        b2Fixture* b = c->GetFixtureB();
        // Contacts between two solid fixtures are left out; at least one side has to be a trigger.
        if (!a->IsSensor() && !b->IsSensor()) return;
        const uint64_t ka = a->GetUserData().pointer, kb = b->GetUserData().pointer;
        // Box2D may pass the two fixtures in either order. Sorting the keys gives one pair for
        // both, which the lookups in touching_ rely on.
        events.push_back({{std::min(ka, kb), std::max(ka, kb)}, begin});
    }
    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }
};

// ---- settings component ----------------------------------------------------------

void PhysicsSettings::fields(Fields& f) { f.add("gravity", &PhysicsSettings::gravity); }

void PhysicsSettings::awake() {
    if (Physics2D* p = world().services().physics) p->setGravity(gravity);
}

void registerPhysicsComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Rigidbody2D>("rigidbody2D");
    r.add<BoxCollider2D>("boxCollider2D");
    r.add<CircleCollider2D>("circleCollider2D");
    r.add<PhysicsSettings>("physicsSettings");
}

// ---- the system ------------------------------------------------------------------

Physics2D::Physics2D(World& world)
    : world_(world), recorder_(std::make_unique<Recorder>()), b2_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    // Box2D keeps this raw pointer, so the recorder has to live as long as the world can report
    // contacts.
    b2_->SetContactListener(recorder_.get());
    setGravity({0, -9.81f * kMetre});
    world_.services().physics = this;
    hook_ = world_.addFrameHook(FramePhase::Animation, [this] { frameStep(); });
}

Physics2D::~Physics2D() {
    world_.removeFrameHook(hook_);
    // The slot is cleared only while it still points here, so another system registered since then
    // stays in place.
    if (world_.services().physics == this) world_.services().physics = nullptr;
    b2_->SetContactListener(nullptr);
    b2_.reset();
}

void Physics2D::setGravity(Vec2 g) {
    gravity_ = g;
    touched_ = true;
    b2_->SetGravity(toB2(g));
    // Sleeping bodies are not integrated, so without this they would hang where they are under the
    // new gravity.
    for (b2Body* b = b2_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

void Physics2D::frameStep() {
    accumulator_ += world_.time().deltaTime;
    // A frame of 0.2 s owes twelve steps: five run, and the 7/60 s left over is dropped below. A
    // remainder shorter than one step is carried into the next frame.
    int steps = 0;
    // The tolerance lets two frames of 1/120 s make exactly one step.
    while (accumulator_ + 1e-9 >= kStep && steps < kMaxStepsPerFrame) {
        // The tolerance can start a step with slightly less than kStep gathered; the clamp keeps
        // the remainder from going negative.
        accumulator_ = std::max(0.0, accumulator_ - kStep);
        ++steps;
        subStep();
    }
    // Far behind (a long stall): drop the backlog rather than spiral.
    if (accumulator_ >= kStep) accumulator_ = 0;
}

void Physics2D::subStep() {
    // Comes before the test below because sync itself sets touched_ when it finds a difference.
    sync();
    // With no body awake and nothing handed to Box2D since its last step, a step
    // would leave every body, contact and proxy as it is: leave it out. (Never
    // before the first: Box2D's warm start keys on the step before.)
    if (!stepped_ || touched_ || awake_) {
        // Eight velocity and three position iterations.
        b2_->Step(static_cast<float>(kStep), 8, 3);
        stepped_ = true;
        writeBack();
    }
    // Cleared before the listeners run, so whatever they change sets it again and counts for the
    // next step.
    touched_ = false;
    dispatchTriggers();
}

// Caches raw pointers to objects and components, which is why sync calls this again whenever
// structureVersion moves. New entries carry stamp 0 while bodiesErased_ starts at 1, so their null
// body pointer is not followed.
void Physics2D::findMembers() {
    members_.clear();
    for (const auto& o : world_.objects()) {
        Members m{o.get(), {}};
        for (const auto& c : o->components()) {
            if (auto* col = dynamic_cast<Collider2D*>(c.get())) {
                ShapeKind kind = ShapeKind::None;
                if (dynamic_cast<BoxCollider2D*>(col)) kind = ShapeKind::Box;
                else if (dynamic_cast<CircleCollider2D*>(col)) kind = ShapeKind::Circle;
                m.components.push_back({c.get(), nullptr, {col, kind}});
            } else if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get())) {
                m.components.push_back({c.get(), rb, {nullptr, ShapeKind::None}});
            }
        }
        if (!m.components.empty()) members_.push_back(std::move(m));
    }
    membersVersion_ = world_.structureVersion();
}

void Physics2D::sync() {
    ++stepCount_;
    seenCount_ = 0;
    if (membersVersion_ != world_.structureVersion()) findMembers();
    std::vector<ColliderOf>& colliders = colliders_;
    // Most members only need a look; fetching a few ahead keeps the look from waiting on memory.
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < members_.size(); ++i) {
        if (i + kAhead < members_.size()) {
            const Members& next = members_[i + kAhead];
            __builtin_prefetch(next.object);
            for (const Member& c : next.components) __builtin_prefetch(c.component);
            if (next.body) __builtin_prefetch(next.body);
        }
        Members& m = members_[i];
        GameObject& o = *m.object;
        // A skipped object's body is not marked as seen, so the loop at the end of sync destroys
        // it.
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        Rigidbody2D* rb = nullptr;
        colliders.clear();
        for (const Member& c : m.components) {
            if (c.component->destroyed() || !c.component->enabled()) continue;
            // The first enabled rigidbody wins; further ones on the same object are ignored.
            if (c.collider.collider) colliders.push_back(c.collider);
            else if (!rb) rb = c.rigidbody;
        }
        if (!rb && colliders.empty()) continue;
        // The stamp has to be compared before m.body is followed: erasing any body raises
        // bodiesErased_ and so distrusts all cached pointers at once. Inserting is harmless, as an
        // unordered_map keeps its elements' addresses when it rehashes.
        if (m.bodyStamp == bodiesErased_ && unchanged(*m.body, o, rb, colliders)) {
            m.body->seen = stepCount_;
            ++seenCount_;
            continue;
        }
        Body& body = syncObject(o, rb, colliders);
        m.body = &body;
        // Read after syncObject, which may itself erase a body and raise the counter.
        m.bodyStamp = bodiesErased_;
    }
    // Every body met its object this step: none to let go.
    if (seenCount_ == bodies_.size()) return;
    // What remains unmarked belongs to objects that were destroyed, switched off or left without
    // an enabled collider or rigidbody.
    for (auto it = bodies_.begin(); it != bodies_.end();) {
        if (it->second.seen == stepCount_) {
            ++it;
            continue;
        }
        destroyBody(it->second);
        it = bodies_.erase(it);
        ++bodiesErased_;
    }
}

void Physics2D::destroyBody(Body& b) {
    touched_ = true;
    // Box2D reports the ends of its contacts here; the fold after the step
    // ignores those the colliders' onDisable already ended.
    b2_->DestroyBody(b.body);
    b.body = nullptr;
}

bool Physics2D::colliderInputs(const std::vector<ColliderOf>& colliders, std::vector<ColliderInputs>& out) {
    out.clear();
    for (const ColliderOf& of : colliders) {
        const Collider2D& c = *of.collider;
        ColliderInputs in{c.slot(), c.generation(), c.isTrigger, c.offset, {}, 0};
        if (of.kind == ShapeKind::Box) {
            in.size = static_cast<const BoxCollider2D&>(c).size;
            // The sprite's size or pivot can change without any collider field changing, so these
            // inputs cannot prove the body current. Such an object goes through syncObject every
            // step, where comparing the Shape still spares the fixture.
            if (in.size == Vec2{}) return false;
        } else if (of.kind == ShapeKind::Circle) {
            in.radius = static_cast<const CircleCollider2D&>(c).radius;
        }
        out.push_back(in);
    }
    return true;
}

// True when syncObject would have nothing to do. A body that physics moved fails the matrix test,
// because writeBack changed its object; syncObject then finds the pose equal to e.pose and does
// not place it again.
bool Physics2D::unchanged(Body& e, const GameObject& o, const Rigidbody2D* rb, const std::vector<ColliderOf>& colliders) {
    if (!e.current || !(e.rigidbody == Ref<Rigidbody2D>(rb))) return false;
    // Static and kinematic bodies keep massDirty set, since mass is applied to dynamic ones alone.
    // Without the type test they would be synced in full every step.
    if (e.massDirty && rb && e.body->GetType() == b2_dynamicBody) return false;
    const Inputs& in = e.inputs;
    // Bit for bit: the pose and the shapes are worked out from these numbers.
    if (std::memcmp(&in.matrix, &o.worldMatrix(), sizeof(Affine2)) != 0) return false;
    if (rb) {
        if (rb->pendingVelocity_ || !(rb->pendingImpulse_ == Vec2{})) return false;
        if (rb->bodyType != in.bodyType || rb->fixedRotation != in.fixedRotation || rb->simulated != in.simulated ||
            std::memcmp(&rb->gravityScale, &in.gravityScale, sizeof(float)) != 0 ||
            std::memcmp(&rb->mass, &in.mass, sizeof(float)) != 0 ||
            std::memcmp(&rb->linearDamping, &in.linearDamping, sizeof(float)) != 0)
            return false;
    }
    if (colliders.size() != in.colliders.size()) return false;
    // Compared position by position, so the same colliders in another order count as a change.
    for (size_t i = 0; i < colliders.size(); ++i) {
        const Collider2D& c = *colliders[i].collider;
        const ColliderInputs& was = in.colliders[i];
        if (c.slot() != was.slot || c.generation() != was.generation || c.isTrigger != was.trigger ||
            !(c.offset == was.offset))
            return false;
        if (colliders[i].kind == ShapeKind::Box) {
            if (!(static_cast<const BoxCollider2D&>(c).size == was.size)) return false;
        } else if (colliders[i].kind == ShapeKind::Circle) {
            if (static_cast<const CircleCollider2D&>(c).radius != was.radius) return false;
        }
    }
    return true;
}

// Runs after everything has been applied, because unchanged takes these values as already handed
// to Box2D. Without a rigidbody its fields stay stale, but unchanged does not read them in that
// case.
void Physics2D::remember(Body& e, const GameObject& o, const Rigidbody2D* rb, const std::vector<ColliderOf>& colliders) {
    Inputs& in = e.inputs;
    e.current = colliderInputs(colliders, in.colliders);
    in.matrix = o.worldMatrix();
    if (rb) {
        in.bodyType = rb->bodyType;
        in.gravityScale = rb->gravityScale;
        in.mass = rb->mass;
        in.linearDamping = rb->linearDamping;
        in.fixedRotation = rb->fixedRotation;
        in.simulated = rb->simulated;
    }
}

Physics2D::Body& Physics2D::syncObject(GameObject& o, Rigidbody2D* rb, const std::vector<ColliderOf>& colliders) {
    auto it = bodies_.find(keyOf(o));
    // Catches objects whose cached pointer was distrusted because some other body was erased. They
    // get a new pointer from the lookup and leave touched_ alone.
    if (it != bodies_.end() && unchanged(it->second, o, rb, colliders)) {
        it->second.seen = stepCount_;
        ++seenCount_;
        return it->second;
    }
    touched_ = true;  // something differs: Box2D may hear of it
    const Affine2 m = o.localToWorld();
    const Vec3 scale = o.lossyScale();
    // The pose holds no scale; Box2D bodies have none, so scale goes into the fixture shapes
    // below.
    const Pose pose{m.tx, m.ty, o.rotation()};

    // A rigidbody added, removed or replaced gets a new body instead of inheriting the old one's
    // velocity and contacts. The erased entry then falls into the creation branch.
    if (it != bodies_.end() && !(it->second.rigidbody == Ref<Rigidbody2D>(rb))) {
        destroyBody(it->second);
        bodies_.erase(it);
        ++bodiesErased_;
        it = bodies_.end();
    }
    if (it == bodies_.end()) {
        b2BodyDef def;
        def.type = bodyTypeOf(rb);
        def.position = toB2({pose.x, pose.y});
        // 90 degrees divided by about 57.3 gives 1.571 radians.
        def.angle = pose.rotation / kDegreesPerRadian;
        Body fresh;
        fresh.object = &o;
        fresh.rigidbody = rb;
        fresh.body = b2_->CreateBody(&def);
        // Makes the new body count as already placed, so the pose comparison further down finds no
        // move.
        fresh.pose = pose;
        it = bodies_.emplace(keyOf(o), std::move(fresh)).first;
    }
    Body& e = it->second;
    b2Body* body = e.body;
    e.seen = stepCount_;
    ++seenCount_;

    if (rb) {
        if (rb->bodyType != e.bodyType) {
            e.bodyType = rb->bodyType;
            if (e.bodyType != "dynamic" && e.bodyType != "kinematic" && e.bodyType != "static")
                logWarning("rigidbody2D on '", o.path(), "': unknown body type '", e.bodyType, "', using dynamic");
        }
        // Box2D resets the mass on a change of type or rotation lock.
        const b2BodyType type = bodyTypeOf(rb);
        if (body->GetType() != type) {
            body->SetType(type);
            e.massDirty = true;
        }
        if (body->IsFixedRotation() != rb->fixedRotation) {
            body->SetFixedRotation(rb->fixedRotation);
            e.massDirty = true;
        }
        if (e.mass != rb->mass) e.massDirty = true;
        body->SetGravityScale(rb->gravityScale);
        body->SetLinearDamping(rb->linearDamping);
        // Switching off ends its contacts here, reported as exits after the step.
        if (body->IsEnabled() != rb->simulated) body->SetEnabled(rb->simulated);
    }

    // Fixtures: one per collider, rebuilt when its shape changes.
    bool shapesChanged = false;
    // Drops fixtures whose collider no longer resolves or is missing from this step's enabled
    // ones.
    std::erase_if(e.fixtures, [&](Fixture& f) {
        Collider2D* c = f.collider.get();
        if (c && std::any_of(colliders.begin(), colliders.end(), [c](const ColliderOf& x) { return x.collider == c; }))
            return false;
        if (f.fixture) body->DestroyFixture(f.fixture);
        shapesChanged = true;
        return true;
    });
    const Vec2 absScale{std::fabs(scale.x), std::fabs(scale.y)};
    for (const ColliderOf& of : colliders) {
        Collider2D* c = of.collider;
        Shape s;
        s.trigger = c->isTrigger;
        // Offsets keep the sign of the scale (a mirrored object mirrors them); sizes do not.
        if (of.kind == ShapeKind::Box) {
            const auto* box = static_cast<const BoxCollider2D*>(c);
            const Vec2 off = box->effectiveOffset(), size = box->effectiveSize();
            s.offset = {off.x * scale.x, off.y * scale.y};
            s.size = {size.x * absScale.x, size.y * absScale.y};
            // Smaller than this the physics cannot give the shape an area.
            if (s.size.x >= kMinShape && s.size.y >= kMinShape) s.kind = ShapeKind::Box;
        } else if (of.kind == ShapeKind::Circle) {
            const auto* circle = static_cast<const CircleCollider2D*>(c);
            s.offset = {c->offset.x * scale.x, c->offset.y * scale.y};
            // A Box2D circle cannot become an ellipse, so the larger scale wins: radius 8 under
            // scale 2,-3 becomes 24.
            s.radius = circle->radius * std::max(absScale.x, absScale.y);
            if (s.radius >= kMinShape) s.kind = ShapeKind::Circle;
        }
        auto f = std::find_if(e.fixtures.begin(), e.fixtures.end(),
                              [c](const Fixture& x) { return x.collider.get() == c; });
        if (f != e.fixtures.end() && f->shape == s) continue;
        if (f == e.fixtures.end()) f = e.fixtures.insert(e.fixtures.end(), Fixture{c, nullptr, {}});
        // Removing and remaking a fixture reports an end and a new begin for a resting contact;
        // dispatchTriggers cancels the two out.
        if (f->fixture) body->DestroyFixture(f->fixture);
        f->fixture = nullptr;
        f->shape = s;
        shapesChanged = true;
        // The entry stays, with a null fixture and the shape just compared, so a collider that is
        // too small is not handled anew each step. Once it grows, its shape differs and a fixture
        // is made.
        if (s.kind == ShapeKind::None) continue;
        b2FixtureDef def;
        def.isSensor = s.trigger;
        // Equal density makes each shape weigh its area; the mass block below rescales the total.
        def.density = 1;
        // Recorder reads this key back to name the two colliders of a contact.
        def.userData.pointer = keyOf(*c);
        b2PolygonShape polygon;
        b2CircleShape round;
        if (s.kind == ShapeKind::Box) {
            // SetAsBox takes half sizes in metres: a box 32 units wide gives 32 / (2 * 16) = 1.
            // Its own angle is 0 because the body carries the rotation.
            polygon.SetAsBox(s.size.x / (2 * kMetre), s.size.y / (2 * kMetre), toB2(s.offset), 0);
            def.shape = &polygon;
        } else {
            round.m_p = toB2(s.offset);
            round.m_radius = s.radius / kMetre;
            def.shape = &round;
        }
        f->fixture = body->CreateFixture(&def);
    }

    // The body weighs what the rigidbody says, whatever the shapes' areas.
    if ((e.massDirty || shapesChanged) && rb && body->GetType() == b2_dynamicBody) {
        // Works out mass, centre and inertia from the shapes first, so that there is a ratio to
        // scale by. Triggers count too, having the same density.
        body->ResetMassData();
        b2MassData md;
        body->GetMassData(&md);
        const float mass = std::max(rb->mass, 1e-4f);
        // Inertia follows the mass: shapes weighing 4 under a rigidbody of mass 2 keep half of it.
        // Without any area it is 0.
        md.I = md.mass > 0 ? md.I * (mass / md.mass) : 0;
        md.mass = mass;
        body->SetMassData(&md);
        // Stores the unclamped value, since that is what the next sync compares with; the clamped
        // one would look different every step for a mass of 0.
        e.mass = rb->mass;
        e.massDirty = false;
    }

    // Moved by script (or not driven by physics at all): follow the object.
    const bool placed = !(pose == e.pose);
    // writeBack stores the pose it leaves behind, so motion from the step compares equal here.
    // SetTransform moves the body without changing its velocity.
    if (placed) {
        body->SetTransform(toB2({pose.x, pose.y}), pose.rotation / kDegreesPerRadian);
        e.pose = pose;
    }
    if (placed || shapesChanged) {
        // A static body cannot be awake itself, so the bodies around it are woken instead.
        if (body->GetType() == b2_staticBody) wakeOverlapping(body);
        else body->SetAwake(true);
    }

    if (rb && body->GetType() == b2_dynamicBody) {
        // Velocity goes first, or it would overwrite the impulse. Both come after the mass block
        // because Box2D divides the impulse by the mass.
        if (rb->pendingVelocity_) body->SetLinearVelocity(toB2(*rb->pendingVelocity_));
        if (!(rb->pendingImpulse_ == Vec2{})) body->ApplyLinearImpulseToCenter(toB2(rb->pendingImpulse_), true);
    }
    // Cleared for every body type, so impulses given to a static or kinematic body do not pile up
    // and fire when it turns dynamic.
    if (rb) {
        rb->pendingVelocity_.reset();
        rb->pendingImpulse_ = {};
    }
    remember(e, o, rb, colliders);
    // A kinematic body is active but does not move its object: it keeps the world stepping while
    // awake, yet writeBack leaves the object's transform to scripts.
    e.moves = rb && body->GetType() == b2_dynamicBody && body->IsEnabled();
    e.active = rb && body->GetType() != b2_staticBody && body->IsEnabled();
    return e;
}

// A static body put onto sleeping ones would never meet them otherwise.
void Physics2D::wakeOverlapping(b2Body* body) {
    struct Waker : b2QueryCallback {
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
            return true;
        }
    } waker;
    // Works on bounding boxes, so a body that is merely close may be woken too; it falls asleep
    // again by itself.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, body->GetTransform(), i);
            b2_->QueryAABB(&waker, box);
        }
}

void Physics2D::writeBack() {
    // Rebuilt from scratch after each step; one awake active body is enough to make the next
    // substep run.
    awake_ = false;
    for (auto& [key, e] : bodies_) {
        if (e.active && e.body->IsAwake()) awake_ = true;
        if (!e.moves || !e.body->IsAwake()) continue;
        GameObject* o = e.object.get();
        Rigidbody2D* rb = e.rigidbody.get();
        if (!o || !rb) continue;
        const Vec2 p = fromB2(e.body->GetPosition());
        const Vec3 now = o->position();
        // Depth is kept, and an object already at that spot is not written to.
        if (p.x != now.x || p.y != now.y) o->setPosition({p.x, p.y, now.z});
        if (!rb->fixedRotation) {
            // Differences up to 1e-4 degrees are left alone, so rounding between degrees and
            // radians does not turn a still object.
            const float turn = deltaAngle(o->rotation(), e.body->GetAngle() * kDegreesPerRadian);
            if (std::fabs(turn) > 1e-4f) {
                // Under a mirrored parent a local turn is a world turn the other way.
                const bool mirrored = o->parent() && o->parent()->localToWorld().determinant() < 0;
                o->setLocalRotation(o->localRotation() + (mirrored ? -turn : turn));
            }
        }
        // Taken from the object and not from the body: the trip through metres and parent
        // transforms can round, and the next sync would mistake that for a move by script.
        const Affine2 m = o->localToWorld();
        e.pose = {m.tx, m.ty, o->rotation()};
    }
}

void Physics2D::dispatchTriggers() {
    // Fold the step's reports into one final state per pair: a fixture rebuilt
    // under a resting contact ends and begins again, which is no news.
    std::vector<std::pair<PairKey, bool>> finals;
    for (const auto& ev : recorder_->events) {
        // The last report wins: end then begin leaves true, which matches touching_ for a resting
        // pair and is dropped below.
        auto f = std::find_if(finals.begin(), finals.end(), [&](const auto& x) { return x.first == ev.pair; });
        if (f == finals.end()) finals.emplace_back(ev.pair, ev.begin);
        else f->second = ev.begin;
    }
    // Emptied before any listener runs. A listener that disables a collider makes Box2D record new
    // ends, and those wait for the next dispatch.
    recorder_->events.clear();
    for (const auto& [pair, touching] : finals) {
        if (touching_.contains(pair) == touching) continue;
        Collider2D* a = refOf<Collider2D>(pair.first).get();
        Collider2D* b = refOf<Collider2D>(pair.second).get();
        // A collider destroyed meanwhile is skipped; its onDisable ends its contacts.
        if (!a || !b) continue;
        // Updated before the listeners are called, so that colliderGone finds the pair if one of
        // them disables a collider, and ends it properly.
        if (touching) touching_.insert(pair);
        else touching_.erase(pair);
        notify(*a, *b, touching);
        // The first side's listeners may already have ended the contact.
        if (touching_.contains(pair) == touching) notify(*b, *a, touching);
    }
}

void Physics2D::notify(Collider2D& self, Collider2D& other, bool enter) {
    // A listener may destroy the collider it is called for; the ref shows that before the next
    // pass touches the object.
    const Ref<Collider2D> alive(&self);
    GameObject& o = self.gameObject();
    const char* what = enter ? "onTriggerEnter" : "onTriggerExit";
    // Goes by index and rereads the size, because a listener may add components and so invalidate
    // iterators.
    for (size_t i = 0; i < o.components().size(); ++i) {
        if (!alive || !o.activeInHierarchy()) return;
        Component* c = o.components()[i].get();
        auto* listener = c->destroyed() ? nullptr : dynamic_cast<TriggerListener*>(c);
        if (!listener) continue;
        world_.guarded(*c, what, [&] {
            if (enter) listener->onTriggerEnter(other);
            else listener->onTriggerExit(other);
        });
    }
}

void Physics2D::colliderGone(Collider2D& c) {
    touched_ = true;
    const uint64_t key = keyOf(c);
    // Its fixture goes now, so coming back later begins a fresh contact.
    if (auto it = bodies_.find(keyOf(c.gameObject())); it != bodies_.end()) {
        Body& e = it->second;
        for (auto f = e.fixtures.begin(); f != e.fixtures.end(); ++f) {
            // Compared by raw slot and generation, so the match does not depend on the ref still
            // resolving.
            if (f->collider.rawSlot() != c.slot() || f->collider.rawGen() != c.generation()) continue;
            if (f->fixture) e.body->DestroyFixture(f->fixture);
            e.fixtures.erase(f);
            e.massDirty = true;
            // Forces a full sync. A collider switched off and on between two steps would otherwise
            // match its old inputs and stay without a fixture.
            e.current = false;
            break;
        }
    }
    // The partners are collected and the pairs erased before anyone is told, since a listener may
    // disable another collider and change touching_ during the loop.
    std::vector<uint64_t> others;
    for (auto it = touching_.begin(); it != touching_.end();) {
        if (it->first != key && it->second != key) {
            ++it;
            continue;
        }
        others.push_back(it->first == key ? it->second : it->first);
        it = touching_.erase(it);
    }
    // Partners that are gone or inactive are passed over. Only the partner's side hears of the
    // exit here, not the listeners beside the leaving collider.
    for (uint64_t k : others)
        if (Collider2D* survivor = refOf<Collider2D>(k).get())
            if (survivor->gameObject().activeInHierarchy()) notify(*survivor, c, false);
}

b2Body* Physics2D::bodyFor(const Rigidbody2D& rb) const {
    auto it = bodies_.find(keyOf(rb.gameObject()));
    // Also null when the body was built for another rigidbody on the same object, so the caller
    // keeps its values pending.
    if (it == bodies_.end() || it->second.rigidbody.get() != &rb) return nullptr;
    return it->second.body;
}

}  // namespace engine
