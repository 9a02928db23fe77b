/*
 * Runs the kidney board: it sets up the blocks, turns taps and slides into damage on the grid, and
 * passes the grid's events on to the block objects, life bar, vibration and sound. awake gathers
 * blocks, saved EXP and tube places; start then loads the level tables, fills the queue and the
 * cells and launches the background routines. Each frame, update steps the grid, applies its
 * events and moves the tube, while a damaging tap or slide applies events at once. A block's id is
 * both its index in blocks and its cell number in grid_, so that order must hold.
 */
#include "dureza/mavik_script.hpp"

#include <algorithm>
#include <string>

#include "core/main_script.hpp"
#include "core/vibration.hpp"
#include "dureza/blood_block.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

// Depth first in child order, a block before its own descendants. This order decides the ids and
// so the cell each block stands for.
void collectDescendants(engine::GameObject& object, std::vector<Ref<bloodBlockScript>>& out) {
    for (engine::GameObject* child : object.children()) {
        if (auto* b = child->getComponent<bloodBlockScript>()) out.emplace_back(b);
        collectDescendants(*child, out);
    }
}

}  // namespace

// Both functions capture this and run only when the grid asks, so the tables can be loaded after
// construction.
mavikScript::mavikScript()
    : grid_(BlockSource{[this] { return blockGet(); }, [this](int level) { return tables_.block(level); }}) {}

// A write to isBlock from outside (the core's death) shows up as a change since
// our last write: it takes or drops the death's reason. isBlock is then the union.
void mavikScript::syncBlockFlag() {
    if (isBlock != publishedBlock_) reasons_.set(static_cast<size_t>(Reason::Death), isBlock);
    isBlock = publishedBlock_ = reasons_.any();
}

// Syncs first, because the last line overwrites isBlock and would wipe out an outside write not
// yet noticed. Turning one reason off leaves the board blocked while another remains.
void mavikScript::setBlock(Reason reason, bool on) {
    syncBlockFlag();
    // Count names no reason of its own, so it changes nothing beyond the sync.
    if (reason == Reason::Count) return;
    reasons_.set(static_cast<size_t>(reason), on);
    isBlock = publishedBlock_ = reasons_.any();
}

bool mavikScript::isBlocked() {
    syncBlockFlag();
    return isBlock;
}

// Keeps the result in main and searches again only while that is empty. It can still return null.
core::mainScript* mavikScript::core() {
    if (!main)
        if (engine::GameObject* o = world().findWithTag("Main")) main = o->getComponent<core::mainScript>();
    return main.get();
}

core::vibrationScript* mavikScript::vibration() {
    if (!vib)
        if (core::mainScript* m = core()) vib = m->gameObject().getComponent<core::vibrationScript>();
    return vib.get();
}

void mavikScript::vibrationTouch() {
    if (core::vibrationScript* v = vibration()) v->vibration_touch();
}

void mavikScript::vibrationBreak() {
    if (core::vibrationScript* v = vibration()) v->vibration_break();
}

// A bad id and an id whose block is gone both end in the same warning and null.
bloodBlockScript* mavikScript::block(int id) const {
    if (id >= 0 && static_cast<size_t>(id) < blocks.size())
        if (bloodBlockScript* b = blocks[static_cast<size_t>(id)].get()) return b;
    engine::logWarning("mavikScript: no blood block ", id);
    return nullptr;
}

