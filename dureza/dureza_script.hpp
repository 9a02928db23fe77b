#pragma once
// A bench view of the kidney on its own: a pool of toxin particles, blood balls
// pouring in at the kidney's entry, a shake of its parts on Space, and objects
// drawn at whole pixels without losing their true positions. Developer keys:
// F1 one more ball, F2 logs the particle count, Space shakes.
#include <string>
#include <vector>

#include "dureza/common.hpp"

namespace dureza {

class durezaScript : public core::publicAction {
public:
    static constexpr int poolSize = 124;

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
};

}  // namespace dureza
