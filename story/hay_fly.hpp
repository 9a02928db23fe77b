#pragma once
// The hay that flies up behind the tedder's rake while it is over the field,
// and the dog chasing it: one piece for the tedding hour and the cart dream.
// The rake is the tedder's child `turnPosition`; while its x lies on the field
// a clump flies every 0.15 s of time spent there, from a pool that grows only
// when every clump is in the air. Every routine runs on the scene, so the
// scene's reset stops them; the scene then calls `clear()` (or keeps the hay).
#include <vector>

#include "core/scene/time_zone_script.hpp"

namespace story {

using core::Obj;
using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;

struct HaySettings {
    float addPosX = -200;          // the field's left part; it reaches to addPosX - 900
    float fieldRight = -700;       // the field's right end
    float period = 0.15f;          // seconds over the field between two clumps
    float behind = 25;             // the clump lands this far behind the rake
    float flight = 0.3f;           // seconds of the clump's throw
    float ground = -34;
    float dogShort = 25;           // the chasing dog stops this far short of the rake
    float firstWait = 4.5f, upWait = 3;
    int states = 4;                // the clump's states "0" to "3"
    // The rake ahead of the cart's origin: nearer, hay flies in the yard and at the turns;
    // farther, the chase of a leg runs into the next.
    float rakeMin = 10, rakeMax = 20;
};

// One leg of the tedding over the field, the same in the hour and the dream: the drive's end and
// facing, where the man gets off, handles the horse, sets it round and gets on, where the dog
// chases to and walks in the turn. The left end lies relative to the field's left part (-200).
struct TedderLeg {
    const char* name;
    bool leftward;
    float lead, weakLead;  // the camera's lead over the drive (the weak dog's hour: less)
    float dogTo, driveTo;
    int facing;  // at the drive's end; the turn faces the other way
    float getOffAt, horseAt, turnWalk, turnAt, dogTurnTo, backTo;
};
const TedderLeg& tedderLeg(bool leftward);

class HayFly {
public:
    // The scene's own fields, bound at activation.
    Obj car;              // its horizontal scale is the direction the clumps are thrown against
    Obj turnPosition;     // the rake
    Obj kusa_fryPrefab;   // one clump, with a player of states "0" to "3"
    HaySettings settings;

    bool isFlying = false;
    bool isFlyingCheck = false;
    std::vector<Ref<engine::SpriteAnimator>> kusaList;  // the pool, in order of creation
    std::vector<bool> kusaCheckList;                   // in use, same index

    // The rake's x lies on the field (both ends included).
    bool overField(float x) const { return x >= settings.addPosX - 900 && x <= settings.fieldRight; }
    // Where a clump thrown at rakeX by a cart of horizontal scale d lands (halves to even).
    float landing(float rakeX, float d) const;

    // Starts the checker on the scene; it runs while isFlyingCheck holds.
    RoutineHandle kusaFlyingChecker(core::timeZoneScript& scene);
    RoutineHandle kusaFly(core::timeZoneScript& scene);
    RoutineHandle dogKusaFollow(core::timeZoneScript& scene, float posX);

    // Every clump destroyed, the pool emptied, the checker told to end.
    void clear(engine::World& world);
    // The rake on the cart and the clump template's states; a miss is logged (unless quiet) and false.
    // While false no clump is thrown (the checker still tells the dog whether hay would fly).
    bool check(const engine::Component& scene, bool quiet = false) const;
    bool usable = true;

private:
    Routine checker(core::timeZoneScript& scene);
    Routine fly(core::timeZoneScript& scene);
    Routine follow(core::timeZoneScript& scene, float posX);
    size_t take(core::timeZoneScript& scene);  // a free pool entry, or a new one; kusaList.size() when none
    float rakeX() const;
};

}  // namespace story
