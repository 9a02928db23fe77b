#pragma once
// The notice and question panel (the object tagged "Alert"). It drops in from
// above with a bounce and two knocks, shows its text page by page (pages split
// by "@"), and either closes on a tap after the last page (an information) or
// offers yes and no buttons (a question). Answers go to the caller's object as
// messages by method name. While the panel is down the kidney game waits.
#include <string>
#include <vector>

#include "core/animation/public_action.hpp"
#include "engine/tween.hpp"
#include "engine/ui/ui.hpp"

namespace dureza {
class mavikScript;
}

namespace core {

class mainScript;

class alertScript : public engine::Component {
public:
    // ---- scene data
    Obj panel;     // the visible body
    Obj maru, batu;  // the yes and no buttons
    Ref<engine::UiText> panelText;
    Ref<mainScript> main;

    // ---- the request on show
    Obj callbackObject;
    std::string callbackMaru, callbackBatu, callbackInfo;
    bool infomationCallbackEnabled = false;  // taps on the panel are taken
    bool alertButtonEnabled = false;         // the yes and no buttons are taken
    std::vector<std::string> pageTexts;
    int pageCount = 0;
    bool isAlert = false;  // a question (true) or an information
    bool batuVisibled = false;

    // The panel's and the buttons' local heights (a UI rect's offset when they have one).
    static constexpr float upY = 1000, downY = 0, buttonY = -130, buttonPressedY = -140;
    static constexpr float fallSeconds = 1.5f, fallWaitSeconds = 1.7f, riseDelay = 0.2f, riseSeconds = 0.5f;
    static constexpr float knockVolume = 0.7f;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    // Both wait while the panel is down or the festival runs, then show.
    RoutineHandle info(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string method);
    RoutineHandle alert(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string maruMethod,
                        std::string batuMethod, bool batuVisible);

    void buttonDownMaru();
    void buttonDownBatu();
    void infomationDown();  // a tap on the panel

    // The language's text, split into pages.
    void changePanelText(const std::vector<std::string>& texts);
    void textTween(std::string text, float duration);  // duration has no effect
    // "a@@b" gives "a", "", "b"; the full-width "＠" splits too.
    static std::vector<std::string> splitPages(std::string text);

    static float localY(const engine::GameObject& o);
    static void setLocalY(engine::GameObject& o, float y);

private:
    Routine infoSetup(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string method);
    Routine alertSetup(std::vector<std::string> texts, float dilayTime, Obj callbackObj, std::string maruMethod,
                       std::string batuMethod, bool batuVisible);
    Routine waitTurn();
    Routine fall(float dilayTime);
    Routine rise(bool button);
    Routine knockLater(int number, float delay);
    engine::TweenHandle movePanel(float y, float duration, engine::Ease ease);
    void writePage(int page);
    void answer(Obj button, std::string method);
    void playSe(const std::string& name, float volume);
    void knock();
    mainScript* core();
    dureza::mavikScript* kidney() const;

    Ref<dureza::mavikScript> kidney_;  // found by tag at each request
    engine::TweenHandle panelTween_;
    bool down_ = false;  // a request holds the panel, from its fall to the end of its rise
};

// Makes the panel, the text tables and the vibration known to scene data.
void registerNoticeComponents();

}  // namespace core
