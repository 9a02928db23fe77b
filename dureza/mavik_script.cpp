#include "dureza/mavik_script.hpp"

#include <algorithm>
#include <string>

#include "core/main_script.hpp"
#include "core/vibration.hpp"
#include "dureza/blood_block.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

void collectBlocks(engine::GameObject& object, std::vector<engine::Ref<bloodBlockScript>>& out) {
    for (engine::GameObject* child : object.children()) {
        if (auto* b = child->getComponent<bloodBlockScript>()) out.emplace_back(b);
        collectBlocks(*child, out);
    }
}

}  // namespace

mavikScript::mavikScript()
    : grid_(BlockSource{[this] { return queue_.take([this] { return levelGet(); }); },
                        [this](int level) { return tables_.block(level); }}) {}

void mavikScript::fields(engine::Fields& f) {
    core::publicAction::fields(f);
    f.add("isBlock", &mavikScript::isBlock);
    f.add("isBoost", &mavikScript::isBoost);
}

// A write to isBlock from outside (the core's death) shows up as a change since
// our last write: it takes or drops the death's reason. isBlock is then the union.
void mavikScript::syncBlockFlag() {
    if (isBlock != publishedBlock_) reasons_.set(static_cast<size_t>(Reason::Death), isBlock);
    isBlock = publishedBlock_ = reasons_.any();
}

void mavikScript::setBlock(Reason reason, bool on) {
    syncBlockFlag();
    if (reason == Reason::Count) return;
    reasons_.set(static_cast<size_t>(reason), on);
    isBlock = publishedBlock_ = reasons_.any();
}

bool mavikScript::isBlocked() {
    syncBlockFlag();
    return isBlock;
}

core::mainScript* mavikScript::core() {
    if (!main_)
        if (engine::GameObject* o = world().findWithTag("Main")) main_ = o->getComponent<core::mainScript>();
    return main_.get();
}

core::vibrationScript* mavikScript::vibration() {
    core::mainScript* m = core();
    return m ? m->gameObject().getComponent<core::vibrationScript>() : nullptr;
}

int mavikScript::levelGet() const {
    LevelContext context;
    if (core::mainScript* m = main_.get()) {
        context.sinceTheDayFloat = m->sinceTheDayFloat();
        context.exhibitionBuild = m->exhibitionBuild;
        context.over2030 = m->over2030;
        context.isSleep = m->isSleep;
    }
    return blockLevelGet(context);
}

void mavikScript::start() {
    if (!core()) engine::logError("mavikScript: no mainScript on an object tagged \"Main\"; explosions clean no toxin");
    loadLevelTables(world().dataDirectory() / "kidney" / "levels.json", tables_);
    if (engine::SaveStore* store = world().services().saveStore) exp = savedExp_ = store->getLong("EXP", 0);
    grid_.isBoost = isBoost;
    grid_.over2030 = main_ && main_->over2030;
    queue_.refill([this] { return levelGet(); });
    grid_.start([this] { return levelGet(); });

    blocks_.clear();
    collectBlocks(gameObject(), blocks_);
    if (blocks_.size() != static_cast<size_t>(gridCells))
        engine::logWarning("mavikScript: ", blocks_.size(), " blood blocks under the kidney, ", gridCells, " expected");
    if (blocks_.size() > static_cast<size_t>(gridCells)) blocks_.resize(static_cast<size_t>(gridCells));
    for (size_t i = 0; i < blocks_.size(); ++i) {
        blocks_[i]->id = static_cast<int>(i);
        blocks_[i]->mavik = this;
    }
    placeBlocks();
}

TapKind mavikScript::tap(int id) {
    if (isBlocked() || isAlert) return TapKind::Ignored;
    grid_.isBoost = isBoost;
    const TapKind kind = grid_.tapBlock(id);
    if (kind == TapKind::Damaged)
        if (core::vibrationScript* v = vibration()) v->vibration_touch();
    return kind;
}

// The catch-up would lift a value under the floor again only at its next pass, and
// after the farewell none comes: so the floor holds here.
void mavikScript::cleanToxin() {
    core::mainScript* m = core();
    if (!m) return;
    m->toxinValue = std::max(m->toxinValue - m->blockPower, m->toxinLifeLimitLine(m->now));
}

void mavikScript::update() {
    const float dt = static_cast<float>(world().time().deltaTime);
    grid_.isBoost = isBoost;
    grid_.step(dt);
    applyEvents();
    placeBlocks();

    saveClock_ += dt;
    if (saveClock_ >= 1) {
        saveClock_ = 0;
        engine::SaveStore* store = world().services().saveStore;
        if (store && exp != savedExp_) {
            store->setLong("EXP", exp);
            savedExp_ = exp;
        }
    }
}

void mavikScript::applyEvents() {
    GridEvents events = grid_.takeEvents();
    for (const BlockExplodedEvent& e : events.blocks) {
        cleanToxin();
        exp += expPayout(e.money).total;
    }
    for (size_t i = 0; i < events.groups.size(); ++i) {
        if (core::mainScript* m = core(); m && m->maxLife > 0) lifeBarGraySet(m->toxinValue / m->maxLife);
        if (core::vibrationScript* v = vibration()) v->vibration_break();
    }
}

void mavikScript::placeBlocks() {
    for (const auto& ref : blocks_) {
        bloodBlockScript* b = ref.get();
        if (!b) continue;
        const GridBlock& g = grid_.block(b->id);
        engine::GameObject& o = b->gameObject();
        const engine::Vec3 p = o.localPosition();
        o.setLocalPosition({cellX(g.column), g.y, p.z});
        const std::string name = "blood_" + std::to_string(g.num) + "_" + std::to_string(g.level);
        if (name == b->shownSprite) continue;
        b->shownSprite = name;
        if (auto* spr = o.getComponent<engine::SpriteRenderer>()) spr->setSprite(name);
    }
}

void registerComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<mavikScript>("mavikScript");
    r.add<bloodBlockScript>("bloodBlockScript");
}

}  // namespace dureza
