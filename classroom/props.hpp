#pragma once
// The classroom's props: the blackboard and its eraser, the hint beside the
// board, the cleaning locker's spot, and the key and the bag, which become
// spots as the person's chores progress.
#include "classroom/hito_script.hpp"

namespace classroom {

class kokubanScript : public engine::Component {
public:
    // ---- scene data
    Ref<hitoScript> hito;
    float maxSpeed = 33;  // units a second on one axis
    float value = 90;     // acceleration at full axis
    core::Obj cleaner, cleaner2;
    engine::Vec2 leftTop, rightUnder;  // the eraser's box, local to the board

    // ---- state
    int mojiCount = 0;
    bool isCleaner = false;
    bool isSe = false;
    engine::Vec2 speed;
    bool once = false;

    // Where the automatic drive parks the eraser once every letter is gone.
    static constexpr float kParkX = 63, kParkY = -16;

    static void fields(engine::Fields& f);
    std::string checkLoaded(const std::vector<engine::GameObject*>& loaded) const override;
    void start() override;
    void update() override;
    void back();

private:
    Routine backRoutine();
};

// On the eraser: a letter that leaves it is wiped, once.
class cleanerScript : public core::publicAction, public engine::TriggerListener {
public:
    Ref<kokubanScript> kokuban;
    static void fields(engine::Fields& f);
    void onTriggerEnter(engine::Collider2D&) override {}
    void onTriggerExit(engine::Collider2D& other) override;
};

// The hint beside the board: out of view while the broom is in hand.
class kokubanButtonScript : public engine::Component {
public:
    Ref<hitoScript> hito;
    engine::Vec2 ok{121, -10}, no{121, 1000};
    static void fields(engine::Fields& f);
    void update() override;
};

// The locker's spot, named "rocker".
class rockerScript : public engine::Component {
public:
    int gomiCount = 100;  // the real count is taken on the first visit
    bool once = true;
    bool once2 = true;
    static constexpr float kAway = 1000;

    static void fields(engine::Fields& f);
    void cleanStart();
    void update() override;

private:
    void lift(float by);
    NamedObjects named_;
};

// A prop that becomes a spot the first time the person's progress passes a mark.
class flagSpotScript : public engine::Component {
public:
    Ref<hitoScript> hito;
    bool once = true;
    static void fields(engine::Fields& f);
    void update() override;

protected:
    explicit flagSpotScript(int above) : above_(above) {}

private:
    int above_;
};

class keyScript : public flagSpotScript {
public:
    keyScript() : flagSpotScript(1) {}
};

class bagScript : public flagSpotScript {
public:
    bagScript() : flagSpotScript(2) {}
};

}  // namespace classroom