// Runs at set-up and again when the scene starts: blocks made after the kidney's own
// set-up (a kidney built in code) are found then.
void mavikScript::collectBlocks() {
    // Blocks already listed are kept, so the second call searches only if the first found none.
    if (blocks.empty()) collectDescendants(gameObject(), blocks);
    if (blocks.size() > static_cast<size_t>(gridCells)) {
        engine::logWarning("mavikScript: ", blocks.size(), " blood blocks under the kidney, only the first ", gridCells,
                           " are used");
        blocks.resize(static_cast<size_t>(gridCells));
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        if (bloodBlockScript* b = blocks[i].get()) {
            b->id = static_cast<int>(i);
            b->mavik = this;
        }
}

// Set-up: the particle pool first, then block ids, the EXP counter and the tube's places.
void mavikScript::awake() {
    toxinStart();
    core();
    collectBlocks();
    // Must come before expSaving starts, or the first save would replace the stored EXP with an
    // unloaded value.
    if (engine::SaveStore* store = world().services().saveStore) exp = store->getLong("EXP", 0);
    setExp();
    incodePositions.clear();
    for (const auto& ball : incodeBalls) {
        // A missing ball still gets an entry, at 0, 0, because the tube animation requires as many
        // places as balls.
        const engine::Vec3 p = ball ? ball->gameObject().localPosition() : engine::Vec3{};
        incodePositions.push_back({p.x, p.y});
    }
}

void mavikScript::start() {
    if (!core()) engine::logError("mavikScript: no mainScript on an object tagged \"Main\"; explosions clean no toxin");
    collectBlocks();
    if (blocks.size() != static_cast<size_t>(gridCells))
        engine::logWarning("mavikScript: ", blocks.size(), " blood blocks under the kidney, ", gridCells, " expected");
    // The grid looks levels up in these tables, so they are loaded before the cells are filled.
    loadLevelTables(world().dataDirectory() / "kidney" / "levels.json", tables_);
    setExp();  // again: the core knows the player's language only after every set-up
    grid_.isBoost = isBoost;
    grid_.over2030 = main && main->over2030;
    cashPositions.assign(pixelObjects.size(), {});
    incodeColorStart();

    // Every block starts in its cell: block i at row i / 6, column i % 6.
    const bool asleep = main && main->isSleep;
    // All cells are filled, even those without a block object. Cell 13, for example, is row 2,
    // column 1.
    for (int i = 0; i < gridCells; ++i) {
        const Cell cell{i / gridColumns, i % gridColumns};
        const int color = engine::random().rangeInt(0, 4);
        // While asleep each cell gets a number of its own, from 5 upwards, so no two cells share a
        // colour.
        grid_.setBlock(cell, asleep ? 5 + i : color, blockLevelGet());
        bloodBlockScript* b = static_cast<size_t>(i) < blocks.size() ? blocks[static_cast<size_t>(i)].get() : nullptr;
        if (!b) continue;
        if (asleep) {
            b->adSetup();
        } else {
            b->showLook();
            b->surfaceRiset();
            b->surfaceUpdate();
        }
        b->frame();
    }

    startRoutine(expSaving(), "expSaving");
    menuStart();
    startRoutine(adChecker(), "adChecker");
    startRoutine(expBuyEnableEffectChecker(), "expBuyEnableEffectChecker");
}

// Checks the board's state and the id before the grid is touched, so an ignored tap changes no
// cell. Ordinary damage is shown here; ad and sleep blocks run their own explosions.
TapKind mavikScript::tap(int id) {
    if (isAlert || isBlocked() || callMenuSwitch) return TapKind::Ignored;
    bloodBlockScript* b = block(id);
    if (!b) return TapKind::Ignored;
    // Input can come between two updates, so the grid's copy of the flag is refreshed first.
    grid_.isBoost = isBoost;
    const TapKind kind = grid_.tapBlock(id);
    switch (kind) {
        case TapKind::Damaged:
            // Shows the hit at once instead of waiting for the next update.
            applyEvents();
            vibrationTouch();
            if (core::mainScript* m = core()) m->blockTouchSe(false);
            break;
        case TapKind::AdPress: b->adExplosion(); break;
        case TapKind::SleepPress: b->sleepBlockExplosion(); break;
        case TapKind::Ignored: break;
    }
    return kind;
}

// Works only during a boost, and unlike tap it reacts to ordinary damage alone.
TapKind mavikScript::slide(int id) {
    if (!isBoost || isAlert || isBlocked() || callMenuSwitch) return TapKind::Ignored;
    if (!block(id)) return TapKind::Ignored;
    grid_.isBoost = isBoost;
    // The grid's slide takes a cell, so the id is first turned into its row and column.
    const TapKind kind = grid_.slide({grid_.block(id).row, grid_.block(id).column});
    if (kind == TapKind::Damaged) {
        applyEvents();
        vibrationTouch();
        if (core::mainScript* m = core()) m->blockTouchSe(false);
    }
    return kind;
}

// The catch-up would lift a value under the floor again only at its next pass, and
// after the farewell none comes: so the floor holds here.
void mavikScript::cleanToxin() {
    core::mainScript* m = core();
    if (!m) return;
    // With toxin 100, power 30 and a floor of 80 the result is 80; with a floor of 50 it is 70.
    m->toxinValue = std::max(m->toxinValue - m->blockPower, m->toxinLifeLimitLine(m->now));
}

Routine mavikScript::explosionSe() {
    co_await engine::seconds(0.03);
    if (core::mainScript* m = core()) m->blockTouchSe(true);
}

// The order matters: the step can take blocks from the queue, and incodeColorUpdate then animates
// those takes in the same frame.
void mavikScript::update() {
    const float dt = static_cast<float>(world().time().deltaTime);
    grid_.isBoost = isBoost;
    grid_.over2030 = main && main->over2030;
    grid_.step(dt);
    applyEvents();
    incodeColorUpdate();
    for (const auto& ref : blocks)
        if (bloodBlockScript* b = ref.get()) {
            if (b->num() == IncomingQueue::adColor) b->adUpdate();
            b->frame();
        }
}

// Recreated blocks come last, so a block that exploded and returned in the same batch ends with
// its new look.
void mavikScript::applyEvents() {
    GridEvents events = grid_.takeEvents();
    for (const HurtEvent& e : events.hurt)
        if (bloodBlockScript* b = block(e.id)) b->damageEffect();
    for (const GrayToxinEvent& e : events.grayToxin)
        if (bloodBlockScript* b = block(e.id)) b->toxinCreate(e.count, false);
    for (const BlockExplodedEvent& e : events.blocks)
        if (bloodBlockScript* b = block(e.id)) b->onExploded(e);
    // Each exploded group gets one round of effects, whatever its number of blocks.
    for (size_t i = 0; i < events.groups.size(); ++i) {
        // The bar takes a fraction, such as 30 / 120 = 0.25; the test on maxLife prevents a
        // division by zero.
        if (core::mainScript* m = core(); m && m->maxLife > 0) lifeBarGraySet(m->toxinValue / m->maxLife);
        lifeBarGrayEffect();
        vibrationBreak();
        startRoutine(explosionSe(), "explosionSe");
    }
    for (const RecreatedEvent& e : events.recreated)
        if (bloodBlockScript* b = block(e.id)) b->onRecreated();
}

}  // namespace dureza
