#pragma once
// Stand-ins that show the boot path works until the real boot and core arrive:
// the boot scene waits and hands over, the game scene reports the clock.
#include <string>

#include "engine/world.hpp"

namespace core {

class bootPlaceholder : public engine::Component {
public:
    std::string nextScene = "farm";
    float holdSeconds = 1;
    static void fields(engine::Fields& f);
    void start() override;

private:
    engine::Routine handOver();
};

class farmPlaceholder : public engine::Component {
public:
    static void fields(engine::Fields&) {}
    void start() override;

private:
    engine::Routine reportClock();
};

}  // namespace core
