// The ad block's countdown and press, and the sleep block's change, burst and repair.
#include <cmath>
#include <string>

#include "core/main_script.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

constexpr int kCountdownPictures = 12;
constexpr float kAdPressSeconds = 0.7f;
constexpr float kSleepBurstSeconds = 0.3f;

void resetOverlay(engine::SpriteRenderer* surface) {
    if (!surface) return;
    engine::GameObject& o = surface->gameObject();
    o.setLocalRotation(0);
    o.setLocalPosition({0, 0, o.localPosition().z});
}

}  // namespace

void bloodBlockScript::adSetup() {
    mavikScript* m = controller();
    if (num() == IncomingQueue::adColor) {
        adDowned = false;
        if (anim) {
            anim->setEnabled(true);
            anim->playFromStart("Default");
        }
        adTime = 0;
        surfaceQuarter = 0;
        resetOverlay(surface.get());
        return;
    }
    if (num() <= IncomingQueue::adColor) return;
    // A sleep block: one of the four sleeping looks, no overlay.
    sleepSprite = engine::random().rangeInt(0, 4);
    if (spr && m) {
        if (static_cast<size_t>(sleepSprite) < m->sleepBlockSprites.size())
            spr->setSprite(m->sleepBlockSprites[static_cast<size_t>(sleepSprite)]);
        else
            engine::logWarning("bloodBlockScript: no sleep block sprite ", sleepSprite, " among ",
                               m->sleepBlockSprites.size());
    }
    surfaceQuarter = 0;
    resetOverlay(surface.get());
    if (surface) surface->spriteName.clear();
    if (m) m->grid().recordDrawing(id);
}

void bloodBlockScript::adUpdate() {
    const int k = static_cast<int>(std::floor(adTime));
    if (k > kCountdownPictures) {
        adCancel(true);  // left alone: an ordinary block from now on
        return;
    }
    if (surface) {
        if (k <= 0) {
            surface->spriteName.clear();
        } else if (const mavikScript* m = mavik.get(); m && static_cast<size_t>(k) <= m->adSurfaceSprites.size()) {
            surface->setSprite(m->adSurfaceSprites[static_cast<size_t>(k - 1)]);
        }
    }
    adTime += static_cast<float>(world().time().deltaTime);
}

void bloodBlockScript::adCancel(bool notouch) {
    if (anim) anim->setEnabled(false);
    colorChange(engine::random().rangeInt(0, 4), level());
    mavikScript* m = controller();
    if (m) m->grid().recordCell(id);
    if (notouch && m) m->adCancel(false);
    surfaceRiset();
    surfaceUpdate();
}

void bloodBlockScript::adExplosion() {
    if (adDowned) return;  // one answer per ad block
    adDowned = true;
    startRoutine(_adExplosion(), "_adExplosion");
}

Routine bloodBlockScript::_adExplosion() {
    if (anim) anim->playFromStart("push");
    if (mavikScript* m = controller()) m->vibrationBreak();
    adTime = 0;
    co_await engine::seconds(kAdPressSeconds);
    adCancel(false);
    if (mavikScript* m = controller()) m->adAlert();
}

void bloodBlockScript::sleepBlockChange() {
    colorChange(0, 0);  // during the cold sleep this is the block's own sleep number
    adSetup();
}

void bloodBlockScript::sleepBlockRepair() {
    mavikScript* m = controller();
    if (!m) return;
    const QueueEntry front = m->blockGet();
    colorChange(front.color, front.level);
    surfaceRiset();
    surfaceUpdate();
    // Bursts in place like an exploding group's member: toxin, particles, EXP and the new look
    // come through the controller's events.
    m->grid().burst(id, true);
}

void bloodBlockScript::sleepBlockExplosion() { startRoutine(_sleepBlockExplosion(), "_sleepBlockExplosion"); }

Routine bloodBlockScript::_sleepBlockExplosion() {
    mavikScript* m = controller();
    if (!m) co_return;
    // Held until this block's newspaper has faded out again.
    m->setBlock(mavikScript::Reason::Kidney, true);
    if (surface) surface->spriteName.clear();
    if (anim) {
        anim->setEnabled(true);
        anim->playFromStart("explosion" + std::to_string(engine::random().rangeInt(0, 3)));
    }
    m->vibrationBreak();
    for (const auto& joint : joints)
        if (engine::SpriteRenderer* j = joint.get()) j->color.a = 0;
    m->grid().burst(id, false);  // out of taps; it re-enters its cell from above
    co_await engine::seconds(kSleepBurstSeconds);
    if (anim) anim->setEnabled(false);
    colorChange(num(), level());
    if ((m = controller())) m->startRoutine(m->adStart(true), "adStart");
}

}  // namespace dureza
