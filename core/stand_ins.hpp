#pragma once
// Stand-ins for the scene objects the core drives, until the scene base exists:
// one recorder per scene slot that answers every scene message and keeps what
// it was told, so a run (or a test) shows the core's decisions.
#include <string>
#include <vector>

#include "engine/world.hpp"

namespace core {

class sceneRecorder : public engine::Component {
public:
    // As the scene base: whether a restart within the hour may enter the steady loop, and after how long.
    bool restartLoop = true;
    int loopSecond = 60;
    std::vector<std::string> received;  // the messages, in order

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run() { record("run"); }
    void loop() { record("loop"); }
    void reset() { record("reset"); }
    void carryEvent() { record("carryEvent"); }
    void firstDream() { record("firstDream"); }

private:
    void record(const char* message);
};

// What the core reads of a new scene object before its first message.
struct LoopRule {
    bool restartLoop = false;
    int loopSecond = 60;
};
LoopRule loopRuleOf(const engine::GameObject& sceneObject);

}  // namespace core
