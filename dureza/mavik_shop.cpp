// The blood-power shop: prices, the sliding menu, buying and the hint.
#include <cmath>

#include "core/main_script.hpp"
#include "core/remote_config.hpp"
#include "core/se_name_script.hpp"
#include "core/text_storage.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/save_store.hpp"
#include "engine/tween.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

// buyButtonEffect drops the whole menu from -400 to -410 and sets it back. Both heights are
// absolute, so a press that cuts an earlier one short cannot make the menu drift downwards.
constexpr float menuRestY = -400, menuPressedY = -410;
constexpr float menuOpenX = 0, menuClosedX = -670;
// The menu stays busy 0.1 s longer than its slide, so the next toggle is refused until the tween
// has had time to finish.
constexpr float menuMoveSeconds = 0.4f, menuBusySeconds = 0.5f;
constexpr float hintPlaySeconds = 1.5f;
constexpr int hintPlays = 10;

// Const methods such as blockPlaceGet need the core but cannot call the non-const core(). A core
// found by its tag is returned without being stored in `main`, so the search repeats while `main`
// is unset.
const core::mainScript* coreOf(const mavikScript& m) {
    if (const core::mainScript* c = m.main.get()) return c;
    if (engine::GameObject* o = m.world().findWithTag("Main")) return o->getComponent<core::mainScript>();
    return nullptr;
}

// The reference on the core wins; otherwise the child is looked up by exactly the spelling below,
// so renaming that object breaks the fallback. ready() runs before the texts are handed out, and
// callers must expect null.
core::textStorage* textsOf(core::mainScript& m) {
    core::textStorage* texts = m.textStorageRef.get();
    if (!texts)
        if (engine::GameObject* child = m.gameObject().findChild("textStrage")) texts = child->getComponent<core::textStorage>();
    if (texts) texts->ready();
    return texts;
}

// An empty list and a first entry whose object is gone both give null, so callers need just one
// check.
template <class T>
T* first(const std::vector<Ref<T>>& list) {
    return list.empty() ? nullptr : list.front().get();
}

template <class T>
T* firstOn(const std::vector<Obj>& list) {
    engine::GameObject* o = list.empty() ? nullptr : list.front().get();
    return o ? o->getComponent<T>() : nullptr;
}

// x is read back and kept, so a press during the slide does not disturb the horizontal movement.
void setLocalY(engine::GameObject& o, float y) { engine::setUiLocalPosition(o, {engine::uiLocalPosition(o).x, y}); }

// The first-buy information, once a run however many ways reach it.
void informFirstBuy(mavikScript& kidney) {
    if (kidney.firstBuyInformed_) return;
    core::mainScript* m = kidney.core();
    core::textStorage* texts = m ? textsOf(*m) : nullptr;
    if (!texts) {
        kidney.reportOnce("no textStorage on the core; the first-buy information is not shown");
        return;
    }
    // Set after the texts were found: a call that fails for lack of a textStorage leaves the
    // information to be shown by a later one.
    kidney.firstBuyInformed_ = true;
    m->info(texts->firstBuyEnable, 0, {}, "");
}

}  // namespace

int64_t mavikScript::blockPlaceGet(int level) const {
    float magnification = 1;
    bool exhibition = false;
    if (const core::mainScript* m = coreOf(*this)) {
        exhibition = m->exhibitionBuild;
        if (const core::remoteConfigScript* rc = m->remoteConfig.get()) magnification = rc->placeMagnification;
    }
    // Written as a negation so that NaN is caught too, along with infinity, zero and negative
    // factors.
    if (!(std::isfinite(magnification) && magnification > 0)) {
        reportOnce("placeMagnification " + std::to_string(magnification) + " cannot price the shop; 1 is used");
        magnification = 1;
    }
    // The qualifier is needed: inside this method the plain name would find the method itself and
    // not the free function that prices from the tables.
    return dureza::blockPlaceGet(tables_, level, magnification, exhibition);
}

