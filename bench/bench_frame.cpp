// One frame of a busy world, and one routine step.
#include <benchmark/benchmark.h>

#include "engine/world.hpp"

using namespace engine;

namespace {

struct Idle : Component {
    float t = 0;
    void update() override { t += 1; }
};

struct Waiter : Component {};

Routine waitLong() {
    for (;;) co_await seconds(1e9);
}

Routine everyFrame(int* counter) {
    for (;;) {
        ++*counter;
        co_await nextFrame();
    }
}

// 1,000 objects with an updating component and 500 routines waiting on time.
void BM_FrameThousandObjectsFiveHundredRoutines(benchmark::State& state) {
    World w;
    std::vector<Waiter*> owners;
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = w.createObject("o" + std::to_string(i));
        o->addComponent<Idle>();
        if (i % 2 == 0) owners.push_back(o->addComponent<Waiter>());
    }
    for (Waiter* c : owners) c->startRoutine(waitLong());
    w.frame(1.0 / 60);
    for (auto _ : state) w.frame(1.0 / 60);
}
BENCHMARK(BM_FrameThousandObjectsFiveHundredRoutines);

// Cost of one routine resuming for one frame.
void BM_RoutineStep(benchmark::State& state) {
    World w;
    GameObject* o = w.createObject("o");
    Waiter* c = o->addComponent<Waiter>();
    int counter = 0;
    const int routines = 1000;
    for (int i = 0; i < routines; ++i) c->startRoutine(everyFrame(&counter));
    World empty;
    for (auto _ : state) w.frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * routines);
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_RoutineStep);

}  // namespace
