#pragma once
// The cross-promotion panel: loads the feed, shows one tile per entry as its picture
// arrives, counts down from 5 and closes itself; a tap on a tile opens its link.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ui.hpp"
#include "framework/codec/feed.hpp"
#include "framework/danfor_adc.hpp"

namespace com::ombrik::corvanes::webview {

using Action = std::function<void()>;

// Fades its panel group in when its "createDialog" parameter goes true (the opening).
class WebviewDialogAnimator : public engine::Component {
public:
    float duration = 0.3f;
    static void fields(engine::Fields& f);
    void SetBool(const std::string& name, bool value);
    bool createDialog() const { return createDialog_; }
    void update() override;

private:
    bool createDialog_ = false;
    float elapsed_ = 0;
};

// Lays its active children out in a column, top-down, by their rectangles' heights.
class ItemColumn : public engine::Component {
public:
    float spacing = 20;
    static void fields(engine::Fields& f);
    void lateUpdate() override;
};

class GViewButton : public engine::Component {
public:
    static constexpr int BaseWidth = 800;
    static constexpr float invertTime = 0.5f;  // the click debounce, seconds of game time

    engine::Ref<engine::UiImage> webTexture;
    std::string pUrl;
    std::string textureUrl;
    bool IsClickable = false;
    float lastTime = 0;
    bool hasClicked = false;  // lastTime holds a click

    void awake() override;
    void HttpFetch(const AdItem& item);
    void SetWebData(std::shared_ptr<engine::Image> tex, const std::string& clickUrl);
    void OnPointerClick();
};

class SimpleWebview : public engine::Component {
public:
    static constexpr int CurrentVersionCode = 2;
    using WebAdInfo = com::ombrik::corvanes::WebAdInfo;
    struct DanforGameAdConf {
        bool IsShowable = true;
    };

    // ---- scene data
    engine::Ref<engine::UiText> TitleText;
    engine::Ref<engine::UiButton> CloseButton;
    engine::Ref<engine::UiText> CloseButtonText;
    engine::Ref<engine::UiText> ContentText;
    engine::Ref<engine::GameObject> WebViewPanel;
    engine::Ref<engine::GameObject> WebviewCanvas;  // a panel group and the opening animation
    engine::Ref<engine::GameObject> WebviewCamera;
    engine::Ref<engine::GameObject> LoadingIndicator;
    engine::Ref<engine::GameObject> ItemSample;
    engine::Ref<engine::GameObject> ItemContents;
    engine::Ref<engine::UiText> CountDownText;
    static void fields(engine::Fields& f);

    // ---- state
    std::string Url;
    bool isClickable = false;
    bool isClicked = false;
    Action onCloseEvent;
    std::vector<engine::Ref<GViewButton>> viewButtons;

    static void ShowWebviewInformation(engine::World& world, const std::string& packageName,
                                       const std::string& channelName, int platform, Action onClose);
    // Throws when the panel's template cannot be made.
    static void ShowWebviewInformation(engine::World& world, const std::string& url, Action onClose);
    static void TestWebviewInformation(engine::World& world);
    static bool IsLandscape(engine::World& world);
    static std::string GetRuntimePlatform(engine::World& world);
    static void openHPLink(engine::World& world, const std::string& url);
    static bool allowedScheme(const std::string& url);

    void ShowWebview(const std::string& pUrl, bool isLandScape);
    void TryReachUrl(const std::string& url, Action onSuccess, Action onFail);
    void tryParseData(const std::string& msg, Action onSuccess, Action onFail);
    void RemoveChildren();
    void SetOnCloseListener(Action a) { onCloseEvent = std::move(a); }
    void OnCloseButton_Clicked();
    void OnLocalize();

    void awake() override;

private:
    void loaded(const std::string& pUrl);
    void failed(const std::string& pUrl);
    engine::Routine showRoutine();
};

}  // namespace com::ombrik::corvanes::webview
