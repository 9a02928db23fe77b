#include "framework/webview.hpp"

#include <algorithm>
#include <SDL.h>

#include <cctype>

#include "engine/log.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/screen.hpp"
#include "engine/world.hpp"
#include "framework/context.hpp"
#include "framework/utils.hpp"

namespace com::ombrik::corvanes::webview {

namespace {
// Frame times add up with rounding errors; without it a whole-second wait may take a frame more.
constexpr double kSlack = 1e-4;
constexpr const char* kLinkClass = "com.ombrik.corvanes_payment_java.Quillet";
}  // namespace

// ---- the opening and the column ------------------------------------------------------

void WebviewDialogAnimator::fields(engine::Fields& f) { f.add("duration", &WebviewDialogAnimator::duration); }

void WebviewDialogAnimator::SetBool(const std::string& name, bool value) {
    if (name != "createDialog") return;
    createDialog_ = value;
    elapsed_ = 0;
}

void WebviewDialogAnimator::update() {
    if (!createDialog_) return;
    auto* group = gameObject().getComponent<engine::PanelGroup>();
    if (!group || group->alpha >= 1) return;
    elapsed_ += static_cast<float>(world().time().deltaTime);
    group->alpha = duration > 0 ? std::min(1.0f, elapsed_ / duration) : 1.0f;
}

void ItemColumn::fields(engine::Fields& f) { f.add("spacing", &ItemColumn::spacing); }

void ItemColumn::lateUpdate() {
    float y = 0;
    for (engine::GameObject* child : gameObject().children()) {
        if (child->destroyed() || !child->activeSelf()) continue;
        auto* rect = child->getComponent<engine::UiRect>();
        if (!rect) continue;
        rect->anchor = {0.5f, 1};
        rect->pivot = {0.5f, 1};
        rect->position = {0, -y};
        y += rect->size.y + spacing;
    }
}

// ---- a tile ----------------------------------------------------------------------------

void GViewButton::awake() {
    webTexture = engine::Ref<engine::UiImage>(gameObject().getComponent<engine::UiImage>());
    if (auto* button = gameObject().getComponent<engine::UiButton>())
        button->onClick = [self = engine::Ref<GViewButton>(this)] {
            if (GViewButton* b = self.get()) b->OnPointerClick();
        };
}

void GViewButton::HttpFetch(const AdItem& item) {
    const std::string link = item.Link;
    DanforAdAdc::HTTPFetchTexture(
        world(), engine::Ref<engine::GameObject>(&gameObject()), item.Image,
        [link](engine::Ref<engine::GameObject> parent, std::shared_ptr<engine::Image> tex) {
            try {
                engine::GameObject* o = parent.get();
                if (!o) return;
                o->setActive(true);
                if (auto* b = o->getComponent<GViewButton>()) b->SetWebData(std::move(tex), link);
            } catch (...) {
                // a tile that cannot be shown stays as it is
            }
        },
        [](const std::string&) {});
}

void GViewButton::SetWebData(std::shared_ptr<engine::Image> tex, const std::string& clickUrl) {
    if (!webTexture) webTexture = engine::Ref<engine::UiImage>(gameObject().getComponent<engine::UiImage>());
    if (!tex || tex->width <= 0) return;
    if (auto* rect = gameObject().getComponent<engine::UiRect>())
        rect->size = {static_cast<float>(BaseWidth), static_cast<float>(tex->height * BaseWidth / tex->width)};
    if (engine::UiImage* image = webTexture.get()) image->picture = std::move(tex);
    pUrl = clickUrl;
}

void GViewButton::OnPointerClick() {
    const float now = static_cast<float>(world().time().time);
    if (hasClicked && now - lastTime < invertTime) return;
    lastTime = now;
    hasClicked = true;
    if (pUrl.empty() || !IsClickable) {
        engine::logInfo("Open http Url OnPointerClick, args:pUrl->", pUrl, ", IsClickable->", IsClickable ? "True" : "False");
        return;
    }
    if (!SimpleWebview::allowedScheme(pUrl)) return;
    SimpleWebview::openHPLink(world(), pUrl);
}

// ---- the panel ---------------------------------------------------------------------------

void SimpleWebview::fields(engine::Fields& f) {
    f.add("TitleText", &SimpleWebview::TitleText)
        .add("CloseButton", &SimpleWebview::CloseButton)
        .add("CloseButtonText", &SimpleWebview::CloseButtonText)
        .add("ContentText", &SimpleWebview::ContentText)
        .add("WebViewPanel", &SimpleWebview::WebViewPanel)
        .add("WebviewCanvas", &SimpleWebview::WebviewCanvas)
        .add("WebviewCamera", &SimpleWebview::WebviewCamera)
        .add("LoadingIndicator", &SimpleWebview::LoadingIndicator)
        .add("ItemSample", &SimpleWebview::ItemSample)
        .add("ItemContents", &SimpleWebview::ItemContents)
        .add("CountDownText", &SimpleWebview::CountDownText);
}

bool SimpleWebview::allowedScheme(const std::string& url) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* scheme : {"http://", "https://", "market://", "itms-apps://", "itms://", "weixin://"})
        if (lower.rfind(scheme, 0) == 0) return true;
    return false;
}

