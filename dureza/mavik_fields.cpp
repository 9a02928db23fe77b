// The scene data of the kidney game's components, and their registration.
#include "core/main_script.hpp"
#include "core/vibration.hpp"
#include "dureza/ad_script.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/dureza_script.hpp"
#include "dureza/mavik_script.hpp"
#include "dureza/toxin_script.hpp"

namespace dureza {

// Each string is the name a value has in the scene data, and the member pointer beside it says
// where that value goes and of what type it is. The two are independent: a C++ member can be
// renamed freely, but changing its string cuts it off from scene data written with the old name.
void mavikScript::fields(engine::Fields& f) {
    using M = mavikScript;
    // A static-style base function is not run by itself when a derived class has its own, so
    // without this call the fields that publicAction binds would be missing from f.
    core::publicAction::fields(f);
    f.add("isBlock", &M::isBlock)
        .add("isBoost", &M::isBoost)
        .add("main", &M::main)
        .add("vib", &M::vib)
        .add("panel", &M::panel)
        .add("blockSprites", &M::blockSprites)
        .add("pushBlockSprites", &M::pushBlockSprites)
        .add("jointSprites", &M::jointSprites)
        .add("pushJointSprites", &M::pushJointSprites)
        .add("hibiSurfaceSprites", &M::hibiSurfaceSprites)
        .add("toxinSurfaceSprites", &M::toxinSurfaceSprites)
        .add("blocks", &M::blocks)
        // queue, tube and EXP
        .add("incodeBalls", &M::incodeBalls)
        .add("bloodBallSprites", &M::bloodBallSprites)
        .add("incodeDuration", &M::incodeDuration)
        .add("pixelObjects", &M::pixelObjects)
        .add("debugBlockLevel", &M::debugBlockLevel)
        .add("expText", &M::expText)
        // shop
        .add("menuGroup", &M::menuGroup)
        .add("menuInfomationTexts", &M::menuInfomationTexts)
        .add("menuPlaceTexts", &M::menuPlaceTexts)
        .add("menuIcons", &M::menuIcons)
        .add("menuLevelGageSprites", &M::menuLevelGageSprites)
        .add("menuLevelLightColor", &M::menuLevelLightColor)
        .add("menuLevelDarkColor", &M::menuLevelDarkColor)
        .add("menuEffect", &M::menuEffect)
        // particles and life bar
        .add("toxinTemplate", &M::toxinTemplate)
        .add("toxinGroup", &M::toxinGroup)
        .add("toxinSprites", &M::toxinSprites)
        .add("outcodeLineObjects", &M::outcodeLineObjects)
        .add("outcodeLineObjects1", &M::outcodeLineObjects1)
        .add("outcodeLineObjects2", &M::outcodeLineObjects2)
        .add("lifeBarBlack", &M::lifeBarBlack)
        .add("lifeBarGray", &M::lifeBarGray)
        .add("lifeBarWeakerLine", &M::lifeBarWeakerLine)
        .add("lifeBarGrayEffectDots", &M::lifeBarGrayEffectDots)
        // ad block, newspaper, festival
        .add("adCycleTime", &M::adCycleTime)
        .add("zozereverod", &M::zozereverod)
        .add("adCountdown", &M::adCountdown)
        .add("adCountDownBatuSptire", &M::adCountDownBatuSptire)
        .add("zozereverodMask", &M::zozereverodMask)
        .add("zozereverodOverrideCanvas", &M::zozereverodOverrideCanvas)
        .add("adSurfaceSprites", &M::adSurfaceSprites)
        .add("oldTvFilter", &M::oldTvFilter)
        // sleep blocks
        .add("sleepBlockSprites", &M::sleepBlockSprites);
}

// Lists the handlers that can be reached by a text name. A handler that no longer exists stops the
// build, but a misspelt name string still compiles, so a new name must be compared with what the
// sender uses.
const engine::MessageTable* mavikScript::messages() const {
    // Built on the first call and then shared by every mavikScript. That works because the entries
    // are member pointers and hold no object of their own.
    static const engine::MessageTable table{{"adSelectTrue", &mavikScript::adSelectTrue},
                                            {"adSelectFalse", &mavikScript::adSelectFalse},
                                            {"callMenu", &mavikScript::callMenu},
                                            {"menuButtonDown", &mavikScript::menuButtonDown},
                                            {"adCountDownButton", &mavikScript::adCountDownButton}};
    // The table is static, so the pointer stays valid after the return and the caller must not
    // delete it.
    return &table;
}

// Here too the base's fields go in first, followed by the block's own five.
void bloodBlockScript::fields(engine::Fields& f) {
    using B = bloodBlockScript;
    core::publicAction::fields(f);
    f.add("id", &B::id).add("spr", &B::spr).add("surface", &B::surface).add("joints", &B::joints).add("anim", &B::anim);
}

// Binds a single field and adds nothing from a base class.
void toxinScript::fields(engine::Fields& f) { f.add("number", &toxinScript::number); }

// Field names belong to their component: this "main" is adScript's own member, separate from the
// "main" of mavikScript.
void adScript::fields(engine::Fields& f) { f.add("main", &adScript::main).add("audios", &adScript::audios); }

// toxinTemplate and pixelObjects also occur in mavikScript, but these pointers lead to
// durezaScript's own members, so filling one component leaves the other as it was.
void durezaScript::fields(engine::Fields& f) {
    using D = durezaScript;
    core::publicAction::fields(f);
    f.add("toxinTemplate", &D::toxinTemplate)
        .add("ballTemplate", &D::ballTemplate)
        .add("bloodInRootObjs", &D::bloodInRootObjs)
        .add("bloodOutRootObjs", &D::bloodOutRootObjs)
        .add("viewDureza", &D::viewDureza)
        .add("durezaBack", &D::durezaBack)
        .add("shakeObjects", &D::shakeObjects)
        .add("shakeValues", &D::shakeValues)
        .add("pixelObjects", &D::pixelObjects)
        .add("balls_0", &D::balls_0)
        .add("balls_1", &D::balls_1)
        .add("balls_2", &D::balls_2)
        .add("balls_3", &D::balls_3)
        .add("balls_4", &D::balls_4);
}

// Ties each component type to the name string it is created by; a new component needs a line here
// as well as its class.
void registerComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<mavikScript>("mavikScript");
    r.add<bloodBlockScript>("bloodBlockScript");
    // Has no field bindings above, yet needs its entry to be known by name like the others.
    r.add<bloodBallScript>("bloodBallScript");
    r.add<toxinScript>("toxinScript");
    r.add<adScript>("adScript");
    r.add<durezaScript>("durezaScript");
}

}  // namespace dureza
