/*
 * Supplies a world's framework with its services, using what the program handed in and otherwise
 * building defaults on first request. It also answers a small set of Java calls on the desktop, so
 * callers written against the Java bridge can run without Java; a call it does not know comes back
 * as a failed JavaResult. A Context must be configured, through context() or install(), before its
 * services and directories are used.
 */
#include "framework/context.hpp"

#include <SDL.h>

#include <fstream>
#include <sstream>

#include "engine/log.hpp"
#include "engine/platform/http.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace framework {

namespace {
// These ids chain the desktop's answers: "currentActivity" yields id 1, getFilesDir on id 1 yields
// id 2, and getCanonicalPath on id 2 yields the path. call() matches on the id and not on the
// class name.
constexpr int kActivityId = 1;
constexpr int kFilesDirId = 2;
constexpr const char* kUtilClass = "com.ombrik.cvjniutils.cvcoreutils.CVCoreUtils";
constexpr const char* kLinkClass = "com.ombrik.corvanes_payment_java.Quillet";

// A packaged asset's plain file name: no folders, nothing hidden.
bool plainAssetName(const std::string& name) {
    // The leading dot test also refuses "." and "..", and the slash tests below refuse "../x" and
    // "a/b".
    if (name.empty() || name[0] == '.') return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// Returns null both for a missing argument and for one of another type, so callers need a single
// test. The pointer refers into args and is valid only as long as args is.
const std::string* textArg(const std::vector<JavaValue>& args, size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}
}  // namespace

DesktopJavaBridge::DesktopJavaBridge(std::filesystem::path saveDir, std::filesystem::path assetsDir)
    : saveDir_(std::move(saveDir)), assetsDir_(std::move(assetsDir)) {
    urlOpener = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) engine::logWarning("cannot open ", url, ": ", SDL_GetError());
    };
}

JavaResult DesktopJavaBridge::getStaticField(const std::string& className, const std::string& field) {
    if (className == kPlayerClass && field == "currentActivity") return JavaResult::of(JavaObject{className, kActivityId});
    return JavaResult::fail("not found: " + className + "." + field);
}

JavaResult DesktopJavaBridge::call(const JavaObject& target, const std::string& method, const std::vector<JavaValue>&) {
    // Without a save directory this falls through to the failure at the end, so callers learn that
    // there is no files directory.
    if (target.id == kActivityId && method == "getFilesDir" && !saveDir_.empty()) return JavaResult::of(JavaObject{"java.io.File", kFilesDirId});
    if (target.id == kFilesDirId && method == "getCanonicalPath") {
        std::error_code ec;
        // weakly_canonical accepts a path whose last parts do not exist yet. The error code form
        // does not throw on a file system error, and the path is then returned as it was given.
        auto canonical = std::filesystem::weakly_canonical(saveDir_, ec);
        return JavaResult::of((ec ? saveDir_ : canonical).string());
    }
    return JavaResult::fail("not found: " + target.className + "." + method);
}

JavaResult DesktopJavaBridge::callStatic(const std::string& className, const std::string& method,
                                         const std::vector<JavaValue>& args) {
    if (className == kUtilClass && method == "readTextFileFromAssets") {
        // The utility class's calls carry their text from index 1 on, and argument 0 is not looked
        // at; the link call below has its address at index 0.
        const std::string* name = textArg(args, 1);
        if (!name || !plainAssetName(*name)) return JavaResult::fail("no such asset");
        // Binary mode hands the text on byte for byte, without newline translation.
        std::ifstream in(assetsDir_ / *name, std::ios::binary);
        if (!in) return JavaResult::fail("no such asset: " + *name);
        std::ostringstream text;
        text << in.rdbuf();
        return JavaResult::of(text.str());
    }
    if (className == kUtilClass && (method == "showAlertDialog" || method == "openShareDialog")) {
        const std::string* a = textArg(args, 1);
        const std::string* b = textArg(args, 2);
        if (!a || !b) return JavaResult::fail("bad arguments");
        engine::logInfo("[desktop] ", method, ": ", *a, " | ", *b);
        dialogs_.push_back({method, *a, *b});
        // An empty value with ok set stands for a call that returns nothing.
        return JavaResult::of(std::monostate{});
    }
    if (className == kLinkClass && method == "OpenHpLink") {
        const std::string* url = textArg(args, 0);
        if (!url) return JavaResult::fail("bad arguments");
        // Recorded before opening, so the list also holds addresses that could not be opened. The
        // default opener only logs a failure, and the call still reports success.
        openedUrls_.push_back(*url);
        if (urlOpener) urlOpener(*url);
        return JavaResult::of(std::monostate{});
    }
    return JavaResult::fail("not found: " + className + "." + method);
}

