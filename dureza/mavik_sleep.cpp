// The cold sleep's kidney: putting it to sleep and repairing it.
#include <algorithm>
#include <cmath>

#include "core/main_script.hpp"
#include "core/remote_config.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

constexpr float kSleepStartSeconds = 1.2f;
constexpr float kSleepStepSeconds = 0.6f;
constexpr float kRepairStartSeconds = 1.2f;
constexpr float kRepairStepSeconds = 1.2f;

// The fraction of the maximum toxin at the model's highest floor: (max - min) / max of
// the dead times. Unusable times are logged and the shipped ones used.
float highestFloorFraction(const core::mainScript& m) {
    float maxDead = 72, minDead = 24;
    if (const core::remoteConfigScript* rc = m.remoteConfig.get()) {
        if (std::isfinite(rc->maxDeadTime) && std::isfinite(rc->minDeadTime) && rc->minDeadTime > 0 &&
            rc->maxDeadTime > rc->minDeadTime) {
            maxDead = rc->maxDeadTime;
            minDead = rc->minDeadTime;
        } else {
            engine::logWarning("mavikScript: unusable dead times ", rc->maxDeadTime, " / ", rc->minDeadTime,
                               "; 72 / 24 are used for the repair's black mark");
        }
    }
    return (maxDead - minDead) / maxDead;
}

// Waits until `offset` seconds of game time have passed since `began`: each wait aims at
// its time from the start, so the frame steps of many waits do not add up.
engine::WaitSeconds untilSince(const engine::World& world, double began, double offset) {
    return engine::seconds(std::max(0.0, began + offset - world.time().time));
}

}  // namespace

Routine mavikScript::_sleepBlockAllChange() {
    core::mainScript* m = core();
    if (!m) {
        engine::logError("mavikScript: no core; the kidney cannot go to sleep");
        co_return;
    }
    m->isSleep = true;
    if (!m->developerNoSave())
        if (engine::SaveStore* store = world().services().saveStore) store->setBool("IS_SLEEP", true);
    incodeColorStart();
    const double began = world().time().time;
    co_await engine::seconds(kSleepStartSeconds);
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (bloodBlockScript* b = blocks[i].get()) b->sleepBlockChange();
        co_await untilSince(world(), began, kSleepStartSeconds + kSleepStepSeconds * static_cast<double>(i + 1));
    }
}

RoutineHandle mavikScript::sleepBlockAllChange() {
    return startRoutine(_sleepBlockAllChange(), "_sleepBlockAllChange");
}

Routine mavikScript::sleepBlockAllRepair() {
    incodeColorStart();
    const double began = world().time().time;
    co_await engine::seconds(kRepairStartSeconds);

    float black = 0, gray = 0;
    if (const core::mainScript* m = core()) {
        black = highestFloorFraction(*m);
        if (std::isfinite(m->maxLife) && m->maxLife > 0)
            gray = m->toxinValue / m->maxLife;
        else
            engine::logWarning("mavikScript: unusable maxLife ", m->maxLife, "; the gray mark starts at 0");
    }
    lifeBarBlackSet(black);
    lifeBarGraySet(gray);

    // The last block first; both marks slide to zero with the repair.
    const int count = static_cast<int>(blocks.size());
    for (int k = 0; k < count; ++k) {
        if (bloodBlockScript* b = blocks[static_cast<size_t>(count - 1 - k)].get()) b->sleepBlockRepair();
        const float left = 1 - static_cast<float>(k) / static_cast<float>(gridCells);
        lifeBarBlackSet(black * left);
        lifeBarGraySet(gray * left);
        co_await untilSince(world(), began, kRepairStartSeconds + kRepairStepSeconds * static_cast<double>(k + 1));
    }
    lifeBarBlackSet(0);
    lifeBarGraySet(0);
    if (engine::SaveStore* store = world().services().saveStore) store->setFloat("TOXIN_VALUE", 0);
}

}  // namespace dureza
