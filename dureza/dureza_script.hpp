#pragma once
// A bench view of the kidney on its own: a pool of toxin particles, blood balls
// pouring in at the kidney's entry, a shake of its parts on Space, and objects
// drawn at whole pixels without losing their true positions. Developer keys:
// F1 one more ball, F2 logs the particle count, Space shakes.
#include <deque>
#include <string>
#include <vector>

#include "dureza/common.hpp"
#include "engine/tween.hpp"

namespace dureza {

class durezaScript : public core::publicAction {
public:
    static constexpr int poolSize = 124;
    // The balls pour in for ever; past this many the oldest goes, so a bench run stays bounded.
    static constexpr size_t maxBalls = 200;

    // ---- scene data
    Obj toxinTemplate, ballTemplate;
    std::vector<Obj> bloodInRootObjs, bloodOutRootObjs;
    Obj viewDureza, durezaBack;
    std::vector<Obj> shakeObjects;
    std::vector<float> shakeValues;
    std::vector<Obj> pixelObjects;
    std::vector<std::string> balls_0, balls_1, balls_2, balls_3, balls_4;

    // ---- made by the view
    std::vector<bool> toxinChecks = std::vector<bool>(poolSize, false);
    std::vector<Obj> toxinObjects = std::vector<Obj>(poolSize);
    std::vector<engine::Vec3> bloodInRootPath, bloodOutRootPath;
    engine::Vec2 viewDurezaDefaultPosition, durezaBackDefaultPosition;
    std::vector<engine::Vec2> shakeDefaultPositions;
    std::vector<engine::Vec2> cashPositions;
    std::vector<std::vector<std::string>> balls;
    bool push = false;
    float pushTime = 0;

    static void fields(engine::Fields& f);
    void start() override;
    void update() override;
    void lateUpdate() override;
    void afterDraw() override;

    bool toxinEnabled() const;
    engine::GameObject* callToxin();
    void shakePlay();
    void shakeResetPosition();
    Routine bloodFactory();

    size_t liveBalls() const;

private:
    engine::GameObject* newBall();
    std::deque<Obj> balls_;                    // oldest first
    std::vector<engine::TweenHandle> shakes_;  // the running shake of each shake object
    bool rounded_ = false;                     // the pixel objects stand rounded until drawn
};

}  // namespace dureza
