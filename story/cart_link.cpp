/*
 * Keeps one replaceable maker in a function-local static, which is built on first use, so setting
 * it works even during static initialisation.
 */
#include "story/cart_link.hpp"

namespace story {

namespace {
DreamCartMaker& maker() {
    static DreamCartMaker m;
    return m;
}
}  // namespace

void setDreamCartMaker(DreamCartMaker m) { maker() = std::move(m); }

std::unique_ptr<DreamCart> makeDreamCart(core::timeZoneScript& scene, Obj car, Ref<engine::SpriteAnimator> ani) {
    return maker() ? maker()(scene, std::move(car), std::move(ani)) : nullptr;
}

}  // namespace story
