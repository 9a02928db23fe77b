/*
 * Enters the framework's component types in the engine's registry under fixed names, by which
 * scene data refers to them.
 */
#include "framework/register.hpp"

#include "engine/fields.hpp"
#include "framework/ads.hpp"
#include "framework/danfor_rec.hpp"
#include "framework/events.hpp"
#include "framework/share.hpp"
#include "framework/test_panel.hpp"
#include "framework/tracker.hpp"
#include "framework/webview.hpp"
#include "framework/xplayerprefs.hpp"

namespace framework {

// Has to run before scene data that names one of these types is loaded. Each string must match the
// name used in stored scenes, so a renamed class keeps its old string here; a new component type
// needs its own line.
void registerComponents() {
    using namespace com::ombrik::corvanes;
    auto& r = engine::ComponentRegistry::instance();
    r.add<DanforRec>("DanforRec");
    r.add<CVAppState>("CVAppState");
    r.add<SoundPauseComponents>("SoundPauseComponents");
    r.add<XPlayerPrefsAppListener>("XPlayerPrefsAppListener");
    r.add<CorvanesAppRate>("CorvanesAppRate");
    r.add<CorvanesTrackerMgr>("CorvanesTrackerMgr");
    // Types from nested namespaces are registered by bare class name, so two of them must not
    // share one.
    r.add<plugin::CorvanesTrackerTX>("CorvanesTrackerTX");
    r.add<GameAdManager>("GameAdManager");
    r.add<CorvanesAdMgr>("CorvanesAdMgr");
    r.add<plugin::CorvanesCVADSDKAndroid>("CorvanesCVADSDKAndroid");
    r.add<plugin::CorvanesAdPCStub>("CorvanesAdPCStub");
    r.add<plugin::CVADSDK>("CVADSDK");
    r.add<webview::SimpleWebview>("SimpleWebview");
    r.add<webview::GViewButton>("GViewButton");
    r.add<webview::WebviewDialogAnimator>("WebviewDialogAnimator");
    r.add<webview::ItemColumn>("ItemColumn");
    r.add<CorvanesNativeShare>("CorvanesNativeShare");
    r.add<Game::Managers::PurchaseExample>("PurchaseExample");
    r.add<Game::Managers::LocalPositionPrinter>("LocalPositionPrinter");
}

}  // namespace framework
