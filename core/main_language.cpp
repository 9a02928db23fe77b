// The core's language choice and its way into the notice panel.
#include <algorithm>
#include <cctype>

#include "core/alert.hpp"
#include "core/main_script.hpp"
#include "core/text_storage.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/platform/device.hpp"

namespace core {
namespace {

// Turns the device's language and region into the number kept in languageNumber, and gives Korean
// its own text objects. checkLanguage first checks the kidney game's caption lists in any
// language, then, for Korean alone, swaps the captions and the alert panel's panelText. info,
// firstInfomation and alert look the panel up by its tag on each call, so no pointer to it is kept
// between notices.
constexpr int kJapanese = 0, kKorean = 2, kEnglish = 3, kTraditionalChinese = 4;

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a plain char can hold; hence the unsigned
    // char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// "TW", "Hant", "Hant-TW", "HK_Hant", ...: any part naming a traditional script or region.
bool traditionalChinese(const std::string& region) {
    // The min turns "no separator found" into the end of the string; without it cut + 1 would wrap
    // to 0 and the loop would never end. "CN" gives the one part "CN", then from is 3, past the
    // size 2. An empty region gives one empty part and false.
    size_t from = 0;
    while (from <= region.size()) {
        const size_t cut = std::min(region.find_first_of("_-", from), region.size());
        const std::string part = upper(region.substr(from, cut - from));
        if (part == "HANT" || part == "TW" || part == "HK" || part == "MO") return true;
        from = cut + 1;
    }
    return false;
}

// A caption list is complete when it names `expected` objects, each with a text.
void checkCaptions(const std::vector<Obj>& list, size_t expected, const char* name) {
    // An empty entry or one without a UiText counts in the list's size but not in usable, so both
    // numbers are compared. A gap is only logged; the caller carries on.
    size_t usable = 0;
    for (const auto& o : list)
        if (o && o->getComponent<engine::UiText>()) ++usable;
    if (list.size() != expected || usable != expected)
        engine::logError("mainScript: the caption list ", name, " is incomplete: ", usable, " of ", expected,
                         " captions with a text");
}

alertScript* panelOf(engine::World& world) {
    if (engine::GameObject* o = world.findWithTag("Alert"))
        if (auto* a = o->getComponent<alertScript>()) return a;
    engine::logError("mainScript: no alertScript on an object tagged \"Alert\"; the notice is not shown");
    return nullptr;
}

}  // namespace

// The region matters for "zh" alone: "zh" with "Hant-TW" gives 4, "zh" with "CN" gives 3. The
// result is 0, 2, 3 or 4, never 1.
int languageNumberFor(const std::string& code, const std::string& region) {
    if (code == "ja") return kJapanese;
    if (code == "ko") return kKorean;
    if (code == "zh" && traditionalChinese(region)) return kTraditionalChinese;
    return kEnglish;  // simplified Chinese too
}

bool knownLanguage(const std::string& code) {
    engine::DeviceInfo device;
    device.setLanguageOverride(code);
    // English is tested by name because 3 is also the fallback: "fr" maps to 3 as well without
    // being a known language.
    return device.language() == "en" || languageNumberFor(device.language(), device.region()) != kEnglish;
}

void mainScript::checkLanguage() {
    const engine::DeviceInfo* device = world().services().device;
    if (!device) engine::logError("mainScript: no device service; the texts are in English");
    languageNumber = device ? languageNumberFor(device->language(), device->region()) : kEnglish;

    dureza::mavikScript* kidney = mavik.get();
    if (!kidney)
        if (engine::GameObject* o = world().findWithTag("Mavik")) kidney = o->getComponent<dureza::mavikScript>();
    // Each language's captions, whichever language this device has: a gap shows only to that language's players.
    if (kidney) {
        // The kidney game's own list sets the length for the Korean one. At least 1 is expected,
        // or two empty lists would pass as complete.
        const size_t captions = std::max<size_t>(kidney->menuInfomationTexts.size(), 1);
        checkCaptions(kidney->menuInfomationTexts, captions, "menuInfomationTexts");
        checkCaptions(menuInfomationTextsKorea, captions, "menuInfomationTextsKorea");
    }
    if (languageNumber != kKorean) return;

    // Korean needs its own text objects: the kidney game's menu captions and the panel's text.
    if (kidney) {
        for (const Obj& o : kidney->menuInfomationTexts)
            if (o) o->setActive(false);
        for (const Obj& o : menuInfomationTextsKorea)
            if (o) o->setActive(true);
        // Replaced last, since the loop above needs the old list to hide it. If this runs again,
        // the same objects are hidden and then shown, and so end up visible.
        kidney->menuInfomationTexts = menuInfomationTextsKorea;
    } else {
        engine::logError("mainScript: no mavikScript on an object tagged \"Mavik\"; its captions stay as they are");
    }
    engine::UiText* korean = alertTextKorea ? alertTextKorea->getComponent<engine::UiText>() : nullptr;
    if (!korean) {
        engine::logError("mainScript: alertTextKorea has no UiText; the panel keeps its text object");
        return;
    }
    if (alertScript* panel = panelOf(world())) {
        // Hide before show: on a repeated call panelText is already the Korean text, and the other
        // order would leave it hidden.
        if (panel->panelText) panel->panelText->gameObject().setActive(false);
        alertTextKorea->setActive(true);
        panel->panelText = korean;
    }
}

void mainScript::info(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string method) {
    // Without a panel the notice is dropped after panelOf's error, and the callback is not sent
    // from here.
    if (alertScript* panel = panelOf(world())) panel->info(std::move(texts), dilayTime, callbackObj, std::move(method));
}

void mainScript::firstInfomation() {
    textStorage* texts = textStorageRef.get();
    if (!texts)
        if (engine::GameObject* child = gameObject().findChild("textStrage")) texts = child->getComponent<textStorage>();
    if (!texts) {
        engine::logError("mainScript: no textStorage on the child \"textStrage\"; the first-play notice is not shown");
        return;
    }
    texts->ready();
    info(texts->firstAlert, 3, {}, "");
}

void mainScript::alert(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string maruMethod,
                       std::string batuMethod, bool batuVisible) {
    if (alertScript* panel = panelOf(world()))
        panel->alert(std::move(texts), dilayTime, callbackObj, std::move(maruMethod), std::move(batuMethod),
                     batuVisible);
}

}  // namespace core