bool SimpleWebview::IsLandscape(engine::World& world) {
    const engine::Screen* s = world.services().screen;
    return s && s->height() < s->width();
}

std::string SimpleWebview::GetRuntimePlatform(engine::World& world) {
    return framework::context(world).isAndroid() ? "android" : "ios";
}

void SimpleWebview::ShowWebviewInformation(engine::World& world, const std::string& packageName,
                                           const std::string& channelName, int platform, Action onClose) {
    const std::string p = platform == framework::kPlatformCodeIPhone ? "ios" : "android";
    ShowWebviewInformation(world, DanforAdAdc::FeedUrl(world, p, packageName, CurrentVersionCode, channelName),
                           std::move(onClose));
}

void SimpleWebview::TestWebviewInformation(engine::World& world) {
    ShowWebviewInformation(world, DanforAdAdc::FeedUrl(world, "ios", "com.android.test", 2, "danfor8"), [] {});
}

void SimpleWebview::ShowWebviewInformation(engine::World& world, const std::string& url, Action onClose) {
    DanforGameAdConf conf;
    const std::string text = CVCoreUtils::ReadTextFileFromAssets(world, "danfor_game_ad.json");
    try {
        if (!text.empty()) {
            const ojson j = FrameworkUtils::JsonDeserialize(text);
            if (j.is_object()) readBoolMember(j, "IsShowable", conf.IsShowable);
        }
    } catch (const std::exception&) {
        conf.IsShowable = true;  // an unreadable switch keeps the panel on
    }
    if (!conf.IsShowable) {
        if (onClose) onClose();
        return;
    }
    engine::GameObject* holder = world.createObject("CVWebviewInformation");
    holder->dontDestroyOnLoad = true;
    const bool landscape = IsLandscape(world);
    const std::string path = std::string("framework/CVWebview/WebviewPanel") + (landscape ? "_landscape" : "_portrait");
    engine::GameObject* panel = world.instantiateResource(path, holder);
    SimpleWebview* view = panel ? panel->getComponent<SimpleWebview>() : nullptr;
    if (!view) throw std::runtime_error("[SimpleWebview] no panel template " + path);
    view->onCloseEvent = std::move(onClose);
    view->ShowWebview(url, landscape);
}

void SimpleWebview::awake() {
    if (engine::UiButton* b = CloseButton.get())
        b->onClick = [self = engine::Ref<SimpleWebview>(this)] {
            if (SimpleWebview* v = self.get()) v->OnCloseButton_Clicked();
        };
    if (engine::GameObject* c = WebviewCanvas.get())
        if (auto* group = c->getComponent<engine::PanelGroup>()) group->alpha = 0;
    OnLocalize();
}

void SimpleWebview::OnLocalize() {
    std::string title = "Recommended\nGames", close = "Close";
    if (const engine::DeviceInfo* d = world().services().device) {
        const std::string lang = d->language();
        if (lang == "zh") {
            const std::string region = d->region();
            const bool traditional = region == "TW" || region == "HK" || region == "MO";
            title = traditional ? "遊戲推荐" : "游戏推荐";
            close = traditional ? "關閉" : "关闭";
        } else if (lang == "ja") {
            title = "おすすめ人気ゲーム";
            close = "閉じる";
        }
    }
    if (engine::UiText* t = TitleText.get()) t->text = title;
    if (engine::UiText* t = CloseButtonText.get()) t->text = close;
}

void SimpleWebview::RemoveChildren() {
    viewButtons.clear();
    if (engine::GameObject* c = ItemContents.get())
        for (engine::GameObject* child : c->children()) world().destroy(child);
}

