/*
 * Drives the panel through a chain of routines. A request waits in waitTurn, stores its text and
 * answer names, and starts fall, which writes the first page and lowers the panel. A tap then
 * turns the page or, after the last page of an information, starts rise, as a press of a
 * question's button does. down_ is the lock that keeps later requests waiting from waitTurn to the
 * end of rise, so the stored request must not be changed before waitTurn has returned.
 */
#include "core/alert.hpp"

#include "core/main_script.hpp"
#include "core/text_storage.hpp"
#include "core/vibration.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"

namespace core {

dureza::mavikScript* alertScript::kidney() const { return kidney_.get(); }

void alertScript::fields(engine::Fields& f) {
    f.add("panel", &alertScript::panel)
        .add("maru", &alertScript::maru)
        .add("batu", &alertScript::batu)
        .add("panelText", &alertScript::panelText)
        .add("main", &alertScript::main);
}

const engine::MessageTable* alertScript::messages() const {
    static const engine::MessageTable table{{"buttonDownMaru", &alertScript::buttonDownMaru},
                                            {"buttonDownBatu", &alertScript::buttonDownBatu},
                                            {"infomationDown", &alertScript::infomationDown}};
    return &table;
}

float alertScript::localY(const engine::GameObject& o) { return engine::uiLocalPosition(o).y; }

void alertScript::setLocalY(engine::GameObject& o, float y) {
    engine::setUiLocalPosition(o, {engine::uiLocalPosition(o).x, y});
}

std::vector<std::string> alertScript::splitPages(std::string text) {
    static const std::string wide = "\xEF\xBC\xA0";  // "＠"
    // Both separators are first made one, so the loop below looks for a single character. It
    // cannot cut a character in half, since no byte of a multi-byte UTF-8 character equals "@".
    for (size_t at = text.find(wide); at != std::string::npos; at = text.find(wide, at + 1)) text.replace(at, wide.size(), "@");
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', from)) {
        pages.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    // What follows the last separator is a page even when it is empty, so the result has at least
    // one page: "" gives one, "a@" gives two.
    pages.push_back(text.substr(from));
    return pages;
}

mainScript* alertScript::core() {
    if (!main) {
        if (engine::GameObject* o = world().findWithTag("Main")) main = o->getComponent<mainScript>();
        if (!main) engine::logError("alertScript: no mainScript on an object tagged \"Main\"; texts are shown in English");
    }
    return main.get();
}

void alertScript::changePanelText(const std::vector<std::string>& texts) {
    const mainScript* m = core();
    const int language = m ? m->languageNumber : 3;
    std::string text;
    if (language >= 0 && static_cast<size_t>(language) < texts.size())
        text = texts[static_cast<size_t>(language)];
    else
        engine::logError("alertScript: no text for language ", language, " among ", texts.size());
    // A missing text gives a single empty page, so an information still opens and a tap can close
    // it. pageCount has to be 0 before fall writes the first page, because textTween reads it.
    pageTexts = splitPages(std::move(text));
    pageCount = 0;
}

void alertScript::textTween(std::string text, float) {
    // The buttons appear with the last page: a question of one page shows them on its first write
    // (0 == 1 - 1), one of three when pageCount reaches 2. pageCount must therefore be moved
    // before the page is written.
    if (isAlert && pageCount == static_cast<int>(pageTexts.size()) - 1) {
        if (maru) maru->setActive(true);
        if (batu && batuVisibled) batu->setActive(true);
    }
    if (panelText) panelText->text = std::move(text);
}

void alertScript::writePage(int page) {
    if (page >= 0 && page < static_cast<int>(pageTexts.size())) textTween(pageTexts[static_cast<size_t>(page)], 0);
}

RoutineHandle alertScript::info(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string method) {
    // The returned handle covers the wait and the setup only; the fall runs on as a routine of its
    // own.
    return startRoutine(infoSetup(std::move(texts), dilayTime, callbackObj, std::move(method)), "info");
}

RoutineHandle alertScript::alert(std::vector<std::string> texts, float dilayTime, Obj callbackObj,
                                 std::string maruMethod, std::string batuMethod, bool batuVisible) {
    return startRoutine(
        alertSetup(std::move(texts), dilayTime, callbackObj, std::move(maruMethod), std::move(batuMethod), batuVisible),
        "alert");
}

Routine alertScript::waitTurn() {
    Ref<dureza::mavikScript> found;
    if (engine::GameObject* o = world().findWithTag("Mavik")) found = o->getComponent<dureza::mavikScript>();
    if (!found) engine::logError("alertScript: no mavikScript on an object tagged \"Mavik\"; the kidney does not wait");
    // One request at a time, and none during the festival.
    while (down_ || (found && (found->isAlert || found->isBoost))) co_await engine::nextFrame();
    // Nothing is awaited between the test above and this line, so two requests waiting in the same
    // frame cannot both get the panel.
    down_ = true;
    // Set only now: until then kidney_ belongs to the request on show, whose rise still has to
    // clear isAlert on it.
    kidney_ = found;
}

Routine alertScript::infoSetup(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string method) {
    co_await waitTurn();
    isAlert = false;
    if (panel) panel->setActive(true);
    changePanelText(texts);
    // Without an answer object the old one stays, but nothing will be sent to it.
    if (callbackObj) {
        callbackObject = callbackObj;
        callbackInfo = std::move(method);
    } else {
        callbackInfo.clear();
    }
    startRoutine(fall(dilayTime), "fall");
}

Routine alertScript::alertSetup(std::vector<std::string> texts, float dilayTime, Obj callbackObj,
                                std::string maruMethod, std::string batuMethod, bool batuVisible) {
    co_await waitTurn();
    isAlert = true;
    batuVisibled = batuVisible;
    if (panel) panel->setActive(true);
    changePanelText(texts);
    callbackObject = callbackObj;
    callbackMaru = std::move(maruMethod);
    callbackBatu = std::move(batuMethod);
    // Presses count from here, so a question whose buttons are already out can be answered while
    // the panel is still falling.
    alertButtonEnabled = true;
    startRoutine(fall(dilayTime), "fall");
}

Routine alertScript::fall(float dilayTime) {
    // A question leaves taps on; a tap now would page (or close) this text before it is seen.
    infomationCallbackEnabled = false;
    if (auto* k = kidney()) k->isAlert = true;
    writePage(0);
    if (dilayTime != 0) co_await engine::seconds(dilayTime);
    startRoutine(knockLater(0, 0.7f), "knock");
    startRoutine(knockLater(4, 1.3f), "knock");
    movePanel(downY, fallSeconds, engine::Ease::OutBounce);
    // The wait outlasts the 1.5 second fall by 0.2 seconds, so taps count only after the panel has
    // landed.
    co_await engine::seconds(fallWaitSeconds);
    infomationCallbackEnabled = true;
}

Routine alertScript::rise(bool button) {
    co_await engine::seconds(riseDelay);
    if (button)
        for (const Obj& b : {maru, batu})
            if (b) setLocalY(*b.get(), buttonY);
    const engine::TweenHandle tween = movePanel(upY, riseSeconds, engine::Ease::InCirc);
    co_await engine::seconds(riseSeconds);
    world().tweens().kill(tween, true);  // tweens step after routines: be exactly up now
    if (auto* k = kidney()) k->isAlert = false;
    for (const Obj& o : {panel, maru, batu})
        if (o) o->setActive(false);
    // Cleared last: a request in waitTurn may take the panel once this is false, and hiding it
    // after that would hide the new text.
    down_ = false;
}

engine::TweenHandle alertScript::movePanel(float y, float duration, engine::Ease ease) {
    auto& tweens = world().tweens();
    tweens.kill(panelTween_);  // an answer during the fall must not fight the fall's bounce
    const Obj self(&gameObject());
    engine::TweenOptions o;
    o.ease = ease;
    o.snap = true;
    panelTween_ = tweens.floatTo(
        gameObject(), [self] { return self ? localY(*self.get()) : 0.0f; },
        [self](float v) {
            if (self) setLocalY(*self.get(), v);
        },
        y, duration, o);
    return panelTween_;
}

Routine alertScript::knockLater(int number, float delay) {
    co_await engine::seconds(delay);
    playSe("table_knock_" + std::to_string(number), knockVolume);
}

void alertScript::knock() { playSe("table_knock_" + std::to_string(engine::random().rangeInt(0, 5)), knockVolume); }

void alertScript::playSe(const std::string& name, float volume) {
    if (auto* source = gameObject().getComponent<engine::AudioSource>()) source->playOneShot("se/" + name, volume);
}

void alertScript::infomationDown() {
    if (!infomationCallbackEnabled) return;
    // With two pages the first tap makes this 1 and writes the second page; the next makes it 2
    // and closes an information. On a question's last page a tap only knocks, as the buttons must
    // answer.
    ++pageCount;
    if (pageCount < static_cast<int>(pageTexts.size())) {
        writePage(pageCount);
    } else if (!isAlert) {
        // Off before the message goes out, so no tap during the rise can send it twice.
        infomationCallbackEnabled = false;
        if (!callbackInfo.empty()) world().sendMessage(callbackObject.get(), callbackInfo);
        startRoutine(rise(false), "rise");
    }
    knock();
}

void alertScript::answer(Obj button, std::string method) {
    if (button) setLocalY(*button.get(), buttonPressedY);
    alertButtonEnabled = false;  // first, so the answer's own handler cannot answer again
    // Sent while down_ is still true, so a handler that asks for a new panel has its request wait
    // until this one has risen.
    if (!method.empty()) world().sendMessage(callbackObject.get(), method);
    startRoutine(rise(true), "rise");
}

void alertScript::buttonDownMaru() {
    if (!alertButtonEnabled) return;
    answer(maru, callbackMaru);
    playSe("ono_one_" + std::to_string(engine::random().rangeInt(0, 3)), 1);
    vibrationScript* v = nullptr;
    if (mainScript* m = core()) v = m->gameObject().getComponent<vibrationScript>();
    if (v)
        v->vibration_break();
    else
        engine::logWarning("alertScript: no vibrationScript on the core object; the yes button does not vibrate");
}

void alertScript::buttonDownBatu() {
    if (!alertButtonEnabled) return;
    answer(batu, callbackBatu);
    knock();
}

void registerNoticeComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<textStorage>("textStorage");
    r.add<alertScript>("alertScript");
    r.add<vibrationScript>("vibrationScript");
}

}  // namespace core
