#pragma once
// The dreams of the first three days: the hay field, stroking and dinner.
// Each runs without end from "run" until "reset". Then firewood and the
// rocking chair, the dreams of the fifth day and of every night after it.
#include <vector>

#include "engine/tween.hpp"
#include "story/dream_base.hpp"

namespace story {

// The dog runs back and forth over a wide hay field, the camera leading it.
class dream_0 : public timeZoneDreamScript {
public:
    Obj kiGroup, kiBackGroup;
    int worldLimitLeft = -950;
    int worldLimitRight = 1500;  // excluded
    Obj hosikusaField;
    Obj hosikusaFieldPrefab;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset();
    // The dog's next target, at least 500 units from where it stands.
    int randomPosition(bool left);
    Routine runWorld();
};

// The man squats by the dog outdoors and strokes it.
class dream_1 : public timeZoneDreamScript {
public:
    static void fields(engine::Fields& f) { timeZoneDreamScript::fields(f); }
    const engine::MessageTable* messages() const override;
    void run();
    void reset();
    Routine nade();

private:
    void dogShown(bool on);
};

// Dinner in the room while the dog eats from its dish.
class dream_2 : public timeZoneDreamScript {
public:
    Obj dogdish, dogfood_food, cop, cup;
    std::string soup = "dinner_soup", cheese = "dinner_cheese", wine = "dinner_wine", eat = "dinner_eat",
                window = "dinner_window", windowIdle = "dinner_window_idle",
                windowReturn = "dinner_window_return", dogEat = "eat", dogEatGet = "eat_get";

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset();
    Routine eatEndless();
    Routine dogEatEndless();

private:
    // SE and the man's drink; the handle ends with his state.
    RoutineHandle wineStep();
};

// Firewood outdoors: the man throws a piece along a curve, the dog fetches it
// and is petted, endlessly. The axe, piece, heap and path are the yard's, hour 16's.
class dream_4 : public timeZoneDreamScript {
public:
    Obj ono;                                       // the axe
    engine::Ref<engine::SpriteAnimator> makiAni;   // the thrown piece: "Default", "throw"
    engine::Ref<engine::SpriteAnimator> makisAni;  // the heap: "12"
    std::vector<Obj> throwLine;                    // the flight's points, in order

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    // A path of fewer than two points (or with a hole) is logged once; the throw then only lands.
    void awake() override;
    void run();
    void reset();
    Routine makiThrow(bool last);

    const engine::TweenHandle& flightTween() const { return flight; }

private:
    Obj piece() const;
    std::vector<engine::Vec3> path() const;
    std::vector<Obj> points_;  // checked at set-up
    engine::TweenHandle flight;
};

class sleepMachinePartsScript;

// The man rocks in the rocking chair with the dog in the lamp-lit room, always
// in the colours of 21 o'clock. The chair's states draw the man and the dog.
class dream_5 : public timeZoneDreamScript {
public:
    Obj deskLight;
    engine::Ref<engine::SpriteAnimator> chair;  // "Default", "nade", "run"
    Obj deskChair, danboll;
    engine::Color roomLightColor{1, 0.9f, 0.7f, 1};  // held; the dream lights the room with the lamps alone
    Obj lightRoom;
    Ref<sleepMachinePartsScript> partsScript;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset();
    Routine rockingChair();
};

// "a random integer a to b" of these dreams: both ends possible.
int randomInclusive(int a, int b);

}  // namespace story