void SimpleWebview::ShowWebview(const std::string& pUrl, bool) {
    RemoveChildren();
    const engine::DeviceInfo* d = world().services().device;
    if (!d || !d->networkReachable()) {
        engine::logError("Application NetworkReachability.NotReachable ", pUrl, " skip loading");
        isClickable = true;
        OnCloseButton_Clicked();
        return;
    }
    engine::Ref<SimpleWebview> self(this);
    TryReachUrl(
        pUrl,
        [self, pUrl] {
            if (SimpleWebview* v = self.get()) v->loaded(pUrl);
        },
        [self, pUrl] {
            if (SimpleWebview* v = self.get()) v->failed(pUrl);
        });
}

void SimpleWebview::TryReachUrl(const std::string& url, Action onSuccess, Action onFail) {
    engine::Ref<SimpleWebview> self(this);
    DanforAdAdc::HTTPReqJson(
        world(), url,
        [self, onSuccess, onFail](const std::string& text) {
            if (SimpleWebview* v = self.get()) v->tryParseData(text, onSuccess, onFail);
        },
        [onFail](const std::string&) {
            if (onFail) onFail();
        });
}

void SimpleWebview::tryParseData(const std::string& msg, Action onSuccess, Action onFail) {
    try {
        const WebAdInfo info = parseFeedJson(msg);
        if (info.Items.empty()) {
            if (onFail) onFail();
            return;
        }
        engine::GameObject* sample = ItemSample.get();
        engine::GameObject* contents = ItemContents.get();
        if (!sample || !contents) throw std::runtime_error("the panel has no tile template or tile list");
        for (const AdItem& item : info.Items) {
            engine::GameObject* tile = world().instantiate(sample, contents);
            if (!tile) throw std::runtime_error("cannot make a tile");
            tile->name = "[WebBtn]" + item.Link;
            tile->setActive(false);  // hidden until its picture arrives
            auto* button = tile->getComponent<GViewButton>();
            if (!button) throw std::runtime_error("the tile template has no GViewButton");
            button->HttpFetch(item);
            viewButtons.emplace_back(button);
        }
    } catch (const std::exception& e) {
        engine::logError(e.what());
        if (onFail) onFail();
        return;
    }
    if (onSuccess) onSuccess();
}

void SimpleWebview::loaded(const std::string& pUrl) {
    isClickable = false;
    Url = pUrl;
    if (engine::GameObject* c = WebviewCanvas.get()) {
        if (auto* group = c->getComponent<engine::PanelGroup>()) group->alpha = 0;
        if (auto* anim = c->getComponent<WebviewDialogAnimator>()) anim->SetBool("createDialog", true);
    }
    if (engine::UiText* t = ContentText.get()) t->text.clear();
    startRoutine(showRoutine(), "showRoutine");
}

engine::Routine SimpleWebview::showRoutine() {
    co_await engine::seconds(0.2 - kSlack);
    isClickable = true;
    for (auto& b : viewButtons)
        if (GViewButton* button = b.get()) button->IsClickable = true;
    for (int n = 5; n >= 0; --n) {
        if (engine::UiText* t = CountDownText.get()) t->text = std::to_string(n);
        co_await engine::seconds(1 - kSlack);
    }
    if (engine::UiText* t = CountDownText.get()) t->text = "0";
    if (isClickable) OnCloseButton_Clicked();
}

void SimpleWebview::failed(const std::string& pUrl) {
    engine::logError("Url is not reachable ", pUrl, " skip loading");
    isClickable = true;
    OnCloseButton_Clicked();
}

void SimpleWebview::OnCloseButton_Clicked() {
    if (!isClickable || isClicked) return;
    isClicked = true;
    if (onCloseEvent) onCloseEvent();
    isClickable = false;
    world().destroy(&gameObject());
}

void SimpleWebview::openHPLink(engine::World& world, const std::string& url) {
    auto& ctx = framework::context(world);
    if (ctx.isEditor()) {
        if (SDL_OpenURL(url.c_str()) != 0) engine::logWarning("cannot open ", url);
        return;
    }
    framework::JavaResult r = ctx.bridge().callStatic(kLinkClass, "OpenHpLink", {url});
    if (!r.ok) {
        engine::logError("[SimpleWebview] openHPLink: call method error.");
        engine::logError(r.error);
    }
}

}  // namespace com::ombrik::corvanes::webview