JavaResult DesktopJavaBridge::newObject(const std::string& className, const std::vector<JavaValue>&) {
    return JavaResult::fail("not found: " + className);
}

void LogAnalytics::startSession(const std::optional<std::string>& appKey, const std::optional<std::string>& channel) {
    engine::logInfo("[analytics] session ", appKey.value_or("(none)"), " ", channel.value_or("(none)"));
}

void LogAnalytics::registerAnonymousAccount(const std::string& accountId, const std::string& accountName) {
    engine::logInfo("[analytics] account ", accountId, " ", accountName);
}

void LogAnalytics::event(const std::string& id, const std::string& label, const std::map<std::string, int>& params) {
    std::string list;
    // The map is sorted, so parameters are logged in key order: b=2 and a=1 come out as " a=1
    // b=2".
    for (const auto& [k, v] : params) list += " " + k + "=" + std::to_string(v);
    engine::logInfo("[analytics] event ", id, " ", label, list);
}

// Defined here because the header only forward-declares HttpService, and destroying its unique_ptr
// needs the complete type.
Context::~Context() = default;

// Replaces the whole setup but does not rebuild default services that already exist: a desktop
// bridge made earlier keeps its directories. Configure before the first call to bridge().
void Context::configure(engine::World& world, Setup setup) {
    world_ = &world;
    setup_ = std::move(setup);
    if (setup_.saveDir.empty()) {
        engine::SaveStore* store = world.services().saveStore;
        // Without a save on disk the framework has no files directory (its store then fails to prepare).
        if (store && !store->path().empty()) setup_.saveDir = store->path().parent_path();
    }
    // Must follow the step above, since it copies the save directory that may just have been
    // derived from the store's path.
    if (setup_.persistentDir.empty()) setup_.persistentDir = setup_.saveDir;
}

int Context::platformCode() const {
    switch (setup_.mode) {
        case PlatformMode::Android: return kPlatformCodeAndroid;
        case PlatformMode::IPhone: return kPlatformCodeIPhone;
        // Desktop and Editor both report the Linux code.
        default: return kPlatformCodeLinux;
    }
}

std::filesystem::path Context::assetsDir() const { return world_->dataDirectory() / "framework" / "assets"; }

// A bridge handed in is not owned and must outlive its use here; the default one belongs to this
// Context. analytics() and http() follow the same rule.
JavaBridge& Context::bridge() {
    if (setup_.bridge) return *setup_.bridge;
    if (!ownBridge_) ownBridge_ = std::make_unique<DesktopJavaBridge>(setup_.saveDir, assetsDir());
    return *ownBridge_;
}

Analytics& Context::analytics() {
    if (setup_.analytics) return *setup_.analytics;
    if (!ownAnalytics_) ownAnalytics_ = std::make_unique<LogAnalytics>();
    return *ownAnalytics_;
}

engine::HttpService& Context::http() {
    if (setup_.http) return *setup_.http;
    if (!ownHttp_) ownHttp_ = std::make_unique<engine::CurlHttpClient>(*world_);
    return *ownHttp_;
}

// Configures only once, so a setup given through install() stays in force; install() itself
// replaces the setup each time.
Context& context(engine::World& world) {
    Context& c = world.extension<Context>();
    if (!c.configured()) c.configure(world, {});
    return c;
}

Context& install(engine::World& world, Setup setup) {
    Context& c = world.extension<Context>();
    c.configure(world, std::move(setup));
    return c;
}

}  // namespace framework
