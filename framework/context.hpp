#pragma once
// What the publisher framework keeps per world: the services the program hands in
// (platform mode, Java bridge, analytics, HTTP, directories) and the framework's
// class-wide state (component singletons, the store, the start-up registration, the
// ad counters, the pause state). A world given nothing gets desktop defaults.
#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/object.hpp"

namespace engine {
class World;
class Component;
class HttpService;
}  // namespace engine

namespace framework {

// Desktop: the Linux build (neither the editor nor a phone player).
enum class PlatformMode { Desktop, Android, IPhone, Editor };

// The engine's platform codes of the running device.
constexpr int kPlatformCodeAndroid = 11;
constexpr int kPlatformCodeIPhone = 8;
constexpr int kPlatformCodeLinux = 13;

// ---- the Java bridge ----------------------------------------------------------

struct JavaObject {
    std::string className;
    int id = 0;
    bool operator==(const JavaObject&) const = default;
};
using JavaBytes = std::vector<uint8_t>;
using JavaValue = std::variant<std::monostate, bool, int, std::string, JavaObject, JavaBytes>;

struct JavaResult {
    bool ok = false;
    JavaValue value;
    std::string error;  // "not found" and the like when !ok
    static JavaResult fail(std::string why) { return {false, {}, std::move(why)}; }
    static JavaResult of(JavaValue v) { return {true, std::move(v), {}}; }
};

// Static and instance calls on classes named by string, static fields and new objects.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;
    virtual JavaResult callStatic(const std::string& className, const std::string& method,
                                  const std::vector<JavaValue>& args) = 0;
    virtual JavaResult call(const JavaObject& target, const std::string& method,
                            const std::vector<JavaValue>& args) = 0;
    virtual JavaResult getStaticField(const std::string& className, const std::string& field) = 0;
    virtual JavaResult newObject(const std::string& className, const std::vector<JavaValue>& args) = 0;
};

// The engine's player class (the one whose static "currentActivity" is the activity).
inline constexpr const char* kPlayerClass = "org.farm.engine.FarmPlayerActivity";

// The desktop's answers: the activity, its files directory (the save directory), packaged
// asset texts, logged dialogs and the system's URL opener. Every other call fails.
class DesktopJavaBridge : public JavaBridge {
public:
    DesktopJavaBridge(std::filesystem::path saveDir, std::filesystem::path assetsDir);
    JavaResult callStatic(const std::string& className, const std::string& method,
                          const std::vector<JavaValue>& args) override;
    JavaResult call(const JavaObject& target, const std::string& method, const std::vector<JavaValue>& args) override;
    JavaResult getStaticField(const std::string& className, const std::string& field) override;
    JavaResult newObject(const std::string& className, const std::vector<JavaValue>& args) override;

    struct Dialog {
        std::string method;  // "showAlertDialog" or "openShareDialog"
        std::string first, second;
    };
    const std::vector<Dialog>& dialogs() const { return dialogs_; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    // Replaces the system's URL opener (tests).
    std::function<void(const std::string&)> urlOpener;

private:
    std::filesystem::path saveDir_, assetsDir_;
    std::vector<Dialog> dialogs_;
    std::vector<std::string> openedUrls_;
};

// ---- analytics ----------------------------------------------------------------

class Analytics {
public:
    virtual ~Analytics() = default;
    // Absent strings stay absent.
    virtual void startSession(const std::optional<std::string>& appKey, const std::optional<std::string>& channel) = 0;
    virtual void registerAnonymousAccount(const std::string& accountId, const std::string& accountName) = 0;
    virtual void event(const std::string& id, const std::string& label, const std::map<std::string, int>& params) = 0;
};

// A log line per call.
class LogAnalytics : public Analytics {
public:
    void startSession(const std::optional<std::string>& appKey, const std::optional<std::string>& channel) override;
    void registerAnonymousAccount(const std::string& accountId, const std::string& accountName) override;
    void event(const std::string& id, const std::string& label, const std::map<std::string, int>& params) override;
};

// ---- what the program hands in --------------------------------------------------

struct Setup {
    PlatformMode mode = PlatformMode::Desktop;
    JavaBridge* bridge = nullptr;        // null: the desktop bridge
    Analytics* analytics = nullptr;      // null: log lines
    engine::HttpService* http = nullptr;       // null: the engine's HTTP client
    std::string feedUrl;                 // base before "/ads/?..."; empty: every feed request fails at once
    std::filesystem::path saveDir;       // empty: the save store's folder
    std::filesystem::path persistentDir; // empty: the save directory
};

class Context {
public:
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    void configure(engine::World& world, Setup setup);
    bool configured() const { return world_ != nullptr; }

    PlatformMode mode() const { return setup_.mode; }
    bool isEditor() const { return setup_.mode == PlatformMode::Editor; }
    bool isAndroid() const { return setup_.mode == PlatformMode::Android; }
    bool isIPhone() const { return setup_.mode == PlatformMode::IPhone; }
    int platformCode() const;
    JavaBridge& bridge();
    Analytics& analytics();
    engine::HttpService& http();
    const std::string& feedUrl() const { return setup_.feedUrl; }
    const std::filesystem::path& saveDir() const { return setup_.saveDir; }
    const std::filesystem::path& persistentDir() const { return setup_.persistentDir; }
    std::filesystem::path assetsDir() const;
    engine::World& world() const { return *world_; }

    // ---- class-wide state of the framework's classes
    std::unordered_map<std::type_index, engine::Ref<engine::Component>> monoSingletons;
    std::unordered_map<std::type_index, std::shared_ptr<void>> state;  // one per class, see classState
    template <class T>
    T& classState() {
        auto& slot = state[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    engine::World* world_ = nullptr;
    Setup setup_;
    std::unique_ptr<JavaBridge> ownBridge_;
    std::unique_ptr<Analytics> ownAnalytics_;
    std::unique_ptr<engine::HttpService> ownHttp_;
};

// The world's framework context, configured with desktop defaults on first use.
Context& context(engine::World& world);
// Hands the program's services to a world's framework before its scenes load.
Context& install(engine::World& world, Setup setup);

}  // namespace framework