// Expects `exp` to be loaded already, since it is checked and compared with the first price here.
// The level is read before anything that depends on it: the first-buy test, the gauge, the price
// and the grid's power.
void mavikScript::menuStart() {
    int saved = 0;
    if (engine::SaveStore* store = world().services().saveStore)
        saved = store->getInt("PARAMETER_LEVELS", 0);
    else
        reportOnce("no save store; the blood power starts at level 0");
    parameterLevels = checkedParameterLevels(saved);
    if (exp < 0) {
        engine::logWarning("mavikScript: saved EXP ", exp, " is below 0; 0 is used");
        exp = 0;
        setExp();
    }

    core::mainScript* m = core();
    core::textStorage* texts = m ? textsOf(*m) : nullptr;
    // `texts` can be non-null only when the core was found, so `m` needs no check of its own
    // inside the branch.
    if (auto* title = firstOn<engine::UiText>(menuInfomationTexts); title && texts) {
        const int language = m->languageNumber;
        if (language >= 0 && static_cast<size_t>(language) < texts->bloodPower.size())
            title->text = texts->bloodPower[static_cast<size_t>(language)];
        else
            reportOnce("no bloodPower text for language " + std::to_string(language));
    } else {
        reportOnce("no menu title text or no textStorage; the shop's title is left as it is");
    }

    // Covers a player who starts at level 0 with enough EXP already saved; when the EXP is reached
    // later, expBuyEnableEffectChecker gives the same information.
    if (parameterLevels <= 0 && exp >= blockPlaceGet(0)) informFirstBuy(*this);
    menuSetup();
}

// Brings everything derived from parameterLevels into line: gauge, price and the model's power. It
// must follow a level change, or the grid keeps working with the old power. At the top level the
// price is blank, as there is no next level to ask for.
void mavikScript::menuSetup() {
    menuLevelGageSetup();
    if (engine::UiText* price = first(menuPlaceTexts))
        price->text = parameterLevels < maxParameterLevel ? expShorten(blockPlaceGet(parameterLevels)) : "";
    else
        reportOnce("no menuPlaceTexts; the price is not shown");
    grid().power = tables_.power(parameterLevels);
}

void mavikScript::menuLevelGageSetup() {
    if (menuLevelGageSprites.size() < static_cast<size_t>(maxParameterLevel))
        reportOnce("the level gauge has " + std::to_string(menuLevelGageSprites.size()) + " marks, 46 expected");
    // Mark i is lit while i is below the level: at level 3, marks 0, 1 and 2 are light and the
    // rest dark. A gauge with too few marks shows what it can.
    for (size_t i = 0; i < menuLevelGageSprites.size() && i < static_cast<size_t>(maxParameterLevel); ++i) {
        engine::GameObject* o = menuLevelGageSprites[i].get();
        auto* mark = o ? o->getComponent<engine::UiImage>() : nullptr;
        if (mark) mark->color = static_cast<int>(i) < parameterLevels ? menuLevelLightColor : menuLevelDarkColor;
    }
}

void mavikScript::callMenu() {
    engine::logInfo("callmenu!!!");
    if (isCallMenu || isAlert || isBlocked()) return;
    if (!menuGroup) {
        // A menu that cannot be seen must not hold the kidney's taps.
        reportOnce("no menuGroup; the shop does not open");
        return;
    }
    // The flag flips before the slide begins, so it tells where the menu is heading, not where it
    // is. _callMenu gets its own copy of the value.
    callMenuSwitch = !callMenuSwitch;
    startRoutine(_callMenu(callMenuSwitch), "_callMenu");
}

Routine mavikScript::_callMenu(bool open) {
    isCallMenu = true;
    float x = menuOpenX;
    if (!open) {
        const core::mainScript* m = coreOf(*this);
        // On screens the core marks as wider than 16:9 the closed place comes from the core;
        // otherwise it is -670.
        x = m && m->aspect16_9_over ? m->menuPosition : menuClosedX;
    }
    if (engine::GameObject* group = menuGroup.get()) {
        // The tween outlives this block, so its callbacks hold a checked handle and not the raw
        // pointer. They also read y afresh at each step, which lets the buy button's press move
        // the menu while it slides.
        const Obj target(group);
        engine::TweenOptions options;
        options.ease = engine::Ease::OutQuint;
        world().tweens().floatTo(
            *group, [target] { return target ? engine::uiLocalPosition(*target.get()).x : 0.0f; },
            [target](float v) {
                if (engine::GameObject* g = target.get()) engine::setUiLocalPosition(*g, {v, engine::uiLocalPosition(*g).y});
            },
            x, menuMoveSeconds, options);
    }
    vibrationTouch();
    // Stopped for opening and closing alike, so at most one checker runs and none is left once the
    // menu closes.
    stopRoutine(menuCheckerHandle);
    menuCheckerHandle = {};
    if (open) menuCheckerHandle = startRoutine(menuChecker(), "menuChecker");
    co_await engine::seconds(menuBusySeconds);
    isCallMenu = false;
}

