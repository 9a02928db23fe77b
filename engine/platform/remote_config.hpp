#pragma once
// Remote configuration: named numbers fetched from a service and read with a
// default. Two backends: a local JSON file (the default) and an HTTP address.
// Values are plain numbers, never code. Completions are reported on the main
// thread, from a frame hook, never inside fetch().
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;
class HttpService;

class RemoteConfigService {
public:
    // Where the values of a completed fetch came from; Failed leaves the held values as they were.
    enum class Origin { Remote, Cached, Default, Failed };
    using Values = std::map<std::string, double>;

    virtual ~RemoteConfigService() = default;

    void setUserId(std::string id) { userId_ = std::move(id); }
    const std::string& userId() const { return userId_; }
    // Starts a fetch; the completion handler runs on a later frame. Attributes are accepted
    // for the service's sake; the backends here send only the user id.
    virtual void fetch(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) = 0;
    // One handler; a new one replaces the old.
    void setOnFetchComplete(std::function<void(Origin)> handler) { onComplete_ = std::move(handler); }

    std::optional<double> number(const std::string& key) const;
    // The held value, or def when the key is missing or not a whole number in int range.
    int getInt(const std::string& key, int def) const;
    float getFloat(const std::string& key, float def) const;

    // A JSON object whose every value is a number; nullopt (with the reason in error) otherwise.
    static std::optional<Values> parseValues(const std::string& text, std::string& error);
    // The same lookups on any set of values.
    static int intOf(const Values& values, const std::string& key, int def);
    static float floatOf(const Values& values, const std::string& key, float def);

    // The game's own check of a whole answer: the reason it is refused, or nullopt. A refused
    // answer is neither held nor cached, and its fetch completes as Failed.
    using Validator = std::function<std::optional<std::string>(const Values&)>;
    void setValidator(Validator validator) { validator_ = std::move(validator); }

protected:
    void complete(Origin origin);
    // False (logged) when the validator refuses the values.
    bool accepted(const Values& values, const std::string& from) const;
    Values values_;
    Validator validator_;

private:
    std::string userId_;
    std::function<void(Origin)> onComplete_;
};

// Reads the values from a file at each fetch; reports Default (or Failed) on the next frame.
// Keep the world alive longer than the service.
class LocalFileRemoteConfig : public RemoteConfigService {
public:
    explicit LocalFileRemoteConfig(World& world, std::filesystem::path file = "data/remote_config.json");
    ~LocalFileRemoteConfig() override;
    LocalFileRemoteConfig(const LocalFileRemoteConfig&) = delete;
    LocalFileRemoteConfig& operator=(const LocalFileRemoteConfig&) = delete;

    void fetch(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) override;
    void poll();  // called by the frame hook

private:
    World& world_;
    std::filesystem::path file_;
    std::optional<Values> pending_;
    bool fetching_ = false;
    int hook_ = 0;
};

// GET address?userId=ID through the engine's HTTP client (connect time-out 2 s, total 5 s).
// The answer must be a JSON object of numbers. Good answers are kept in a file of saveDir
// (none when empty), so the next start holds them at once and reports Cached before its own
// answer arrives. Keep the world alive longer than the service; its destructor cancels a
// running request.
class HttpRemoteConfig : public RemoteConfigService {
public:
    HttpRemoteConfig(World& world, std::string address, const std::filesystem::path& saveDir);
    ~HttpRemoteConfig() override;
    HttpRemoteConfig(const HttpRemoteConfig&) = delete;
    HttpRemoteConfig& operator=(const HttpRemoteConfig&) = delete;

    void fetch(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes) override;
    void poll();  // called by the frame hook

    static constexpr long kConnectTimeoutMs = 2000, kTotalTimeoutMs = 5000;
    static constexpr size_t kMaxAnswerBytes = 64 * 1024;
    static constexpr const char* kCacheFileName = "remote_config_cache.json";

private:
    void writeCache(const Values& values);

    World& world_;
    std::string address_;
    std::filesystem::path cacheFile_;
    bool hasCache_ = false;
    std::vector<Origin> queued_;  // completions for the next frame
    std::unique_ptr<HttpService> http_;  // polled before this service's own hook
    bool inFlight_ = false;
    bool answered_ = false;
    std::optional<Values> answer_;
    std::string failure_;
    int hook_ = 0;
};

// The HTTP backend when address is set, else the local file.
// The game passes the address from FARM_REMOTE_CONFIG_URL.
std::unique_ptr<RemoteConfigService> makeRemoteConfig(World& world, const std::string& address,
                                                      const std::filesystem::path& localFile,
                                                      const std::filesystem::path& saveDir);

}  // namespace engine