void mavikScript::onDisable() { isCallMenu = false; }

// The first check comes before the first wait, so the icon and price have the right alpha as the
// menu opens; afterwards newly earned EXP shows within about a second.
Routine mavikScript::menuChecker() {
    for (;;) {
        buyEnabledCheck();
        co_await engine::seconds(1);
    }
}

void mavikScript::buyEnabledCheck() {
    // With a price of 100, 99 EXP dims the icon and the price to half, while 100 shows them in
    // full. At the top level nothing is too dear, so they stay full.
    const bool tooDear = parameterLevels < maxParameterLevel && exp < blockPlaceGet(parameterLevels);
    const float alpha = tooDear ? 0.5f : 1.0f;
    if (auto* icon = firstOn<engine::UiImage>(menuIcons))
        icon->color.a = alpha;
    else
        reportOnce("no menu icon image; its alpha is not shown");
    if (engine::UiText* price = first(menuPlaceTexts)) price->color.a = alpha;
}

void mavikScript::menuButtonDown() {
    if (isCallMenu || parameterLevels >= maxParameterLevel || parameterLevels < 0) return;
    // Read before the level goes up, because the price belongs to the level being left. EXP equal
    // to the price is enough and leaves 0.
    const int64_t price = blockPlaceGet(parameterLevels);
    if (exp < price) return;
    exp -= price;
    saveExp();
    ++parameterLevels;
    saveParameter();
    menuSetup();
    buyEnabledCheck();
    setExp();
    // A level affordable at once gets no hint of its own.
    expBuyEnabled = expBuyEnabledCheck();
    vibrationBreak();
    // A quick second press restarts the effect, so the menu stays down for a full 0.1 s after the
    // last press.
    stopRoutine(buyButtonEffectHandle);
    buyButtonEffectHandle = startRoutine(buyButtonEffect(), "buyButtonEffect");
}

Routine mavikScript::buyButtonEffect() {
    if (engine::GameObject* group = menuGroup.get()) setLocalY(*group, menuPressedY);
    const int sound = engine::random().rangeInt(0, 3);
    core::mainScript* m = core();
    const core::seNameScript* se = m ? m->se.get() : nullptr;
    if (se && static_cast<size_t>(sound) < se->ono_one_Array.size())
        m->sePlay(se->ono_one_Array[static_cast<size_t>(sound)], 0, 1, false);
    else
        reportOnce("no sound-name table on the core; the buy button is silent");
    co_await engine::seconds(0.1);
    if (engine::GameObject* group = menuGroup.get()) setLocalY(*group, menuRestY);
}

bool mavikScript::expBuyEnabledCheck() const {
    return parameterLevels >= 0 && parameterLevels < maxParameterLevel && exp >= blockPlaceGet(parameterLevels);
}

// Hints once when the next level becomes affordable. expBuyEnabled remembers that the hint was
// given, and menuButtonDown works it out anew after a purchase, so saving up for the following
// level brings a new hint.
Routine mavikScript::expBuyEnableEffectChecker() {
    if (const core::mainScript* m = coreOf(*this); m && m->overEnding) co_return;
    co_await engine::seconds(2);
    for (;;) {
        if (!expBuyEnabled && expBuyEnabledCheck()) {
            if (parameterLevels <= 0) informFirstBuy(*this);
            expBuyEnabled = true;
            if (!menuEffect) reportOnce("no menuEffect; the buy hint is not shown");
            if (engine::SpriteAnimator* effect = menuEffect.get()) effect->gameObject().setActive(true);
            // At most 10 plays of 1.5 s, 15 s in all. A purchase that leaves the next level too
            // dear clears expBuyEnabled and ends the hint after the play under way.
            for (int play = 0; play < hintPlays && expBuyEnabled; ++play) {
                if (engine::SpriteAnimator* effect = menuEffect.get()) {
                    effect->playFromStart("Default");
                    effect->playFromStart("run");
                }
                co_await engine::seconds(hintPlaySeconds);
            }
            if (engine::SpriteAnimator* effect = menuEffect.get()) effect->gameObject().setActive(false);
        }
        co_await engine::seconds(1);
    }
}

void mavikScript::saveParameter() {
    if (engine::SaveStore* store = world().services().saveStore)
        store->setInt("PARAMETER_LEVELS", parameterLevels);
    else
        reportOnce("no save store; the blood-power level is not saved");
}

}  // namespace dureza
